// The main page's element edit in the program's own document view, with
// the shipped structures: the zoom dialog opens with the element's own
// results; "Speichern" with nothing changed leaves the catalogue unchanged;
// a new element shows nothing of the element shown before it; the element
// list, the Info box, the zoom dialog, the comparison and the report show
// one U-value for an element, or all the dash and the same reason.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BrickWallLines.h"
#include "ElementViewPlaces.h"
#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "layers/CDiagramConditionsDlg.h"
#include "layers/CExtendedSettingsDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/CInfoWnd.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CZoomDlg.h"
#include "pages/ElementReport.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "quadrel.h"
#include "reports/DispatchCall.h"
#include "tabulo.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CZelComboBox;
using guikit::LoadString;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

// Two shipped external walls: a timber frame of two sections (88 % and
// 12 %) and a homogeneous brick wall with insulation.
struct Structure {
  const char* group;
  const char* name;
  int sections;
};
const Structure kTimberFrame{"Außenwände Holzbau", "Holzrahmenwand 16 cm, Holzfaser 6 cm", 2};
const Structure kBrick{"Außenwände Mauerwerk", "Ziegel 24 cm mit WDVS Mineralwolle 14 cm", 1};

class ElementEdit : public ::testing::Test, protected merulin::test::ProgramInProcess {
 protected:
  // The country the program is staged for.
  virtual std::string Country() const { return "GERMANY"; }
  void SetUp() override {
    StageProgram("MerulinElementEditTest", Country());
    hmqt::Profile profile = AppProfile();
    profile.SetDword("UserSettings", "FreshetInterval", 0);
    profile.SetDword("ZoomDlg", "ShowTable", 1);
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      return AnswerDialog(d);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return saveAs; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override {
    ClearProgram();
    AppProfile().RemoveSection("ZoomDlg");
  }

  // The program started on a new catalogue and shown, its main page.
  CVokFormMainDlg* Start(CVokApp& app, const QStringList& arguments = {}) {
    CVokFormMainDlg* page = ProgramInProcess::Start(app, arguments);
    if (page) app.MainFrame()->show();
    doc = view ? &view->Document() : nullptr;
    return page;
  }

  // "Neues Bauteil" (a wall) with a shipped structure chosen in "Aufbau".
  void NewWall(CVokFormMainDlg& page, const Structure& s) {
    page.Control<QPushButton>(1000)->click();
    QApplication::processEvents();
    ASSERT_EQ(page.Mode(), 2);
    ASSERT_TRUE(page.Control<CZelComboBox>(310)->SelectKey(QString::fromUtf8(s.group))) << s.group;
    page.OnSelchangeListgroups();
    ASSERT_TRUE(page.Control<CZelComboBox>(307)->SelectKey(QString::fromUtf8(s.name))) << s.name;
    page.OnSelchangeListstructures();
    ASSERT_EQ(page.LayerTabs()->GetItemCount(), s.sections) << s.name;
  }

  // "Speichern", then the stored element chosen in the list and shown.
  // (The page shows the element selected before "Neues Bauteil" after the
  // store of a second new element; chosen again it shows the stored one.)
  void Save(CVokFormMainDlg& page) {
    const std::string element = doc->GetCurCfg();
    page.Control<QPushButton>(1008)->click();
    ASSERT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
    ASSERT_TRUE(page.List(0)->SetSelectedConfig(element));
    page.ShowElement(element, 1);
  }

  // The stored structure key of an element.
  std::string StoredStructure(const std::string& name) {
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc->GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    if (!disp || disp.As(element) != S_OK) return "<no element>";
    BSTR key = nullptr;
    element->get_TemplateSubgroup(&key);
    const std::string text = com::BstrToUtf8(key);
    SysFreeString(key);
    return text;
  }

  // An element's U-value as each place shows it, or the dash and the
  // reason there (a field's reason is its tip): the element list, the main
  // page's Info box, the zoom dialog, the comparison's field (two
  // decimals) and the report's values.
  struct Shown {
    std::string list, info, zoom, compare, report, reportRt;
  };
  static std::string FieldText(const QWidget& field, const QString& text) {
    if (text.startsWith(QString::fromUtf8("–")))
      return QString::fromUtf8("– ").toStdString() + field.toolTip().toStdString();
    return text.left(text.indexOf(' ')).toStdString();
  }
  std::string ListText(CVokFormMainDlg& page, const std::string& name) {
    for (int tab = 0; tab < page.ListTabs()->GetItemCount(); ++tab) {
      const std::string shown = page.List(tab)->UValueShown(name);
      if (!shown.empty()) return shown;
    }
    return "<no row>";
  }
  Shown Look(CVokFormMainDlg& page, const std::string& name) {
    Shown shown;
    shown.list = ListText(page, name);
    for (int tab = 0; tab < page.ListTabs()->GetItemCount(); ++tab)
      if (page.List(tab)->SetSelectedConfig(name)) page.ListTabs()->SelectTab(tab);
    page.ShowElement(name, 1);
    auto* info = page.Control<CBlinkStatic>(1004);
    shown.info = FieldText(*info, info->text());
    other = [&](QDialog& d) {
      if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d)) {
        auto* field = zoom->Control<CBlinkStatic>(1004);
        shown.zoom = FieldText(*field, field->text());
      }
      return int(QDialog::Rejected);
    };
    page.Control<QPushButton>(1525)->click();
    other = nullptr;
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
    if (compare) {
      compare->ShowElementIST();
      auto* field = compare->Control<guikit::CPatternEdit>(1052);
      shown.compare = FieldText(*field, field->text() + " ");
      // The field shows its whole text: its frame and margins take 4 px
      // on each side.
      EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width() - 8)
          << "the comparison's U-value field clips " << field->text().toStdString() << " at " << field->width()
          << " px";
    }
    com::ComPtr<IDispatch> element;
    element.Attach(doc->GetElementPtr(name));
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(*doc, element.get(), {"GERMANY", ""})))
            .object();
    const QJsonObject thermal = report.value("thermal").toObject();
    shown.report = thermal.contains("noU") ? QString::fromUtf8("– ").toStdString() + thermal.value("noU").toString().toStdString()
                   : thermal.contains("u") ? QString::asprintf("%.3f", thermal.value("u").toDouble()).toStdString()
                                           : "<no U-value>";
    // The U-value the report's own total resistance gives (1/Rt + ΔU).
    shown.reportRt = thermal.contains("noU") ? shown.report
                     : thermal.contains("rt")
                         ? QString::asprintf("%.3f", 1.0 / thermal.value("rt").toDouble() + thermal.value("du").toDouble())
                               .toStdString()
                         : "<no Rt>";
    return shown;
  }
  // What each place must show for an element whose list shows u: the
  // U-value with the same three decimals (the comparison too), or the dash
  // and the reason everywhere.
  static void ExpectAgreement(const std::string& name, const Shown& shown) {
    SCOPED_TRACE(name);
    EXPECT_EQ(shown.info, shown.list);
    EXPECT_EQ(shown.zoom, shown.list);
    EXPECT_EQ(shown.report, shown.list);
    EXPECT_EQ(shown.reportRt, shown.list);
    EXPECT_EQ(shown.compare, shown.list);
  }

  std::optional<std::string> saveAs;
  CVokDoc* doc = nullptr;
};

// "Vergrößern" in view and in edit mode: the dialog's U-value and
// condensate on opening are the main page's, for a wall of two sections as
// for a homogeneous one.
TEST_F(ElementEdit, TheZoomDialogOpensWithTheElementsResults) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  QStringList shown;
  for (const Structure& s : {kTimberFrame, kBrick}) {
    NewWall(*page, s);
    Save(*page);
    shown.push_back(page->Control<CBlinkStatic>(1004)->text());
    for (int mode : {1, 2}) {
      if (mode == 2) page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
      ASSERT_EQ(page->Mode(), mode);
      QString u, moisture;
      other = [&](QDialog& d) {
        auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d);
        if (!zoom) return int(QDialog::Rejected);
        u = zoom->Control<CBlinkStatic>(1004)->text();
        moisture = zoom->Control<CBlinkStatic>(1012)->text();
        if (s.sections == 2 && mode == 1) zoom->grab().save(shots + "/zoom-dialog.png");
        return int(QDialog::Rejected);
      };
      page->Control<QPushButton>(1525)->click();
      other = nullptr;
      EXPECT_FALSE(u.isEmpty()) << s.name << ": the zoom dialog was not shown";
      EXPECT_EQ(u, page->Control<CBlinkStatic>(1004)->text()) << s.name << " in mode " << mode;
      EXPECT_EQ(moisture, page->Control<CBlinkStatic>(1012)->text()) << s.name << " in mode " << mode;
    }
    page->Control<QPushButton>(1011)->click();  // "Abbrechen"
    ASSERT_EQ(page->Mode(), 1);
  }
  // The two walls' own U-values (as in EN ISO 6946 with the sections'
  // upper and lower bounds for the timber frame).
  EXPECT_EQ(shown.size(), 2);
  EXPECT_NE(shown.value(0), shown.value(1));
  EXPECT_EQ(shown.value(0), QString::fromUtf8("0.182 W/m²K"));
  app.ExitInstance();
}

// "Vergrößern" opened four times, each closed again: the zoom dialog opens
// at the same size each time, within the screen with its frame, OK and
// Abbrechen whole inside it.
TEST_F(ElementEdit, TheZoomDialogOpensAtTheSameSizeEachTime) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  NewWall(*page, kBrick);
  Save(*page);
  std::vector<QSize> sizes;
  for (int opening = 1; opening <= 4; ++opening) {
    SCOPED_TRACE(::testing::Message() << "opening " << opening);
    other = [&](QDialog& d) {
      auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d);
      if (!zoom) return int(QDialog::Rejected);
      zoom->show();
      QTest::qWait(200);
      sizes.push_back(zoom->size());
      const QRect area = zoom->screen()->availableGeometry();
      EXPECT_LE(zoom->frameGeometry().height(), area.height());
      EXPECT_LE(zoom->frameGeometry().width(), area.width());
      for (const char* id : {"1", "2"}) {
        auto* button = zoom->findChild<QWidget*>(id);
        EXPECT_TRUE(button && zoom->rect().contains(button->geometry())) << id;
      }
      zoom->reject();
      return int(QDialog::Rejected);
    };
    page->Control<QPushButton>(1525)->click();
    other = nullptr;
  }
  ASSERT_EQ(sizes.size(), 4u);
  for (const QSize& size : sizes) EXPECT_EQ(size, sizes.front()) << size.width() << "x" << size.height();
  app.ExitInstance();
}

// "Bearbeiten" and "Speichern" with nothing changed, for each structure:
// the catalogue saved before stays unchanged, so leaving asks nothing.
// Saved under a name typed without ".vep", the catalogue's file has it and
// the recent list names that file.
TEST_F(ElementEdit, SavingAnUnchangedElementLeavesTheCatalogueUnchanged) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  NewWall(*page, kTimberFrame);
  Save(*page);
  NewWall(*page, kBrick);
  Save(*page);
  EXPECT_TRUE(doc->IsModified());
  saveAs = folder + "Bauteile";  // typed without extension
  app.MainFrame()->RunCommand(CMainFrame::ID_FILE_SAVE_AS);
  const std::string file = folder + "Bauteile.vep";
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder + "Bauteile"));
  EXPECT_EQ(doc->GetPathName(), file);
  ASSERT_FALSE(app.RecentFiles().isEmpty());
  EXPECT_EQ(app.RecentFiles().front().toStdString(), file);
  ASSERT_FALSE(doc->IsModified());
  for (const char* element : {"AW1", "AW2"}) {
    ASSERT_TRUE(page->List(0)->SetSelectedConfig(element));
    page->ShowElement(element, 1);
    page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
    ASSERT_EQ(page->Mode(), 2);
    Save(*page);
    EXPECT_FALSE(doc->IsModified()) << element;
  }
  // A real change still counts.
  page->Control<QPushButton>(1008)->click();
  page->Control<QLineEdit>(594)->setText("geändert");
  Save(*page);
  EXPECT_TRUE(doc->IsModified());
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

// After an element with condensate, "Neues Bauteil" shows an empty page:
// no moisture result, "<< Freie Eingabe >>" as its structure; stored, the
// new element carries no structure of the element before.
TEST_F(ElementEdit, ANewElementShowsNothingOfThePreviousOne) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  NewWall(*page, kBrick);
  // The brick wall's rows after the structure's: condensate in the wall.
  auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(0));
  ASSERT_NE(layers, nullptr);
  pagestest::PasteBrickWall(*layers);
  Save(*page);
  ASSERT_EQ(StoredStructure("AW1"), kBrick.name);
  auto* moisture = page->Control<CBlinkStatic>(1012);
  ASSERT_FALSE(moisture->text().isEmpty()) << "the wall has no condensate; the test needs one";

  page->Control<QPushButton>(1000)->click();  // "Neues Bauteil"
  ASSERT_EQ(page->Mode(), 2);
  ASSERT_EQ(doc->GetCurCfg(), "AW2");
  EXPECT_EQ(moisture->text(), QString::fromUtf8("– keine Schichten"));
  EXPECT_EQ(moisture->GetBkColor(), merulin::NeutralColour());
  // Without layers there is no U-value: the dash and why, not 0.000.
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("– keine Schichten"));
  EXPECT_EQ(page->Control<CZelComboBox>(307)->currentText(), LoadString(61478));
  ASSERT_EQ(page->LayerTabs()->GetItemCount(), 1);
  EXPECT_EQ(merulin::PagesOf(*page->LayerTabs()).at(0)->GetLayerCount(), 0);
  Save(*page);
  EXPECT_EQ(StoredStructure("AW2"), LoadString(61478).toStdString());  // the free entry's, no structure
  EXPECT_EQ(StoredStructure("AW1"), kBrick.name);
  // Shown again, the new element still shows the free entry and no result.
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  page->ShowElement("AW1", 1);
  ASSERT_FALSE(moisture->text().isEmpty());
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW2"));
  page->ShowElement("AW2", 1);
  EXPECT_EQ(moisture->text(), QString::fromUtf8("– keine Schichten"));
  EXPECT_EQ(page->Control<CZelComboBox>(307)->currentText(), LoadString(61478));
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

// Every structure of the shipped catalogue, as an element of its kind:
// the element list, the Info box, the zoom dialog, the comparison and the
// report show the same U-value, from one start of the program.
TEST_F(ElementEdit, EveryPlaceShowsTheSameUValueForEveryShippedStructure) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  struct Kind {
    const char* kind;
    const char* prefix;
    int tab;
  };
  std::vector<std::string> made;
  int number = 0;
  for (const Kind& k : {Kind{"wall", "AW", 0}, Kind{"ceiling", "FB", 1}, Kind{"roof", "DA", 2}}) {
    // The kind's groups and structures as "Gruppe" and "Aufbau" offer them.
    page->ListTabs()->SelectTab(k.tab);
    std::string probe = std::string(k.prefix) + "0";
    ASSERT_TRUE(doc->NewCfg(k.kind, "", probe, 0.13, 0.04));
    ASSERT_TRUE(page->List(k.tab)->SetSelectedConfig(probe));
    page->ShowElement(probe, 2);
    std::vector<std::pair<QString, QString>> structures;
    auto* groups = page->Control<CZelComboBox>(310);
    auto* names = page->Control<CZelComboBox>(307);
    for (int g = 0; g < groups->count(); ++g) {
      groups->setCurrentIndex(g);
      page->OnSelchangeListgroups();
      for (int i = 0; i < names->count(); ++i) {
        QString key;
        names->setCurrentIndex(i);
        if (names->GetCurKey(key) && key != LoadString(61478)) structures.emplace_back(groups->currentText(), key);
      }
    }
    page->Control<QPushButton>(1011)->click();  // "Abbrechen"
    for (const auto& [group, structure] : structures) {
      const std::string code = std::string(k.prefix) + std::to_string(++number);
      ASSERT_TRUE(doc->NewCfg(k.kind, "", code, 0.13, 0.04));
      ASSERT_TRUE(page->List(k.tab)->SetSelectedConfig(code));
      page->ShowElement(code, 2);
      ASSERT_TRUE(page->Control<CZelComboBox>(310)->SelectKey(group)) << group.toStdString();
      page->OnSelchangeListgroups();
      ASSERT_TRUE(page->Control<CZelComboBox>(307)->SelectKey(structure)) << structure.toStdString();
      page->OnSelchangeListstructures();
      page->Control<QPushButton>(1008)->click();  // "Speichern"
      ASSERT_EQ(page->Mode(), 1) << structure.toStdString();
      made.push_back(code);
    }
  }
  ASSERT_GE(made.size(), 19u);
  for (const std::string& code : made) {
    const Shown shown = Look(*page, code);
    EXPECT_EQ(shown.list.find("–"), std::string::npos) << code << ": " << shown.list;
    ExpectAgreement(code, shown);
  }
  // The first element of each kind as an older program's file could hold
  // it, with λ 0 in its first layer: every place shows the dash and the
  // same reason instead of a U-value.
  const std::string file = folder + "alle.vep";
  ASSERT_TRUE(doc->OnSaveDocument(file));
  std::string text = testsupport::ReadFile(file);
  std::vector<std::string> firsts;
  for (const char* prefix : {"AW", "FB", "DA"})
    for (const std::string& code : made)
      if (code.rfind(prefix, 0) == 0) {
        firsts.push_back(code);
        break;
      }
  ASSERT_EQ(firsts.size(), 3u);
  const std::string lambda = "<THERMALCONDUCTIVITYCOEFFICIENT>";
  for (const std::string& code : firsts) {
    const size_t element = text.find("<CONFIGTYPE>" + code + "</CONFIGTYPE>");
    ASSERT_NE(element, std::string::npos) << code;
    const size_t value = text.find(lambda, element);
    ASSERT_NE(value, std::string::npos) << code;
    const size_t end = text.find('<', value + lambda.size());
    text.replace(value + lambda.size(), end - value - lambda.size(), "0");
  }
  ASSERT_TRUE(testsupport::WriteFile(file, text));
  ASSERT_TRUE(doc->OnOpenDocument(file)) << (messages.empty() ? "" : messages.back());
  for (const std::string& code : firsts) {
    const Shown shown = Look(*page, code);
    EXPECT_EQ(shown.list.rfind("– λ ≤ 0 in Schicht 1", 0), 0u) << code << ": " << shown.list;
    ExpectAgreement(code, shown);
  }
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

// A catalogue of an older program holding a layer of thickness 0 (AW1), one
// of λ 0 in a further section (AW2) and a sound element (AW3) opens; the
// first two show no U-value anywhere, but the dash and the same reason.
// AW4 is AW3 with a thickness and a λ of more decimals than the pages
// show: every place, the report's U-value and its own Rt count with the
// values as the pages keep them.
TEST_F(ElementEdit, AnOldFileWithLayersOf0ShowsNoUValueAnywhere) {
  const std::string file = folder + "alt.vep";
  std::filesystem::copy_file(testsupport::SourceDir() + "/merulin/pages/app/tests/fixtures/alt-schicht-0.vep", file);
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(doc->OnOpenDocument(file)) << (messages.empty() ? "" : messages.back());
  ASSERT_EQ(doc->GetPathName(), file) << (messages.empty() ? "" : messages.back());
  struct Case {
    const char* code;
    const char* shown;
  };
  const Case cases[] = {
      {"AW1", "– Dicke ≤ 0 in Schicht 2 (Mineralwolle)"},
      {"AW2", "– λ ≤ 0 in Schicht 1 (Holz) im Bereich „Ständer“"},
      {"AW3", "0.419"},
      {"AW4", "0.462"},
  };
  for (const Case& c : cases) {
    const Shown shown = Look(*page, c.code);
    EXPECT_EQ(shown.list, c.shown) << c.code;
    ExpectAgreement(c.code, shown);
  }
  // The file is read, not changed.
  EXPECT_FALSE(doc->IsModified());
  app.ExitInstance();
}

// Elements whose layers allow no U-value (thickness 0, λ 0 in a further
// section, an empty section of share 0, no layers at all): every place
// that shows a U-value or a figure worked out from the layers shows the
// dash and the same reason, never a number or a verdict: the list row, the
// Info box's U-Wert and Feuchteschutz with their "..." texts, the zoom
// dialog's two fields, the comparison, the report's values and its
// moisture and corner sections, the Glaser diagram and the temperature
// profile.
TEST_F(ElementEdit, ElementsWithoutAUValueShowNoFigureAnywhere) {
  const std::string file = folder + "ohne.vep";
  std::filesystem::copy_file(testsupport::SourceDir() + "/merulin/pages/app/tests/fixtures/ohne-u-wert.vep", file);
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);

  // An empty catalogue: no element, no figure at all.
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), "");
  EXPECT_EQ(page->Control<CBlinkStatic>(1012)->text(), "");
  if (auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1))) {
    compare->ShowElementIST();
    EXPECT_EQ(compare->Control<guikit::CPatternEdit>(1052)->text(), "");
  }

  ASSERT_TRUE(doc->OnOpenDocument(file)) << (messages.empty() ? "" : messages.back());
  // After Open no element is shown. A row only selected, and the page
  // worked out again (as "Katalogeigenschaften" -> OK does): still no figure
  // nor reason of an element, the view empty.
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  doc->SetCurCfg("AW1");
  page->Recalculate();
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), "");
  EXPECT_EQ(page->Control<CBlinkStatic>(1012)->text(), "");
  EXPECT_EQ(page->Control<QTextEdit>(1006)->toPlainText().toStdString(), "");
  struct Case {
    const char* code;
    const char* brief;
    const char* reason;
    int section;  // the section with the defective layer (-1: none)
    int row;      // the defective layer's row in it
  };
  const Case cases[] = {
      {"AW1", "Dicke ≤ 0", "Dicke ≤ 0 in Schicht 2 (Mineralwolle)", 0, 1},
      {"AW2", "λ ≤ 0", "λ ≤ 0 in Schicht 1 (Holz) im Bereich „Ständer“", 1, 0},
      {"AW5", "Anteil ≤ 0", "Anteil ≤ 0 im Bereich „Gefach“", -1, -1},
      {"AW6", "keine Schichten", "keine Schichten", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string dashed = std::string("– ") + c.reason;
    const std::string sentence = std::string("Für dieses Bauteil lässt sich kein U-Wert berechnen: ") + c.reason + ".";
    const Shown shown = Look(*page, c.code);
    EXPECT_EQ(shown.list, dashed);
    ExpectAgreement(c.code, shown);

    // Feuchteschutz beside it, and both "..." texts.
    auto* moisture = page->Control<CBlinkStatic>(1012);
    EXPECT_EQ(moisture->text(), QString::fromUtf8("– ") + QString::fromUtf8(c.brief));
    EXPECT_EQ(moisture->toolTip().toStdString(), c.reason);
    EXPECT_EQ(moisture->GetBkColor(), merulin::NeutralColour());
    for (int details : {1037, 1038}) {
      messages.clear();
      page->Control<QPushButton>(details)->click();
      ASSERT_EQ(messages.size(), 1u) << details;
      EXPECT_EQ(messages.back(), sentence) << details;
    }

    // The zoom dialog's moisture field.
    QString zoomMoisture;
    other = [&](QDialog& d) {
      if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d)) zoomMoisture = zoom->Control<CBlinkStatic>(1012)->text();
      return int(QDialog::Rejected);
    };
    page->Control<QPushButton>(1525)->click();
    other = nullptr;
    EXPECT_EQ(zoomMoisture, QString::fromUtf8("– ") + QString::fromUtf8(c.brief));

    // Every kind of the wall diagram (the proportional view, the Glaser
    // diagram, the temperature profile) on the main page, in the zoom
    // dialog and on the comparison page: the view says why, the diagram
    // control holds no layer and draws nothing, no picture of it goes out;
    // the 3D view still draws the layers.
    auto* placeholder = page->Control<QTextEdit>(1006);
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
    ASSERT_NE(compare, nullptr);
    for (int kind : {1, 2, 3, 4}) {
      const bool drawn = kind == 4;
      for (const merulin::test::PlaceShown& p : merulin::test::ShowInEveryPlace(*page, *view, other, kind)) {
        SCOPED_TRACE(std::string(p.place) + ", view kind " + std::to_string(kind));
        EXPECT_EQ(p.text, drawn ? "" : sentence);
        EXPECT_EQ(p.draws, drawn ? "3D" : "");
        if (std::string(p.place) == "comparison") continue;
        EXPECT_EQ(p.outputs, drawn ? "994 936 937 " : "");  // no picture goes out of the zoom dialog either
        EXPECT_EQ(p.moisture, QString::fromUtf8("– ") + QString::fromUtf8(c.brief));
      }
      EXPECT_EQ(placeholder->isVisible(), !drawn) << kind;
    }
    page->SetView(1);
    compare->ChooseView(32785);

    // The comparison's layer table as it shows it: the defective layer's
    // resistance cell stays empty (not 0.000), the others give theirs.
    if (c.section >= 0) {
      auto* sections = compare->Control<CZelComboBox>(1069);
      sections->setCurrentIndex(c.section);
      compare->OnSelchangeLayerIST();
      const auto rows = merulin::test::ListRowsShown(compare->Control<hmqt::ControlHost>(1057));
      ASSERT_GT(rows.size(), static_cast<std::size_t>(c.row));
      const QString resistance = LoadString(61486);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].count(resistance), 1u) << r;
        const QString shown = rows[r].at(resistance);
        if (static_cast<int>(r) == c.row)
          EXPECT_EQ(shown.toStdString(), "") << r;
        else
          EXPECT_TRUE(QRegularExpression("^\\d+,\\d{3}$").match(shown).hasMatch()) << r << " " << shown.toStdString();
      }
      sections->setCurrentIndex(0);
      compare->OnSelchangeLayerIST();
    }

    // "Erweitert ...": the reason, and no error figure.
    QString error = "not opened", description;
    other = [&](QDialog& d) {
      if (auto* extended = dynamic_cast<CExtendedSettingsDlg*>(&d)) {
        extended->show();
        error = extended->Control<QLineEdit>(1542)->text();
        description = extended->Control<QPlainTextEdit>(246)->toPlainText();
      }
      return int(QDialog::Rejected);
    };
    page->Control<QPushButton>(943)->click();
    other = nullptr;
    EXPECT_EQ(error, QString::fromUtf8("–"));
    EXPECT_EQ(description.toStdString(), sentence);

    // The report: no moisture or corner figure, the reason instead.
    com::ComPtr<IDispatch> element;
    element.Attach(doc->GetElementPtr(c.code));
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                                           *doc, element.get(), {"GERMANY", ""})))
                                   .object();
    for (const char* part : {"glaser", "corner"}) {
      const QJsonObject section = report.value(part).toObject();
      EXPECT_EQ(section.value("noU").toString().toStdString(), c.reason) << part;
      for (const char* figure : {"condensate", "evaporation", "verdict", "temperature", "fRsi", "state"})
        EXPECT_FALSE(section.contains(figure)) << part << " " << figure;
    }
    EXPECT_FALSE(report.value("pictures").toObject().contains("glaser"));
    EXPECT_FALSE(report.value("pictures").toObject().contains("temperature"));
  }

  // An element with a U-value draws every kind, and its picture may go out
  // of the page and the zoom dialog.
  Look(*page, "AW3");
  for (int kind : {1, 2, 3}) {
    const std::vector<merulin::test::PlaceShown> shown = merulin::test::ShowInEveryPlace(*page, *view, other, kind);
    for (const merulin::test::PlaceShown& p : shown) EXPECT_NE(p.draws, "") << p.place << " " << kind;
    for (std::size_t place : {0u, 1u})  // the main page and the zoom dialog
      EXPECT_EQ(shown[place].outputs, "994 936 937 ") << shown[place].place << " " << kind;
  }
  page->SetView(1);

  // A list tab without elements (the catalogue has no ceiling) shows none:
  // the Info box and the view are empty, no reason of the element shown
  // before, also when the page is worked out again (as "Katalogeigenschaften"
  // -> OK does).
  for (const char* before : {"AW6", "AW3"}) {
    SCOPED_TRACE(before);
    Look(*page, before);
    ASSERT_NE(page->Control<CBlinkStatic>(1004)->text(), "");
    page->ListTabs()->SelectTab(1);
    QApplication::processEvents();
    ASSERT_EQ(page->List(1)->GetSelectedCfg(), "");
    for (bool again : {false, true}) {
      if (again) doc->UpdateAllViews(CVokDoc::kProjectData);
      EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), "") << again;
      EXPECT_EQ(page->Control<CBlinkStatic>(1012)->text(), "") << again;
      EXPECT_EQ(page->Control<QTextEdit>(1006)->toPlainText().toStdString(), "") << again;
      EXPECT_EQ(merulin::test::DiagramDraws(page->findChild<hmqt::ControlHost*>("103")), "") << again;
    }
    page->ListTabs()->SelectTab(0);
  }

  // The comparison's variant side: a variant whose view gave its reason,
  // then another element shown on the main page, which clears the variant.
  // The side is empty in every drawing kind, without the reason of the
  // variant shown before.
  {
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
    ASSERT_NE(compare, nullptr);
    const int commands[] = {32785, 32786, 32787, 32792};
    auto variantSide = [&](int kind) {
      compare->ChooseView(commands[kind - 1]);
      merulin::CInfoWnd* side = compare->Side(false);
      const bool stereon = kind == 4;
      return std::make_pair(merulin::test::detail::Text(compare->Control<QTextEdit>(1043)),
                            side ? merulin::test::detail::Draws(side->Host().Host(), stereon) : std::string("no side"));
    };
    Look(*page, "AW3");
    doc->SetElementVariant("AW6");
    view->Tabs()->SelectTab(1);
    QApplication::processEvents();
    for (int kind : {1, 2, 3})
      ASSERT_EQ(variantSide(kind).first, "Für dieses Bauteil lässt sich kein U-Wert berechnen: keine Schichten.")
          << kind;
    view->Tabs()->SelectTab(0);
    QApplication::processEvents();
    Look(*page, "AW1");
    ASSERT_EQ(doc->GetElementVariant(), "");
    view->Tabs()->SelectTab(1);
    QApplication::processEvents();
    for (int kind : {1, 2, 3, 4}) {
      const auto [text, draws] = variantSide(kind);
      EXPECT_EQ(text, "") << kind;
      EXPECT_EQ(draws, "") << kind;
      EXPECT_EQ(compare->Control<guikit::CPatternEdit>(1055)->text(), "") << kind;
    }
    compare->ChooseView(32785);
    view->Tabs()->SelectTab(0);
    QApplication::processEvents();
  }

  // "Bearbeiten" of a sound element, its layers replaced by the free entry:
  // no layers, no U-value; the structure choice gives U-values in W/m²K.
  Look(*page, "AW3");
  page->Control<QPushButton>(1008)->click();
  ASSERT_EQ(page->Mode(), 2);
  auto* structures = page->Control<CZelComboBox>(307);
  for (int i = 0; i < structures->count(); ++i) {
    const QString text = structures->itemText(i);
    EXPECT_FALSE(text.contains("W/mK")) << text.toStdString();
  }
  ASSERT_TRUE(structures->SelectKey(LoadString(61478)));
  page->OnSelchangeListstructures();
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("– keine Schichten"));
  EXPECT_EQ(page->Control<CBlinkStatic>(1012)->text(), QString::fromUtf8("– keine Schichten"));
  page->Control<QPushButton>(1011)->click();  // "Abbrechen"
  EXPECT_FALSE(doc->IsModified());
  app.ExitInstance();
}

// "Speichern" refuses an element with a layer that typing would refuse
// (the row "+" adds: thickness and λ 0; given those, still µ and ρ 0) or a
// section of share 0 ("Neuer Aufbau" with the share assistant's defaults):
// the message names the layer (and the value) or the section, nothing is
// stored, the edit stays open.
TEST_F(ElementEdit, SpeichernRefusesLayersAndSectionsTypingWouldRefuse) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  NewWall(*page, kBrick);
  Save(*page);
  ASSERT_EQ(page->Mode(), 1);
  struct Step {
    const char* what;
    std::function<void()> edit;
    const char* named;
  };
  // "+" on the main layer's page, then the given cells typed into the new
  // row (as their edit ends).
  const auto plus = [&](std::vector<std::pair<long, com::Variant>> typed) {
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(0));
    ASSERT_NE(layers, nullptr);
    const int before = layers->GetLayerCount();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : layers->findChildren<QAbstractButton*>())
      if (b->toolTip() == QString::fromUtf8("Neuer Eintrag")) button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    ASSERT_EQ(layers->GetLayerCount(), before + 1);
    for (const auto& [column, value] : typed) {
      BOOL result = FALSE;
      layers->OnItemEditEndListmaterials(before, column, value, &result);
    }
  };
  using Page = CWallstructureLayerDlg;
  const Step steps[] = {
      {"+", [&] { plus({}); }, "in Schicht "},
      // The row given a thickness and λ, but no µ or ρ: the one material
      // check names the row and the value.
      {"+ with d and λ",
       [&] { plus({{Page::kThickness, com::Variant(100.0)}, {Page::kLambda, com::Variant(0.04)}}); },
       "hat µ1 = 0. "},
      {"+ with a free material name",
       [&] {
         plus({{Page::kMaterial, com::Variant(std::string("Eigenes Material"))},
               {Page::kThickness, com::Variant(100.0)},
               {Page::kLambda, com::Variant(0.04)}});
       },
       "(Eigenes Material) hat µ1 = 0. "},
      {"+ with d, λ and µ",
       [&] {
         plus({{Page::kThickness, com::Variant(100.0)},
               {Page::kLambda, com::Variant(0.04)},
               {Page::kMue1, com::Variant(5.0)}});
       },
       "hat ρ = 0. "},
      {"Neuer Aufbau",
       [&] {
         other = [](QDialog& d) {
           if (dynamic_cast<CPercentageAssistantDlg*>(&d) == nullptr) return int(QDialog::Rejected);
           d.findChild<QPushButton*>("1")->click();  // OK with the assistant's defaults
           return d.result();
         };
         page->Control<QPushButton>(941)->click();
         other = nullptr;
         ASSERT_EQ(page->LayerTabs()->GetItemCount(), 2);
       },
       "Anteil ≤ 0 im Bereich „"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
    ASSERT_EQ(page->Mode(), 2);
    doc->SetModifiedFlag(false);
    step.edit();
    messages.clear();
    page->Control<QPushButton>(1008)->click();  // "Speichern"
    EXPECT_EQ(page->Mode(), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().rfind("Das Bauteil wird nicht gespeichert: ", 0), 0u) << messages.back();
    EXPECT_NE(messages.back().find(step.named), std::string::npos) << messages.back();
    EXPECT_FALSE(doc->IsModified());
    // The stored element is the one before the edit.
    com::ComPtr<IDispatch> element;
    element.Attach(doc->GetElementPtr("AW1"));
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                                           *doc, element.get(), {"GERMANY", ""})))
                                   .object();
    EXPECT_EQ(report.value("sections").toArray().size(), 1);
    EXPECT_TRUE(report.value("thermal").toObject().contains("u"));
    page->Control<QPushButton>(1011)->click();  // "Abbrechen"
    ASSERT_EQ(page->Mode(), 1);
  }
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

// Every section of an element is judged, and its least favourable section
// gives the element's moisture and corner verdicts, named: for the two
// shipped structures with sections of each country (the timber-frame wall
// with its studs, the rafter roof with its rafters), the main page's
// fields with each layer tab open, the zoom dialog, the comparison and the
// report give the same figures and name the same section, which is the
// report's coldest section for the corner.
class SectionVerdicts : public ElementEdit, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Country() const override { return GetParam(); }
};

TEST_P(SectionVerdicts, TheLeastFavourableSectionIsJudgedAndNamedEverywhere) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* kind;
    const char* code;
    int tab;
    Structure structure;
  };
  const Case cases[] = {
      {"wall", "AW1", 0, kTimberFrame},
      {"roof", "DA1", 2, {"Steildächer", "Steildach, Zwischensparrendämmung 20 cm", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Made as a user makes it: the shipped structure chosen, "Speichern".
    page->ListTabs()->SelectTab(c.tab);
    ASSERT_TRUE(doc->NewCfg(c.kind, "", c.code, 0.13, 0.04));
    ASSERT_TRUE(page->List(c.tab)->SetSelectedConfig(c.code));
    page->ShowElement(c.code, 2);
    ASSERT_TRUE(page->Control<CZelComboBox>(310)->SelectKey(QString::fromUtf8(c.structure.group)));
    page->OnSelchangeListgroups();
    ASSERT_TRUE(page->Control<CZelComboBox>(307)->SelectKey(QString::fromUtf8(c.structure.name)));
    page->OnSelchangeListstructures();
    ASSERT_EQ(page->LayerTabs()->GetItemCount(), c.structure.sections);
    page->Control<QPushButton>(1008)->click();  // "Speichern"
    ASSERT_EQ(page->Mode(), 1);

    // The report: each section's θsi and fRsi, the coldest named.
    com::ComPtr<IDispatch> element;
    element.Attach(doc->GetElementPtr(c.code));
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                                           *doc, element.get(), {Country(), ""})))
                                   .object();
    const QJsonObject corner = report.value("corner").toObject(), glaser = report.value("glaser").toObject();
    const QJsonArray sections = corner.value("sections").toArray();
    ASSERT_EQ(sections.size(), 2) << QJsonDocument(corner).toJson().toStdString();
    QJsonObject coldest = sections[0].toObject();
    for (const QJsonValue& s : sections)
      if (s.toObject().value("temperature").toDouble() < coldest.value("temperature").toDouble()) coldest = s.toObject();
    // The sections differ: judging one of them alone would give another figure.
    EXPECT_NE(sections[0].toObject().value("temperature").toDouble(),
              sections[1].toObject().value("temperature").toDouble());
    EXPECT_EQ(corner.value("section").toString(), coldest.value("name").toString());
    EXPECT_DOUBLE_EQ(corner.value("temperature").toDouble(), coldest.value("temperature").toDouble());
    EXPECT_EQ(glaser.value("sections").toArray().size(), 2);
    const QString cornerText = QString::fromUtf8("fRsi %1 (%2 °C) – %3")
                                   .arg(coldest.value("fRsiText").toString())
                                   .arg(coldest.value("temperature").toDouble(), 0, 'f', 2)
                                   .arg(coldest.value("name").toString());
    const QString moistureText = QString::asprintf("%.3f", glaser.value("condensate").toDouble()) +
                                 QString::fromUtf8(" kg/m² – ") + glaser.value("section").toString();

    // The main page with each layer tab open gives the same verdicts.
    ASSERT_TRUE(page->List(c.tab)->SetSelectedConfig(c.code));
    page->ShowElement(c.code, 1);
    page->SetView(1);
    auto* moisture = page->Control<CBlinkStatic>(1012);
    auto* cornerField = page->Control<CBlinkStatic>(1013);
    for (int tab = 0; tab < page->LayerTabs()->GetItemCount(); ++tab) {
      SCOPED_TRACE(tab);
      page->LayerTabs()->SelectTab(tab);
      page->DrawElementView();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !cornerField->text().isEmpty(); }, 20000));
      EXPECT_EQ(cornerField->text(), cornerText);
      EXPECT_EQ(moisture->text(), moistureText);
      EXPECT_TRUE(cornerField->toolTip().contains(coldest.value("name").toString())) << cornerField->toolTip().toStdString();
    }

    // The zoom dialog, opened with each layer tab of the main page open,
    // with each of its own tabs open: the same verdicts as the main page's
    // fields (text, colour, tip), and its drawing names the section drawn.
    struct Field {
      std::string text, tip, colour;
    };
    const auto fieldOf = [](CBlinkStatic* field) {
      return field ? Field{field->text().toStdString(), field->toolTip().toStdString(),
                           field->GetBkColor().name().toStdString()}
                   : Field{"<no field>", "", ""};
    };
    const Field mainCorner = fieldOf(cornerField), mainMoisture = fieldOf(moisture);
    for (int mainTab = 0; mainTab < page->LayerTabs()->GetItemCount(); ++mainTab) {
      page->LayerTabs()->SelectTab(mainTab);
      int zoomed = 0;
      other = [&](QDialog& d) {
        auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d);
        if (!zoom) return int(QDialog::Rejected);
        for (int tab = 0; tab < zoom->Tabs()->GetItemCount(); ++tab) {
          SCOPED_TRACE(::testing::Message() << "main tab " << mainTab << ", zoom tab " << tab);
          ++zoomed;
          zoom->Tabs()->SelectTab(tab);
          zoom->DrawInfo();
          auto* zoomCorner = zoom->Control<CBlinkStatic>(1013);
          EXPECT_TRUE(QTest::qWaitFor([&] { return zoomCorner && !zoomCorner->text().isEmpty(); }, 20000));
          for (const auto& [shown, expected, text] :
               {std::tuple{fieldOf(zoomCorner), mainCorner, cornerText.toStdString()},
                std::tuple{fieldOf(zoom->Control<CBlinkStatic>(1012)), mainMoisture, moistureText.toStdString()}}) {
            EXPECT_EQ(shown.text, text);
            EXPECT_EQ(shown.tip, expected.tip);
            EXPECT_EQ(shown.colour, expected.colour);
          }
          auto* drawn = zoom->findChild<QLabel*>("1040");
          const QString section = QString::fromStdString(merulin::PagesOf(*zoom->Tabs()).at(tab)->GetLayerName());
          EXPECT_EQ(drawn ? drawn->text().toStdString() : "<no label>",
                    QString::fromUtf8("Dargestellter Bereich: „%1“").arg(section).toStdString());
        }
        return int(QDialog::Rejected);
      };
      page->Control<QPushButton>(1525)->click();
      other = nullptr;
      EXPECT_EQ(zoomed, 2) << "the zoom dialog was not shown with both sections";
    }

    // The comparison, with either section drawn.
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
    ASSERT_NE(compare, nullptr);
    doc->SetElementActive(c.code);
    compare->ShowElementIST();
    for (int section = 0; section < 2; ++section) {
      SCOPED_TRACE(section);
      auto* layer = compare->Control<CZelComboBox>(1069);
      layer->setCurrentIndex(section);
      compare->OnSelchangeLayerIST();
      ASSERT_NE(compare->Control<QLineEdit>(1591), nullptr);
      EXPECT_EQ(compare->Control<QLineEdit>(1591)->text(), moistureText);
      EXPECT_EQ(compare->Control<QLineEdit>(1593)->text(), cornerText);
    }
  }
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, SectionVerdicts, ::testing::Values("GERMANY", "AUSTRIA"));

// "Randbedingungen ..." in show mode judges under a climate the element
// does not store: beside the moisture field and below the drawing the
// page says so, with the climate used; the report, which judges under the
// stored climate, says which one that is. Shown again, or edited, the
// element is judged under its own climate and the mark is gone.
TEST_F(ElementEdit, AnAssumedClimateIsMarkedOnThePage) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  NewWall(*page, kTimberFrame);
  Save(*page);
  page->SetView(1);
  auto* mark = page->findChild<QLabel*>("1530");
  ASSERT_NE(mark, nullptr);
  // No climate assumed; the mark names only the section drawn of the two
  // (it named nothing before the page named that section).
  EXPECT_FALSE(mark->text().contains(QString::fromUtf8("Angenommenes Klima"))) << mark->text().toStdString();
  EXPECT_TRUE(mark->text().startsWith(QString::fromUtf8("Dargestellter Bereich: „"))) << mark->text().toStdString();
  const QString stored = page->Control<CBlinkStatic>(1012)->text();
  other = [&](QDialog& d) {
    auto* conditions = dynamic_cast<CDiagramConditionsDlg*>(&d);
    if (!conditions) return int(QDialog::Rejected);
    conditions->List(1265)->SelectKey("-15.00");
    conditions->List(1269)->SelectKey("65.00");
    d.findChild<QPushButton*>("1")->click();
    return d.result();
  };
  page->Control<QPushButton>(944)->click();
  other = nullptr;
  ASSERT_TRUE(page->ClimateAssumed());
  EXPECT_TRUE(mark->isVisible());
  const std::string climate = "Tauperiode innen 20 °C/65 %, außen -15 °C/80 %, 1440 h";
  EXPECT_NE(mark->text().toStdString().find("Angenommenes Klima, nicht beim Bauteil gespeichert:\n" + climate),
            std::string::npos)
      << mark->text().toStdString();
  EXPECT_EQ(page->Control<QLabel>(1028)->text(), QString::fromUtf8("Feuchteschutz (Annahme):"));
  EXPECT_NE(page->Control<CBlinkStatic>(1012)->toolTip().toStdString().find(climate), std::string::npos);
  EXPECT_NE(page->Control<CBlinkStatic>(1012)->text(), stored);
  // The mark takes room below the drawing, which ends above it.
  EXPECT_LE(page->Host().Placeholder()->geometry().bottom(), mark->geometry().top());
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  // Whole, in the page's font: every line of the mark is inside it.
  EXPECT_LE(mark->heightForWidth(mark->width()), mark->height()) << mark->text().toStdString();
  page->window()->grab().save(shots + "/assumed-climate.png");
  // The element is unchanged; its report says it used the stored climate.
  com::ComPtr<IDispatch> element;
  element.Attach(doc->GetElementPtr(doc->GetCurCfg()));
  EXPECT_EQ(disp::Text(disp::Get(element.get(), "DiffusionSettings")), "");
  const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                                         *doc, element.get(), {"GERMANY", ""})))
                                 .object();
  EXPECT_TRUE(report.value("climate").toObject().value("standard").toBool());
  // Shown again: its own climate, no mark.
  page->ShowElement(doc->GetCurCfg(), 1);
  EXPECT_FALSE(page->ClimateAssumed());
  EXPECT_FALSE(mark->text().contains(QString::fromUtf8("Angenommenes Klima"))) << mark->text().toStdString();
  EXPECT_EQ(page->Control<QLabel>(1028)->text(), QString::fromUtf8("Feuchteschutz:"));
  EXPECT_EQ(page->Control<CBlinkStatic>(1012)->text(), stored);
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}

}  // namespace

// "<< Freie Eingabe >>" or another structure chosen in "Aufbau" (through the
// combo, as a user chooses) asks before it replaces layers the user made:
// edited after the structure was chosen, or stored with the element after an
// edit and opened again with "Bearbeiten". "Nein" keeps the layers and the
// structure shown; layers of the structure as shipped go unasked.
TEST_F(ElementEdit, ChoosingAStructureAsksBeforeItReplacesTheUsersLayers) {
  std::vector<std::string> asked;
  using merulin::test::Answer;
  Answer answer = Answer::Nein;
  hmqt::Runners r = hmqt::CurrentRunners();
  r.question = merulin::test::AnswerQuestionsWith(asked, answer);
  hmqt::ScopedRunners questions(r);
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  auto* structures = page->Control<CZelComboBox>(307);
  const auto choose = [&](const QString& key) {
    const int index = structures->FindKey(key);
    ASSERT_GE(index, 0) << key.toStdString();
    structures->setCurrentIndex(index);
    emit structures->activated(index);
    QApplication::processEvents();
  };
  const auto rows = [&] { return merulin::PagesOf(*page->LayerTabs()).at(0)->GetLayerCount(); };
  const auto shown = [&] {
    QString key;
    return structures->GetCurKey(key) ? key.toStdString() : std::string("<none>");
  };
  const auto chooseGroup = [&](const char* group) {
    auto* groups = page->Control<CZelComboBox>(310);
    const int index = groups->FindKey(QString::fromUtf8(group));
    ASSERT_GE(index, 0) << group;
    groups->setCurrentIndex(index);
    emit groups->activated(index);
    QApplication::processEvents();
  };
  // "Neues Bauteil", a group and a structure chosen in the combos.
  const auto newWall = [&](const QString& structure) {
    page->Control<QPushButton>(1000)->click();
    ASSERT_EQ(page->Mode(), 2);
    chooseGroup(kBrick.group);
    if (!structure.isEmpty()) choose(structure);
  };
  const QString free = LoadString(61478), brick = QString::fromUtf8(kBrick.name);
  // Another shipped structure of the brick wall's group.
  QString other;
  newWall(QString());
  for (int i = 0; i < structures->count() && other.isEmpty(); ++i)
    if (const QString key = structures->GetKeyAt(i); key != free && key != brick) other = key;
  ASSERT_FALSE(other.isEmpty());
  page->Control<QPushButton>(1011)->click();  // "Abbrechen"
  const auto pasteRows = [&] {
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(0));
    ASSERT_NE(layers, nullptr);
    pagestest::PasteBrickWall(*layers);
  };
  const auto edit = [&] {
    page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
    ASSERT_EQ(page->Mode(), 2);
  };

  struct Case {
    const char* what;
    std::function<void()> make;  // leaves the element in edit
    QString choice;
    bool asks;
  };
  const Case cases[] = {
      {"structure, rows pasted, free entry", [&] { newWall(brick); pasteRows(); }, free, true},
      {"structure, rows pasted, another structure", [&] { newWall(brick); pasteRows(); }, other, true},
      {"stored after an edit, free entry", [&] { newWall(brick); pasteRows(); Save(*page); edit(); }, free, true},
      {"free entry with rows, stored, a structure",
       [&] { newWall(QString()); pasteRows(); Save(*page); edit(); }, brick, true},
      {"stored as shipped, free entry", [&] { newWall(brick); Save(*page); edit(); }, free, false},
      {"stored as shipped, another structure", [&] { newWall(brick); Save(*page); edit(); }, other, false},
      {"new, a structure", [&] { newWall(QString()); }, brick, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    ASSERT_EQ(page->Mode(), 2);
    const std::string before = merulin::PagesContent(*page->LayerTabs());
    const std::string structure = shown();
    const int count = rows();
    asked.clear();
    answer = Answer::Nein;
    choose(c.choice);
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(merulin::PagesContent(*page->LayerTabs()), before);
      EXPECT_EQ(rows(), count);
      EXPECT_EQ(shown(), structure);
      answer = Answer::Ja;
      choose(c.choice);
      EXPECT_EQ(asked.size(), 2u);
    }
    EXPECT_EQ(shown(), c.choice.toStdString());
    if (c.choice == free) {
      EXPECT_EQ(rows(), 0);
    }
    page->Control<QPushButton>(1011)->click();  // "Abbrechen"
    ASSERT_NE(page->Mode(), 2);
  }
  doc->SetModifiedFlag(false);
  app.ExitInstance();
}
