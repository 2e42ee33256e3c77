// The three-way merge of the master data, value by value and without a
// widget: over a material and a structure of each country's shipped
// catalogue, what only one program changed is kept from each, and only a
// value both changed differently comes back as a conflict, under the
// caption the dialogs use; the question shows that value alone.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "hmqt/EntryFileMerge.h"
#include "layers/CataloguePart.h"
#include "testsupport/Environment.h"

namespace {

using hmqt::EntryConflict;
using hmqt::FileEntries;
using hmqt::FileEntry;

// The entries of a shipped file of one country.
FileEntries Shipped(const std::string& country, const std::string& part) {
  const std::string text =
      testsupport::ReadFile(testsupport::SourceDir() + "/data/system/config/" + country + "/" + part + ".cfg");
  hmqt::EntryFileContent content;
  EXPECT_TRUE(hmqt::ParseEntryFile(merulin::MasterDataFileKind(part),
                                   QByteArray(text.data(), static_cast<qsizetype>(text.size())), content));
  return content.entries;
}

// The first entry directly below the root (a material, a structure).
std::pair<std::string, FileEntry> First(const FileEntries& entries) {
  for (const auto& [key, entry] : entries)
    if (!key.empty() && key.find('\x1f') == std::string::npos) return {key, entry};
  ADD_FAILURE() << "no entry";
  return {};
}

// The entry with the first <tag> below it holding text (the others as they
// were), read again as the file's reader reads it.
FileEntry Edited(const std::string& part, const std::string& key, const FileEntry& entry, const std::string& tag,
                 const std::string& text) {
  QString raw = entry.raw;
  const QRegularExpression element("<" + QString::fromStdString(tag) + ">[^<]*</" + QString::fromStdString(tag) + ">");
  EXPECT_TRUE(raw.contains(element)) << tag << " in " << raw.left(400).toStdString();
  const QRegularExpressionMatch match = element.match(raw);
  raw.replace(match.capturedStart(), match.capturedLength(),
              "<" + QString::fromStdString(tag) + ">" + QString::fromStdString(text) + "</" +
                  QString::fromStdString(tag) + ">");
  const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(part);
  hmqt::EntryFileContent content;
  const QByteArray file = ("<" + QString::fromStdString(kind.rootTag) + ">" + raw + "</" +
                           QString::fromStdString(kind.rootTag) + ">")
                              .toUtf8();
  EXPECT_TRUE(hmqt::ParseEntryFile(kind, file, content));
  EXPECT_EQ(content.entries.count(key), 1u);
  return content.entries[key];
}

// The text of tag in an entry ("" when none).
std::string ValueOf(const FileEntry& entry, const std::string& tag) {
  const QRegularExpression element("<" + QString::fromStdString(tag) + ">([^<]*)</" + QString::fromStdString(tag) +
                                   ">");
  return element.match(entry.raw).captured(1).toStdString();
}

struct Edit {
  const char* tag;
  const char* text;
};

TEST(MasterDataValueMerge, EachProgramsValueIsKeptAndOnlyAValueBothChangedIsAsked) {
  const struct Row {
    const char* name;
    const char* part;
    std::vector<Edit> mine, theirs;
    // The values at odds as the question shows them (caption, mine,
    // theirs); none: merged without a question.
    std::vector<hmqt::ValueConflict> conflicts;
  } rows[] = {
      {"material: λ here, ρ there", "WallMaterials", {{"LAMBDA", "0.5"}}, {{"RO", "1234"}}, {}},
      {"material: both change λ", "WallMaterials", {{"LAMBDA", "0.5"}}, {{"LAMBDA", "0.6"}, {"RO", "1234"}},
       {{"Lambda", "0.5 W/mK", "0.6 W/mK"}}},
      {"material: both change λ alike", "WallMaterials", {{"LAMBDA", "0.5"}}, {{"LAMBDA", "0.5"}}, {}},
      {"material: both change the description", "WallMaterials", {{"DESCRIPTION", "hier"}},
       {{"DESCRIPTION", "dort"}}, {{"Beschreibung", "\"hier\"", "\"dort\""}}},
      {"structure: Rw here, report text there", "WallStructures", {{"SOUNDREDUCTIONINDEX", "45"}},
       {{"REPORTTEXT", "Text dort"}}, {}},
      {"structure: both change Rw", "WallStructures", {{"SOUNDREDUCTIONINDEX", "45"}},
       {{"SOUNDREDUCTIONINDEX", "50"}, {"REPORTTEXT", "Text dort"}}, {{"Rw", "45 dB", "50 dB"}}},
      {"structure: a layer's thickness here, Rw there", "WallStructures", {{"THICKNESS", "2.5"}},
       {{"SOUNDREDUCTIONINDEX", "50"}}, {}},
      {"structure: both change the fire class", "WallStructures", {{"FIRERESISTANCECLASS", "F30"}},
       {{"FIRERESISTANCECLASS", "F90"}}, {{"Feuer", "\"F30\"", "\"F90\""}}},
  };
  for (const char* country : {"D", "A"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(country) + ", " + row.name);
      const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(row.part);
      const auto [key, entry] = First(Shipped(country, row.part));
      FileEntry mineEntry = entry, theirsEntry = entry;
      for (const Edit& e : row.mine) mineEntry = Edited(row.part, key, mineEntry, e.tag, e.text);
      for (const Edit& e : row.theirs) theirsEntry = Edited(row.part, key, theirsEntry, e.tag, e.text);
      const FileEntries base = {{key, entry}}, mine = {{key, mineEntry}}, theirs = {{key, theirsEntry}};
      const hmqt::EntryMergeResult merged = hmqt::MergeEntriesByValue(kind, base, mine, theirs);
      if (row.conflicts.empty()) {
        EXPECT_TRUE(merged.conflicts.empty());
        ASSERT_EQ(merged.merged.count(key), 1u);
        // Every value as the one program that changed it left it.
        for (const std::vector<Edit>* edits : {&row.mine, &row.theirs})
          for (const Edit& e : *edits) EXPECT_EQ(ValueOf(merged.merged.at(key), e.tag), e.text) << e.tag;
        continue;
      }
      ASSERT_EQ(merged.conflicts.size(), 1u);
      const EntryConflict& conflict = merged.conflicts[0];
      EXPECT_EQ(conflict.kind, EntryConflict::Kind::BothChanged);
      ASSERT_EQ(conflict.values.size(), row.conflicts.size());
      for (std::size_t i = 0; i < row.conflicts.size(); ++i) {
        EXPECT_EQ(conflict.values[i].caption, row.conflicts[i].caption);
        EXPECT_EQ(conflict.values[i].mine, row.conflicts[i].mine);
        EXPECT_EQ(conflict.values[i].theirs, row.conflicts[i].theirs);
      }
      // The question: that value alone in each version.
      const std::string question = hmqt::ConflictQuestion(kind, "/x/" + std::string(row.part) + ".cfg", conflict, "");
      const std::string here = "Ihre Fassung (in diesem Programm):\n  " + row.conflicts[0].caption + ": " +
                               row.conflicts[0].mine + "\n\nFassung des anderen Programms";
      EXPECT_NE(question.find(here), std::string::npos) << question;
      EXPECT_NE(question.find("gespeichert hat):\n  " + row.conflicts[0].caption + ": " + row.conflicts[0].theirs +
                              "\n\nWelche Fassung"),
                std::string::npos)
          << question;
      // Either answer keeps what only the other changed.
      for (const bool keepMine : {true, false}) {
        const FileEntries decided = hmqt::DecideConflicts(merged, {keepMine});
        const Edit& odd = row.mine[0];
        const std::string expected =
            keepMine ? odd.text : std::find_if(row.theirs.begin(), row.theirs.end(), [&](const Edit& e) {
                                    return std::string(e.tag) == odd.tag;
                                  })->text;
        EXPECT_EQ(ValueOf(decided.at(key), odd.tag), expected);
        for (const Edit& e : row.theirs) {
          if (std::string(e.tag) == odd.tag) continue;
          EXPECT_EQ(ValueOf(decided.at(key), e.tag), e.text) << e.tag;
        }
      }
    }
  }
}

// Made by both under one name, deleted by one and changed by the other:
// conflicts of the whole entry, listing what was changed.
TEST(MasterDataValueMerge, AddedByBothAndDeletedAgainstChangedAreAsked) {
  for (const char* country : {"D", "A"}) {
    SCOPED_TRACE(country);
    const std::string part = "WallMaterials";
    const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(part);
    const auto [key, entry] = First(Shipped(country, part));
    const FileEntry lambda5 = Edited(part, key, entry, "LAMBDA", "0.5"), lambda6 = Edited(part, key, entry, "LAMBDA", "0.6");
    // Both add it: the values that differ.
    hmqt::EntryMergeResult merged = hmqt::MergeEntriesByValue(kind, {}, {{key, lambda5}}, {{key, lambda6}});
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].kind, EntryConflict::Kind::BothAdded);
    ASSERT_EQ(merged.conflicts[0].values.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].values[0].caption, "Lambda");
    // Both add it alike: taken once, unasked.
    merged = hmqt::MergeEntriesByValue(kind, {}, {{key, lambda5}}, {{key, lambda5}});
    EXPECT_TRUE(merged.conflicts.empty());
    EXPECT_EQ(merged.merged.size(), 1u);
    // Deleted there, changed here: the change is listed, "gelöscht" there.
    merged = hmqt::MergeEntriesByValue(kind, {{key, entry}}, {{key, lambda5}}, {});
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].kind, EntryConflict::Kind::DeletedThere);
    ASSERT_EQ(merged.conflicts[0].values.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].values[0].mine, "0.5 W/mK");
    EXPECT_EQ(hmqt::DecideConflicts(merged, {false}).count(key), 0u);
    EXPECT_EQ(hmqt::DecideConflicts(merged, {true}).count(key), 1u);
    // Deleted here, changed there.
    merged = hmqt::MergeEntriesByValue(kind, {{key, entry}}, {}, {{key, lambda6}});
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].kind, EntryConflict::Kind::DeletedHere);
    EXPECT_EQ(hmqt::DecideConflicts(merged, {true}).count(key), 0u);
    EXPECT_EQ(ValueOf(hmqt::DecideConflicts(merged, {false}).at(key), "LAMBDA"), "0.6");
    // Deleted there, untouched here: gone, unasked.
    merged = hmqt::MergeEntriesByValue(kind, {{key, entry}}, {{key, entry}}, {});
    EXPECT_TRUE(merged.conflicts.empty());
    EXPECT_TRUE(merged.merged.empty());
  }
}

// The entry renamed: its NAME changed in the element's start tag (an
// entry of the shipped file, written without an identity, keeps the one
// it was read with), read again as the file's reader reads it.
FileEntry Renamed(const std::string& part, const std::string& key, const FileEntry& entry, const std::string& name) {
  QString raw = entry.raw;
  const QRegularExpression attribute("NAME=\"[^\"]*\"");
  const QRegularExpressionMatch match = attribute.match(raw);
  EXPECT_TRUE(match.hasMatch());
  raw.replace(match.capturedStart(), match.capturedLength(), "NAME=\"" + QString::fromStdString(name) + "\"");
  const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(part);
  hmqt::EntryFileContent content;
  const QByteArray file = ("<" + QString::fromStdString(kind.rootTag) + ">" + raw + "</" +
                           QString::fromStdString(kind.rootTag) + ">")
                              .toUtf8();
  EXPECT_TRUE(hmqt::ParseEntryFile(kind, file, content));
  EXPECT_EQ(content.entries.count(key), 1u) << "the identity changed with the name";
  return content.entries[key];
}

// The NAME of an entry.
std::string NameOf(const FileEntry& entry) {
  return QRegularExpression("NAME=\"([^\"]*)\"").match(entry.raw).captured(1).toStdString();
}

// Over the first structure and material of each country's shipped file
// (written without identities: each is known by the one made of its name):
// a rename in one program and a value changed in the other are both kept
// unasked, in either order; a rename in both to different names is the one
// value asked about, under "Name", the entry named by this program's name.
TEST(MasterDataValueMerge, ARenameIsOneValueOfTheEntry) {
  for (const char* country : {"D", "A"}) {
    for (const auto& [part, tag, value] : {std::tuple<std::string, std::string, std::string>{"WallStructures",
                                                                                             "SOUNDREDUCTIONINDEX", "50"},
                                           {"WallMaterials", "LAMBDA", "0.5"}}) {
      SCOPED_TRACE(std::string(country) + ", " + part);
      const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(part);
      const auto [key, entry] = First(Shipped(country, part));
      EXPECT_EQ(key, kind.identityOf(NameOf(entry), 0));
      const FileEntry renamed = Renamed(part, key, entry, "AW Büro"), changed = Edited(part, key, entry, tag, value);
      for (const bool renamedHere : {true, false}) {
        const hmqt::EntryMergeResult merged = hmqt::MergeEntriesByValue(
            kind, {{key, entry}}, {{key, renamedHere ? renamed : changed}}, {{key, renamedHere ? changed : renamed}});
        EXPECT_TRUE(merged.conflicts.empty());
        ASSERT_EQ(merged.merged.size(), 1u);
        EXPECT_EQ(NameOf(merged.merged.at(key)), "AW Büro");
        EXPECT_EQ(ValueOf(merged.merged.at(key), tag), value);
      }
      const hmqt::EntryMergeResult both = hmqt::MergeEntriesByValue(
          kind, {{key, entry}}, {{key, Renamed(part, key, changed, "AW Büro")}}, {{key, Renamed(part, key, entry, "AW Flur")}});
      ASSERT_EQ(both.conflicts.size(), 1u);
      const EntryConflict& conflict = both.conflicts[0];
      EXPECT_EQ(conflict.kind, EntryConflict::Kind::BothChanged);
      ASSERT_EQ(conflict.values.size(), 1u);
      EXPECT_EQ(conflict.values[0].caption, "Name");
      EXPECT_EQ(conflict.values[0].mine, "\"AW Büro\"");
      EXPECT_EQ(conflict.values[0].theirs, "\"AW Flur\"");
      const std::string question = hmqt::ConflictQuestion(kind, "/x/" + part + ".cfg", conflict, "");
      EXPECT_NE(question.find(" \"AW Büro\" wurde hier geändert"), std::string::npos) << question;
      EXPECT_EQ(question.find(key), std::string::npos) << question;
      // Either answer keeps the value only this program changed.
      for (const bool keepMine : {true, false}) {
        const FileEntry decided = hmqt::DecideConflicts(both, {keepMine}).at(key);
        EXPECT_EQ(NameOf(decided), keepMine ? "AW Büro" : "AW Flur");
        EXPECT_EQ(ValueOf(decided, tag), value);
      }
    }
  }
}

// The entry with the text of tag in its n-th layer (counted from 0 over
// every <WALLLAYER> of the entry) replaced, read again.
FileEntry LayerEdited(const std::string& key, const FileEntry& entry, int n, const std::string& tag,
                      const std::string& text) {
  QString raw = entry.raw;
  qsizetype at = -1;
  for (int i = 0; i <= n; ++i) at = raw.indexOf("<WALLLAYER ", at + 1);
  EXPECT_GE(at, 0);
  const qsizetype end = raw.indexOf("</WALLLAYER>", at);
  QString layer = raw.mid(at, end - at);
  const QRegularExpression element("<" + QString::fromStdString(tag) + ">[^<]*</" + QString::fromStdString(tag) + ">");
  EXPECT_TRUE(layer.contains(element)) << tag;
  layer.replace(element, "<" + QString::fromStdString(tag) + ">" + QString::fromStdString(text) + "</" +
                             QString::fromStdString(tag) + ">");
  raw.replace(at, end - at, layer);
  const hmqt::EntryFileKind kind = merulin::MasterDataFileKind("WallStructures");
  hmqt::EntryFileContent content;
  EXPECT_TRUE(hmqt::ParseEntryFile(kind, ("<WALLSTRUCTURES>" + raw + "</WALLSTRUCTURES>").toUtf8(), content));
  return content.entries[key];
}

// The text of tag in the n-th layer of an entry.
std::string LayerValue(const FileEntry& entry, int n, const std::string& tag) {
  qsizetype at = -1;
  for (int i = 0; i <= n; ++i) at = entry.raw.indexOf("<WALLLAYER ", at + 1);
  const QString layer = entry.raw.mid(at, entry.raw.indexOf("</WALLLAYER>", at) - at);
  return QRegularExpression("<" + QString::fromStdString(tag) + ">([^<]*)</").match(layer).captured(1).toStdString();
}

// A structure's layers are merged layer by layer, each layer's values one
// by one, while both programs keep its layers: a thickness here and a λ
// there (of one layer or of two) are both kept unasked; both changing one
// λ is asked under that layer's material with the two λ alone. Once one
// program removed a layer and the other changed one, the layers are one
// value, shown by material, thickness and λ. (Before, the layers were
// always one value: any two edits of them were asked, λ not shown.)
TEST(MasterDataValueMerge, AStructuresLayersAreMergedLayerByLayer) {
  for (const char* country : {"D", "A"}) {
    SCOPED_TRACE(country);
    const std::string part = "WallStructures";
    const hmqt::EntryFileKind kind = merulin::MasterDataFileKind(part);
    const auto [key, entry] = First(Shipped(country, part));
    const std::string material = QRegularExpression("<MATERIAL>([^<]*)</")
                                     .match(entry.raw.mid(entry.raw.indexOf("<WALLLAYER ")))
                                     .captured(1)
                                     .toStdString();
    for (const int other : {0, 1}) {
      const FileEntry here = LayerEdited(key, entry, 0, "THICKNESS", "2.5");
      const FileEntry there = LayerEdited(key, entry, other, "LAMBDA", "0.123");
      for (const bool hereFirst : {true, false}) {
        const hmqt::EntryMergeResult merged = hmqt::MergeEntriesByValue(
            kind, {{key, entry}}, {{key, hereFirst ? here : there}}, {{key, hereFirst ? there : here}});
        EXPECT_TRUE(merged.conflicts.empty());
        ASSERT_EQ(merged.merged.count(key), 1u);
        EXPECT_EQ(LayerValue(merged.merged.at(key), 0, "THICKNESS"), "2.5");
        EXPECT_EQ(LayerValue(merged.merged.at(key), other, "LAMBDA"), "0.123");
      }
    }
    const hmqt::EntryMergeResult both = hmqt::MergeEntriesByValue(
        kind, {{key, entry}}, {{key, LayerEdited(key, entry, 0, "LAMBDA", "0.2")}},
        {{key, LayerEdited(key, LayerEdited(key, entry, 0, "LAMBDA", "0.123"), 1, "THICKNESS", "3")}});
    ASSERT_EQ(both.conflicts.size(), 1u);
    ASSERT_EQ(both.conflicts[0].values.size(), 1u);
    EXPECT_EQ(both.conflicts[0].values[0].caption, "Schichten (Hauptschicht) / Schicht \"" + material + "\" / Lambda");
    EXPECT_EQ(both.conflicts[0].values[0].mine, "0.2 W/mK");
    EXPECT_EQ(both.conflicts[0].values[0].theirs, "0.123 W/mK");
    EXPECT_EQ(LayerValue(hmqt::DecideConflicts(both, {true}).at(key), 1, "THICKNESS"), "3");
    // A layer removed here, a λ changed there: the layers are one value.
    QString removed = entry.raw;
    const qsizetype first = removed.indexOf("<WALLLAYER ");
    removed.remove(first, removed.indexOf("<WALLLAYER ", first + 1) - first);
    hmqt::EntryFileContent content;
    ASSERT_TRUE(hmqt::ParseEntryFile(kind, ("<WALLSTRUCTURES>" + removed + "</WALLSTRUCTURES>").toUtf8(), content));
    const hmqt::EntryMergeResult whole = hmqt::MergeEntriesByValue(
        kind, {{key, entry}}, {{key, content.entries[key]}}, {{key, LayerEdited(key, entry, 1, "LAMBDA", "0.123")}});
    ASSERT_EQ(whole.conflicts.size(), 1u);
    ASSERT_EQ(whole.conflicts[0].values.size(), 1u);
    EXPECT_EQ(whole.conflicts[0].values[0].caption, "Schichten (Hauptschicht)");
    EXPECT_NE(whole.conflicts[0].values[0].theirs.find("(Lambda 0.123 W/mK)"), std::string::npos)
        << whole.conflicts[0].values[0].theirs;
    EXPECT_EQ(whole.conflicts[0].values[0].mine.find(material + " "), std::string::npos) << whole.conflicts[0].values[0].mine;
  }
}

}  // namespace
