// The catalogue saved while an element is being edited ("Bearbeiten"):
// "Datei > Speichern", the toolbar's "Katalog Speichern" and "Speichern
// unter" first ask "Bauteil speichern?". Ja stores the element, then the
// catalogue; Nein gives the edit up, saves the catalogue without it and
// says so; Abbrechen saves nothing and keeps the edit. The file is read
// back through the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Runners.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "quadrel.h"
#include "reports/DispatchCall.h"
#include "shell/COOExToolBar.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"

using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

using merulin::test::Answer;
using merulin::test::kAnswerNames;
enum class Route { Menu, Toolbar, SaveAs };
const char* const kRouteNames[] = {"\"Datei > Speichern\"", "the toolbar's \"Katalog Speichern\"",
                                   "\"Speichern unter\""};

// A catalogue file as the model reads it: the description of each named
// element, "<none>" for an element it does not hold, "<unreadable>" when
// the file does not open.
std::vector<std::string> Descriptions(const std::string& path, const std::vector<std::string>& names) {
  std::vector<std::string> found(names.size(), "<unreadable>");
  com::ComPtr<IZelProject> project;
  if (FAILED(CoCreateInstance(CLSID_ZelProject, nullptr, CLSCTX_INPROC_SERVER, IID_IZelProject,
                              reinterpret_cast<void**>(&project))) ||
      !project)
    return found;
  com::Variant opened;
  if (FAILED(project->Open(com::Bstr(path), &opened)) || !disp::Int(opened)) return found;
  com::ComPtr<IZelBuildingCollection> buildings;
  com::ComPtr<IZelBuilding> building;
  com::ComPtr<IZelBuildingCfg> cfg;
  com::ComPtr<IZelConfigurationCollection> elements;
  if (FAILED(project->get_Buildings(&buildings)) || !buildings ||
      FAILED(buildings->GetAt(com::Variant(LONG{0}), &building)) || !building ||
      FAILED(building->get_BuildingCfg(&cfg)) || !cfg || FAILED(cfg->get_Configurables(&elements)) || !elements)
    return found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    com::ComPtr<IUnknown> element;
    com::ComPtr<IDispatch> disp;
    if (FAILED(elements->GetWithConfigType(com::Bstr(names[i]), &element)) || !element || element.As(disp) != S_OK) {
      found[i] = "<none>";
      continue;
    }
    try {
      found[i] = disp::Text(disp::Get(disp.get(), "Description"));
    } catch (const std::exception&) {
    }
  }
  return found;
}

class SaveDuringEdit : public ::testing::Test, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinSaveDuringEditTest", "GERMANY");
    guikit::AppProfile().SetDword("UserSettings", "FreshetInterval", 0);
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      return AnswerDialog(d);
    };
    r.question = merulin::test::AnswerQuestionsWith(asked, answer);
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return saveAs; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override { ClearProgram(); }

  std::vector<std::string> asked;
  Answer answer = Answer::Abbrechen;
  std::optional<std::string> saveAs;
};

TEST_F(SaveDuringEdit, JaNeinAbbrechenForEverySave) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  app.MainFrame()->show();
  CVokDoc& doc = view->Document();
  CMainFrame& frame = *app.MainFrame();

  // A catalogue with one wall of a shipped structure, saved to its file.
  page->Control<QPushButton>(1000)->click();  // "Neues Bauteil"
  QApplication::processEvents();
  ASSERT_EQ(page->Mode(), 2);
  ASSERT_TRUE(page->Control<CZelComboBox>(310)->SelectKey(QString::fromUtf8("Außenwände Mauerwerk")));
  page->OnSelchangeListgroups();
  ASSERT_TRUE(page->Control<CZelComboBox>(307)->SelectKey(QString::fromUtf8("Ziegel 24 cm mit WDVS Mineralwolle 14 cm")));
  page->OnSelchangeListstructures();
  page->Control<QLineEdit>(594)->setText("Ziegelwand");
  page->Control<QPushButton>(1008)->click();  // "Speichern"
  ASSERT_EQ(page->Mode(), 1) << (messages.empty() ? "" : messages.back());
  const std::string wall = doc.GetCurCfg();
  ASSERT_FALSE(wall.empty());
  const std::string catalogue = folder + "Katalog.vep";
  saveAs = catalogue;
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_EQ(Descriptions(catalogue, {wall, "AW9"}), (std::vector<std::string>{"Ziegelwand", "<none>"}));
  const std::string original = testsupport::ReadFile(catalogue);
  const std::string elementQuestion = "Bauteil speichern?";
  const std::string droppedMessage =
      "Der Katalog wurde ohne die Änderungen am Bauteil \"" + wall + "\" gespeichert: sie wurden verworfen.";

  for (Route route : {Route::Menu, Route::Toolbar, Route::SaveAs})
    for (Answer a : {Answer::Ja, Answer::Nein, Answer::Abbrechen}) {
      SCOPED_TRACE(std::string(kRouteNames[static_cast<int>(route)]) + " answered " +
                   kAnswerNames[static_cast<int>(a)]);
      // The catalogue as saved, opened again; a second wall made (the
      // catalogue changed), the first one edited.
      std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << original;
      saveAs = catalogue;
      ASSERT_TRUE(doc.OnOpenDocument(catalogue));
      ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW9", 0.13, 0.04));
      page->ListTabs()->SelectTab(0);
      ASSERT_TRUE(page->List(0)->SetSelectedConfig(wall));
      page->ShowElement(wall, 1);
      page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
      ASSERT_EQ(page->Mode(), 2);
      page->Control<QLineEdit>(594)->setText("geändert");
      ASSERT_TRUE(doc.IsModified());
      asked.clear();
      messages.clear();
      answer = a;
      const std::string target = route == Route::SaveAs ? folder + "Kopie.vep" : catalogue;
      std::filesystem::remove(folder + "Kopie.vep");
      saveAs = target;

      frame.UpdateCommandStates();
      switch (route) {
        case Route::Menu: frame.Action(CMainFrame::ID_FILE_SAVE)->trigger(); break;
        case Route::Toolbar: {
          auto* button = qobject_cast<QToolButton*>(
              frame.ToolBar()->widgetForAction(frame.ToolBar()->Button(CMainFrame::ID_FILE_SAVE)));
          ASSERT_NE(button, nullptr);
          ASSERT_TRUE(button->isEnabled());
          QTest::mouseClick(button, Qt::LeftButton);
          break;
        }
        case Route::SaveAs: frame.Action(CMainFrame::ID_FILE_SAVE_AS)->trigger(); break;
      }
      QApplication::processEvents();

      EXPECT_EQ(asked, std::vector<std::string>{elementQuestion});
      switch (a) {
        case Answer::Ja:
          // The element, then the catalogue with it.
          EXPECT_EQ(Descriptions(target, {wall, "AW9"}), (std::vector<std::string>{"geändert", ""}));
          EXPECT_EQ(messages, std::vector<std::string>{});
          EXPECT_FALSE(doc.IsModified());
          EXPECT_EQ(doc.GetPathName(), target);
          EXPECT_EQ(page->Mode(), 1);
          EXPECT_EQ(page->Control<QLineEdit>(594)->text().toStdString(), "geändert");
          break;
        case Answer::Nein:
          // The catalogue without the edit, which is given up, and said so.
          EXPECT_EQ(Descriptions(target, {wall, "AW9"}), (std::vector<std::string>{"Ziegelwand", ""}));
          EXPECT_EQ(messages, std::vector<std::string>{droppedMessage});
          EXPECT_FALSE(doc.IsModified());
          EXPECT_EQ(doc.GetPathName(), target);
          EXPECT_EQ(page->Mode(), 1);
          EXPECT_EQ(page->Control<QLineEdit>(594)->text().toStdString(), "Ziegelwand");
          break;
        case Answer::Abbrechen:
          // Nothing written; the edit and the catalogue's change stay.
          EXPECT_EQ(testsupport::ReadFile(catalogue), original);
          EXPECT_FALSE(std::filesystem::exists(folder + "Kopie.vep"));
          EXPECT_EQ(messages, std::vector<std::string>{});
          EXPECT_TRUE(doc.IsModified());
          EXPECT_EQ(doc.GetPathName(), catalogue);
          EXPECT_EQ(page->Mode(), 2);
          EXPECT_EQ(page->Control<QLineEdit>(594)->text().toStdString(), "geändert");
          page->OnShowCancel();
          break;
      }
    }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// A catalogue made new asks for its Katalogdaten (the start's new
// catalogue and "Datei > Neu"); what the user entered there (name, client,
// building type) is unsaved work like any other: "Datei > Beenden" asks
// about it, Abbrechen keeps the program and the catalogue.
TEST_F(SaveDuringEdit, ANewCatalogueWithEnteredKatalogdatenIsAskedAboutAtTheEnd) {
  int entered = 0;
  other = [&](QDialog& d) {
    if (d.windowTitle() != "Katalogdaten") return int(QDialog::Rejected);
    auto* name = d.findChild<QLineEdit*>("1083");
    if (!name) return int(QDialog::Rejected);
    name->setText("Haus Beispiel " + QString::number(entered + 1));
    d.accept();
    if (d.result() == QDialog::Accepted) ++entered;
    return d.result();
  };
  CVokApp app(folder);
  ASSERT_NE(Start(app), nullptr);
  CMainFrame& frame = *app.MainFrame();
  frame.show();
  CVokDoc& doc = view->Document();
  for (const char* how : {"the start's new catalogue", "Datei > Neu"}) {
    SCOPED_TRACE(how);
    if (std::string(how) == "Datei > Neu") {
      answer = Answer::Nein;  // the first catalogue given up for the new one
      frame.RunCommand(CMainFrame::ID_FILE_NEW);
    }
    ASSERT_EQ(entered, std::string(how) == "Datei > Neu" ? 2 : 1);
    EXPECT_TRUE(doc.IsModified());
    asked.clear();
    answer = Answer::Abbrechen;
    frame.Action(CMainFrame::ID_APP_EXIT)->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], guikit::LoadString(61473).toStdString());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(doc.IsModified());
  }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

}  // namespace
