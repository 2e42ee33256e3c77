// Two programs on one user master-data file: what the other saved since
// this one read the file and what this one changed both reach the file;
// an entry both changed is asked about. Over the materials and the
// structures of the shipped German catalogue.
#include <QApplication>
#include <QLineEdit>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <regex>

#include "CatalogueTestSupport.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/EntryIdentity.h"
#include "corelet/WriteFaults.h"
#include "corelet/FileFailures.h"
#include "layers/CConfigWallstructureDlg.h"
#include "layers/CMaterialListDlg.h"
#include "layers/CataloguePart.h"
#include "tabulo.h"
#include "guikit/CPatternEdit.h"
#include "layers/CWallStructureConfigDlg.h"
#include "layers/ComValues.h"

namespace {

using Value = std::optional<double>;

// One part as the test drives it: a user entry made, its value (λ of a
// material, U of a structure) set and read, the entry removed.
struct Part {
  const char* name;
  const char* noun;  // in the question
  std::function<bool(IZelConfigManager*, const std::string&, double)> add;
  std::function<bool(IZelConfigManager*, const std::string&, double)> set;
  std::function<Value(IZelConfigManager*, const std::string&)> get;
  std::function<bool(IZelConfigManager*, const std::string&)> remove;
};

template <class Collection, class Entry>
bool RemoveFrom(const com::ComPtr<Collection>& items, const std::string& name) {
  com::ComPtr<Entry> entry;
  if (!items || items->GetWithName(com::Bstr(name), &entry) != S_OK || !entry) return false;
  com::Variant removed;
  return items->Remove(entry.get(), &removed) == S_OK && removed.boolVal == VARIANT_TRUE;
}

com::ComPtr<IZelWallMaterialCollection> MaterialsOf(IZelConfigManager* root) {
  com::ComPtr<IZelWallMaterialCollection> items;
  root->get_WallMaterials(&items);
  return items;
}

com::ComPtr<IZelWallStructureCollection> StructuresOf(IZelConfigManager* root) {
  com::ComPtr<IZelWallStructureCollection> items;
  root->get_WallStructures(&items);
  return items;
}

const Part kMaterials{
    "WallMaterials", "Material",
    [](IZelConfigManager* root, const std::string& name, double value) {
      com::ComPtr<IZelWallMaterial> m;
      if (MaterialsOf(root)->NewItem(com::Bstr(name), &m) != S_OK || !m) return false;
      m->put_Type(com::Bstr("Testputze"));
      m->put_Source(com::Bstr("USERDEFINED"));
      m->put_Default(com::Variant(false));
      return m->put_Lambda(com::Variant(value)) == S_OK;
    },
    [](IZelConfigManager* root, const std::string& name, double value) {
      com::ComPtr<IZelWallMaterial> m;
      if (MaterialsOf(root)->GetWithName(com::Bstr(name), &m) != S_OK || !m) return false;
      return m->put_Lambda(com::Variant(value)) == S_OK;
    },
    [](IZelConfigManager* root, const std::string& name) -> Value {
      com::ComPtr<IZelWallMaterial> m;
      if (MaterialsOf(root)->GetWithName(com::Bstr(name), &m) != S_OK || !m) return std::nullopt;
      return merulin::ToReal(merulin::GetValue(m.get(), &IZelWallMaterial::get_Lambda));
    },
    [](IZelConfigManager* root, const std::string& name) {
      return RemoveFrom<IZelWallMaterialCollection, IZelWallMaterial>(MaterialsOf(root), name);
    }};

const Part kStructures{
    "WallStructures", "Aufbau",
    [](IZelConfigManager* root, const std::string& name, double value) {
      com::ComPtr<IZelWallStructure> s;
      if (StructuresOf(root)->NewItem(com::Bstr(name), &s) != S_OK || !s) return false;
      s->put_Default(com::Variant(false));
      return s->put_UValue(com::Variant(value)) == S_OK;
    },
    [](IZelConfigManager* root, const std::string& name, double value) {
      com::ComPtr<IZelWallStructure> s;
      if (StructuresOf(root)->GetWithName(com::Bstr(name), &s) != S_OK || !s) return false;
      return s->put_UValue(com::Variant(value)) == S_OK;
    },
    [](IZelConfigManager* root, const std::string& name) -> Value {
      com::ComPtr<IZelWallStructure> s;
      if (StructuresOf(root)->GetWithName(com::Bstr(name), &s) != S_OK || !s) return std::nullopt;
      return merulin::ToReal(merulin::GetValue(s.get(), &IZelWallStructure::get_UValue));
    },
    [](IZelConfigManager* root, const std::string& name) {
      return RemoveFrom<IZelWallStructureCollection, IZelWallStructure>(StructuresOf(root), name);
    }};

// What a program does to one entry before it saves.
struct Change {
  enum Kind { None, Edit, Delete, Add } kind = None;
  const char* entry = "";
  double value = 0;
};

bool MakeGroup(IZelConfigManager* program, const std::string& name, const std::string& description);

class MasterDataMerge : public layerstest::WithCatalogue {
 protected:
  bool Apply(const Part& part, IZelConfigManager* program, const Change& c) {
    switch (c.kind) {
      case Change::None:
        return true;
      case Change::Edit:
        return part.set(program, c.entry, c.value);
      case Change::Delete:
        return part.remove(program, c.entry);
      case Change::Add:
        return part.add(program, c.entry, c.value);
    }
    return false;
  }
  // A program as the application starts one: the shipped part, then the
  // user file.
  // (The catalogue server was registered by the fixture's set-up.) A
  // program the holder kept from an earlier row is released first
  // (operator&), not overwritten.
  void Start(com::ComPtr<IZelConfigManager>& program, const Part& part) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Presetto.ConfigManager.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                               reinterpret_cast<void**>(&program)),
              S_OK);
    com::Variant shipped;
    ASSERT_EQ(program->Open(com::Bstr(folder + "system/config/D"), com::Bstr(part.name), com::Variant(true), &shipped),
              S_OK);
    ASSERT_EQ(shipped.boolVal, VARIANT_TRUE);
    if (!UserFileExists(part.name)) return;
    com::Variant opened;
    ASSERT_EQ(program->Open(com::Bstr(folder + "userdata/config/D"), com::Bstr(part.name), com::Variant(false), &opened),
              S_OK);
    ASSERT_EQ(opened.boolVal, VARIANT_TRUE);
  }
  // This program makes the group G ("alt") and writes the structures'
  // user file anew; the other starts after it.
  void StartWithGroup(com::ComPtr<IZelConfigManager>& mine, com::ComPtr<IZelConfigManager>& other) {
    const std::string user = folder + "userdata/config/D";
    std::filesystem::remove(user + "/WallStructures.cfg");
    ASSERT_NO_FATAL_FAILURE(Start(mine, kStructures));
    ASSERT_TRUE(MakeGroup(mine.get(), "G", "alt"));
    com::Variant written;
    ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    root = mine;
    merulin::NoteCataloguePartFile("WallStructures");
    ASSERT_NO_FATAL_FAILURE(Start(other, kStructures));
  }
  // Saves the structures through the merge, which asks nothing, and starts
  // a third program that reads the file.
  void SaveUnasked(com::ComPtr<IZelConfigManager>& reader) {
    asked.clear();
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
  }
};

TEST_F(MasterDataMerge, WhatEachProgramSavedReachesTheFileAndAnEntryBothChangedIsAsked) {
  using C = Change;
  struct Row {
    const char* name;
    Change other, mine;
    std::deque<QMessageBox::StandardButton> answers;
    bool asks;
    bool saved;
    std::map<std::string, Value> file;  // entries not named: as they were (A 1, B 2, no N, no M)
  } rows[] = {
      {"other edits A, this edits B", {C::Edit, "Alt A", 11}, {C::Edit, "Alt B", 22}, {}, false, true,
       {{"Alt A", 11.0}, {"Alt B", 22.0}}},
      {"other deletes A, this edits B", {C::Delete, "Alt A"}, {C::Edit, "Alt B", 22}, {}, false, true,
       {{"Alt A", std::nullopt}, {"Alt B", 22.0}}},
      {"other adds N, this adds M", {C::Add, "Neu N", 33}, {C::Add, "Neu M", 44}, {}, false, true,
       {{"Neu N", 33.0}, {"Neu M", 44.0}}},
      {"other edits A, this deletes B", {C::Edit, "Alt A", 11}, {C::Delete, "Alt B"}, {}, false, true,
       {{"Alt A", 11.0}, {"Alt B", std::nullopt}}},
      {"other deletes A, this adds M", {C::Delete, "Alt A"}, {C::Add, "Neu M", 44}, {}, false, true,
       {{"Alt A", std::nullopt}, {"Neu M", 44.0}}},
      {"other adds N, this edits A", {C::Add, "Neu N", 33}, {C::Edit, "Alt A", 55}, {}, false, true,
       {{"Neu N", 33.0}, {"Alt A", 55.0}}},
      {"other edits A, this changes nothing", {C::Edit, "Alt A", 11}, {}, {}, false, true, {{"Alt A", 11.0}}},
      {"both edit A alike", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 11}, {}, false, true, {{"Alt A", 11.0}}},
      {"both delete A", {C::Delete, "Alt A"}, {C::Delete, "Alt A"}, {}, false, true, {{"Alt A", std::nullopt}}},
      {"both edit A, this one's kept", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, {QMessageBox::Yes}, true, true,
       {{"Alt A", 55.0}}},
      {"both edit A, the other's taken", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, {QMessageBox::No}, true, true,
       {{"Alt A", 11.0}}},
      {"other deletes A, this edits it, kept", {C::Delete, "Alt A"}, {C::Edit, "Alt A", 55}, {QMessageBox::Yes}, true,
       true, {{"Alt A", 55.0}}},
      {"other deletes A, this edits it, deleted", {C::Delete, "Alt A"}, {C::Edit, "Alt A", 55}, {QMessageBox::No},
       true, true, {{"Alt A", std::nullopt}}},
      {"other edits A, this deletes it, deleted", {C::Edit, "Alt A", 11}, {C::Delete, "Alt A"}, {QMessageBox::Yes},
       true, true, {{"Alt A", std::nullopt}}},
      {"other edits A, this deletes it, the edit taken", {C::Edit, "Alt A", 11}, {C::Delete, "Alt A"},
       {QMessageBox::No}, true, true, {{"Alt A", 11.0}}},
      {"both add N, the other's taken", {C::Add, "Neu N", 33}, {C::Add, "Neu N", 44}, {QMessageBox::No}, true, true,
       {{"Neu N", 33.0}}},
      {"both add N, this one's kept", {C::Add, "Neu N", 33}, {C::Add, "Neu N", 44}, {QMessageBox::Yes}, true, true,
       {{"Neu N", 44.0}}},
      // Cancelled: nothing is written, the file keeps what the other saved.
      {"both edit A, cancelled", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, {QMessageBox::Cancel}, true, false,
       {{"Alt A", 11.0}}},
  };
  for (const Part* part : {&kMaterials, &kStructures}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(part->name) + ": " + row.name);
      const std::string user = folder + "userdata/config/D";
      std::filesystem::remove(user + "/" + part->name + ".cfg");
      // This program starts with two entries of its own and writes them,
      // as the application's start does; the other starts after it.
      com::ComPtr<IZelConfigManager> mine;
      ASSERT_NO_FATAL_FAILURE(Start(mine, *part));
      ASSERT_TRUE(part->add(mine.get(), "Alt A", 1));
      ASSERT_TRUE(part->add(mine.get(), "Alt B", 2));
      com::Variant written;
      ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr(part->name), com::Variant(false), &written), S_OK);
      ASSERT_EQ(written.boolVal, VARIANT_TRUE);
      root = mine;
      merulin::NoteCataloguePartFile(part->name);
      com::ComPtr<IZelConfigManager> other;
      ASSERT_NO_FATAL_FAILURE(Start(other, *part));
      ASSERT_EQ(part->get(other.get(), "Alt A"), Value(1.0));

      ASSERT_TRUE(Apply(*part, other.get(), row.other));
      com::Variant saved;
      ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr(part->name), com::Variant(false), &saved), S_OK);
      ASSERT_EQ(saved.boolVal, VARIANT_TRUE);
      const std::string othersFile = testsupport::ReadFile(user + "/" + part->name + ".cfg");
      ASSERT_TRUE(Apply(*part, mine.get(), row.mine));
      asked.clear();
      answers = row.answers;
      EXPECT_EQ(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataMerge"), row.saved);
      EXPECT_TRUE(answers.empty());
      const std::string quoted = std::string(part->noun) + " \"" + (row.mine.entry) + "\"";
      if (row.asks) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(quoted), std::string::npos) << asked[0];
      } else {
        EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
      }
      if (!row.saved) {
        EXPECT_EQ(testsupport::ReadFile(user + "/" + part->name + ".cfg"), othersFile);
      }

      // The file as a third program reads it, and this program's part.
      com::ComPtr<IZelConfigManager> reader;
      ASSERT_NO_FATAL_FAILURE(Start(reader, *part));
      std::map<std::string, Value> expected = {
          {"Alt A", 1.0}, {"Alt B", 2.0}, {"Neu N", std::nullopt}, {"Neu M", std::nullopt}};
      for (const auto& [entry, value] : row.file) expected[entry] = value;
      for (const auto& [entry, value] : expected) {
        EXPECT_EQ(part->get(reader.get(), entry), value) << entry;
        if (row.saved) {
          EXPECT_EQ(part->get(mine.get(), entry), value) << "this program: " << entry;
        }
      }
      root.reset();
    }
  }
}

// A save of the part after a merged one compares with what it wrote: the
// other program's entry taken over is not asked about again.
TEST_F(MasterDataMerge, TheNextSaveStartsFromTheMergedFile) {
  const std::string user = folder + "userdata/config/D";
  com::ComPtr<IZelConfigManager> mine, other;
  ASSERT_NO_FATAL_FAILURE(Start(mine, kMaterials));
  ASSERT_TRUE(kMaterials.add(mine.get(), "Alt A", 1));
  com::Variant written;
  ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallMaterials"), com::Variant(false), &written), S_OK);
  root = mine;
  merulin::NoteCataloguePartFile("WallMaterials");
  ASSERT_NO_FATAL_FAILURE(Start(other, kMaterials));
  ASSERT_TRUE(kMaterials.set(other.get(), "Alt A", 11));
  ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallMaterials"), com::Variant(false), &written), S_OK);
  ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, "WallMaterials", "MasterDataMerge"));
  // The other edits A again; this one adds an entry and saves: A is the
  // other's second edit, unasked.
  ASSERT_TRUE(kMaterials.set(other.get(), "Alt A", 12));
  ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallMaterials"), com::Variant(false), &written), S_OK);
  ASSERT_TRUE(kMaterials.add(mine.get(), "Neu M", 44));
  asked.clear();
  ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, "WallMaterials", "MasterDataMerge"));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(kMaterials.get(mine.get(), "Alt A"), Value(12.0));
  EXPECT_EQ(kMaterials.get(mine.get(), "Neu M"), Value(44.0));
  com::ComPtr<IZelConfigManager> reader;
  ASSERT_NO_FATAL_FAILURE(Start(reader, kMaterials));
  EXPECT_EQ(kMaterials.get(reader.get(), "Alt A"), Value(12.0));
  EXPECT_EQ(kMaterials.get(reader.get(), "Neu M"), Value(44.0));
  root.reset();
}

// The other program made a structure in a group of its own name and saved;
// this one added a structure and saves: the group and both structures
// reach the file and this program, without a question.
TEST_F(MasterDataMerge, AGroupTheOtherMadeIsTakenWithItsStructure) {
  const std::string user = folder + "userdata/config/D";
  com::ComPtr<IZelConfigManager> mine, other;
  ASSERT_NO_FATAL_FAILURE(Start(mine, kStructures));
  ASSERT_TRUE(kStructures.add(mine.get(), "Alt A", 1));
  com::Variant written;
  ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  root = mine;
  merulin::NoteCataloguePartFile("WallStructures");
  ASSERT_NO_FATAL_FAILURE(Start(other, kStructures));
  ASSERT_TRUE(kStructures.add(other.get(), "Neu N", 33));
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  ASSERT_EQ(StructuresOf(other.get())->get_WallStructureGroups(&groups), S_OK);
  com::ComPtr<IZelWallStructureGroup> group;
  ASSERT_EQ(groups->NewItem(com::Bstr("Eigene Wände"), &group), S_OK);
  ASSERT_EQ(group->put_Type(com::Bstr("wall")), S_OK);
  ASSERT_EQ(group->put_Default(com::Variant(false)), S_OK);
  com::ComPtr<IZelWallStructure> made;
  ASSERT_EQ(StructuresOf(other.get())->GetWithName(com::Bstr("Neu N"), &made), S_OK);
  ASSERT_EQ(made->put_WallStructureGroup(group.get()), S_OK);
  ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  ASSERT_TRUE(kStructures.add(mine.get(), "Neu M", 44));
  // This program and a third that reads the file: both structures, the
  // other's in its group.
  com::ComPtr<IZelConfigManager> reader;
  ASSERT_NO_FATAL_FAILURE(SaveUnasked(reader));
  for (IZelConfigManager* program : {mine.get(), reader.get()}) {
    EXPECT_EQ(kStructures.get(program, "Alt A"), Value(1.0));
    EXPECT_EQ(kStructures.get(program, "Neu N"), Value(33.0));
    EXPECT_EQ(kStructures.get(program, "Neu M"), Value(44.0));
    com::ComPtr<IZelWallStructure> s;
    ASSERT_EQ(StructuresOf(program)->GetWithName(com::Bstr("Neu N"), &s), S_OK);
    com::ComPtr<IZelWallStructureGroup> in;
    ASSERT_EQ(s->get_WallStructureGroup(&in), S_OK);
    ASSERT_TRUE(in);
    EXPECT_EQ(merulin::GetText(in.get(), &IZelWallStructureGroup::get_Name), "Eigene Wände");
  }
  root.reset();
}

// A structure group of that name made in a program, with its description.
// Renames a structure as the structure dialog does (its name put).
bool RenameStructure(IZelConfigManager* program, const std::string& from, const std::string& to) {
  com::ComPtr<IZelWallStructure> s;
  if (StructuresOf(program)->GetWithName(com::Bstr(from), &s) != S_OK || !s) return false;
  return s->put_Name(com::Bstr(to)) == S_OK;
}

// The names of the structures directly below the root of the user file,
// each with the identity it is written with ("" when none).
std::map<std::string, std::string> IdentitiesInFile(const std::string& file, const char* tag) {
  std::map<std::string, std::string> ids;
  const std::string text = testsupport::ReadFile(file);
  const std::regex entry(std::string("<") + tag + "((?: [A-Z]+=\"[^\"]*\")*)>");
  const std::regex name("NAME=\"([^\"]*)\""), id(" ID=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1];
    std::smatch n, i;
    if (!std::regex_search(attributes, n, name)) continue;
    ids[n[1]] = std::regex_search(attributes, i, id) ? std::string(i[1]) : std::string();
  }
  return ids;
}

// A structure keeps its identity through a rename: the rename is a change
// of one value, merged with the other program's changes of the structure
// without a question; only a rename in both programs to different names,
// and a rename against a delete, are asked about. Never does the old name
// come back beside the new one.
TEST_F(MasterDataMerge, ARenamedStructureKeepsItsIdentity) {
  enum What { Unchanged, Renamed, Valued, Deleted };
  struct Change {
    What what = Unchanged;
    const char* name = "";  // the new name of a rename
    double value = 0;
  };
  const struct Row {
    const char* name;
    Change other, mine;
    std::deque<QMessageBox::StandardButton> answers;
    const char* asked;  // a part of the one question, "" for none
    std::map<std::string, Value> file;  // the structures of the user file, by name
  } rows[] = {
      {"renamed here, its value changed there", {Valued, "", 50}, {Renamed, "AW Büro"}, {}, "",
       {{"AW Büro", 50.0}, {"Alt B", 2.0}}},
      {"renamed here and its value changed, the value changed there too", {Valued, "", 50}, {Renamed, "AW Büro", 45},
       {QMessageBox::Yes}, "Ihre Fassung (in diesem Programm):\n  U-Wert: 45 W/m²K\n\nFassung",
       {{"AW Büro", 45.0}, {"Alt B", 2.0}}},
      {"renamed there, its value changed here", {Renamed, "AW Büro"}, {Valued, "", 50}, {}, "",
       {{"AW Büro", 50.0}, {"Alt B", 2.0}}},
      {"renamed there and its value changed, the value changed here too", {Renamed, "AW Büro", 50},
       {Valued, "", 45}, {QMessageBox::Yes},
       "Der Aufbau \"AW eigen\" (dort umbenannt in \"AW Büro\") wurde hier geändert",
       {{"AW Büro", 45.0}, {"Alt B", 2.0}}},
      {"renamed in both alike", {Renamed, "AW Büro"}, {Renamed, "AW Büro"}, {}, "", {{"AW Büro", 1.0}, {"Alt B", 2.0}}},
      {"renamed in both differently, this name kept", {Renamed, "AW Flur"}, {Renamed, "AW Büro"}, {QMessageBox::Yes},
       "Name: \"AW Büro\"", {{"AW Büro", 1.0}, {"Alt B", 2.0}}},
      {"renamed in both differently, the other's taken", {Renamed, "AW Flur", 50}, {Renamed, "AW Büro"},
       {QMessageBox::No}, "Name: \"AW Flur\"", {{"AW Flur", 50.0}, {"Alt B", 2.0}}},
      {"renamed here, deleted there, kept", {Deleted}, {Renamed, "AW Büro"}, {QMessageBox::Yes},
       "Der Aufbau \"AW Büro\" (im anderen Programm \"AW eigen\") wurde hier geändert und inzwischen von einem "
       "anderen Programm (einem zweiten Merulin) gelöscht",
       {{"AW Büro", 1.0}, {"Alt B", 2.0}}},
      {"renamed here, deleted there, deleted", {Deleted}, {Renamed, "AW Büro"}, {QMessageBox::No},
       "Name: \"AW Büro\"", {{"Alt B", 2.0}}},
      {"deleted here, renamed there, the rename taken", {Renamed, "AW Büro", 50}, {Deleted}, {QMessageBox::No},
       "Der Aufbau \"AW eigen\" (dort umbenannt in \"AW Büro\") wurde hier gelöscht und inzwischen von einem "
       "anderen Programm (einem zweiten Merulin) geändert",
       {{"AW Büro", 50.0}, {"Alt B", 2.0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string user = folder + "userdata/config/D", file = user + "/WallStructures.cfg";
    std::filesystem::remove(file);
    com::ComPtr<IZelConfigManager> mine, other;
    ASSERT_NO_FATAL_FAILURE(Start(mine, kStructures));
    ASSERT_TRUE(kStructures.add(mine.get(), "AW eigen", 1));
    ASSERT_TRUE(kStructures.add(mine.get(), "Alt B", 2));
    com::Variant written;
    ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    root = mine;
    merulin::NoteCataloguePartFile("WallStructures");
    ASSERT_NO_FATAL_FAILURE(Start(other, kStructures));
    const auto apply = [&](IZelConfigManager* program, const Change& c) {
      std::string name = "AW eigen";
      if (c.what == Renamed) {
        if (!RenameStructure(program, name, c.name)) return false;
        name = c.name;
      }
      if (c.what == Deleted) return kStructures.remove(program, name);
      return c.value == 0 || kStructures.set(program, name, c.value);
    };
    ASSERT_TRUE(apply(other.get(), row.other));
    ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    ASSERT_TRUE(apply(mine.get(), row.mine));
    asked.clear();
    answers = row.answers;
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
    EXPECT_TRUE(answers.empty());
    if (*row.asked == '\0') {
      EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find(row.asked), std::string::npos) << asked[0];
      EXPECT_EQ(asked[0].find(zel::EntryIdentityOf("AW eigen")), std::string::npos) << "the identity shown: " << asked[0];
    }
    // The file as a third program reads it, and this program's part: the
    // structures named, no other of this program's.
    com::ComPtr<IZelConfigManager> reader;
    ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
    for (const char* name : {"AW eigen", "AW Büro", "AW Flur", "Alt B"}) {
      const auto at = row.file.find(name);
      const Value expected = at == row.file.end() ? std::nullopt : at->second;
      EXPECT_EQ(kStructures.get(reader.get(), name), expected) << name;
      EXPECT_EQ(kStructures.get(mine.get(), name), expected) << "this program: " << name;
    }
    const std::map<std::string, std::string> ids = IdentitiesInFile(file, "WALLSTRUCTURE");
    EXPECT_EQ(ids.size(), row.file.size());
    for (const auto& [name, id] : ids) EXPECT_FALSE(id.empty()) << name;
    root.reset();
  }
}

// Two programs edit one structure (a copy of a shipped one, "AW acht") in
// the structure dialog, each a different value, and both save: the rename
// in the one and a layer's λ or thickness in the other, Rw against a λ or
// thickness, in both orders of saving. Both edits reach the file without a
// question (the dialog writes only what was edited, the merge takes a
// layer's values one by one).
TEST_F(MasterDataMerge, TwoProgramsEditingOneStructureInItsDialogAreMergedUnasked) {
  enum What { Rename, Lambda, Thickness, Rw };
  struct Edit {
    What what;
    double value;  // λ, thickness in mm, Rw
  };
  const struct Row {
    const char* name;
    Edit first, second;  // the first saver's edit, then the second's (through the merge)
  } rows[] = {
      {"rename, then λ", {Rename, 0}, {Lambda, 0.032}},     {"λ, then rename", {Lambda, 0.032}, {Rename, 0}},
      {"rename, then thickness", {Rename, 0}, {Thickness, 200}},
      {"thickness, then rename", {Thickness, 200}, {Rename, 0}},
      {"Rw, then thickness", {Rw, 52}, {Thickness, 200}},   {"thickness, then Rw", {Thickness, 200}, {Rw, 52}},
      {"Rw, then λ", {Rw, 52}, {Lambda, 0.032}},            {"λ, then Rw", {Lambda, 0.032}, {Rw, 52}},
  };
  const int eps = 2;  // "Expandierter Polystyrol-Hartschaum (EPS) WLS 035", 160 mm, λ 0.035
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string user = folder + "userdata/config/D", file = user + "/WallStructures.cfg";
    std::filesystem::remove(file);
    com::ComPtr<IZelConfigManager> second, first;
    ASSERT_NO_FATAL_FAILURE(Start(second, kStructures));
    {
      com::ComPtr<IZelWallStructure> shipped, copy;
      ASSERT_EQ(StructuresOf(second.get())->GetWithName(com::Bstr("Kalksandstein 17,5 cm mit WDVS EPS 16 cm"), &shipped),
                S_OK);
      com::Variant missing;
      missing.vt = VT_ERROR;
      missing.scode = DISP_E_PARAMNOTFOUND;
      ASSERT_EQ(shipped->Copy(missing, &copy), S_OK);
      ASSERT_EQ(copy->put_Name(com::Bstr("AW acht")), S_OK);
    }
    com::Variant written;
    ASSERT_EQ(second->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    root = second;
    merulin::NoteCataloguePartFile("WallStructures");
    ASSERT_NO_FATAL_FAILURE(Start(first, kStructures));
    // The edit in the program's structure dialog, confirmed with OK.
    const auto edit = [&](const com::ComPtr<IZelConfigManager>& program, const Edit& e) {
      root = program;
      com::ComPtr<IZelWallStructure> structure;
      ASSERT_EQ(StructuresOf(program.get())->GetWithName(com::Bstr("AW acht"), &structure), S_OK);
      CWallStructureConfigDlg dlg(StructuresOf(program.get()).get(), structure.get());
      dlg.show();
      QApplication::processEvents();
      if (e.what == Rename) {
        dlg.findChild<QLineEdit*>("335")->setText("AW acht neu");
      } else if (e.what == Rw) {
        dlg.findChild<guikit::CPatternEdit*>("1014")->SetDouble(e.value);
      } else {
        com::ComPtr<IDispatch> at;
        ASSERT_EQ(_DTabuloClient(dlg.PageAt(0)->List()).GetRow(eps, at.GetAddressOf()), S_OK);
        com::ComPtr<ITabuRow> cells;
        ASSERT_EQ(at.As(cells), S_OK);
        ASSERT_EQ(cells->put_Value(e.what == Lambda ? CWallstructureLayerDlg::kLambda : CWallstructureLayerDlg::kThickness,
                                   com::Variant(e.value)),
                  S_OK);
        dlg.CalcUValue();
      }
      layerstest::Click(dlg, "1");
      ASSERT_EQ(dlg.result(), QDialog::Accepted);
    };
    ASSERT_NO_FATAL_FAILURE(edit(first, row.first));
    ASSERT_EQ(first->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    ASSERT_NO_FATAL_FAILURE(edit(second, row.second));
    root = second;
    asked.clear();
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    // Both edits in the file, as a third program reads it.
    com::ComPtr<IZelConfigManager> reader;
    ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
    const bool renamed = row.first.what == Rename || row.second.what == Rename;
    com::ComPtr<IZelWallStructure> merged;
    ASSERT_EQ(StructuresOf(reader.get())->GetWithName(com::Bstr(renamed ? "AW acht neu" : "AW acht"), &merged), S_OK);
    EXPECT_EQ(merulin::CountOf(StructuresOf(reader.get()).get()), merulin::CountOf(StructuresOf(second.get()).get()));
    com::ComPtr<IZelWallLayerCollection> layers;
    ASSERT_EQ(merged->get_WallLayers(&layers), S_OK);
    com::ComPtr<IZelWallLayer> layer;
    ASSERT_EQ(layers->GetAt(com::Variant(static_cast<LONG>(eps)), &layer), S_OK);
    double lambda = 0.035, cm = 16, rw = 0;
    for (const Edit* e : {&row.first, &row.second}) {
      if (e->what == Lambda) lambda = e->value;
      if (e->what == Thickness) cm = e->value / 10;
      if (e->what == Rw) rw = e->value;
    }
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(layer.get(), &IZelWallLayer::get_Lambda)), lambda);
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(layer.get(), &IZelWallLayer::get_Thickness)), cm);
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(layer.get(), &IZelWallLayer::get_SpecificHeatCapacity)), 1500.0);
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(merged.get(), &IZelWallStructure::get_SoundReductionIndex)), rw);
    root.reset();
  }
}

// A user structure whose file identity is the one a shipped structure's
// name gives (a file of another program folder, a shipped structure added
// by an update): the catalogue, which reads the shipped structures first,
// knows it by another identity, and so does the merge. A rename here and a
// value changed by the other program are merged unasked, and the structure
// is not doubled.
TEST_F(MasterDataMerge, AUserStructureWithAShippedNamesIdentityIsKnownAlikeInTheMerge) {
  const std::string user = folder + "userdata/config/D", file = user + "/WallStructures.cfg";
  std::filesystem::remove(file);
  {
    com::ComPtr<IZelConfigManager> maker;
    ASSERT_NO_FATAL_FAILURE(Start(maker, kStructures));
    ASSERT_TRUE(kStructures.add(maker.get(), "AW eigen", 1));
    com::Variant written;
    ASSERT_EQ(maker->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  }
  const std::string shippedIdentity = zel::EntryIdentityOf("Kalksandstein 17,5 cm mit WDVS EPS 16 cm");
  std::string text = testsupport::ReadFile(file);
  const std::regex id(" ID=\"[^\"]*\"");
  ASSERT_TRUE(std::regex_search(text, id));
  text = std::regex_replace(text, id, " ID=\"" + shippedIdentity + "\"");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ASSERT_EQ(IdentitiesInFile(file, "WALLSTRUCTURE").at("AW eigen"), shippedIdentity);
  for (const bool renamedHere : {true, false}) {
    SCOPED_TRACE(renamedHere ? "renamed here" : "renamed there");
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << text;
    }
    com::ComPtr<IZelConfigManager> mine, other;
    ASSERT_NO_FATAL_FAILURE(Start(mine, kStructures));
    root = mine;
    merulin::NoteCataloguePartFile("WallStructures");
    ASSERT_NO_FATAL_FAILURE(Start(other, kStructures));
    ASSERT_TRUE(renamedHere ? kStructures.set(other.get(), "AW eigen", 50)
                            : RenameStructure(other.get(), "AW eigen", "AW Büro"));
    com::Variant written;
    ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    ASSERT_TRUE(renamedHere ? RenameStructure(mine.get(), "AW eigen", "AW Büro")
                            : kStructures.set(mine.get(), "AW eigen", 50));
    asked.clear();
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    com::ComPtr<IZelConfigManager> reader;
    ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
    EXPECT_EQ(kStructures.get(reader.get(), "AW Büro"), Value(50.0));
    EXPECT_EQ(kStructures.get(reader.get(), "AW eigen"), std::nullopt);
    EXPECT_EQ(IdentitiesInFile(file, "WALLSTRUCTURE").size(), 1u);
    root.reset();
  }
}

// This program renames a structure to the name the other program gave a
// structure it made: the catalogue holds one structure of a name, so the
// save is refused with that name, nothing is written and the rename stays
// here; renamed once more, both structures are saved.
TEST_F(MasterDataMerge, TwoStructuresOfOneNameAreNotTakenButTold) {
  const std::string user = folder + "userdata/config/D", file = user + "/WallStructures.cfg";
  std::filesystem::remove(file);
  com::ComPtr<IZelConfigManager> mine, other;
  ASSERT_NO_FATAL_FAILURE(Start(mine, kStructures));
  ASSERT_TRUE(kStructures.add(mine.get(), "AW eigen", 1));
  com::Variant written;
  ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  root = mine;
  merulin::NoteCataloguePartFile("WallStructures");
  ASSERT_NO_FATAL_FAILURE(Start(other, kStructures));
  ASSERT_TRUE(kStructures.add(other.get(), "Neu N", 33));
  ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  const std::string others = testsupport::ReadFile(file);
  ASSERT_TRUE(RenameStructure(mine.get(), "AW eigen", "Neu N"));
  asked.clear();
  EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("\"" + file + "\""), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("danach hießen zwei Aufbauten \"Neu N\""), std::string::npos) << asked[0];
  EXPECT_EQ(testsupport::ReadFile(file), others);
  EXPECT_EQ(kStructures.get(mine.get(), "Neu N"), Value(1.0));
  ASSERT_TRUE(RenameStructure(mine.get(), "Neu N", "AW Büro"));
  asked.clear();
  EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
  EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
  com::ComPtr<IZelConfigManager> reader;
  ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
  EXPECT_EQ(kStructures.get(reader.get(), "AW Büro"), Value(1.0));
  EXPECT_EQ(kStructures.get(reader.get(), "Neu N"), Value(33.0));
  EXPECT_EQ(kStructures.get(reader.get(), "AW eigen"), std::nullopt);
  root.reset();
}

// A user file of an older version, whose entries carry no identity, is
// read as it is; each entry gets its identity where it is read, the same in
// every program (so two programs that read the old file know each entry
// as one), and keeps it through every later save. A rename in the one
// program and a change in the other that both read the old file are
// merged without a question. Over materials and structures.
TEST_F(MasterDataMerge, AnOlderFileWithoutIdentitiesIsReadAndKeepsTheIdentitiesItGets) {
  for (const Part* part : {&kMaterials, &kStructures}) {
    SCOPED_TRACE(part->name);
    const std::string user = folder + "userdata/config/D", file = user + "/" + part->name + ".cfg";
    const char* tag = part == &kMaterials ? "WALLMATERIAL" : "WALLSTRUCTURE";
    std::filesystem::remove(file);
    {
      com::ComPtr<IZelConfigManager> writer;
      ASSERT_NO_FATAL_FAILURE(Start(writer, *part));
      ASSERT_TRUE(part->add(writer.get(), "AW eigen", 1));
      ASSERT_TRUE(part->add(writer.get(), "Alt B", 2));
      com::Variant written;
      ASSERT_EQ(writer->SaveEx(com::Bstr(user), com::Bstr(part->name), com::Variant(false), &written), S_OK);
    }
    // As an older version wrote it: no identity.
    const std::string older =
        std::regex_replace(testsupport::ReadFile(file), std::regex(" ID=\"[^\"]*\""), std::string());
    ASSERT_TRUE(testsupport::WriteFile(file, older));
    ASSERT_EQ(IdentitiesInFile(file, tag), (std::map<std::string, std::string>{{"AW eigen", ""}, {"Alt B", ""}}));
    com::ComPtr<IZelConfigManager> mine, other;
    ASSERT_NO_FATAL_FAILURE(Start(mine, *part));
    root = mine;
    merulin::NoteCataloguePartFile(part->name);
    ASSERT_NO_FATAL_FAILURE(Start(other, *part));
    ASSERT_EQ(part->get(mine.get(), "AW eigen"), Value(1.0));
    // Both read the older file. The other renames "AW eigen" (a material,
    // which keeps its name, gets a new value) and saves; this program
    // changes the same entry's value and saves: merged without a question.
    const bool renames = part == &kStructures;
    if (renames) {
      ASSERT_TRUE(RenameStructure(other.get(), "AW eigen", "AW Büro"));
      ASSERT_TRUE(part->set(mine.get(), "AW eigen", 50));
    } else {
      ASSERT_TRUE(part->set(other.get(), "AW eigen", 50));
      ASSERT_TRUE(part->set(mine.get(), "Alt B", 3));
    }
    com::Variant written;
    ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr(part->name), com::Variant(false), &written), S_OK);
    const std::map<std::string, std::string> others = IdentitiesInFile(file, tag);
    asked.clear();
    ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataMerge"));
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    const std::string name = renames ? "AW Büro" : "AW eigen";
    const std::map<std::string, std::string> first = IdentitiesInFile(file, tag);
    EXPECT_EQ(first, others);
    ASSERT_EQ(first.size(), 2u);
    for (const auto& [entry, id] : first) EXPECT_FALSE(id.empty()) << entry;
    // Saved again, twice: the identities stay.
    for (const double value : {4.0, 5.0}) {
      ASSERT_TRUE(part->set(mine.get(), "Alt B", value));
      ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataMerge"));
      EXPECT_EQ(IdentitiesInFile(file, tag), first);
    }
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    com::ComPtr<IZelConfigManager> reader;
    ASSERT_NO_FATAL_FAILURE(Start(reader, *part));
    EXPECT_EQ(part->get(reader.get(), name), Value(50.0));
    EXPECT_EQ(part->get(reader.get(), "Alt B"), Value(5.0));
    if (renames) {
      EXPECT_EQ(part->get(reader.get(), "AW eigen"), std::nullopt);
      EXPECT_EQ(part->get(mine.get(), "AW eigen"), std::nullopt);
    }
    root.reset();
  }
}

bool MakeGroup(IZelConfigManager* program, const std::string& name, const std::string& description) {
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  com::ComPtr<IZelWallStructureGroup> group;
  return StructuresOf(program)->get_WallStructureGroups(&groups) == S_OK &&
         groups->NewItem(com::Bstr(name), &group) == S_OK && group && group->put_Type(com::Bstr("wall")) == S_OK &&
         group->put_Default(com::Variant(false)) == S_OK && group->put_Description(com::Bstr(description)) == S_OK;
}

com::ComPtr<IZelWallStructureGroup> GroupOf(IZelConfigManager* program, const std::string& name) {
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  com::ComPtr<IZelWallStructureGroup> group;
  if (StructuresOf(program)->get_WallStructureGroups(&groups) == S_OK) groups->GetWithName(com::Bstr(name), &group);
  return group;
}

// The description of the group of that name ("-" when there is none).
std::string GroupDescription(IZelConfigManager* program, const std::string& name) {
  const auto group = GroupOf(program, name);
  return group ? merulin::GetText(group.get(), &IZelWallStructureGroup::get_Description) : "-";
}

// Makes a part of that name in a program; whether the program has one.
bool MakePart(IZelConfigManager* program, const std::string& name) {
  com::ComPtr<IZelWallPartCollection> parts;
  com::ComPtr<IZelWallPart> part;
  return StructuresOf(program)->get_WallParts(&parts) == S_OK && parts->NewItem(com::Bstr(name), &part) == S_OK &&
         part && part->put_Default(com::Variant(false)) == S_OK;
}

bool HasPart(IZelConfigManager* program, const std::string& name) {
  com::ComPtr<IZelWallPartCollection> parts;
  com::ComPtr<IZelWallPart> part;
  return StructuresOf(program)->get_WallParts(&parts) == S_OK &&
         parts->GetWithName(com::Bstr(name), &part) == S_OK && part;
}

// The name of the group a structure stands in.
std::string GroupOfStructure(IZelConfigManager* program, const std::string& structure) {
  com::ComPtr<IZelWallStructure> s;
  com::ComPtr<IZelWallStructureGroup> in;
  if (StructuresOf(program)->GetWithName(com::Bstr(structure), &s) != S_OK || !s ||
      s->get_WallStructureGroup(&in) != S_OK || !in)
    return "-";
  return merulin::GetText(in.get(), &IZelWallStructureGroup::get_Name);
}

// The structure groups (and parts) stand in lists without a name: they
// are merged one by one. Both programs add a group with a structure in it
// and a part: both groups, structures and parts are kept, unasked. Both
// change one group: the question names the group and shows both
// descriptions, and the answer decides.
TEST_F(MasterDataMerge, StructureGroupsAreMergedOneByOne) {
  const std::string user = folder + "userdata/config/D";
  const struct Row {
    const char* what;
    bool bothChangeG;
    std::deque<QMessageBox::StandardButton> answers;
    std::string description;  // of G afterwards
  } rows[] = {
      {"both add a group", false, {}, "alt"},
      {"both change G, this one's kept", true, {QMessageBox::Yes}, "hier"},
      {"both change G, the other's taken", true, {QMessageBox::No}, "dort"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    com::ComPtr<IZelConfigManager> mine, other;
    ASSERT_NO_FATAL_FAILURE(StartWithGroup(mine, other));
    com::Variant written;
    ASSERT_TRUE(MakeGroup(other.get(), "Dort", "von dort"));
    ASSERT_TRUE(MakePart(other.get(), "Teil dort"));
    ASSERT_TRUE(kStructures.add(other.get(), "Neu N", 33));
    com::ComPtr<IZelWallStructure> made;
    ASSERT_EQ(StructuresOf(other.get())->GetWithName(com::Bstr("Neu N"), &made), S_OK);
    ASSERT_EQ(made->put_WallStructureGroup(GroupOf(other.get(), "Dort").get()), S_OK);
    if (row.bothChangeG) {
      ASSERT_EQ(GroupOf(other.get(), "G")->put_Description(com::Bstr("dort")), S_OK);
    }
    ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
    ASSERT_TRUE(MakeGroup(mine.get(), "Hier", "von hier"));
    ASSERT_TRUE(MakePart(mine.get(), "Teil hier"));
    ASSERT_TRUE(kStructures.add(mine.get(), "Neu M", 44));
    ASSERT_EQ(StructuresOf(mine.get())->GetWithName(com::Bstr("Neu M"), &made), S_OK);
    ASSERT_EQ(made->put_WallStructureGroup(GroupOf(mine.get(), "Hier").get()), S_OK);
    if (row.bothChangeG) {
      ASSERT_EQ(GroupOf(mine.get(), "G")->put_Description(com::Bstr("hier")), S_OK);
    }
    asked.clear();
    answers = row.answers;
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, "WallStructures", "MasterDataMerge"));
    EXPECT_TRUE(answers.empty());
    if (row.bothChangeG) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find("Die Gruppe \"G\""), std::string::npos) << asked[0];
      EXPECT_NE(asked[0].find("\"hier\""), std::string::npos) << asked[0];
      EXPECT_NE(asked[0].find("\"dort\""), std::string::npos) << asked[0];
    } else {
      EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    }
    com::ComPtr<IZelConfigManager> reader;
    ASSERT_NO_FATAL_FAILURE(Start(reader, kStructures));
    for (IZelConfigManager* program : {mine.get(), reader.get()}) {
      SCOPED_TRACE(program == mine.get() ? "this program" : "the file");
      EXPECT_EQ(GroupDescription(program, "G"), row.description);
      EXPECT_EQ(GroupDescription(program, "Dort"), "von dort");
      EXPECT_EQ(GroupDescription(program, "Hier"), "von hier");
      EXPECT_EQ(GroupOfStructure(program, "Neu N"), "Dort");
      EXPECT_EQ(GroupOfStructure(program, "Neu M"), "Hier");
      EXPECT_TRUE(HasPart(program, "Teil dort"));
      EXPECT_TRUE(HasPart(program, "Teil hier"));
    }
    root.reset();
  }
}

// The other program deleted a group (empty there) while this one put a
// structure into it: the group stays, so the structure is not left in a
// group that no longer exists.
TEST_F(MasterDataMerge, AGroupTheOtherDeletedStaysWhileAStructureHereStandsInIt) {
  const std::string user = folder + "userdata/config/D";
  com::ComPtr<IZelConfigManager> mine, other;
  ASSERT_NO_FATAL_FAILURE(StartWithGroup(mine, other));
  com::Variant written;
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  ASSERT_EQ(StructuresOf(other.get())->get_WallStructureGroups(&groups), S_OK);
  com::Variant removed;
  ASSERT_EQ(groups->Remove(GroupOf(other.get(), "G").get(), &removed), S_OK);
  ASSERT_EQ(GroupDescription(other.get(), "G"), "-");
  ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallStructures"), com::Variant(false), &written), S_OK);
  ASSERT_TRUE(kStructures.add(mine.get(), "Neu M", 44));
  com::ComPtr<IZelWallStructure> made;
  ASSERT_EQ(StructuresOf(mine.get())->GetWithName(com::Bstr("Neu M"), &made), S_OK);
  ASSERT_EQ(made->put_WallStructureGroup(GroupOf(mine.get(), "G").get()), S_OK);
  com::ComPtr<IZelConfigManager> reader;
  ASSERT_NO_FATAL_FAILURE(SaveUnasked(reader));
  for (IZelConfigManager* program : {mine.get(), reader.get()}) {
    SCOPED_TRACE(program == mine.get() ? "this program" : "the file");
    EXPECT_EQ(GroupDescription(program, "G"), "alt");
    EXPECT_EQ(GroupOfStructure(program, "Neu M"), "G");
  }
  root.reset();
}

// Another program left a user file that cannot be read (cut off, another
// program's file, a folder in its place): the save says so with the file
// and the reason and writes nothing over it; this program's entry stays in
// memory for another try.
TEST_F(MasterDataMerge, AChangedFileThatCannotBeReadIsToldAndNotOverwritten) {
  const std::string user = folder + "userdata/config/D";
  const struct Row {
    const char* what;
    std::string text;  // the file the other program left; "" a folder
    std::string reason;
  } rows[] = {
      {"cut off", "<?xml version='1.0' encoding='UTF-8'?>\n<WALLMATERIALS>\n\t<WALLMATERIAL NAME=\"Alt A\">\n\t\t<LAM",
       "die Datei ist beschädigt (Zeile "},
      {"another program's file", "<?xml version='1.0'?>\n<PROJECT NAME=\"x\"/>\n",
       "sie beginnt mit <PROJECT> statt <WALLMATERIALS>"},
      {"a folder", "", "an dieser Stelle steht ein Ordner"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string file = user + "/WallMaterials.cfg";
    std::filesystem::remove_all(file);
    com::ComPtr<IZelConfigManager> mine;
    ASSERT_NO_FATAL_FAILURE(Start(mine, kMaterials));
    ASSERT_TRUE(kMaterials.add(mine.get(), "Alt A", 1));
    com::Variant written;
    ASSERT_EQ(mine->SaveEx(com::Bstr(user), com::Bstr("WallMaterials"), com::Variant(false), &written), S_OK);
    root = mine;
    merulin::NoteCataloguePartFile("WallMaterials");
    std::filesystem::remove(file);
    if (row.text.empty()) {
      std::filesystem::create_directory(file);
    } else {
      ASSERT_TRUE(testsupport::WriteFile(file, row.text));
    }
    ASSERT_TRUE(kMaterials.add(mine.get(), "Neu M", 44));
    asked.clear();
    EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, "WallMaterials", "MasterDataMerge"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Die Stammdaten wurden nicht gespeichert:\n\"" + file + "\""), std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find(row.reason), std::string::npos) << asked[0];
    if (row.text.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(file));
    } else {
      EXPECT_EQ(testsupport::ReadFile(file), row.text);
    }
    EXPECT_EQ(kMaterials.get(mine.get(), "Neu M"), Value(44.0));
    root.reset();
  }
}

}  // namespace

namespace {

// Both programs start on a file with "Alt A" 1 and "Alt B" 2 of their own
// (this one wrote it), as the matrix above.
class MasterDataRaces : public MasterDataMerge {
 protected:
  // The write path's faults of the test running (none after it).
  std::optional<zel::WriteFaults::Scope> faults;
  std::string File(const Part& part) const { return folder + "userdata/config/D/" + part.name + ".cfg"; }
  void StartBoth(const Part& part) {
    std::filesystem::remove(File(part));
    ASSERT_NO_FATAL_FAILURE(Start(mine, part));
    ASSERT_TRUE(part.add(mine.get(), "Alt A", 1));
    ASSERT_TRUE(part.add(mine.get(), "Alt B", 2));
    ASSERT_TRUE(SaveTo(mine, part));
    root = mine;
    merulin::NoteCataloguePartFile(part.name);
    ASSERT_NO_FATAL_FAILURE(Start(other, part));
  }
  bool SaveTo(const com::ComPtr<IZelConfigManager>& program, const Part& part) {
    com::Variant saved;
    return program->SaveEx(com::Bstr(folder + "userdata/config/D"), com::Bstr(part.name), com::Variant(false),
                           &saved) == S_OK &&
           saved.boolVal == VARIANT_TRUE;
  }
  // The entries as a third program reads the file.
  std::map<std::string, Value> FileHolds(const Part& part, const std::vector<std::string>& names) {
    com::ComPtr<IZelConfigManager> reader;
    Start(reader, part);
    std::map<std::string, Value> values;
    for (const std::string& name : names) values[name] = part.get(reader.get(), name);
    return values;
  }
  std::map<std::string, Value> Holds(const Part& part, const std::vector<std::string>& names) {
    std::map<std::string, Value> values;
    for (const std::string& name : names) values[name] = part.get(mine.get(), name);
    return values;
  }
  static void Open(QDialog& dlg) {
    dlg.show();
    QApplication::processEvents();
    QApplication::processEvents();
  }
  void TearDown() override {
    faults.reset();
    mine.reset();
    other.reset();
    MasterDataMerge::TearDown();
  }
  com::ComPtr<IZelConfigManager> mine, other;
};

// The other program saves while this one asks which version to keep (its
// change of another entry, "Alt B" 77): whatever the answer, that save is
// merged too; Abbrechen writes nothing and leaves this program's part as
// it was.
TEST_F(MasterDataRaces, ASaveOfTheOtherDuringTheQuestionIsMergedToo) {
  using C = Change;
  const std::vector<std::string> names = {"Alt A", "Alt B", "Neu N"};
  struct Row {
    const char* name;
    Change other, mine;
    QMessageBox::StandardButton answer;
    std::map<std::string, Value> file, kept;  // kept: this program's part after the save
  } rows[] = {
      {"both edit A, this one's kept", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, QMessageBox::Yes,
       {{"Alt A", 55.0}, {"Alt B", 77.0}, {"Neu N", std::nullopt}}, {}},
      {"both edit A, the other's taken", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, QMessageBox::No,
       {{"Alt A", 11.0}, {"Alt B", 77.0}, {"Neu N", std::nullopt}}, {}},
      {"other deletes A, this edits it, deleted", {C::Delete, "Alt A"}, {C::Edit, "Alt A", 55}, QMessageBox::No,
       {{"Alt A", std::nullopt}, {"Alt B", 77.0}, {"Neu N", std::nullopt}}, {}},
      {"other edits A, this deletes it, deleted", {C::Edit, "Alt A", 11}, {C::Delete, "Alt A"}, QMessageBox::Yes,
       {{"Alt A", std::nullopt}, {"Alt B", 77.0}, {"Neu N", std::nullopt}}, {}},
      {"both add N, the other's taken", {C::Add, "Neu N", 33}, {C::Add, "Neu N", 44}, QMessageBox::No,
       {{"Alt A", 1.0}, {"Alt B", 77.0}, {"Neu N", 33.0}}, {}},
      {"both edit A, cancelled", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 55}, QMessageBox::Cancel,
       {{"Alt A", 11.0}, {"Alt B", 77.0}, {"Neu N", std::nullopt}},
       {{"Alt A", 55.0}, {"Alt B", 2.0}, {"Neu N", std::nullopt}}},
  };
  for (const Part* part : {&kMaterials, &kStructures}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(part->name) + ": " + row.name);
      ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
      ASSERT_TRUE(Apply(*part, other.get(), row.other));
      ASSERT_TRUE(SaveTo(other, *part));
      ASSERT_TRUE(Apply(*part, mine.get(), row.mine));
      int questions = 0;
      hmqt::Runners during = runners;
      during.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                            QMessageBox::StandardButton) {
        asked.push_back(text);
        if (questions++ == 0) {
          EXPECT_TRUE(part->set(other.get(), "Alt B", 77));
          EXPECT_TRUE(SaveTo(other, *part));
        }
        return row.answer;
      };
      hmqt::ScopedRunners scope(during);
      asked.clear();
      const bool saved = merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces");
      EXPECT_EQ(saved, row.answer != QMessageBox::Cancel);
      EXPECT_EQ(questions, 1);
      EXPECT_EQ(FileHolds(*part, names), row.file);
      EXPECT_EQ(Holds(*part, names), row.kept.empty() ? row.file : row.kept);
      root.reset();
    }
  }
}

// The other program saves while this one writes the file (after its last
// read, before the rename), or right after the write and before this one
// noted what it wrote: that save is merged, by the same save or by the
// next one, instead of being written over. The other reads the file as it
// stands and saves its own new entry.
TEST_F(MasterDataRaces, ASaveOfTheOtherDuringOrRightAfterTheWriteIsMerged) {
  const char* moments[] = {"while the file is written", "between the write and the note"};
  for (const Part* part : {&kMaterials, &kStructures}) {
    for (const std::string moment : moments) {
      SCOPED_TRACE(std::string(part->name) + ": " + moment);
      ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
      ASSERT_TRUE(part->set(mine.get(), "Alt A", 55));
      bool saved = false;
      const auto othersSave = [&] {
        saved = true;
        other.reset();
        Start(other, *part);
        EXPECT_TRUE(part->add(other.get(), "Neu N", 33));
        EXPECT_TRUE(SaveTo(other, *part));
      };
      if (moment == moments[0]) {
        faults.emplace(zel::WriteFaults{.write = [&](const std::string& path) {
          if (path == File(*part) && !saved) othersSave();
          return 0;
        }});
      } else {
        faults.emplace(zel::WriteFaults{.written = [&](const std::string&) {
          if (!saved) othersSave();
        }});
      }
      asked.clear();
      EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
      faults.reset();
      EXPECT_TRUE(saved);
      ASSERT_TRUE(part->add(mine.get(), "Neu M", 44));
      ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
      EXPECT_TRUE(asked.empty()) << asked[0];
      const std::map<std::string, Value> both = {{"Alt A", 55.0}, {"Neu N", 33.0}, {"Neu M", 44.0}};
      EXPECT_EQ(FileHolds(*part, {"Alt A", "Neu N", "Neu M"}), both);
      EXPECT_EQ(Holds(*part, {"Alt A", "Neu N", "Neu M"}), both);
      root.reset();
    }
  }
}

// A second program, a process of its own, saves the file after this one's
// last read of it and before this one's rename (its own new entry, "Neu
// N", through the same writer): its save waits until this one has renamed
// its file, then merges it, so the file holds both programs' changes, and
// this program's next save keeps the other's entry instead of taking it
// for deleted. Nothing of the lock is left afterwards.
TEST_F(MasterDataRaces, ASecondProcessSavingBetweenTheLastReadAndTheRenameWaitsAndMerges) {
  for (const Part* part : {&kMaterials, &kStructures}) {
    SCOPED_TRACE(part->name);
    ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
    ASSERT_TRUE(part->set(mine.get(), "Alt A", 55));
    ASSERT_TRUE(part->add(other.get(), "Neu N", 33));
    pid_t child = -1;
    bool waited = false;
    faults.emplace(zel::WriteFaults{.checked = [&](const std::string& file) {
      if (child != -1) return;
      int tell[2];
      if (::pipe(tell) != 0) return;
      child = ::fork();
      if (child == 0) {
        ::close(tell[0]);
        const zel::WriteFaults::Scope waiting(
            {.lockWaiting = [&](const std::string&) { (void)!::write(tell[1], "w", 1); }});
        std::string reason;
        const merulin::UserFileWrite written =
            merulin::WriteUserCatalogue(nullptr, other.get(), part->name, file, false, "OtherProgram", reason);
        ::_exit(written == merulin::UserFileWrite::Written ? 0 : 1);
      }
      ::close(tell[1]);
      // Until the other program waits for this one, or has ended.
      char c = 0;
      waited = child > 0 && ::read(tell[0], &c, 1) == 1;
      ::close(tell[0]);
    }});
    asked.clear();
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    faults.reset();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's save, status " << status;
    EXPECT_TRUE(waited) << "the other program saved without waiting";
    const std::vector<std::string> names = {"Alt A", "Alt B", "Neu N", "Neu M"};
    EXPECT_EQ(FileHolds(*part, names),
              (std::map<std::string, Value>{{"Alt A", 55.0}, {"Alt B", 2.0}, {"Neu N", 33.0}, {"Neu M", std::nullopt}}));
    ASSERT_TRUE(part->add(mine.get(), "Neu M", 44));
    ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    EXPECT_TRUE(asked.empty()) << asked[0];
    const std::map<std::string, Value> all = {{"Alt A", 55.0}, {"Alt B", 2.0}, {"Neu N", 33.0}, {"Neu M", 44.0}};
    EXPECT_EQ(FileHolds(*part, names), all);
    EXPECT_EQ(Holds(*part, names), all);
    EXPECT_FALSE(std::filesystem::exists(folder + "userdata/config/D/." + part->name + ".cfg.lock"));
    root.reset();
  }
}

// Another program holds the file's save lock (it is saving) for longer
// than this one waits: the save is refused and told, naming the file and
// that another program is saving it; nothing is written and the change
// stays. Once the other has let go, the save goes through.
TEST_F(MasterDataRaces, ASaveLockHeldTooLongIsToldAndNothingWritten) {
  for (const Part* part : {&kMaterials, &kStructures}) {
    SCOPED_TRACE(part->name);
    ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
    ASSERT_TRUE(part->set(mine.get(), "Alt A", 55));
    const std::string before = testsupport::ReadFile(File(*part));
    faults.emplace(zel::WriteFaults{.lockTimeout = std::chrono::milliseconds(300)});
    auto holder = std::make_unique<zel::CFileSaveLock>(File(*part));
    ASSERT_TRUE(holder->held());
    asked.clear();
    EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("konnte nicht gespeichert werden:\n\"" + File(*part) + "\"\n\nein anderes Programm"),
              std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("speichert die Datei gerade"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("\"" + holder->lockFile() + "\""), std::string::npos) << asked[0];
    EXPECT_EQ(testsupport::ReadFile(File(*part)), before);
    EXPECT_EQ(part->get(mine.get(), "Alt A"), Value(55.0));
    holder.reset();
    asked.clear();
    EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    EXPECT_TRUE(asked.empty()) << asked[0];
    EXPECT_EQ(FileHolds(*part, {"Alt A"}), (std::map<std::string, Value>{{"Alt A", 55.0}}));
    root.reset();
  }
}

// Something that cannot be locked stands at the file's lock name (a FIFO,
// a link, a folder, a hard link to the file itself): two programs,
// processes of their own, saving at once each wait for it and then write
// nothing, and each is told so, naming what stands there and the lock
// file; the file keeps what it held, and its mode. Once it is gone, the
// save goes through.
TEST_F(MasterDataRaces, SomethingAtTheLocksNameStopsBothProgramsSavesAndTellsThem) {
  const struct Row {
    const char* what;
    std::function<void(const std::string& lockFile, const std::string& file)> place;
  } rows[] = {
      {"eine FIFO", [](const std::string& lockFile, const std::string&) { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0); }},
      {"ein Verweis",
       [](const std::string& lockFile, const std::string& file) { std::filesystem::create_symlink(file, lockFile); }},
      {"ein Ordner",
       [](const std::string& lockFile, const std::string&) { std::filesystem::create_directory(lockFile); }},
      {"ein harter Verweis",
       [](const std::string& lockFile, const std::string& file) {
         ::chmod(file.c_str(), 0640);
         ASSERT_EQ(::link(file.c_str(), lockFile.c_str()), 0);
       }},
  };
  for (const Part* part : {&kMaterials, &kStructures}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(part->name) + ", " + row.what);
      ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
      ASSERT_TRUE(part->set(mine.get(), "Alt A", 55));
      ASSERT_TRUE(part->add(other.get(), "Neu N", 33));
      const std::string file = File(*part);
      const std::string lockFile = folder + "userdata/config/D/." + part->name + ".cfg.lock";
      ASSERT_NO_FATAL_FAILURE(row.place(lockFile, file));
      const std::string before = testsupport::ReadFile(file);
      struct stat placed {};
      ASSERT_EQ(::stat(file.c_str(), &placed), 0);
      faults.emplace(zel::WriteFaults{.lockTimeout = std::chrono::milliseconds(300)});
      const pid_t child = ::fork();
      if (child == 0) {
        std::string reason;
        const merulin::UserFileWrite written =
            merulin::WriteUserCatalogue(nullptr, other.get(), part->name, file, false, "OtherProgram", reason);
        const bool told = reason.find(std::string("steht ") + row.what) != std::string::npos &&
                          reason.find("\"" + lockFile + "\"") != std::string::npos;
        ::_exit(written == merulin::UserFileWrite::NotWritten && told ? 0 : 1);
      }
      ASSERT_GT(child, 0);
      asked.clear();
      EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the other program saved, or was not told why not (status " << status << ")";
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find("konnte nicht gespeichert werden:\n\"" + file + "\"\n\nan der Stelle der Sperrdatei \"" +
                              lockFile + "\" steht " + row.what),
                std::string::npos)
          << asked[0];
      EXPECT_EQ(testsupport::ReadFile(file), before);
      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, placed.st_mode);
      EXPECT_EQ(part->get(mine.get(), "Alt A"), Value(55.0));
      faults.reset();
      std::filesystem::remove(lockFile);
      asked.clear();
      EXPECT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
      EXPECT_TRUE(asked.empty()) << asked[0];
      EXPECT_EQ(FileHolds(*part, {"Alt A"}), (std::map<std::string, Value>{{"Alt A", 55.0}}));
      root.reset();
    }
  }
}

// The other program's file holds an entry this program's catalogue cannot
// read (nested deeper than the reader takes) beside its version of "Alt
// A", which the user chooses: the save is refused with the file and the
// reason, nothing is written, and this program's part keeps its own "Alt
// A" and takes nothing of the other's.
TEST_F(MasterDataRaces, AFailedApplyIsToldAndLeavesThePartAsItWas) {
  for (const Part* part : {&kMaterials, &kStructures}) {
    SCOPED_TRACE(part->name);
    ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
    ASSERT_TRUE(part->set(other.get(), "Alt A", 11));
    ASSERT_TRUE(part->add(other.get(), "Neu N", 33));
    ASSERT_TRUE(SaveTo(other, *part));
    // The unreadable entry goes first in the file.
    std::string text = testsupport::ReadFile(File(*part));
    const std::string tag = std::string(part == &kMaterials ? "WALLMATERIAL" : "WALLSTRUCTURE");
    std::string deep;
    for (int i = 0; i < 1100; ++i) deep += "<X>";
    for (int i = 0; i < 1100; ++i) deep += "</X>";
    const std::size_t first = text.find("<" + tag + " ");
    ASSERT_NE(first, std::string::npos);
    text.insert(first, "<" + tag + " NAME=\"Alt 0\">" + deep + "</" + tag + ">\n\t");
    ASSERT_TRUE(testsupport::WriteFile(File(*part), text));
    ASSERT_TRUE(part->set(mine.get(), "Alt A", 55));
    asked.clear();
    answers = {QMessageBox::No};  // the other's "Alt A"
    EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find("Die Stammdaten wurden nicht gespeichert:\n\"" + File(*part) + "\""), std::string::npos)
        << asked[1];
    EXPECT_EQ(testsupport::ReadFile(File(*part)), text);
    const std::map<std::string, Value> own = {
        {"Alt 0", std::nullopt}, {"Alt A", 55.0}, {"Alt B", 2.0}, {"Neu N", std::nullopt}};
    EXPECT_EQ(Holds(*part, {"Alt 0", "Alt A", "Alt B", "Neu N"}), own);
    root.reset();
  }
}

// The question shows what each version holds where the two differ, and
// that the other's was saved by a second Merulin into the file.
TEST_F(MasterDataRaces, TheQuestionShowsBothVersionsAndWhoWroteTheOther) {
  using C = Change;
  const struct Row {
    const char* name;
    Change other, mine;
    std::string here, there;  // in this program's and in the other's part of the text
  } rows[] = {
      {"both edit A", {C::Edit, "Alt A", 11}, {C::Edit, "Alt A", 0.55}, ": 0.55", ": 11"},
      {"other deletes A, this edits it", {C::Delete, "Alt A"}, {C::Edit, "Alt A", 0.55}, ": 0.55", "  gelöscht\n"},
      {"other edits A, this deletes it", {C::Edit, "Alt A", 11}, {C::Delete, "Alt A"}, "  gelöscht\n", ": 11"},
  };
  for (const Part* part : {&kMaterials, &kStructures}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(part->name) + ": " + row.name);
      ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
      ASSERT_TRUE(Apply(*part, other.get(), row.other));
      ASSERT_TRUE(SaveTo(other, *part));
      ASSERT_TRUE(Apply(*part, mine.get(), row.mine));
      asked.clear();
      answers = {QMessageBox::Cancel};
      EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
      ASSERT_EQ(asked.size(), 1u);
      const std::string& text = asked[0];
      const std::size_t here = text.find("Ihre Fassung (in diesem Programm):\n");
      const std::size_t there = text.find("Fassung des anderen Programms (eines zweiten Merulin, das \"" + File(*part) +
                                          "\" am ");
      ASSERT_NE(here, std::string::npos) << text;
      ASSERT_NE(there, std::string::npos) << text;
      ASSERT_LT(here, there);
      // Under the dialogs' captions, figures as their fields show them,
      // with the unit (this expected "λ"/"U" and a decimal comma before
      // the question used the dialogs' captions).
      const std::string caption = part == &kMaterials ? "  Lambda" : "  U-Wert";
      const std::string unit = part == &kMaterials ? " W/mK\n" : " W/m²K\n";
      const std::string mineText = text.substr(here, there - here), otherText = text.substr(there);
      EXPECT_NE(mineText.find(row.here[0] == ':' ? caption + row.here + unit : row.here), std::string::npos) << text;
      EXPECT_NE(otherText.find(row.there[0] == ':' ? caption + row.there + unit : row.there), std::string::npos)
          << text;
      EXPECT_NE(otherText.find("Welche Fassung soll gespeichert werden?"), std::string::npos) << text;
      root.reset();
    }
  }
}

// A named pipe or a folder at the user file's place: noting and saving the
// part neither waits for a writer nor takes it for the file.
TEST_F(MasterDataRaces, AUserFileThatIsNoRegularFileIsNotWaitedFor) {
  const std::string file = File(kMaterials);
  ASSERT_NO_FATAL_FAILURE(StartBoth(kMaterials));
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  auto done = std::async(std::launch::async, [] {
    merulin::NoteCataloguePartFile("WallMaterials");
    return merulin::CataloguePartChangedOnDisk("WallMaterials");
  });
  const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!returned) {
    // Lets a reader that waits for a writer go.
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_TRUE(returned);
  EXPECT_TRUE(done.get());  // no file of the part's: counts as changed
  ASSERT_TRUE(kMaterials.add(mine.get(), "Neu M", 44));
  asked.clear();
  EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, "WallMaterials", "MasterDataRaces"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("das ist keine gewöhnliche Datei"), std::string::npos) << asked[0];
  EXPECT_TRUE(std::filesystem::is_fifo(file));
  root.reset();
}

// Materialdaten and Bauteile show what the other program saved since this
// one read the part, without a save of their own first.
TEST_F(MasterDataRaces, TheMasterDataDialogsShowTheFilesEntriesWhenOpened) {
  for (const Part* part : {&kMaterials, &kStructures}) {
    SCOPED_TRACE(part->name);
    ASSERT_NO_FATAL_FAILURE(StartBoth(*part));
    ASSERT_TRUE(part->set(other.get(), "Alt A", 11));
    ASSERT_TRUE(part->add(other.get(), "Neu N", 33));
    ASSERT_TRUE(part->remove(other.get(), "Alt B"));
    ASSERT_TRUE(SaveTo(other, *part));
    const std::string before = testsupport::ReadFile(File(*part));
    if (part == &kMaterials) {
      CMaterialListDlg dlg(nullptr);
      Open(dlg);
    } else {
      CConfigWallstructureDlg dlg(StructuresOf(mine.get()).get());
      Open(dlg);
    }
    const std::map<std::string, Value> others = {{"Alt A", 11.0}, {"Alt B", std::nullopt}, {"Neu N", 33.0}};
    EXPECT_EQ(Holds(*part, {"Alt A", "Alt B", "Neu N"}), others);
    EXPECT_EQ(testsupport::ReadFile(File(*part)), before);
    // Saved after that, nothing is asked and the file keeps the other's.
    ASSERT_TRUE(part->add(mine.get(), "Neu M", 44));
    asked.clear();
    ASSERT_TRUE(merulin::SaveCataloguePart(nullptr, part->name, "MasterDataRaces"));
    EXPECT_TRUE(asked.empty()) << asked[0];
    EXPECT_EQ(FileHolds(*part, {"Alt A", "Alt B", "Neu N"}), others);
    root.reset();
  }
}

}  // namespace

namespace {

// The user folder of the country is gone and may not be made again: the
// save says so, in the words the address book uses, not that a file is
// missing; nothing is written.
TEST_F(MasterDataRaces, AFolderThatCannotBeMadeIsToldAsSuch) {
  const std::string folder = this->folder + "userdata/config/D";
  ASSERT_NO_FATAL_FAILURE(StartBoth(kMaterials));
  ASSERT_TRUE(kMaterials.add(mine.get(), "Neu M", 44));
  std::filesystem::remove_all(folder);
  faults.emplace(zel::WriteFaults{.write = [folder](const std::string& path) { return path == folder ? EACCES : 0; }});
  asked.clear();
  EXPECT_FALSE(merulin::SaveCataloguePart(nullptr, "WallMaterials", "MasterDataRaces"));
  faults.reset();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].find("Die Stammdatendatei konnte nicht gespeichert werden:\n\"" + File(kMaterials) +
                          "\"\n\nder Ordner \"" + folder +
                          "\" kann nicht angelegt werden (keine Berechtigung für diesen Ordner oder diese Datei).\n\n"),
            0u)
      << asked[0];
  EXPECT_FALSE(std::filesystem::exists(folder));
  root.reset();
}

}  // namespace
