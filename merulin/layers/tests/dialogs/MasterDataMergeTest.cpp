// Two programs on one user master-data file: what the other saved since
// this one read the file and what this one changed both reach the file;
// an entry both changed is asked about. Over the materials and the
// structures of the shipped German catalogue.
#include <functional>
#include <map>
#include <optional>

#include "CatalogueTestSupport.h"
#include "layers/CataloguePart.h"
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
  // (The catalogue server was registered by the fixture's set-up.)
  void Start(com::ComPtr<IZelConfigManager>& program, const Part& part) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Presetto.ConfigManager.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                               reinterpret_cast<void**>(program.GetAddressOf())),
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
