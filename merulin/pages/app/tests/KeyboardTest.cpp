// An element built by keyboard alone in the program's own main window: key
// events only, always to the widget that has the focus (no mouse, no call
// of a command), from the view's tab row to the saved catalogue, which is
// read back. The dialogs on the way are answered with keys too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "guikit/AppProfile.h"
#include "guikit/CXTabCtrl.h"
#include "hmqt/Runners.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "pages/ElementView.h"
#include "quadrel.h"
#include "shell/CMainFrame.h"

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;

// The list control's "Neuer Eintrag" command.
constexpr int kEntryNew = 32768;

// The program's main window: it becomes the active window again when a
// dialog closes, as a window manager makes it (Xvfb has none).
QWidget* mainWindow = nullptr;

QWidget* Focus() {
  if (!QApplication::activeWindow() && mainWindow) {
    QApplication::setActiveWindow(mainWindow);
    EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow));
  }
  return QApplication::focusWidget();
}

// A key to the widget that has the focus.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = Focus();
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
  QApplication::processEvents();
}

// Text typed key by key, each key to the widget that has the focus then (a
// list's first key opens the editor that takes the rest).
void Type(const std::string& text) {
  for (char c : text) {
    QWidget* focus = Focus();
    ASSERT_NE(focus, nullptr) << "no widget has the focus";
    QTest::keyClick(focus, c);
  }
  QApplication::processEvents();
}

std::string Name(const QWidget* w) {
  if (!w) return "<none>";
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

// The bar button of a list control for the command.
QWidget* BarButton(QWidget* page, int command) {
  for (QToolBar* bar : page->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->data().toInt() == command) return bar->widgetForAction(a);
  return nullptr;
}

class KeyboardElement : public ::testing::TestWithParam<const char*>, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinKeyboardTest", GetParam());
    guikit::AppProfile().SetDword("UserSettings", "FreshetInterval", 0);
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      return AnswerWithKeys(d);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return file; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override {
    mainWindow = nullptr;
    ClearProgram();
  }

  // The start dialog as every program test answers it; "Neues Bauteil" (the
  // kind and usage it proposes) and the share assistant with keys.
  int AnswerWithKeys(QDialog& d) {
    const bool element = dynamic_cast<CWallstructureNewDlg*>(&d) != nullptr;
    const bool assistant = dynamic_cast<CPercentageAssistantDlg*>(&d) != nullptr;
    if (!element && !assistant) return AnswerDialog(d);
    SCOPED_TRACE(d.windowTitle().toStdString());
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_TRUE(d.isAncestorOf(Focus())) << Name(Focus());
    dialogs.push_back(d.windowTitle().toStdString());
    if (assistant) {
      // Name, spacing s and beam width b: 6 cm every 62.5 cm, 9.6 %.
      EXPECT_EQ(Focus(), d.findChild<QWidget*>("258")) << Name(Focus());
      Key(Qt::Key_A, Qt::ControlModifier);
      Type("Holzanteil");
      Key(Qt::Key_Tab);
      Key(Qt::Key_A, Qt::ControlModifier);
      Type("62.5");
      Key(Qt::Key_Tab);
      Key(Qt::Key_A, Qt::ControlModifier);
      Type("6");
    }
    Key(Qt::Key_Return);  // OK, the dialog's default button
    EXPECT_EQ(d.result(), QDialog::Accepted) << d.metaObject()->className();
    return d.result();
  }

  // Tab (or Shift+Tab) until the widget has the focus; the stops on the way.
  std::vector<QWidget*> TabTo(QWidget* target, bool back = false) {
    std::vector<QWidget*> stops;
    for (int i = 0; i < 150 && Focus() != target; ++i) {
      stops.push_back(Focus());
      Key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    EXPECT_EQ(Focus(), target) << "not reached with " << (back ? "Shift+Tab" : "Tab") << ": " << Name(target)
                               << "; the focus is at " << Name(Focus());
    return stops;
  }

  // Layers typed into a layer page whose list has the focus in a new row:
  // the arrow to the material, material and thickness, the other cells
  // passed with Tab (the material brings its values). Tab after the last
  // row's last cell appends a row; Tab again there leaves the list.
  void TypeLayers(CWallstructureLayerDlg& page, const std::vector<std::pair<std::string, std::string>>& layers) {
    QWidget* grid = Focus();
    ASSERT_TRUE(page.isAncestorOf(grid)) << Name(grid);
    for (const auto& [material, thickness] : layers) {
      const int rows = page.GetLayerCount();
      Key(Qt::Key_Right);  // Gruppe -> Material
      Type(material);
      Key(Qt::Key_Tab);
      Type(thickness);
      Key(Qt::Key_Tab);
      // On through the row's cells to a new row.
      for (int i = 0; i < 20 && page.GetLayerCount() == rows; ++i) Key(Qt::Key_Tab);
      ASSERT_EQ(page.GetLayerCount(), rows + 1) << material;
      ASSERT_EQ(Focus(), grid) << Name(Focus());
    }
    // The new row is left untouched: Tab leaves the list and the row goes.
    Key(Qt::Key_Tab);
    EXPECT_NE(Focus(), grid) << "Tab on the untouched new row stays in the list";
    EXPECT_EQ(page.GetLayerCount(), static_cast<int>(layers.size()));
  }

  std::string file;
  std::vector<std::string> dialogs;
};

TEST_P(KeyboardElement, AnElementIsBuiltAndSavedByKeyboardAlone) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  frame.show();
  mainWindow = &frame;
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  file = folder + "Tastatur.vep";
  CVokDoc& doc = view->Document();

  // From the view's tab row the focus goes into its page.
  view->Tabs()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(Focus(), view->Tabs()) << Name(Focus()) << " active: " << Name(QApplication::activeWindow());
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), page->Control<QWidget>(1000)) << Name(Focus());  // "Neues Bauteil", the first enabled
  TabTo(page->Control<QWidget>(1000));
  Key(Qt::Key_Space);
  ASSERT_EQ(page->Mode(), 2);
  const std::string code = doc.GetCurCfg();
  ASSERT_FALSE(code.empty());

  // On past the structure choice to the description.
  auto named = [](const std::vector<QWidget*>& stops, const std::vector<std::string>& wanted) {
    std::vector<std::string> got;
    for (QWidget* w : stops)
      if (std::find(wanted.begin(), wanted.end(), w->objectName().toStdString()) != wanted.end())
        got.push_back(w->objectName().toStdString());
    return got;
  };
  const std::vector<std::string> choice = {"310", "307"};
  EXPECT_EQ(named(TabTo(page->Control<QWidget>(594)), choice), choice);
  Type("Aussenwand Tastatur");
  auto* main = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(0));
  ASSERT_NE(main, nullptr);
  QWidget* plus = BarButton(main, kEntryNew);
  ASSERT_NE(plus, nullptr);
  // After the description: the layer tab row, the page's name field,
  // "Einfügen" and the list, then the list's bar.
  const std::vector<QWidget*> stops = TabTo(plus);
  const std::vector<std::string> layerPage = {"1023", "258", "1278"};
  EXPECT_EQ(named(stops, layerPage), layerPage);
  EXPECT_TRUE(main->ListHost()->isAncestorOf(stops.back())) << "the stop before \"+\" is not the list: "
                                                          << Name(stops.back());

  // "+": a first row; the layers typed.
  Key(Qt::Key_Space);
  TypeLayers(*main, {{"Zementputz", "15"}, {"Gipsfaserplatte", "12.5"}});

  // "Neuer Aufbau": the second section, then back to its list's "+".
  TabTo(page->Control<QWidget>(941));
  Key(Qt::Key_Space);
  ASSERT_EQ(page->LayerTabs()->GetItemCount(), 2);
  auto* second = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(1));
  ASSERT_NE(second, nullptr);
  TabTo(BarButton(second, kEntryNew), true);
  Key(Qt::Key_Space);
  TypeLayers(*second, {{"OSB-Platte", "22"}});

  // "Speichern", then the catalogue with Ctrl+S.
  TabTo(page->Control<QWidget>(1008), true);
  Key(Qt::Key_Space);
  ASSERT_EQ(page->Mode(), 1) << (messages.empty() ? "" : messages.back());
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Neues Bauteil", "Assistent Bauteilaufbauten"}));

  // Read back from the file.
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.OnOpenDocument(file)) << (messages.empty() ? "" : messages.back());
  ASSERT_TRUE(doc.HasCfg(code));
  EXPECT_EQ(doc.GetCfgDescription(code), "Aussenwand Tastatur");
  com::ComPtr<IDispatch> disp;
  disp.Attach(doc.GetElementPtr(code));
  com::ComPtr<IZelElementCfg> element;
  ASSERT_TRUE(disp && disp.As(element) == S_OK);
  com::ComPtr<IZelMaterialLayerSet> set;
  ASSERT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
  ASSERT_TRUE(set);
  auto layersOf = [](IZelMaterialLayerCollection* layers) {
    std::vector<std::string> out;
    com::Variant count;
    if (!layers || FAILED(layers->get_Count(&count))) return out;
    for (LONG i = 0; i < merulin::AsLong(count); ++i) {
      com::ComPtr<IZelMaterialLayer> layer;
      layers->GetAt(com::Variant(i), layer.GetAddressOf());
      com::ComPtr<IZelMaterial> material;
      com::Variant thickness;
      if (!layer || FAILED(layer->get_Material(material.GetAddressOf())) || !material ||
          FAILED(layer->get_Thickness(&thickness)))
        continue;
      BSTR name = nullptr;
      material->get_Name(&name);
      out.push_back(com::BstrToUtf8(name) + " " + std::to_string(std::lround(merulin::AsDouble(thickness) * 10000)));
      SysFreeString(name);
    }
    return out;
  };
  com::ComPtr<IZelMaterialLayerCollection> own;
  ASSERT_EQ(set->get_MaterialLayers(own.GetAddressOf()), S_OK);
  // Thicknesses in tenths of a millimetre.
  EXPECT_EQ(layersOf(own.get()), (std::vector<std::string>{"Zementputz 150", "Gipsfaserplatte 125"}));
  com::ComPtr<IZelMaterialSublayerCollection> subs;
  ASSERT_EQ(set->get_MaterialSublayers(subs.GetAddressOf()), S_OK);
  com::Variant count;
  ASSERT_EQ(subs->get_Count(&count), S_OK);
  ASSERT_EQ(merulin::AsLong(count), 1);
  com::ComPtr<IZelMaterialSublayer> sub;
  ASSERT_EQ(subs->GetAt(com::Variant(static_cast<LONG>(0)), sub.GetAddressOf()), S_OK);
  BSTR name = nullptr;
  sub->get_Name(&name);
  EXPECT_EQ(com::BstrToUtf8(name), "Holzanteil");
  SysFreeString(name);
  com::Variant share;
  sub->get_SublayerPart(&share);
  EXPECT_NEAR(merulin::AsDouble(share), 0.096, 1e-9);
  com::ComPtr<IZelMaterialLayerCollection> subLayers;
  ASSERT_EQ(sub->get_MaterialLayers(subLayers.GetAddressOf()), S_OK);
  EXPECT_EQ(layersOf(subLayers.get()), (std::vector<std::string>{"OSB-Platte 220"}));
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// The element list while an element is edited: Tab leaves the list (the
// element edited stays current, nothing is asked); the next element chosen
// there leaves an element not changed without a question and without
// marking the catalogue changed, and one that was changed with "Bauteil
// speichern?".
TEST_P(KeyboardElement, TabLeavesTheElementListAndAnUnchangedElementIsLeftUnasked) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  frame.show();
  mainWindow = &frame;
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  CVokDoc& doc = view->Document();
  for (const char* code : {"AW1", "AW2", "AW3"}) ASSERT_TRUE(doc.NewCfg("wall", "AW", code, 0.13, 0.04));
  std::vector<std::string> asked;
  hmqt::Runners r = hmqt::CurrentRunners();
  r.question = [&asked](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton) {
    asked.push_back(text);
    return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Cancel;
  };
  hmqt::ScopedRunners answering(r);
  page->ListTabs()->SelectTab(0);
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
  ASSERT_EQ(page->Mode(), 2);
  doc.SetModifiedFlag(false);
  QWidget* list = page->List(0)->List();
  const auto intoList = [&] {
    for (int i = 0; i < 150 && !list->isAncestorOf(Focus()); ++i) Key(Qt::Key_Tab);
    ASSERT_TRUE(list->isAncestorOf(Focus())) << Name(Focus());
  };
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QTest::qWait(20);
  };

  // Into the list with Tab, and out of it with the next Tab.
  ASSERT_NO_FATAL_FAILURE(intoList());
  Key(Qt::Key_Tab);
  settle();
  EXPECT_FALSE(list->isAncestorOf(Focus())) << "Tab stays in the element list";
  EXPECT_EQ(doc.GetCurCfg(), "AW1");
  EXPECT_EQ(page->Mode(), 2);
  EXPECT_EQ(asked, std::vector<std::string>{});

  // The next element chosen with the arrow key: AW1, not changed, is left
  // unasked and AW2 shown; looking changed nothing.
  ASSERT_NO_FATAL_FAILURE(intoList());
  Key(Qt::Key_Down);
  settle();
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_EQ(doc.GetCurCfg(), "AW2");
  EXPECT_EQ(page->Mode(), 1);
  EXPECT_FALSE(doc.IsModified()) << "an element looked at marked the catalogue changed";

  // AW2 edited and its description changed: leaving it asks.
  page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
  ASSERT_EQ(page->Mode(), 2);
  page->Control<QLineEdit>(594)->setText("Wand geändert");
  ASSERT_NO_FATAL_FAILURE(intoList());
  Key(Qt::Key_Down);
  settle();
  EXPECT_EQ(asked, std::vector<std::string>{"Bauteil speichern?"});  // answered Nein
  EXPECT_EQ(doc.GetCurCfg(), "AW3");
  EXPECT_EQ(page->Mode(), 1);
  EXPECT_EQ(doc.GetCfgDescription("AW2"), "");
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, KeyboardElement, ::testing::Values("GERMANY", "AUSTRIA"));

}  // namespace
