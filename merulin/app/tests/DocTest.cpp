// The catalogue document over the model's project: New, Open, Save and
// Save As, the example catalogue's protection, the save prompt, the one
// building, the views' hints; and the start dialog that Open shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/coapi.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/Runners.h"
#include "quadrel.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "testsupport/LogCapture.h"
#include "guikit/AppProfile.h"
#include "guikit/CListCtrlEx.h"

using guikit::AppProfile;

namespace {

namespace fs = std::filesystem;

struct HintView : CVokView {
  using CVokView::CVokView;
  void OnUpdate(int hint) override {
    hints.push_back(hint);
    // A view reloading during Open cannot move the chosen configuration.
    openLocked.push_back(GetDocument().IsOpenLocked());
  }
  std::vector<int> hints;
  std::vector<bool> openLocked;
};

class Doc : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinDocTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    fs::copy_file(QUADREL_PATH, folder + "Quadrel.so");
    CVokApp app(folder);
    ASSERT_TRUE(app.RegisterComponent("Quadrel.so"));
    host.updateTitle = [this] { ++titles; };
    host.addRecentFile = [this](const std::string& path) { recent.push_back(path); };
    hmqt::Runners r;
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      return reply;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& c) -> std::optional<std::string> {
      choices.push_back(c);
      return chosen;
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
    CVokDoc::ControlHeld() = [this] { return control; };
  }
  void TearDown() override {
    CVokDoc::ControlHeld() = [] { return false; };
    AppProfile().RemoveSection("VokDoc");
    com::SetProgramFolder("");
  }
  std::string folder;
  CVokDoc::Host host;
  int titles = 0;
  std::vector<std::string> recent, questions, messages;
  std::vector<hmqt::FileChoice> choices;
  QMessageBox::StandardButton reply = QMessageBox::No;
  std::optional<std::string> chosen;
  bool control = false;
  std::unique_ptr<hmqt::ScopedRunners> runners;
};

std::string BuildingName(CVokDoc& doc) {
  IZelBuilding* building = doc.GetBuilding();
  if (!building) return "<none>";
  BSTR name = nullptr;
  building->get_Name(&name);
  std::string text = com::BstrToUtf8(name);
  SysFreeString(name);
  building->Release();
  return text;
}

LONG BuildingCount(CVokDoc& doc) {
  IZelProject* project = doc.GetProject();
  IZelBuildingCollection* buildings = nullptr;
  project->get_Buildings(&buildings);
  com::Variant count;
  buildings->get_Count(&count);
  buildings->Release();
  project->Release();
  VariantChangeType(&count, &count, 0, VT_I4);
  return count.lVal;
}

TEST_F(Doc, NewSaveOpenRoundTrip) {
  CVokDoc doc(host);
  HintView view(doc);
  EXPECT_EQ(doc.GetProject(), nullptr);
  EXPECT_EQ(doc.GetBuilding(), nullptr);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  EXPECT_EQ(doc.GetProjectTitle(), "unbenannt");
  EXPECT_FALSE(doc.IsModified());
  // The one building is made at the first access, and found at the next.
  EXPECT_EQ(BuildingName(doc), "IST-Zustand");
  EXPECT_EQ(BuildingName(doc), "IST-Zustand");
  EXPECT_EQ(BuildingCount(doc), 1);
  IZelBuildingCfg* cfg = doc.GetBuildingCfg();
  ASSERT_NE(cfg, nullptr);
  cfg->Release();

  const std::string file = folder + "Katalog 1.vep";
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument(file));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(fs::exists(file));

  CVokDoc other(host);
  HintView otherView(other);
  other.SetModifiedFlag();
  ASSERT_TRUE(other.OnOpenDocument(file));
  EXPECT_FALSE(other.IsModified());
  EXPECT_EQ(other.GetProjectTitle(), "Katalog 1");
  EXPECT_EQ(recent.back(), file);
  EXPECT_EQ(BuildingCount(other), 1);
  EXPECT_EQ(BuildingName(other), "IST-Zustand");
  EXPECT_EQ(other.GetCurCfgName(), "");  // the building holds no configuration
  EXPECT_EQ(otherView.hints, std::vector<int>{CVokDoc::kCatalogue});
  EXPECT_EQ(otherView.openLocked, std::vector<bool>{true});
  EXPECT_FALSE(other.IsOpenLocked());
}

TEST_F(Doc, FailedOpenKeepsTheCatalogue) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  IZelProject* before = doc.GetProject();
  doc.SetModifiedFlag();
  EXPECT_FALSE(doc.OnOpenDocument(folder + "missing.vep"));
  IZelProject* after = doc.GetProject();
  EXPECT_EQ(after, before);
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.IsOpenLocked());
  before->Release();
  after->Release();
}

TEST_F(Doc, ExampleCatalogueIsWrittenOnlyWithControl) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  fs::create_directories(folder + "any");
  const std::string example = folder + "any/BEISPIELPROJEKT.VEP";
  EXPECT_FALSE(doc.OnSaveDocument(example));
  EXPECT_FALSE(fs::exists(example));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Sie können das Beispielprojekt nicht überschreiben."), std::string::npos);
  control = true;
  EXPECT_TRUE(doc.OnSaveDocument(example));
  EXPECT_TRUE(fs::exists(example));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Doc, UntitledInAnyCapitalsSavesAs) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  AppProfile().SetString("VokDoc", "LastProjectPath", folder);
  EXPECT_FALSE(doc.OnFileSave());  // the chooser was cancelled
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Save);
  EXPECT_EQ(choices[0].name, "unbenannt");
  EXPECT_EQ(choices[0].folder, folder);
  chosen = folder + "UNBENANNT";
  ASSERT_TRUE(doc.OnFileSaveAs());
  EXPECT_EQ(doc.GetPathName(), folder + "UNBENANNT.vep");
  // Saved once, Save writes in place.
  choices.clear();
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_TRUE(choices.empty());
  // "unbenannt" in any capitals (and no path) is no file yet.
  for (const char* path : {"unbenannt", "UNBENANNT", "Unbenannt", ""}) EXPECT_TRUE(CVokDoc::IsUntitled(path)) << path;
  for (const char* path : {"/k/unbenannt", "unbenannt.vep"}) EXPECT_FALSE(CVokDoc::IsUntitled(path)) << path;
}

// Saving a new catalogue starts in the home folder, not at the root; the
// next chooser starts where the last catalogue was saved, and a folder
// that is gone by then counts as none.
TEST_F(Doc, SaveAsStartsAtHomeThenWhereTheLastCatalogueWent) {
  const std::string home = QDir::homePath().toStdString();
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.OnFileSaveAs());  // cancelled
  fs::create_directories(folder + "kataloge");
  chosen = folder + "kataloge/neu.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_TRUE(doc.OnNewDocument());
  chosen.reset();
  EXPECT_FALSE(doc.OnFileSaveAs());
  fs::remove_all(folder + "kataloge");
  EXPECT_FALSE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].folder, home);
  EXPECT_EQ(choices[1].folder, home);
  EXPECT_EQ(choices[2].folder, folder + "kataloge");
  EXPECT_EQ(choices[3].folder, home);
}

// The names Qt's open dialog lists in a folder for a filter, as a user
// sees them in its file list.
QStringList Listed(const std::string& folder, const std::string& filter) {
  QFileDialog dialog(nullptr, "", QString::fromStdString(folder), QString::fromStdString(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  auto* view = dialog.findChild<QListView*>("listView");
  if (!view || !view->model()) return {};
  // The folder is read in the background; what it lists settles.
  if (!QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000)) return {};
  QTest::qWait(200);
  QStringList names;
  for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
  return names;
}

// "Katalog speichern" starts in the catalogues' folder and a name typed
// without an extension is saved as a ".vep" file: the start dialog's file
// chooser lists it there, the recent list names it.
TEST_F(Doc, ANameTypedWithoutExtensionIsSavedAsACatalogueTheOpenDialogLists) {
  fs::create_directories(folder + "kataloge");
  std::ofstream(folder + "kataloge/Notiz.txt") << "no catalogue";
  AppProfile().SetString("VokDoc", "LastProjectPath", folder + "kataloge");
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  chosen = folder + "kataloge/Wand";  // typed "Wand"
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].folder, folder + "kataloge");
  EXPECT_EQ(choices[0].filter, "Kataloge (*.vep)");
  const std::string file = folder + "kataloge/Wand.vep";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder + "kataloge/Wand"));
  EXPECT_EQ(doc.GetPathName(), file);
  EXPECT_EQ(doc.GetProjectTitle(), "Wand");
  EXPECT_EQ(recent.back(), file);
  // The start dialog's "Weitere Dateien ...": its chooser starts in that
  // folder, and Qt's open dialog with its filter lists the file.
  CStartupDlg start({});
  start.show();
  start.OpenButton()->click();
  start.accept();
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1].mode, hmqt::FileChoice::Mode::Open);
  EXPECT_EQ(choices[1].folder, folder + "kataloge");
  EXPECT_EQ(Listed(choices[1].folder, choices[1].filter), QStringList{"Wand.vep"});
}

// Save As from a folder other than the catalogues' one starts in the
// catalogues' folder, and the recent list gets the file just written,
// also where the document's path still names another.
TEST_F(Doc, TheRecentListGetsTheFileJustSaved) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  fs::create_directories(folder + "kataloge");
  fs::create_directories(folder + "anders");
  ASSERT_TRUE(doc.OnSaveDocument(folder + "anders/Alt.vep"));
  EXPECT_EQ(recent.back(), folder + "anders/Alt.vep");
  chosen = folder + "anders/Alt.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  AppProfile().SetString("VokDoc", "LastProjectPath", folder + "kataloge");
  chosen = folder + "kataloge/Neu.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1].folder, folder + "kataloge");
  EXPECT_EQ(recent.back(), folder + "kataloge/Neu.vep");
  ASSERT_TRUE(doc.OnSaveDocument(folder + "anders/Kopie.vep"));
  EXPECT_EQ(recent.back(), folder + "anders/Kopie.vep");
}

TEST_F(Doc, SavePromptKeepsChangesUnlessSavedOrGivenUp) {
  struct Case {
    QMessageBox::StandardButton reply;
    std::optional<std::string> chooser;
    bool result;
    bool modifiedAfter;
  } cases[] = {
      {QMessageBox::Cancel, std::nullopt, false, true},
      {QMessageBox::Yes, std::nullopt, false, true},  // Save As cancelled: nothing lost
      {QMessageBox::Yes, "saved.vep", true, false},
      {QMessageBox::No, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    CVokDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag();
    reply = c.reply;
    chosen = c.chooser ? std::optional<std::string>(folder + *c.chooser) : std::nullopt;
    questions.clear();
    EXPECT_EQ(doc.QuerySaveModified(), c.result) << c.reply;
    EXPECT_EQ(doc.IsModified(), c.modifiedAfter) << c.reply;
    EXPECT_EQ(questions, std::vector<std::string>{"Sollen die geänderten Werte übernommen werden ?"});
    // New asks the same and keeps everything when it was cancelled.
    doc.SetModifiedFlag();
    const std::string path = doc.GetPathName();
    EXPECT_EQ(doc.OnNewDocument(), c.result);
    if (!c.result) {
      EXPECT_EQ(doc.GetPathName(), path);
    }
  }
  // Without changes nothing is asked.
  CVokDoc clean(host);
  questions.clear();
  EXPECT_TRUE(clean.QuerySaveModified());
  EXPECT_TRUE(questions.empty());
}

TEST_F(Doc, OpenCommandGoesThroughTheStartDialog) {
  CVokDoc saved(host);
  ASSERT_TRUE(saved.OnNewDocument());
  ASSERT_TRUE(saved.OnSaveDocument(folder + "k.vep"));
  std::string answer;
  bool ok = false;
  host.startDialog = [&](std::string& path) {
    path = answer;
    return ok;
  };
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  doc.OnFileOpen();  // cancelled
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  ok = true;
  answer = folder + "k.vep";
  doc.OnFileOpen();
  EXPECT_EQ(doc.GetPathName(), folder + "k.vep");
  answer = "";
  doc.OnFileOpen();
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
}

// ---------------------------------------------------------------- start dialog

QStringList Entries(CStartupDlg& dlg) {
  QStringList entries;
  for (int i = 0; i < dlg.List()->count(); ++i) entries << dlg.List()->item(i)->text();
  return entries;
}

TEST_F(Doc, StartDialogOffersExistingRecentFiles) {
  const std::string kept = folder + "da.vep";
  ASSERT_TRUE(testsupport::WriteFile(kept, "x"));
  {
    CStartupDlg empty({});
    empty.show();
    EXPECT_EQ(Entries(empty), QStringList{"Weitere Dateien ..."});
  }
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinDocTest", "Merulin Doc Test");
  CStartupDlg dlg({QString::fromStdString(folder + "weg.vep"), "", QString::fromStdString(kept)});
  dlg.show();
  EXPECT_EQ(Entries(dlg), (QStringList{"Weitere Dateien ...", QString::fromStdString(kept)}));
  EXPECT_TRUE(log.Has(4, "CStartupDlg::OnInitDialog - couldn't add MRU item to combobox."));
  EXPECT_TRUE(dlg.OpenButton()->isChecked());
  EXPECT_TRUE(dlg.List()->selectedItems().isEmpty());
  EXPECT_EQ(dlg.windowTitle(), "Merulin");
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  EXPECT_TRUE(dlg.grab().save(shots + "/merulin-startup.png"));
  EXPECT_TRUE(testsupport::LooksRight(dlg));
  // OK without a selection stays.
  QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  dlg.List()->SelectRow(1);
  QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetPath().toStdString(), kept);
}

TEST_F(Doc, StartDialogNewAndOtherFiles) {
  CStartupDlg dlg({});
  dlg.show();
  dlg.NewButton()->click();
  EXPECT_FALSE(dlg.List()->isEnabled());
  dlg.OpenButton()->click();
  EXPECT_TRUE(dlg.List()->isEnabled());
  EXPECT_EQ(dlg.List()->selectedItems().size(), 1);  // the first entry
  // "Weitere Dateien ..." with the chooser cancelled: the dialog stays.
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Open);
  EXPECT_EQ(choices[0].folder, QDir::homePath().toStdString());  // no catalogue chosen yet
  chosen = folder + "sub/x.vep";
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetPath().toStdString(), folder + "sub/x.vep");
  EXPECT_EQ(AppProfile().GetString("VokDoc", "LastProjectPath", ""), folder + "sub");
  // A new catalogue: the empty path.
  CStartupDlg again({});
  again.show();
  EXPECT_EQ(choices.size(), 2u);
  again.NewButton()->click();
  again.accept();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_TRUE(again.GetPath().isEmpty());
}

}  // namespace
