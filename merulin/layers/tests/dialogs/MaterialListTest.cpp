// The material master data over the shipped German catalogue: the grid's
// rows, images, order and check boxes, showing and editing a material,
// the keyword search, a new material, OK writing the user part and Cancel
// reading the part again.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "CatalogueTestSupport.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "layers/CataloguePart.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "layers/CMaterialListDlg.h"
#include "layers/LayerValues.h"

using guikit::CPatternEdit;
using guikit::CTreeListNode;
using guikit::CZelComboBox;

namespace {

using layerstest::Click;

class MaterialList : public layerstest::WithCatalogue {
 protected:
  // The node whose text is text, anywhere in the grid.
  static CTreeListNode* Find(CMaterialGrid& grid, const std::string& text) {
    std::function<CTreeListNode*(CTreeListNode*)> walk = [&](CTreeListNode* n) -> CTreeListNode* {
      if (n->Data()->text == text) return n;
      for (const auto& c : n->Children())
        if (CTreeListNode* f = walk(c.get())) return f;
      return nullptr;
    };
    for (int i = 0; i < grid.GetRootCount(); ++i)
      if (CTreeListNode* f = walk(grid.GetRootItem(i))) return f;
    return nullptr;
  }
  static std::vector<std::string> ChildTexts(CTreeListNode* node) {
    std::vector<std::string> texts;
    for (const auto& c : node->Children()) texts.push_back(c->Data()->text);
    return texts;
  }
  static void Open(CMaterialListDlg& dlg) {
    dlg.show();
    QApplication::processEvents();
    QApplication::processEvents();
  }
};

TEST_F(MaterialList, RowsImagesOrderAndCheckBoxes) {
  AddMaterial("Kalkputz", "Testputze", "2.1.04.", "DIN 4108-4:2007-06", true);
  AddMaterial("Altbauputz", "Testputze", "", "MASEA", true);
  AddMaterial("Herstellerputz", "Testputze", "", "Katalog", true);
  AddMaterial("Eigener Putz", "Testputze", "", "USERDEFINED", false);
  AddMaterial("B", "Testputze", "1.2.9", "USERDEFINED");
  AddMaterial("A", "Testputze", "1.2.10", "USERDEFINED");
  AddMaterial("Beton", "Testputze", "", "USERDEFINED");
  AddMaterial("Ohne Gruppe", "");
  // A list of an older program version holds the row text of a numbered
  // material; the new one holds its name.
  profile.WriteProfileStringArray("ConfigManager", "MaterialList", std::vector<std::string>{"2.1.04. Kalkputz"});
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  CMaterialGrid& grid = *dlg.Grid();
  CTreeListNode* group = grid.FindRoot("Testputze");
  ASSERT_NE(group, nullptr);
  ASSERT_NE(grid.FindRoot("Sonstiges"), nullptr);
  const struct {
    const char* text;
    int image;
  } images[] = {{"2.1.04. Kalkputz", 2}, {"Altbauputz", 5}, {"Herstellerputz", 4}, {"Eigener Putz", 3}};
  for (const auto& row : images) {
    CTreeListNode* node = Find(grid, row.text);
    ASSERT_NE(node, nullptr) << row.text;
    EXPECT_EQ(grid.GetItemImage(node), row.image) << row.text;
  }
  const auto texts = ChildTexts(group);
  const auto at = [&texts](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  EXPECT_LT(at("1.2.9 B"), at("1.2.10 A"));
  EXPECT_LT(at("1.2.10 A"), at("Beton"));
  CTreeListNode* beton = merulin::CCatalogueGrid::FindItem(group, "Beton");
  ASSERT_NE(beton, nullptr);
  EXPECT_EQ(Find(grid, "2.1.04. Kalkputz")->Data()->checked, 0);
  EXPECT_EQ(beton->Data()->checked, 1);
  EXPECT_EQ(Find(grid, "1.2.10 A")->Data()->columns, (std::vector<std::string>{"0.500", "10", "0", "1000", "0.00", "0.00",
                                                                                "Benutzerdefiniert"}));
  // Selecting the numbered row shows its catalogue entry (shipped: read-only).
  grid.SelectNode(Find(grid, "2.1.04. Kalkputz"));
  ASSERT_NE(dlg.CurrentMaterial(), nullptr);
  EXPECT_TRUE(dlg.Field(444)->isReadOnly());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1292")->isEnabled());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("3")->isVisible());
  EXPECT_EQ(dlg.findChild<QPushButton*>("1")->text(), "&OK");
  layerstest::Screenshot(dlg, "material-list.png");
  // Clearing the group clears its materials; OK keeps the bare names.
  group->Data()->checked = 0;
  grid.OnCheckChanged(grid.FindItemRow(group));
  EXPECT_EQ(beton->Data()->checked, 0);
  Click(dlg, "1");
  std::vector<std::string> hidden;
  profile.GetProfileStringArray("ConfigManager", "MaterialList", hidden);
  for (const char* name : {"Testputze", "Kalkputz", "Beton", "B"})
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), name), hidden.end()) << name;
  EXPECT_EQ(std::find(hidden.begin(), hidden.end(), "2.1.04. Kalkputz"), hidden.end());
}

TEST_F(MaterialList, EditingAnOwnMaterialAsksBeforeAnotherIsShown) {
  com::ComPtr<IZelWallMaterial> own = AddMaterial("Eigener Putz", "Testputze");
  com::ComPtr<IZelWallMaterial> other = AddMaterial("Anderer Putz", "Testputze");
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
  EXPECT_FALSE(dlg.Field(444)->isReadOnly());
  auto* commit = dlg.findChild<QPushButton*>("6");
  EXPECT_FALSE(commit->isEnabled());
  // The hatching alone is an edit.
  auto* hatch = dlg.findChild<CZelComboBox*>("1257");
  hatch->setCurrentIndex(5);
  emit hatch->activated(5);
  EXPECT_TRUE(commit->isEnabled());
  dlg.Field(444)->setText("0.123");
  answers = {QMessageBox::Cancel};
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(other.get()));
  EXPECT_TRUE(AskedFor(61473));
  EXPECT_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Lambda)), 0.5);
  // OK to the question writes the values first.
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
  dlg.Field(444)->setText("0.123");
  emit hatch->activated(5);
  hatch->setCurrentIndex(5);
  answers = {QMessageBox::Ok};
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(other.get()));
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Lambda)), 0.123);
  EXPECT_EQ(merulin::ToWhole(merulin::GetValue(own.get(), &IZelWallMaterial::get_DisplayType)), 5);
}

// Looking is no change: materials selected (the user's own and shipped
// ones), searched and filtered; Cancel closes without a question. A value
// typed into the user's own material is one, asked about on Cancel.
TEST_F(MaterialList, LookingIsNoChangeATypedValueIs) {
  com::ComPtr<IZelWallMaterial> own = AddMaterial("Eigener Putz", "Testputze");
  com::ComPtr<IZelWallMaterial> shipped;
  ASSERT_EQ(Materials()->GetAt(com::Variant(static_cast<LONG>(0)), &shipped), S_OK);
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
    ASSERT_TRUE(dlg.Grid()->SelectMaterial(shipped.get()));
    dlg.findChild<QLineEdit*>("1254")->setText("putz");
    Click(dlg, "1255");
    auto* filter = dlg.findChild<QCheckBox*>("1072");
    filter->click();
    filter->click();
    ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
    EXPECT_FALSE(dlg.IsModified());
    Click(dlg, "2");
    EXPECT_FALSE(AskedFor(61476));
    EXPECT_FALSE(dlg.isVisible());
  }
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
  dlg.Field(444)->setText("0.321");
  answers = {QMessageBox::No};
  Click(dlg, "2");
  EXPECT_TRUE(AskedFor(61476));
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(MaterialList, KeywordSearchAndNext) {
  AddMaterial("Holzfaserdämmplatte", "Testdämmung");
  AddMaterial("Dämmputz", "Testdämmung");
  AddMaterial("Zuletzt", "Testdämmung");
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  auto* keyword = dlg.findChild<QLineEdit*>("1254");
  auto* next = dlg.findChild<QPushButton*>("1256");
  keyword->setText("dämmung");
  dlg.OnSearch();
  std::vector<std::string> found;
  while (next->isEnabled() && found.size() < 100) {
    ASSERT_NE(dlg.CurrentMaterial(), nullptr);
    found.push_back(merulin::GetText(dlg.CurrentMaterial(), &IZelWallMaterial::get_Name));
    dlg.OnNext();
  }
  EXPECT_TRUE(AskedFor(61472));
  // "DÄMMUNG" finds every name with "DÄMM", in catalogue order.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[found.size() - 2], "Holzfaserdämmplatte");
  EXPECT_EQ(found.back(), "Dämmputz");
  for (const std::string& name : found) EXPECT_TRUE(QString::fromStdString(name).toUpper().contains("DÄMM")) << name;
  keyword->setText("gibt es nicht");
  dlg.OnSearch();
  EXPECT_TRUE(AskedFor(61471));
}

TEST_F(MaterialList, NewMaterialWithATakenNameStaysOpen) {
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  int runs = 0;
  runners.execDialog = [&](QDialog& d) {
    auto& add = dynamic_cast<CNewMaterialDlg&>(d);
    add.show();
    auto* name = add.findChild<QLineEdit*>("258");
    name->clear();
    EXPECT_FALSE(add.findChild<QPushButton*>("1")->isEnabled());
    name->setText("Zementputz");  // shipped
    Click(add, "1");
    EXPECT_TRUE(add.isVisible());
    name->setText("Mein Putz");
    add.findChild<QLineEdit*>("444")->setText("0.7");
    add.findChild<QLineEdit*>("448")->setText("10");
    add.findChild<QLineEdit*>("446")->setText("1200");
    Click(add, "1");
    ++runs;
    return add.result();
  };
  hmqt::ScopedRunners scopedDialog(runners);
  const LONG before = merulin::CountOf(Materials().get());
  Click(dlg, "1291");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(AskedFor(61477));
  ASSERT_EQ(merulin::CountOf(Materials().get()), before + 1);
  com::ComPtr<IZelWallMaterial> made;
  ASSERT_EQ(Materials()->GetWithName(com::Bstr("Mein Putz"), &made), S_OK);
  EXPECT_EQ(merulin::GetText(made.get(), &IZelWallMaterial::get_Source), "USERDEFINED");
  EXPECT_FALSE(merulin::ToFlag(merulin::GetValue(made.get(), &IZelWallMaterial::get_Default)));
  EXPECT_EQ(dlg.CurrentMaterial(), made.get());
  EXPECT_EQ(dlg.focusWidget(), dlg.Field(444));
}

TEST_F(MaterialList, SourceFilterKeepsToOneSourceAndIsRemembered) {
  profile.WriteProfileInt("ConfigManager", "MaterialFilterChecked", 0);
  profile.WriteProfileString("ConfigManager", "MaterialFilterText", nullptr);
  AddMaterial("Filterputz eigen", "Filterputze", "", "USERDEFINED");
  AddMaterial("Filterputz Katalog", "Filterputze", "", "Katalog");
  AddMaterial("Filterputz KATALOG", "Filterputze", "", "KATALOG");
  AddMaterial("Filterputz alt", "Filterputze", "", "MASEA", true);
  // Sorted as std::sort sorts: capitals first.
  const std::vector<std::string> all = {"Filterputz KATALOG", "Filterputz Katalog", "Filterputz alt",
                                        "Filterputz eigen"};
  // The group's rows, sorted.
  const auto shown = [](CMaterialListDlg& d) {
    std::vector<std::string> names;
    if (CTreeListNode* group = d.Grid()->FindRoot("Filterputze")) names = ChildTexts(group);
    std::sort(names.begin(), names.end());
    return names;
  };
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  auto* filter = dlg.findChild<QCheckBox*>("1072");
  auto* sources = dlg.findChild<CZelComboBox*>("1258");
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(sources, nullptr);
  // Off: the combo is disabled and every material is listed.
  EXPECT_FALSE(filter->isChecked());
  EXPECT_FALSE(sources->isEnabled());
  EXPECT_EQ(shown(dlg), all);
  // Every source of the catalogue is offered once (the key exactly as
  // stored), in the order of the texts.
  std::set<QString> keys;
  for (int i = 0; i < sources->count(); ++i) {
    EXPECT_TRUE(keys.insert(sources->GetKeyAt(i)).second) << sources->GetKeyAt(i).toStdString();
    if (i > 0) {
      EXPECT_LE(QString::compare(sources->itemText(i - 1), sources->itemText(i), Qt::CaseInsensitive), 0);
    }
  }
  for (const char* source : {"USERDEFINED", "Katalog", "KATALOG", "MASEA"})
    EXPECT_EQ(keys.count(source), 1u) << source;
  EXPECT_EQ(sources->itemText(sources->FindKey("USERDEFINED")), "Benutzerdefiniert");
  // On, with one source: only its materials, the source compared without
  // regard to case; the choice is written to the profile.
  filter->click();
  EXPECT_TRUE(sources->isEnabled());
  EXPECT_EQ(profile.GetProfileInt("ConfigManager", "MaterialFilterChecked", 9), 1);
  const int katalog = sources->FindKey("Katalog");
  ASSERT_GE(katalog, 0);
  sources->setCurrentIndex(katalog);
  emit sources->activated(katalog);
  EXPECT_EQ(shown(dlg), (std::vector<std::string>{"Filterputz KATALOG", "Filterputz Katalog"}));
  EXPECT_EQ(profile.GetProfileString("ConfigManager", "MaterialFilterText"), "Katalog");
  EXPECT_EQ(sources->GetKeyAt(sources->currentIndex()), "Katalog");
  EXPECT_EQ(dlg.Grid()->GetRootCount(), 1);  // no shipped group: no shipped material has that source
  // The keyword search keeps to the source as it is written.
  auto* keyword = dlg.findChild<QLineEdit*>("1254");
  keyword->setText("filterputz");
  dlg.OnSearch();
  ASSERT_NE(dlg.CurrentMaterial(), nullptr);
  EXPECT_EQ(merulin::GetText(dlg.CurrentMaterial(), &IZelWallMaterial::get_Name), "Filterputz Katalog");
  dlg.OnNext();
  EXPECT_TRUE(AskedFor(61472));
  EXPECT_EQ(merulin::GetText(dlg.CurrentMaterial(), &IZelWallMaterial::get_Name), "Filterputz Katalog");
  // Another source from the combo.
  const int user = sources->FindKey("USERDEFINED");
  sources->setCurrentIndex(user);
  emit sources->activated(user);
  EXPECT_EQ(shown(dlg), std::vector<std::string>{"Filterputz eigen"});
  EXPECT_EQ(dlg.Grid()->GetRootCount(), 1);
  EXPECT_EQ(profile.GetProfileString("ConfigManager", "MaterialFilterText"), "USERDEFINED");
  {
    // A dialog opened again starts with the remembered filter.
    CMaterialListDlg again(nullptr);
    Open(again);
    auto* againSources = again.findChild<CZelComboBox*>("1258");
    EXPECT_TRUE(again.findChild<QCheckBox*>("1072")->isChecked());
    EXPECT_TRUE(againSources->isEnabled());
    EXPECT_EQ(againSources->GetKeyAt(againSources->currentIndex()), "USERDEFINED");
    EXPECT_EQ(shown(again), std::vector<std::string>{"Filterputz eigen"});
  }
  // Off again: everything, and an empty filter text in the profile.
  filter->click();
  EXPECT_FALSE(sources->isEnabled());
  EXPECT_EQ(shown(dlg), all);
  EXPECT_EQ(profile.GetProfileInt("ConfigManager", "MaterialFilterChecked", 9), 0);
  EXPECT_EQ(profile.GetProfileString("ConfigManager", "MaterialFilterText", "unset"), "");
  {
    CMaterialListDlg again(nullptr);
    Open(again);
    EXPECT_FALSE(again.findChild<QCheckBox*>("1072")->isChecked());
    EXPECT_EQ(shown(again), all);
  }
}

TEST_F(MaterialList, OkWritesTheUserPartCancelReadsItAgain) {
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Erster", "Testputze");
    dlg.SetModified(true);
    Click(dlg, "1");
  }
  EXPECT_TRUE(UserFileHas("WallMaterials", "Erster"));
  EXPECT_FALSE(UserFileHas("WallMaterials", "Zementputz"));
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Zweiter", "Testputze");
    dlg.SetModified(true);
    answers = {QMessageBox::No};
    Click(dlg, "2");
    EXPECT_TRUE(dlg.isVisible());
    answers = {QMessageBox::Yes};
    Click(dlg, "2");
    EXPECT_TRUE(AskedFor(61476));
  }
  EXPECT_GE(merulin::IndexOf(Materials().get(), "Erster"), 0);
  EXPECT_LT(merulin::IndexOf(Materials().get(), "Zweiter"), 0);
  EXPECT_GE(merulin::IndexOf(Materials().get(), "Zementputz"), 0);
  // A part the application could not load is not written; as 61621 says,
  // the changes stay for this session: OK closes with them.
  loaded = false;
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Dritter", "Testputze");
    dlg.SetModified(true);
    Click(dlg, "1");
    EXPECT_FALSE(dlg.isVisible());
  }
  EXPECT_TRUE(AskedFor(61621));
  EXPECT_FALSE(UserFileHas("WallMaterials", "Dritter"));
  EXPECT_GE(merulin::IndexOf(Materials().get(), "Dritter"), 0);
}

// Two programs on the master data: a material another Merulin saved since
// this one read the user file stays when this one saves. A save that fails
// says so with the file and the reason, and the dialog stays with its
// changes.
TEST_F(MaterialList, AnotherProgramsMaterialsStayAndAFailedSaveIsSaid) {
  const std::string user = folder + "userdata/config/D";
  const std::string file = user + "/WallMaterials.cfg";
  std::optional<zel::WriteFaults::Scope> faults;
  merulin::NoteCataloguePartFile("WallMaterials");  // read here: no user file yet
  {
    // The other program: a catalogue root of its own over the same files.
    com::ComPtr<IZelConfigManager> mine = root;
    com::ComPtr<IZelConfigManager> other;
    ASSERT_NO_FATAL_FAILURE(layerstest::OpenCatalogue(other, folder + "system/config/D"));
    ASSERT_NE(other.get(), mine.get());
    root = other;
    AddMaterial("Fremder", "Testputze");
    root = mine;
    com::Variant saved;
    ASSERT_EQ(other->SaveEx(com::Bstr(user), com::Bstr("WallMaterials"), com::Variant(false), &saved), S_OK);
    ASSERT_TRUE(UserFileHas("WallMaterials", "Fremder"));
  }
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Eigener", "Testputze");
    dlg.SetModified(true);
    Click(dlg, "1");
    EXPECT_FALSE(dlg.isVisible());
  }
  EXPECT_TRUE(UserFileHas("WallMaterials", "Eigener"));
  EXPECT_TRUE(UserFileHas("WallMaterials", "Fremder"));

  const std::string before = testsupport::ReadFile(file);
  faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return ENOSPC; }});
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Dritter", "Testputze");
    dlg.SetModified(true);
    asked.clear();
    Click(dlg, "1");
    faults.reset();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("\"" + file + "\""), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("kein Platz mehr"), std::string::npos) << asked[0];
  }
  faults.reset();
  EXPECT_EQ(testsupport::ReadFile(file), before);
  // The message says the changes are kept; once the disk has room again,
  // OK in the same dialog saves them.
  {
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    AddMaterial("Vierter", "Testputze");
    dlg.SetModified(true);
    faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return ENOSPC; }});
    asked.clear();
    Click(dlg, "1");
    faults.reset();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Ihre Änderungen sind nicht gespeichert und bleiben im Dialog"), std::string::npos)
        << asked[0];
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(UserFileHas("WallMaterials", "Vierter"));
    Click(dlg, "1");
    EXPECT_FALSE(dlg.isVisible());
  }
  EXPECT_TRUE(UserFileHas("WallMaterials", "Vierter"));
}

// Cancel reads the part again from its files. A shipped file that is gone
// or damaged, or a user file that cannot be read, is told in one message
// naming the file and the reason; the part then holds what could be read,
// and a part without the user's own entries is not written over their
// file until it has been read again. Over the shipped materials of both
// countries.
TEST_F(MaterialList, ACancelThatCannotReadAFileSaysSoAndLosesNoOwnEntry) {
  namespace fs = std::filesystem;
  for (const char* letter : {"A", "D"}) {
    fs::create_directories(folder + "system/config/" + letter);
    fs::create_directories(folder + "userdata/config/" + letter);
    fs::copy_file(testsupport::SourceDir() + "/data/system/config/" + letter + "/WallMaterials.cfg",
                  folder + "system/config/" + letter + "/WallMaterials.cfg", fs::copy_options::overwrite_existing);
  }
  enum Fault { ShippedGone, ShippedCut, UserCut };
  const struct Row {
    const char* country;
    const char* letter;
    Fault fault;
  } rows[] = {{"GERMANY", "D", ShippedGone}, {"AUSTRIA", "A", ShippedCut}, {"AUSTRIA", "A", UserCut},
              {"GERMANY", "D", UserCut}};
  const std::string question = guikit::LoadString(61476).toStdString();
  const auto told = [&] {
    std::vector<std::string> messages;
    for (const std::string& text : asked)
      if (text != question) messages.push_back(text);
    return messages;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.letter) + " fault " + std::to_string(row.fault));
    country = row.country;
    const std::string shipped = folder + "system/config/" + row.letter + "/WallMaterials.cfg";
    const std::string user = folder + "userdata/config/" + row.letter + "/WallMaterials.cfg";
    const std::string shippedText = testsupport::ReadFile(shipped);
    const std::size_t at = shippedText.find("NAME=\"") + 6;
    const std::string shippedName = shippedText.substr(at, shippedText.find('"', at) - at);
    // The country's part as the program reads it, with an own material
    // saved in the user's file.
    fs::remove(user);
    com::Variant opened;
    ASSERT_EQ(root->Open(com::Bstr(folder + "system/config/" + row.letter), com::Bstr("WallMaterials"),
                         com::Variant(true), &opened),
              S_OK);
    const std::string own = std::string("Eigener ") + row.letter;
    {
      CMaterialListDlg dlg(nullptr);
      Open(dlg);
      AddMaterial(own.c_str(), "Testputze");
      dlg.SetModified(true);
      Click(dlg, "1");
      ASSERT_FALSE(dlg.isVisible());
    }
    const std::string userText = testsupport::ReadFile(user);
    ASSERT_NE(userText.find(own), std::string::npos);
    // A change given up while a file cannot be read.
    asked.clear();
    {
      CMaterialListDlg dlg(nullptr);
      Open(dlg);
      AddMaterial("Verworfen", "Testputze");
      dlg.SetModified(true);
      if (row.fault == ShippedGone) fs::remove(shipped);
      if (row.fault == ShippedCut) {
        ASSERT_TRUE(testsupport::WriteFile(shipped, shippedText.substr(0, at + 3)));
      }
      if (row.fault == UserCut) {
        ASSERT_TRUE(testsupport::WriteFile(user, userText.substr(0, userText.size() / 2)));
      }
      answers = {QMessageBox::Yes};
      Click(dlg, "2");
      EXPECT_FALSE(dlg.isVisible());
    }
    std::vector<std::string> messages = told();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0];
    EXPECT_LT(merulin::IndexOf(Materials().get(), "Verworfen"), 0);
    if (row.fault == ShippedGone) {
      EXPECT_NE(text.find("Die mitgelieferte Stammdatendatei \"" + shipped +
                          "\" konnte nicht geöffnet werden:\n\ndie Datei ist nicht vorhanden."),
                std::string::npos)
          << text;
    }
    if (row.fault == ShippedCut) {
      EXPECT_NE(text.find("Die mitgelieferte Stammdatendatei \"" + shipped + "\" konnte nicht geöffnet werden:"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("abgeschnitten"), std::string::npos) << text;
    }
    if (row.fault != UserCut) {
      EXPECT_NE(text.find("Die mitgelieferten Materialien fehlen"), std::string::npos) << text;
      EXPECT_LT(merulin::IndexOf(Materials().get(), shippedName), 0);
      EXPECT_GE(merulin::IndexOf(Materials().get(), own), 0);
    } else {
      EXPECT_NE(text.find("Die Stammdatendatei \"" + user + "\" konnte nicht geöffnet werden:"), std::string::npos)
          << text;
      EXPECT_NE(text.find("abgeschnitten"), std::string::npos) << text;
      EXPECT_NE(text.find("Ihre eigenen Einträge daraus fehlen"), std::string::npos) << text;
      EXPECT_GE(merulin::IndexOf(Materials().get(), shippedName), 0);
    }
    // A new material and OK: saved beside the own one, unless the part
    // lacks the user's entries; then the dialog stays and the file too.
    const std::string onDisk = testsupport::ReadFile(user);
    asked.clear();
    {
      CMaterialListDlg dlg(nullptr);
      Open(dlg);
      AddMaterial("Dritter", "Testputze");
      dlg.SetModified(true);
      Click(dlg, "1");
      EXPECT_EQ(dlg.isVisible(), row.fault == UserCut);
      if (row.fault == UserCut) {
        messages = told();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("\"" + user + "\""), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("nicht gespeichert"), std::string::npos) << messages[0];
        EXPECT_EQ(testsupport::ReadFile(user), onDisk);
        EXPECT_FALSE(fs::exists(user + ".bak"));
        // The file mended, Cancel reads it again, and the next OK saves.
        ASSERT_TRUE(testsupport::WriteFile(user, userText));
        asked.clear();
        answers = {QMessageBox::Yes};
        Click(dlg, "2");
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(told().empty());
      } else {
        EXPECT_TRUE(told().empty());
      }
    }
    if (row.fault == UserCut) {
      EXPECT_GE(merulin::IndexOf(Materials().get(), own), 0);
      CMaterialListDlg dlg(nullptr);
      Open(dlg);
      AddMaterial("Dritter", "Testputze");
      dlg.SetModified(true);
      Click(dlg, "1");
      EXPECT_FALSE(dlg.isVisible());
    }
    const std::string saved = testsupport::ReadFile(user);
    EXPECT_NE(saved.find(own), std::string::npos);
    EXPECT_NE(saved.find("Dritter"), std::string::npos);
    ASSERT_TRUE(testsupport::WriteFile(shipped, shippedText));
  }
}

// "Neu" makes no material of zeros: the new-material dialog starts in the
// group of the selected row and asks for λ, µ1, µ2 and ρ; a typed value the
// one check refuses is told with the warning icon, the dialog stays open
// and nothing is made. With values it takes, the material is made with
// them and OK stores it.
TEST_F(MaterialList, NeuAsksForTheValuesAndStartsInTheSelectedGroup) {
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  com::ComPtr<IZelWallMaterial> shipped;
  ASSERT_EQ(Materials()->GetWithName(com::Bstr("Zementputz"), &shipped), S_OK);
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(shipped.get()));
  const struct {
    const char* field;
    const char* typed;
    bool refused;
  } cases[] = {{"444", "-1", true}, {"444", "0", true},   {"444", "0,04", false}, {"448", "0", true},
               {"448", "0,5", true}, {"448", "1", false}, {"446", "0", true}};
  const LONG before = merulin::CountOf(Materials().get());
  runners.execDialog = [&](QDialog& d) {
    auto& add = dynamic_cast<CNewMaterialDlg&>(d);
    add.show();
    EXPECT_EQ(add.findChild<CZelComboBox*>("605")->currentText(), "Putze und Mörtel");
    add.findChild<QLineEdit*>("258")->setText("Mein Putz");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " " + c.typed);
      // The other values are ones the check takes.
      const std::pair<const char*, const char*> valid[] = {{"444", "0,7"}, {"448", "10"}, {"450", "0"}, {"446", "1500"}};
      for (const auto& [id, text] : valid) add.findChild<QLineEdit*>(id)->setText(text);
      auto* field = add.findChild<QLineEdit*>(c.field);
      field->clear();
      QTest::keyClicks(field, QString::fromUtf8(c.typed));
      EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));  // nothing of it dropped
      asked.clear();
      warned.clear();
      Click(add, "1");
      EXPECT_EQ(add.isVisible(), c.refused);
      if (c.refused) {
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_TRUE(!asked.empty() && WarnedOf(asked[0]));
        EXPECT_EQ(merulin::CountOf(Materials().get()), before);
      } else {
        EXPECT_TRUE(asked.empty());
        add.show();
      }
    }
    add.findChild<QLineEdit*>("444")->setText("0,7");
    add.findChild<QLineEdit*>("448")->setText("10");
    add.findChild<QLineEdit*>("446")->setText("1500");
    Click(add, "1");
    return add.result();
  };
  hmqt::ScopedRunners scopedDialog(runners);
  Click(dlg, "1291");
  com::ComPtr<IZelWallMaterial> made;
  ASSERT_EQ(Materials()->GetWithName(com::Bstr("Mein Putz"), &made), S_OK);
  EXPECT_EQ(merulin::GetText(made.get(), &IZelWallMaterial::get_Type), "Putze und Mörtel");
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(made.get(), &IZelWallMaterial::get_Lambda)), 0.7);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(made.get(), &IZelWallMaterial::get_Mue)), 10);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(made.get(), &IZelWallMaterial::get_Ro)), 1500);
  asked.clear();
  Click(dlg, "1");
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(asked.empty()) << asked[0];
  EXPECT_TRUE(UserFileHas("WallMaterials", "Mein Putz"));
}

// The master data's own fields: typed values of the user's material go
// through the one check on "Übernehmen"; what it refuses is told with the
// warning icon, the field shows the material's value again and nothing is
// taken; "-1" keeps its minus while typed.
TEST_F(MaterialList, TypedValuesOfAnOwnMaterialGoThroughTheOneCheck) {
  com::ComPtr<IZelWallMaterial> own = AddMaterial("Eigener Putz", "Testputze");
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
  const struct {
    int field;
    const char* typed;
    bool refused;
    HRESULT (IZelWallMaterial::*get)(VARIANT*);
    double stored;  // the material's value afterwards
  } cases[] = {{444, "-1", true, &IZelWallMaterial::get_Lambda, 0.5},
               {444, "0", true, &IZelWallMaterial::get_Lambda, 0.5},
               {444, "0,04", false, &IZelWallMaterial::get_Lambda, 0.04},
               {448, "0", true, &IZelWallMaterial::get_Mue, 10},
               {448, "0,5", true, &IZelWallMaterial::get_Mue, 10},
               {448, "1", false, &IZelWallMaterial::get_Mue, 1},
               {446, "0", true, &IZelWallMaterial::get_Ro, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
    CPatternEdit* field = dlg.Field(c.field);
    field->clear();
    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
    asked.clear();
    warned.clear();
    Click(dlg, "6");  // "Übernehmen"
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), c.get)), c.stored);
    if (c.refused) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_TRUE(WarnedOf(asked[0])) << asked[0];
      EXPECT_NE(asked[0].find("Die Eingabe wird nicht übernommen"), std::string::npos) << asked[0];
      EXPECT_DOUBLE_EQ(field->GetDouble(), c.stored);
    } else {
      EXPECT_TRUE(asked.empty()) << asked[0];
    }
  }
}

// OK writes no material of the user's that the one check refuses, however
// it came into the master data (an older file, another program): it names
// the material and the value with the warning icon, selects the material,
// writes nothing and stays open; once the value is typed and taken, OK
// writes. Over each country's shipped materials, which OK keeps as they
// are.
TEST_F(MaterialList, OkChecksEveryOwnMaterialItWrites) {
  namespace fs = std::filesystem;
  const struct Row {
    const char* country;
    const char* letter;
    HRESULT (IZelWallMaterial::*put)(VARIANT);  // the value as it came
    double came;
    merulin::MaterialValue which;
    int field;
    const char* typed;
    const char* named;
  } rows[] = {
      {"GERMANY", "D", &IZelWallMaterial::put_Ro, 0, merulin::MaterialValue::Density, 446, "1200", "ρ = 0"},
      {"AUSTRIA", "A", &IZelWallMaterial::put_Ro, 0, merulin::MaterialValue::Density, 446, "1200", "ρ = 0"},
      {"GERMANY", "D", &IZelWallMaterial::put_Mue, 0, merulin::MaterialValue::Mue1, 448, "10", "µ1 = 0"},
      {"AUSTRIA", "A", &IZelWallMaterial::put_Mue, 0.5, merulin::MaterialValue::Mue1, 448, "1", "µ1 = 0,5"},
      {"GERMANY", "D", &IZelWallMaterial::put_Mue2, 0.5, merulin::MaterialValue::Mue2, 450, "0", "µ2 = 0,5"},
      {"AUSTRIA", "A", &IZelWallMaterial::put_Lambda, 0, merulin::MaterialValue::Lambda, 444, "0,5", "λ = 0"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.letter) + " " + row.named);
    country = row.country;
    const std::string system = folder + "system/config/" + row.letter;
    const std::string user = folder + "userdata/config/" + row.letter + "/WallMaterials.cfg";
    fs::create_directories(system);
    fs::create_directories(folder + "userdata/config/" + row.letter);
    fs::copy_file(testsupport::SourceDir() + "/data/system/config/" + row.letter + "/WallMaterials.cfg",
                  system + "/WallMaterials.cfg", fs::copy_options::overwrite_existing);
    fs::remove(user);
    com::Variant opened;
    ASSERT_EQ(root->Open(com::Bstr(system), com::Bstr("WallMaterials"), com::Variant(true), &opened), S_OK);
    const std::string name = "Eigenes Material " + std::to_string(++n);
    com::ComPtr<IZelWallMaterial> own = AddMaterial(name.c_str(), "Testputze");
    ASSERT_EQ((own.get()->*row.put)(com::Variant(row.came)), S_OK);
    const std::string otherName = "Anderes Material " + std::to_string(n);
    com::ComPtr<IZelWallMaterial> other = AddMaterial(otherName.c_str(), "Testputze");
    const auto written = [&](const std::string& material) {
      return testsupport::ReadFile(user).find("NAME=\"" + material + "\"") != std::string::npos;
    };
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    ASSERT_TRUE(dlg.Grid()->SelectMaterial(other.get()));
    dlg.SetModified(true);
    asked.clear();
    warned.clear();
    Click(dlg, "1");
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Das Material \"" + name + "\" wird so nicht gespeichert: es hat " + row.named + ". " +
                            merulin::MaterialValueRule(row.which, row.came) +
                            " Geben Sie den Wert ein und übernehmen Sie ihn, oder löschen Sie das Material.");
    EXPECT_TRUE(WarnedOf(asked[0]));
    EXPECT_EQ(dlg.CurrentMaterial(), own.get());
    EXPECT_FALSE(written(name));
    EXPECT_FALSE(written(otherName));
    // Typed and taken, the value lets OK write.
    CPatternEdit* field = dlg.Field(row.field);
    field->clear();
    QTest::keyClicks(field, QString::fromUtf8(row.typed));
    Click(dlg, "6");  // "Übernehmen"
    asked.clear();
    Click(dlg, "1");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(asked.empty()) << asked[0];
    EXPECT_TRUE(written(name));
    EXPECT_TRUE(written(otherName));
  }
}

// A λ the commit refuses (empty or 0) keeps the user's other typed values:
// the selection stays on the material when the user answers OK to the
// question before switching, and OK leaves the dialog open without a save.
TEST_F(MaterialList, ARefusedLambdaKeepsTheOtherTypedValues) {
  com::ComPtr<IZelWallMaterial> own = AddMaterial("Eigener Putz", "Testputze");
  com::ComPtr<IZelWallMaterial> other = AddMaterial("Anderer Putz", "Testputze");
  const double sdBefore = merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Sd));
  CMaterialListDlg dlg(nullptr);
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectMaterial(own.get()));
  const std::string refused = merulin::RefusedLambdaText();
  for (const char* lambda : {"", "0"}) {
    SCOPED_TRACE(std::string("lambda \"") + lambda + "\"");
    dlg.Field(444)->setText(lambda);
    dlg.Field(452)->setText("3.30");
    asked.clear();
    answers = {QMessageBox::Ok};
    dlg.Grid()->SelectMaterial(other.get());
    EXPECT_EQ(dlg.CurrentMaterial(), own.get());
    EXPECT_DOUBLE_EQ(dlg.Field(452)->GetDouble(), 3.3);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), refused), 1);
    dlg.Field(444)->setText(lambda);
    asked.clear();
    Click(dlg, "1");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(std::count(asked.begin(), asked.end(), refused), 1);
    EXPECT_DOUBLE_EQ(dlg.Field(452)->GetDouble(), 3.3);
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Sd)), sdBefore);
    EXPECT_FALSE(UserFileHas("WallMaterials", "Eigener Putz"));
  }
  // A valid λ takes all the values; OK saves and closes.
  dlg.Field(444)->setText("0.7");
  Click(dlg, "1");
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Sd)), 3.3);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Lambda)), 0.7);
  EXPECT_TRUE(UserFileHas("WallMaterials", "Eigener Putz"));
}


// A material of the catalogue whose one property refuses every value put
// into it (as a model refuses a value it cannot hold); the rest is the
// real material's.
class Refusing : public layerstest::StandIn<IZelWallMaterial> {
 public:
  Refusing(IZelWallMaterial* real, std::string refusedName) : refused(std::move(refusedName)), real_(real) {}
#define HM_FORWARD_GET(Name, Type) \
  HRESULT get_##Name(Type* p) override { return real_->get_##Name(p); }
#define HM_FORWARD(Name, Type)                                                   \
  HM_FORWARD_GET(Name, Type)                                                     \
  HRESULT put_##Name(Type v) override { return refused == #Name ? E_INVALIDARG : real_->put_##Name(v); }
  HM_FORWARD_GET(Name, BSTR)
  HM_FORWARD(Description, BSTR)
  HM_FORWARD(Lambda, VARIANT)
  HM_FORWARD(Default, VARIANT)
  HM_FORWARD(Mue, VARIANT)
  HM_FORWARD(DisplayType, VARIANT)
  HM_FORWARD(Ro, VARIANT)
  HM_FORWARD(Mue2, VARIANT)
  HM_FORWARD(SpecificHeatCapacity, VARIANT)
  HM_FORWARD(SubType, BSTR)
  HM_FORWARD(Sd, VARIANT)
  HM_FORWARD(Source, BSTR)
  HM_FORWARD(Type, BSTR)
  HM_FORWARD_GET(AcousticProps, IZelAcousticProps*)
  HM_FORWARD(Number, BSTR)
#undef HM_FORWARD
#undef HM_FORWARD_GET
  std::string refused;  // the property's name; "" refuses nothing

 private:
  IZelWallMaterial* real_;
};

// A typed value the material refuses is told with the material, the field
// and the value; nothing of the commit is taken, the field shows the
// material's value again, the other typed values wait, and OK leaves the
// dialog open without a save. Once the material takes the values, OK
// saves them.
TEST_F(MaterialList, AValueTheMaterialRefusesIsToldAndNothingIsTaken) {
  const struct Row {
    const char* refused;  // the property the material refuses
    const char* said;     // the field as the message names it
    const char* typed;
  } rows[] = {{"Mue2", "µ2", "12"}, {"Description", "Beschreibung", "Grobputz, innen"}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.refused);
    const std::string name = "Eigener Putz " + std::to_string(++n);
    com::ComPtr<IZelWallMaterial> own = AddMaterial(name.c_str(), "Testputze");
    Refusing refusing(own.get(), row.refused);
    CMaterialListDlg dlg(nullptr);
    Open(dlg);
    dlg.ShowMaterial(&refusing);  // as the grid's selection shows it
    ASSERT_EQ(dlg.CurrentMaterial(), &refusing);
    dlg.Field(444)->setText("0.8");
    dlg.Field(452)->setText("3.30");
    dlg.Field(450)->setText(row.refused == std::string("Mue2") ? row.typed : "7");
    if (row.refused == std::string("Description"))
      dlg.findChild<QPlainTextEdit*>("244")->setPlainText(QString::fromUtf8(row.typed));
    asked.clear();
    Click(dlg, "1");
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(asked.size(), 1u);
    for (const std::string& part : {"\"" + name + "\"", std::string(row.said), std::string(row.typed)})
      EXPECT_NE(asked[0].find(part), std::string::npos) << part << "\n" << asked[0];
    // Nothing taken: the material keeps every value it had.
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Lambda)), 0.5);
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Sd)), 0.0);
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Mue2)), 0.0);
    EXPECT_EQ(merulin::GetText(own.get(), &IZelWallMaterial::get_Description), "");
    EXPECT_FALSE(UserFileHas("WallMaterials", name.c_str()));
    // The typed values wait for a commit; the refused field shows the
    // material's value.
    EXPECT_TRUE(dlg.ValuesEdited());
    EXPECT_TRUE(dlg.findChild<QPushButton*>("6")->isEnabled());
    EXPECT_DOUBLE_EQ(dlg.Field(452)->GetDouble(), 3.3);
    EXPECT_DOUBLE_EQ(dlg.Field(444)->GetDouble(), 0.8);
    if (row.refused == std::string("Mue2")) EXPECT_EQ(dlg.Field(450)->GetInt(), 0);
    else EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("244")->toPlainText(), "");
    // Taken once the material accepts them.
    refusing.refused.clear();
    Click(dlg, "1");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(UserFileHas("WallMaterials", name.c_str()));
    EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(own.get(), &IZelWallMaterial::get_Lambda)), 0.8);
  }
}

}  // namespace
