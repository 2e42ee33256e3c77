// The list control as a host sees it: registration, hosting by ProgID with
// a sink, the stored properties with their defaults and change actions, the
// property bag, the answers without a widget, and the two property pages.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fstream>
#include <limits>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>

#include "CTabuListFrame.h"
#include "CTabuloCtrl.h"
#include "CTabuloPropPage.h"
#include "RuntimeSupport.h"
#include "TabuloTestSupport.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/Runners.h"
#include "hmqt/ControlHost.h"
#include "hmqt/PropertyPage.h"
#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/GridTypes.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"

namespace {

using tabulo::CTabuloCtrl;

std::string Clsid(const CLSID& c) { return com::GuidToString(c); }

bool KeyExists(const std::string& key) {
  return registry::Registry::Default().KeyExists(registry::Hive::ClassesRoot, key);
}
// Reads the key's default value when no name is given. The result of GetString is not looked at;
// the text starts empty, and the comparison in the caller decides.
std::string Text(const std::string& key, const char* name = "") {
  std::string out;
  registry::Registry::Default().GetString(registry::Hive::ClassesRoot, key, name, out);
  return out;
}

using tabulotest::Registered;

// The fixture has registered the library, so the keys are there at the start. The test reads them,
// runs the unregistration as a separate program and then expects the same keys to be gone.
TEST_F(Registered, RegsvrWritesAndRemovesEveryKey) {
  const std::string ctrl = "CLSID\\" + Clsid(Tabulo::clsid);
  const std::string page1 = "CLSID\\" + Clsid(tabulo::CLSID_TabuloPropPage);
  const std::string page2 = "CLSID\\" + Clsid(tabulo::CLSID_TabuloPropPage2);
  const std::string lib = "TypeLib\\" + Clsid(LIBID_TABULOLib) + "\\1.1";
  EXPECT_EQ(Text("TABULO.TabuloCtrl.1\\CLSID"), Clsid(Tabulo::clsid));
  // The name without a version leads to the versioned one through CurVer.
  EXPECT_EQ(Text("TABULO.TabuloCtrl\\CurVer"), "TABULO.TabuloCtrl.1");
  EXPECT_EQ(Text(ctrl), "Tabulo Control");
  EXPECT_TRUE(KeyExists(ctrl + "\\Control"));
  EXPECT_TRUE(KeyExists(ctrl + "\\Insertable"));
  EXPECT_EQ(Text(ctrl + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(Text(ctrl + "\\Version"), "1.1");
  EXPECT_EQ(Text(ctrl + "\\TypeLib"), Clsid(LIBID_TABULOLib));
  EXPECT_EQ(Text(ctrl + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Text("TABULO.TabuloPropPage.1\\CLSID"), Clsid(tabulo::CLSID_TabuloPropPage));
  EXPECT_EQ(Text("Tabulo.CTabuloPropPage2\\CLSID"), Clsid(tabulo::CLSID_TabuloPropPage2));
  EXPECT_EQ(Text(page1), "Tabulo Eigenschaften");
  EXPECT_EQ(Text(page2), "Tabulo Buttons");
  // A property page is no control, so it must not carry the mark by which containers list
  // controls.
  EXPECT_FALSE(KeyExists(page1 + "\\Control"));
  EXPECT_TRUE(KeyExists(lib));

  // -u unregisters and -s keeps the tool from showing message boxes.
  const hmtest::RunResult r = hmtest::Regsvr({"-u", "-s", HM_TABULO_PATH});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const std::string& key : {ctrl, page1, page2, std::string("TABULO.TabuloCtrl.1"),
                                 std::string("TABULO.TabuloCtrl"),
                                 std::string("TABULO.TabuloPropPage.1"),
                                 std::string("Tabulo.CTabuloPropPage2"), lib})
    EXPECT_FALSE(KeyExists(key)) << key;
}

// Records the help requests in the order they arrive, so a test can check both their number and
// their arguments.
class HelpSink : public _DTabuloEventsSink {
 public:
  std::vector<std::pair<LONG, LONG>> help;
  HRESULT HtmlHelp(LONG data, LONG command) override {
    help.emplace_back(data, command);
    return S_OK;
  }
};

TEST_F(Registered, HostMakesTheControlAndF1AsksForHelp) {
  QWidget window;
  window.resize(400, 300);
  auto* host = new hmqt::ControlHost(&window);
  host->resize(400, 300);
  ASSERT_EQ(host->Create("TABULO.TabuloCtrl.1"), S_OK);
  com::ComPtr<HelpSink> sink(new HelpSink);
  // Events reach the sink only once it is connected, so this comes before the key press.
  ASSERT_EQ(host->Advise(static_cast<IDispatch*>(sink.get()), DIID__DTabuloEvents), S_OK);
  window.show();

  // The frame: the view above, the bar at the bottom.
  QWidget* frame = host->controlWidget();
  ASSERT_NE(frame, nullptr);
  auto* bar = frame->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // QRect::bottom() is top + height - 1, so a bar flush with the lower edge ends at the frame's
  // height minus one.
  EXPECT_EQ(bar->geometry().bottom(), frame->height() - 1);

  // Calls the control through its dispatch interface, as a host does, instead of through the
  // class.
  _DTabuloClient tabulo(host->dispatch());
  LONG count = 0;
  EXPECT_EQ(tabulo.get_ColumnCount(&count), S_OK);
  // With its widget an empty control answers 0; without one it answers -1, see the WithoutWidget
  // test.
  EXPECT_EQ(count, 0);

  // F1 as the window system delivers it, with the focus inside the frame.
  window.activateWindow();
  // Key events go to the focus widget of the active window, so the test has to wait for the
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  frame->findChildren<QWidget*>().front()->setFocus();
  // Sent to the window handle rather than to a widget, so that the key takes Qt's normal way from
  // the window to the focus widget.
  QTest::keyClick(window.windowHandle(), Qt::Key_F1);
  // Comparing the whole list also shows that one key press asks for help exactly once.
  EXPECT_EQ(sink->help, (std::vector<std::pair<LONG, LONG>>{{0x27FFF, 1}}));

  // ReadOnly through the client removes the bar.
  tabulo.put_ReadOnly(TRUE);
  BOOL shown = TRUE;
  tabulo.get_ButtonBar(&shown);
  EXPECT_EQ(shown, FALSE);
  EXPECT_FALSE(bar->isVisible());
  // Takes the control down while the sink and the client still exist; the host widget itself is
  // deleted later by its parent window.
  host->Destroy();
}

// A control made directly, with or without its widget.
struct Made {
  // InitNew sets the default values, which several tests rely on. The constructor uses EXPECT
  // because the ASSERT macros return from the function and cannot be used in a constructor.
  Made() {
    com::ComObject<CTabuloCtrl>* p = nullptr;
    EXPECT_EQ(com::ComObject<CTabuloCtrl>::CreateInstance(&p), S_OK);
    ctrl = p;
    ctrl->InitNew();
  }
  // The destructor body runs before the members are destroyed, so the control's widget goes while
  // its parent still exists.
  ~Made() {
    if (ctrl) ctrl->DestroyWidget();
  }
  // Left to the test, because much of the behaviour differs with and without a widget. Properties
  // set before this call have to be applied to the new widget.
  void MakeWidget() {
    QWidget* w = nullptr;
    ASSERT_EQ(ctrl->CreateWidget(&parent, &w), S_OK);
    w->resize(400, 300);
  }
  // Declared before ctrl and therefore destroyed after it.
  QWidget parent;
  com::ComPtr<com::ComObject<CTabuloCtrl>> ctrl;
};

TEST(TabuloControl, Defaults) {
  Made m;
  struct Row {
    HRESULT (CTabuloCtrl::*get)(BOOL*);
    BOOL expected;
    const char* name;
  };
  // These 16 flags and GSType make up the 17 values of the saved property bag.
  const Row rows[] = {
      {&CTabuloCtrl::get_EditRow, TRUE, "EditRow"},
      {&CTabuloCtrl::get_HGrid, TRUE, "HGrid"},
      {&CTabuloCtrl::get_VGrid, TRUE, "VGrid"},
      {&CTabuloCtrl::get_ButtonBar, TRUE, "ButtonBar"},
      {&CTabuloCtrl::get_ShowSelAlways, TRUE, "ShowSelAlways"},
      {&CTabuloCtrl::get_ReadOnly, FALSE, "ReadOnly"},
      {&CTabuloCtrl::get_SingleSelect, FALSE, "SingleSelect"},
      {&CTabuloCtrl::get_NoHeader, FALSE, "NoHeader"},
      {&CTabuloCtrl::get_AllowColumnRemoval, FALSE, "AllowColumnRemoval"},
      {&CTabuloCtrl::get_ButtonCopy, FALSE, "ButtonCopy"},
      {&CTabuloCtrl::get_ButtonUp, TRUE, "ButtonUp"},
      {&CTabuloCtrl::get_ButtonNew, TRUE, "ButtonNew"},
      {&CTabuloCtrl::get_ButtonDown, TRUE, "ButtonDown"},
      {&CTabuloCtrl::get_ButtonDelete, TRUE, "ButtonDelete"},
      {&CTabuloCtrl::get_VScrollBar, TRUE, "VScrollBar"},
      {&CTabuloCtrl::get_HScrollBar, TRUE, "HScrollBar"},
  };
  for (const Row& r : rows) {
    // 2 is neither TRUE nor FALSE, so a getter that returns without writing fails the comparison.
    BOOL v = 2;
    ((*m.ctrl).*r.get)(&v);
    EXPECT_EQ(v, r.expected) << r.name;
  }
  LONG style = 7;
  m.ctrl->get_GSType(&style);
  EXPECT_EQ(style, 0);
}

TEST(TabuloControl, GridLineStyleFollowsGSType) {
  Made m;
  m.MakeWidget();
  struct Case {
    LONG gsType;
    Qt::PenStyle pen;  // GO_GRIDLINESTYLE 2, 0, 1
  };
  // The property and the grid option number the styles differently: GSType 0, 1 and 2 become
  // option values 2, 0 and 1. The solid line comes last because a new grid already has it, and
  // first in the list it would prove nothing.
  for (const Case c : {Case{1, Qt::DotLine}, Case{2, Qt::DashLine}, Case{0, Qt::SolidLine}}) {
    m.ctrl->put_GSType(c.gsType);
    EXPECT_EQ(m.ctrl->grid()->GetGridPenStyle(), c.pen) << c.gsType;
  }
  m.ctrl->put_GSType(5);  // other values change nothing
  EXPECT_EQ(m.ctrl->grid()->GetGridPenStyle(), Qt::SolidLine);
}

TEST(TabuloControl, StyleBitsAndButtonsFollowTheirProperties) {
  Made m;
  m.MakeWidget();
  tabulo::CReportCtrl* grid = m.ctrl->grid();
  EXPECT_TRUE(grid->GetStyle() & tabulo::GS_EDITROW);
  // The widget exists already, so the setters have to change the grid's style bits at once.
  m.ctrl->put_EditRow(FALSE);
  m.ctrl->put_SingleSelect(TRUE);
  EXPECT_FALSE(grid->GetStyle() & tabulo::GS_EDITROW);
  EXPECT_TRUE(grid->GetStyle() & tabulo::GS_SINGLESELECT);
  // QAction::isVisible is the action's own flag and does not depend on the window being shown,
  // which it is not here.
  EXPECT_FALSE(m.ctrl->frame()->action(tabulo::ID_ENTRY_COPY)->isVisible());
  m.ctrl->put_ButtonCopy(TRUE);
  m.ctrl->put_ButtonUp(FALSE);
  EXPECT_TRUE(m.ctrl->frame()->action(tabulo::ID_ENTRY_COPY)->isVisible());
  EXPECT_FALSE(m.ctrl->frame()->action(tabulo::ID_ENTRY_UP)->isVisible());
}

// Setting ReadOnly also writes FALSE into the stored ButtonBar property. Clearing it restores
// nothing, so a host that wants the bar back has to set ButtonBar itself.
TEST(TabuloControl, ReadOnlyRemovesTheBarForGood) {
  Made m;
  m.MakeWidget();
  m.ctrl->put_ReadOnly(TRUE);
  BOOL bar = TRUE;
  m.ctrl->get_ButtonBar(&bar);
  EXPECT_EQ(bar, FALSE);
  // Asks the frame, because the parent window is not shown and isVisible would be false for the
  // bar in either case.
  EXPECT_FALSE(m.ctrl->frame()->IsBarShown());
  m.ctrl->put_ReadOnly(FALSE);
  m.ctrl->get_ButtonBar(&bar);
  EXPECT_EQ(bar, FALSE);
  EXPECT_FALSE(m.ctrl->frame()->IsBarShown());
}

TEST(TabuloControl, SavedBagGivesAFreshControlTheSameValues) {
  hmqt::PropertyBag bag;
  {
    Made m;
    // Each of the four values differs from its default, so a value lost on the way would read back
    // as the default and be noticed.
    m.ctrl->put_GSType(2);
    m.ctrl->put_HGrid(FALSE);
    m.ctrl->put_ButtonCopy(TRUE);
    m.ctrl->put_HScrollBar(FALSE);
    EXPECT_EQ(m.ctrl->IsDirty(), S_OK);
    // TRUE asks Save to clear the dirty mark, which the next line checks.
    m.ctrl->Save(bag, TRUE);
    EXPECT_EQ(m.ctrl->IsDirty(), S_FALSE);
  }
  EXPECT_EQ(bag.version, 0x00010001u);
  // Must hold before the indexes below are used. The order of the entries is checked too, from the
  // first to the last.
  ASSERT_EQ(bag.values().size(), 17u);
  EXPECT_EQ(bag.values()[0].first, "EditRow");
  EXPECT_EQ(bag.values()[3].first, "GSType");
  EXPECT_EQ(bag.values()[16].first, "HScrollBar");
  // Made after the first control is gone, so the values can come from the bag alone.
  Made fresh;
  fresh.ctrl->Load(bag);
  LONG style = 0;
  // Each variable starts with the opposite of the value expected below.
  BOOL h = TRUE, copy = FALSE, hs = TRUE;
  fresh.ctrl->get_GSType(&style);
  fresh.ctrl->get_HGrid(&h);
  fresh.ctrl->get_ButtonCopy(&copy);
  fresh.ctrl->get_HScrollBar(&hs);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(h, FALSE);
  EXPECT_EQ(copy, TRUE);
  EXPECT_EQ(hs, FALSE);
}

// Without a widget there is no grid to ask. The column and row counts and the palette answer -1,
// the number of selected rows answers 0, and the export reports FALSE.
TEST(TabuloControl, WithoutWidget) {
  Made m;
  LONG n = 0;
  m.ctrl->get_ColumnCount(&n);
  EXPECT_EQ(n, -1);
  m.ctrl->get_RowCount(&n);
  EXPECT_EQ(n, -1);
  m.ctrl->get_SelectedRowCount(&n);
  EXPECT_EQ(n, 0);
  m.ctrl->GetPaletteAt(0, &n);
  EXPECT_EQ(n, -1);
  BOOL ok = TRUE;
  m.ctrl->ExportExcel(TRUE, FALSE, com::Bstr("T"), com::Bstr(""), &ok);
  EXPECT_EQ(ok, FALSE);
  // An unsupported palette is refused at once; a supported one is kept
  // for the window.
  m.ctrl->LoadPalette(static_cast<Palette>(2), &ok);
  EXPECT_EQ(ok, FALSE);
  m.ctrl->LoadPalette(Palette_ACAD, &ok);
  EXPECT_EQ(ok, TRUE);
  // The new grid takes over the palette that was asked for while there was no widget.
  m.MakeWidget();
  m.ctrl->GetPaletteAt(0, &n);
  // A COLORREF holds red in its lowest byte, then green, then blue.
  EXPECT_EQ(n, 0x000000FF);  // index colour 1: red
  // The palette has entries 0 to 254. With a widget, an index past the end gives 0 instead of -1.
  m.ctrl->GetPaletteAt(256, &n);
  EXPECT_EQ(n, 0);
}

// ------------------------------------------------------------ palette

using tabulo::COLORREF;
using tabulo::CReportCtrl;

// Palette colour n is entry n + 4 of the grid's table; entries 0 to 3 are
// the grid's fixed colours.
std::vector<COLORREF> ColourTable(CReportCtrl* grid) {
  // The whole table is copied, so a comparison also finds a change to an entry that should have
  // been left alone.
  std::vector<COLORREF> table;
  for (int i = 0; i < grid->GetColorCount(); ++i) table.push_back(grid->GetColor(i));
  return table;
}

TEST(TabuloPalette, ChangeColorTakesPositionAndComponentsAsTheyCome) {
  struct Case {
    const char* name;
    LONG pos, red, green, blue;
    BOOL result;
    int entry;  // the table entry changed; -1: none
    COLORREF stored;
  };
  // The entry is the position plus 4, so positions -4 to -1 reach the fixed colours and 146
  // reaches entry 150, the last of 151. Components are shifted into place without a mask: green
  // 300 is 0x12C, and moved up by 8 bits it gives 0x00012C00, which spills into blue. Near the
  // largest LONG, adding 4 would overflow, so such positions have to be refused as well.
  const Case cases[] = {
      {"the first palette colour", 0, 255, 0, 0, TRUE, 4, 0x000000FF},
      {"one component each", 2, 1, 2, 3, TRUE, 6, 0x00030201},
      {"red above 255 carries into green", 0, 256, 0, 0, TRUE, 4, 0x00000100},
      {"green above 255 carries into blue", 5, 0, 300, 0, TRUE, 9, 0x00012C00},
      {"blue above 255 reaches the top byte", 1, 0, 0, 256, TRUE, 5, 0x01000000},
      {"a negative component is not refused", 3, -1, 0, 0, TRUE, 7, 0xFFFFFFFF},
      {"the last standard colour", 146, 10, 20, 30, TRUE, 150, 0x001E140A},
      {"-1: the fourth fixed colour", -1, 0, 128, 255, TRUE, 3, 0x00FF8000},
      {"-4: the first fixed colour", -4, 1, 1, 1, TRUE, 0, 0x00010101},
      {"-5: before the table", -5, 9, 9, 9, FALSE, -1, 0},
      {"147: beyond the standard palette", 147, 9, 9, 9, FALSE, -1, 0},
      {"the smallest position", std::numeric_limits<LONG>::min(), 9, 9, 9, FALSE, -1, 0},
      {"the largest position", std::numeric_limits<LONG>::max(), 9, 9, 9, FALSE, -1, 0},
  };
  Made m;
  m.MakeWidget();
  CReportCtrl* grid = m.ctrl->grid();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BOOL ok = FALSE;
    // Loading anew in each round removes the change made by the previous case.
    ASSERT_EQ(m.ctrl->LoadPalette(Palette_STANDARD, &ok), S_OK);
    ASSERT_EQ(ok, TRUE);
    std::vector<COLORREF> expected = ColourTable(grid);
    ASSERT_EQ(expected.size(), 4u + 147u);
    if (c.entry >= 0) expected[static_cast<std::size_t>(c.entry)] = c.stored;
    // Set to the opposite of the expected result, so a call that leaves it untouched fails. A
    // refused position still returns S_OK; the refusal is in ok.
    ok = !c.result;
    EXPECT_EQ(m.ctrl->ChangeColor(c.pos, c.red, c.green, c.blue, &ok), S_OK);
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(ColourTable(grid), expected);
    // The fixed colours have negative positions and are checked through the table alone.
    if (c.entry >= 4) {
      LONG read = 0;
      m.ctrl->GetPaletteAt(c.pos, &read);
      EXPECT_EQ(static_cast<COLORREF>(read), c.stored);
    }
  }
}

TEST(TabuloPalette, ALoadMakesTheWholeTableAnew) {
  Made m;
  m.MakeWidget();
  CReportCtrl* grid = m.ctrl->grid();
  BOOL ok = FALSE;
  // Positions -1, -4 and 0 change entries 3, 0 and 4: two fixed colours and the first palette
  // colour.
  m.ctrl->ChangeColor(-1, 1, 2, 3, &ok);
  m.ctrl->ChangeColor(-4, 1, 2, 3, &ok);
  m.ctrl->ChangeColor(0, 1, 2, 3, &ok);
  ASSERT_EQ(grid->GetColor(3), 0x00030201u);
  m.ctrl->LoadPalette(Palette_STANDARD, &ok);
  ASSERT_EQ(ok, TRUE);
  // The second fixed colour is no constant but the grid's text colour for disabled widgets, so the
  // expected value is built from the same Qt palette in COLORREF byte order.
  const QColor grey = grid->palette().color(QPalette::Disabled, QPalette::Text);
  const COLORREF greyText = static_cast<COLORREF>(grey.red() | (grey.green() << 8) | (grey.blue() << 16));
  const std::vector<COLORREF> table = ColourTable(grid);
  ASSERT_EQ(table.size(), 4u + 147u);
  EXPECT_EQ(std::vector<COLORREF>(table.begin(), table.begin() + 4),
            (std::vector<COLORREF>{0x00C0D8C0, greyText, 0x00D0C0C0, 0x00804000}));
  EXPECT_EQ(table[4], 0x00FFF8F0u);  // Color_ALICEBLUE again
  // The CAD palette: the same fixed colours, then its 255 entries.
  m.ctrl->ChangeColor(-2, 9, 9, 9, &ok);
  m.ctrl->LoadPalette(Palette_ACAD, &ok);
  const std::vector<COLORREF> acad = ColourTable(grid);
  ASSERT_EQ(acad.size(), 4u + 255u);
  EXPECT_EQ(std::vector<COLORREF>(acad.begin(), acad.begin() + 4),
            std::vector<COLORREF>(table.begin(), table.begin() + 4));
  LONG colour = 0;
  // The last of the 255 entries is white, and the index after it reads as 0.
  m.ctrl->GetPaletteAt(254, &colour);
  EXPECT_EQ(colour, 0x00FFFFFF);
  m.ctrl->GetPaletteAt(255, &colour);
  EXPECT_EQ(colour, 0);
}

TEST(TabuloPalette, AMissingResultPointerIsRefusedAndChangesNothing) {
  // Both ways are tried because the palette calls work differently without a widget: a load is
  // then kept for later instead of filling a table.
  for (const bool widget : {false, true}) {
    SCOPED_TRACE(widget ? "with the widget" : "without the widget");
    Made m;
    if (widget) m.MakeWidget();
    const std::vector<COLORREF> before = widget ? ColourTable(m.ctrl->grid()) : std::vector<COLORREF>{};
    EXPECT_EQ(m.ctrl->LoadPalette(Palette_ACAD, nullptr), E_POINTER);
    EXPECT_EQ(m.ctrl->ChangeColor(0, 1, 2, 3, nullptr), E_POINTER);
    EXPECT_EQ(m.ctrl->GetPaletteAt(0, nullptr), E_POINTER);
    if (widget) {
      EXPECT_EQ(ColourTable(m.ctrl->grid()), before);
    }
    // The palette asked for without a result was not taken either.
    if (!widget) m.MakeWidget();
    LONG first = 0;
    m.ctrl->GetPaletteAt(0, &first);
    EXPECT_EQ(first, 0x00FFF8F0);  // still the standard palette
  }
}

// ------------------------------------------------------------ about box

TEST(TabuloAbout, AboutBoxShowsNameVersionAndCopyrightInTheTextsLanguage) {
  const std::string shipped = testsupport::BinaryDir() + "/stage";
  struct Case {
    LONG lcid;
    const char* title;
    const char* name;
  };
  const Case cases[] = {
      {0x0407, "Info über Tabulo Control", "Tabulo Control, Version 1.1"},
      {0x0409, "About Tabulo Control", "Tabulo Control, version 1.1"},
  };
  // The folder belongs to the class and so applies to every control; it is set back to the empty
  // text at the end for the tests that follow.
  CTabuloCtrl::SetStringsFolder(shipped);
  for (const bool widget : {false, true}) {
    Made m;
    if (widget) m.MakeWidget();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      // The same control changes its language between two boxes, so its texts must follow the
      // locale at the time of the call.
      m.ctrl->SetLocaleID(c.lcid);
      int shown = 0;
      std::string title, name, copyright;
      QWidget* parent = nullptr;
      hmqt::Runners runners;
      // Stands in for the modal loop, which would wait for a user. The texts are copied here,
      // while the dialog exists; a missing label leaves its string empty and fails the comparison.
      runners.execDialog = [&](QDialog& dialog) {
        ++shown;
        title = dialog.windowTitle().toStdString();
        parent = dialog.parentWidget();
        if (auto* label = dialog.findChild<QLabel*>("name")) name = label->text().toStdString();
        if (auto* label = dialog.findChild<QLabel*>("copyright")) copyright = label->text().toStdString();
        return static_cast<int>(QDialog::Accepted);
      };
      // Put in place for this round only. It is declared after the variables the function writes
      // to and is therefore removed before they go.
      hmqt::ScopedRunners scope(runners);
      _DTabuloClient client(static_cast<IDispatch*>(static_cast<_DTabuloServer*>(m.ctrl.get())));
      ASSERT_EQ(client.AboutBox(), S_OK);
      EXPECT_EQ(shown, 1);
      EXPECT_EQ(title, c.title);
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(copyright, "Copyright (C) Halvemark");
      // The box belongs to the control's frame; without a widget it opens without a parent.
      EXPECT_EQ(parent, widget ? static_cast<QWidget*>(m.ctrl->frame()) : nullptr);
    }
  }
  CTabuloCtrl::SetStringsFolder("");
}

// --------------------------------------------------------------- pages

template <class Page>
com::ComPtr<hmqt::IHmPropertyPage> MakePage() {
  // Hands the page out as the interface a property sheet works with, so the tests use it as a
  // sheet does. EXPECT is used because ASSERT cannot appear in a function that returns a value.
  com::ComObject<Page>* p = nullptr;
  EXPECT_EQ(com::ComObject<Page>::CreateInstance(&p), S_OK);
  return com::ComPtr<hmqt::IHmPropertyPage>(p);
}

TEST(TabuloPages, StyleRadiosDisabledWithoutGridLinesStillCarryGSType) {
  Made m;
  // With both kinds of grid lines off the line style has no effect, which is why the page disables
  // its buttons.
  m.ctrl->put_HGrid(FALSE);
  m.ctrl->put_VGrid(FALSE);
  m.ctrl->put_GSType(1);
  auto page = MakePage<tabulo::CTabuloPropPage>();
  IUnknown* obj = static_cast<_DTabuloServer*>(m.ctrl.get());
  // The page takes its first values from this object, so it has to be set before the page is
  // created.
  page->SetObjects(1, &obj);
  QWidget* w = nullptr;
  ASSERT_EQ(page->CreatePage(nullptr, &w), S_OK);
  auto radios = w->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  for (QRadioButton* r : radios) EXPECT_FALSE(r->isEnabled());
  // The index of a radio button is its GSType value: 1 is checked here, and choosing button 2
  // stores 2.
  EXPECT_TRUE(radios[1]->isChecked());
  // Filling in the boxes from the control must not count as a change by the user.
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  // setChecked works on a disabled button, whereas click() would do nothing.
  radios[2]->setChecked(true);  // disabled, but the value stays the page's
  ASSERT_EQ(page->Apply(), S_OK);
  LONG style = 0;
  m.ctrl->get_GSType(&style);
  EXPECT_EQ(style, 2);
  // One kind of grid line is enough to enable the styles. The buttons follow the check box at
  // once, without Apply.
  w->findChild<QCheckBox*>("VGrid")->click();
  for (QRadioButton* r : radios) EXPECT_TRUE(r->isEnabled());
  page->DestroyPage();
}

TEST(TabuloPages, ButtonBoxesDisabledWithoutBarStillApply) {
  Made m;
  m.ctrl->put_ButtonBar(FALSE);
  auto page = MakePage<tabulo::CTabuloPropPage2>();
  IUnknown* obj = static_cast<_DTabuloServer*>(m.ctrl.get());
  page->SetObjects(1, &obj);
  QWidget* w = nullptr;
  ASSERT_EQ(page->CreatePage(nullptr, &w), S_OK);
  QCheckBox* copy = w->findChild<QCheckBox*>("ButtonCopy");
  QCheckBox* up = w->findChild<QCheckBox*>("ButtonUp");
  ASSERT_TRUE(copy && up);
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_FALSE(up->isEnabled());
  // A disabled box still shows the control's value, TRUE by default, so Apply does not reset it.
  EXPECT_TRUE(up->isChecked());
  copy->setChecked(true);
  up->setChecked(false);
  ASSERT_EQ(page->Apply(), S_OK);
  // Each variable starts with the opposite of its expected value. The bar must stay off: applying
  // the button boxes does not switch it on.
  BOOL c = FALSE, u = TRUE, bar = TRUE;
  m.ctrl->get_ButtonCopy(&c);
  m.ctrl->get_ButtonUp(&u);
  m.ctrl->get_ButtonBar(&bar);
  EXPECT_EQ(c, TRUE);
  EXPECT_EQ(u, FALSE);
  EXPECT_EQ(bar, FALSE);
  w->findChild<QCheckBox*>("ButtonBar")->click();
  EXPECT_TRUE(copy->isEnabled());
  page->DestroyPage();
}

// Pictures for a person to look at: the control in a host and both pages.
TEST_F(Registered, Screenshots) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  hmqt::ControlHost host;
  host.resize(420, 240);
  ASSERT_EQ(host.Create("TABULO.TabuloCtrl.1"), S_OK);
  host.show();
  const QString control = folder + "/tabulo-control.png";
  ASSERT_TRUE(host.grab().save(control));
  EXPECT_TRUE(testsupport::LooksRight(host));

  // The same control with typed columns, rows, a selection and the entry
  // row.
  {
    _DTabuloClient list(host.dispatch());
    struct Column {
      const char* name;
      LONG width;
      ::DataType type;
      LONG columnType;
    };
    const Column columns[] = {{"Schicht", 110, DataType_BStr, ColumnType_Required | ColumnType_Sort},
                              {"Dicke [cm]", 80, DataType_R8, ColumnType_Right},
                              {"Lambda", 70, DataType_R8, ColumnType_Right},
                              {"Aktiv", 50, DataType_Bool, 0},
                              {"Geprüft am", 90, DataType_Date, 0}};
    for (const Column& c : columns) {
      IDispatch* made = nullptr;
      // The column flags are joined as a number and have to be cast back to the enumeration.
      ASSERT_EQ(list.AddColumn(com::Bstr(c.name), c.width, c.type, static_cast<::ColumnType>(c.columnType), &made), S_OK);
      if (std::string(c.name) == "Lambda") {
        com::ComPtr<ITabuColumn> column;
        // QueryInterface adds a reference, held by column; the one returned by AddColumn is given
        // back by Release below.
        made->QueryInterface(ITabuColumn::iid, reinterpret_cast<void**>(column.GetAddressOf()));
        // Three decimals let 0.035 show in full; with the usual two it would appear as 0.04.
        column->put_DecimalPlace(3);
      }
      made->Release();
    }
    const char* names[] = {"Innenputz", "Ziegel", "Dämmung EPS", "Außenputz"};
    const double thickness[] = {1.5, 24, 12, 2};
    const double lambda[] = {0.7, 0.45, 0.035, 0.87};
    for (int i = 0; i < 4; ++i) {
      com::Variant date;
      date.vt = VT_DATE;
      date.date = 46360 + i;
      // One element for each column, in the order in which the columns were added.
      SAFEARRAYBOUND bound{5, 0};
      SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
      com::Variant values[] = {com::Variant(names[i]), com::Variant(thickness[i]), com::Variant(lambda[i]),
                               com::Variant(i != 2), date};
      for (LONG k = 0; k < 5; ++k) SafeArrayPutElement(array, &k, &values[k]);
      com::Variant all;
      all.vt = VT_ARRAY | VT_VARIANT;
      all.parray = array;
      com::Variant flash;
      IDispatch* row = nullptr;
      ASSERT_EQ(list.AddRow(all, flash, &row), S_OK);
      if (row) row->Release();
    }
    BOOL done = FALSE;
    list.SetSelectedRow(1, &done);
    host.resize(460, 220);
    // Lets Qt handle the events still waiting after the resize and the new rows before the picture
    // is taken.
    QApplication::processEvents();
    const QString rows = folder + "/tabulo-control-rows.png";
    ASSERT_TRUE(host.grab().save(rows));
    EXPECT_TRUE(testsupport::LooksRight(host));
  }

  std::vector<CLSID> pages;
  // The sheet gets its pages from the control itself, so a page missing from that list fails the
  // count below.
  host.control()->GetPropertyPages(pages);
  hmqt::PropertySheet sheet(nullptr, "Tabulo Eigenschaften", pages, {host.control()});
  ASSERT_EQ(sheet.pageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    sheet.tabs()->setCurrentIndex(i);
    sheet.show();
    const QString file = folder + QString("/tabulo-page%1.png").arg(i + 1);
    ASSERT_TRUE(sheet.grab().save(file));
    EXPECT_TRUE(testsupport::LooksRight(sheet));
  }
  sheet.hide();
  host.Destroy();
}

}  // namespace

namespace {

TEST(TabuloLocale, EnglishTextsOnlyFromTheFileBesideTheLibrary) {
  const std::string empty = testsupport::MakeTestDir("no-strings");
  const std::string shipped = testsupport::MakeTestDir("strings");
  {
    // The inner block closes the stream, so the file is complete before the control reads it. A
    // line holds the number of a text, a tab and the text.
    std::ofstream out(shipped + "/Tabulo_EN.strings");
    out << "205\tNo entries.\n207\tSorted by %s\n32768\tNew entry\n";
  }
  struct Case {
    std::string folder;
    LONG lcid;
    const char* empty;
    const char* newTip;  // the bar's tool tip of the new-row command
  };
  // A locale counts as English by its language part, the low ten bits: 0x0409 and 0x0809 both give
  // 9, while German 0x0407 gives 7. The German texts need no file.
  const Case cases[] = {
      {empty, 0x0409, "Keine Einträge.", "Neuer Eintrag"},   // no English file: German stays
      {shipped, 0x0409, "No entries.", "New entry"},
      {shipped, 0x0809, "No entries.", "New entry"},     // any English
      {shipped, 0x0407, "Keine Einträge.", "Neuer Eintrag"},
  };
  Made m;
  m.MakeWidget();
  for (const Case& c : cases) {
    // The folder comes first, because setting the locale is what makes the control look up its
    // texts. The widget exists already, so the grid's text and the tool tip have to be replaced in
    // place.
    CTabuloCtrl::SetStringsFolder(c.folder);
    m.ctrl->SetLocaleID(c.lcid);
    EXPECT_EQ(m.ctrl->grid()->GetEmptyText(), c.empty) << c.folder << " " << c.lcid;
    EXPECT_EQ(m.ctrl->frame()->action(tabulo::ID_ENTRY_NEW)->toolTip().toStdString(), c.newTip) << c.lcid;
  }
  // Goes through English first, so that the return to German has something to undo.
  m.ctrl->SetLocaleID(0x0409);
  m.ctrl->SetLocaleID(0x0407);  // back to German
  EXPECT_EQ(m.ctrl->grid()->GetEmptyText(), "Keine Einträge.");
  CTabuloCtrl::SetStringsFolder("");
}

// A site that answers a single ambient property, the locale, and reports the others as not found.
class EnglishSite : public com::SimpleObject<hmqt::IHmControlSite> {
 public:
  HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override {
    if (id != DISPID_AMBIENT_LOCALEID) return DISP_E_MEMBERNOTFOUND;
    value->vt = VT_I4;
    value->lVal = 0x0409;
    return S_OK;
  }
  HRESULT OnModified() override { return S_OK; }
};

TEST(TabuloLocale, AmbientEnglishFromTheSite) {
  // The shipped file sits beside the staged library.
  const std::string stage = testsupport::BinaryDir() + "/stage";
  ASSERT_TRUE(QFile::exists(QString::fromStdString(stage) + "/Tabulo_EN.strings"));
  CTabuloCtrl::SetStringsFolder(stage);
  Made m;
  com::ComPtr<hmqt::IHmControlSite> site;
  site.Attach(new EnglishSite);
  // Set before the widget is made, so the grid has its English text from the start without a call
  // to SetLocaleID.
  m.ctrl->SetClientSite(site.get());
  m.MakeWidget();
  EXPECT_EQ(m.ctrl->grid()->GetEmptyText(), "No entries.");
  // The control gives up its site while both objects still exist.
  m.ctrl->SetClientSite(nullptr);
  CTabuloCtrl::SetStringsFolder("");
}

}  // namespace

#include <dlfcn.h>

namespace {

// Qt keeps pointers into a library that made widgets, so the control
// library stays loaded after its last object is gone. Earlier tests of a
// whole run have loaded it for good: the check then runs in a process of
// its own.
TEST_F(Registered, LibraryStaysLoadedAfterItsLastControl) {
  // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process.
  // Such a handle counts as a reference, so it has to be closed again.
  void* before = dlopen(HM_TABULO_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (before != nullptr) {
    dlclose(before);
    testsupport::RunCurrentTestAlone();
    return;
  }
  {
    // The block ends the host and with it the last control before the libraries are asked to go.
    hmqt::ControlHost host;
    ASSERT_EQ(host.Create("TABULO.TabuloCtrl.1"), S_OK);
    host.show();
  }
  // Asks COM to unload the libraries that report they are no longer in use; this one must still be
  // there afterwards.
  CoFreeUnusedLibraries();
  void* handle = dlopen(HM_TABULO_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr);
  if (handle != nullptr) dlclose(handle);
}

}  // namespace
