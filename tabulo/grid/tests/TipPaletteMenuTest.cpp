// The cell tip, the colour palettes, the header's column menu and the
// report view.
#include "GridTestSupport.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "tabulo/grid/CHeaderMenu.h"
#include "tabulo/grid/CReportTipCtrl.h"
#include "tabulo/grid/CReportView.h"
#include "tabulo/grid/CZelPalette.h"

namespace gridtest {

// Tests the parts around the grid proper. The tip tests share a fixture with one narrow cell whose
// text is too long for it, and send mouse events to the tip or the grid. The palette tests compare
// table entries and read the error log through a receiver. The menu tests run BuildHeaderMenu and
// HeaderMenuCommand against FakeOwner, an in-memory owner, so no menu has to be opened. The view
// test follows a report view through showing, hiding and resizing.
class Tip : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    AddColumns(2, 60);
    AddRows(3);
    grid->SetItemText(1, 1, "ein Text, der nicht in die Zelle passt");
    Activate();
    // Taken last, when columns, rows and window are in place. The tests use it both as the hover
    // target and as the place of the tip.
    grid->GetRowRect(1, 1, cell, true);
  }
  CReportTipCtrl* tip() { return grid->GetTipCtrl(); }
  QRect cell;
};

TEST_F(Tip, OnlyATextWiderThanItsCellShowsAndOnlyOnce) {
  EXPECT_FALSE(tip()->Show(cell, "ab", nullptr));
  EXPECT_FALSE(tip()->isVisible());
  ASSERT_TRUE(tip()->Show(cell, grid->GetItemText(1, 1), nullptr));
  EXPECT_TRUE(tip()->isVisible());
  // While shown, the tip holds the mouse grab and so also sees moves outside itself; Hide has to
  // give it back.
  EXPECT_EQ(QWidget::mouseGrabber(), tip());
  EXPECT_EQ(tip()->pos(), grid->mapToGlobal(cell.topLeft()));
  EXPECT_EQ(tip()->width(),
            QFontMetrics(grid->GetGridFont()).horizontalAdvance(QString::fromUtf8(grid->GetItemText(1, 1).c_str())) +
                2 * grid->GetMargin());
  // Refused because the tip is already up for this cell.
  EXPECT_FALSE(tip()->Show(cell, grid->GetItemText(1, 1), nullptr));
  tip()->Hide();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(Tip, HoveringShowsTheTipAndLeavingTheCellHidesIt) {
  grid->ModifyProperty(0, GS_HOVERTIPS);
  QTest::mouseMove(grid, cell.center());
  ASSERT_TRUE(tip()->isVisible());
  Mouse(tip(), QEvent::MouseMove, QPoint(cell.width() / 2, 2), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(tip()->isVisible());
  // Positions are relative to the tip, which begins at the cell's left edge. The tip is wider than
  // the cell, so this point may still be over the tip, yet leaving the cell is what counts.
  Mouse(tip(), QEvent::MouseMove, QPoint(cell.width() + 20, 2), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(tip()->isVisible());
}

TEST_F(Tip, AQuickSecondClickReachesTheGridAsADoubleClick) {
  ASSERT_TRUE(tip()->Show(cell, grid->GetItemText(1, 1), nullptr));
  // The tip covers the cell, so it hides itself and hands the click on to the grid.
  QTest::mouseClick(tip(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_FALSE(tip()->isVisible());
  EXPECT_EQ(parent.Count(RVN_ITEMCLICK), 1);
  EXPECT_EQ(parent.Last(RVN_ITEMCLICK)->item, 1);
  // The first click hid the tip; it must be up again to receive the second one, which then counts
  // as a double click and not as another click.
  ASSERT_TRUE(tip()->Show(cell, grid->GetItemText(1, 1), nullptr));
  QTest::mouseClick(tip(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_EQ(parent.Count(RVN_ITEMDBLCLICK), 1);
  EXPECT_EQ(parent.Last(RVN_ITEMDBLCLICK)->item, 1);
  EXPECT_EQ(parent.Count(RVN_ITEMCLICK), 1);
}

TEST(Palette, StandardAndCadTables) {
  CZelPalette palette;
  ASSERT_EQ(palette.GetSize(), 147);
  // A COLORREF holds blue, green and red from high to low byte. Entry 105, 0x0000A5FF, is
  // therefore red 255, green 165 and blue 0.
  const std::pair<int, COLORREF> standard[] = {{0, 0x00FFF8F0}, {7, 0x00000000},   {9, 0x00FF0000},
                                               {55, 0x00008000}, {82, 0x0000FF00}, {105, 0x0000A5FF},
                                               {119, 0x000000FF}, {143, 0x00FFFFFF}, {145, 0x0000FFFF},
                                               {146, 0x0032CD9A}};
  for (auto [entry, colour] : standard) EXPECT_EQ(palette.GetAt(entry), colour) << entry;
  EXPECT_EQ(palette.GetAt(2), palette.GetAt(20));  // AQUA, CYAN
  EXPECT_STREQ(CZelPalette::StandardName(105), "ORANGE");

  ASSERT_TRUE(palette.LoadPalette(Palette_ACAD));
  ASSERT_EQ(palette.GetSize(), 255);  // index 255 has no entry
  // Entry n holds CAD colour n + 1, so colour 1, red, is entry 0.
  const std::pair<int, COLORREF> cad[] = {
      {0, 0x000000FF},  {1, 0x0000FFFF},  {2, 0x0000FF00},  {3, 0x00FFFF00},  {4, 0x00FF0000},  {5, 0x00FF00FF},
      {6, 0x00000000},  {7, 0x00848484},  {8, 0x00C0C0C0},  {9, 0x000000FF},  {10, 0x007B7BFF}, {12, 0x006363CE},
      {18, 0x0021214A}, {19, 0x000039FF}, {20, 0x007B9CFF}, {28, 0x0021214A}, {249, 0x00313131}, {254, 0x00FFFFFF}};
  for (auto [entry, colour] : cad) EXPECT_EQ(palette.GetAt(entry), colour) << entry;
  // The generated rows keep the pattern: the full colour's strongest
  // channel is the level, its partner is paler.
  for (int index = 30; index < 250; index += 10) {
    // For index 30 these are CAD colours 30 and 31, stored in entries 29 and 30.
    const COLORREF full = palette.GetAt(index - 1), pale = palette.GetAt(index);
    auto top = [](COLORREF c) { return std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}); };
    auto bottom = [](COLORREF c) { return std::min({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}); };
    EXPECT_EQ(top(full), 255u) << index;
    // Paler means that the weakest channel is raised, as in entries 9 and 10 above, where it goes
    // from 0 to 0x7B.
    EXPECT_GT(bottom(pale), bottom(full)) << index;
  }
}

TEST(Palette, AnUnknownPaletteIsLoggedAndChangesNothing) {
  // The name has to match the receiver's and be stored before the monitor is initialized; the
  // receiver is open by then, so no line is lost.
  zel::CRegistryKey::FullPath("SOFTWARE\\Halvemark\\Tabulo\\Monitoring").set("WindowName", "Palette Test");
  zel::CMonitorReceiver receiver("Palette Test");
  ASSERT_TRUE(receiver.isOpen());
  zel::CMonitor::getMonitor()->initialize("SOFTWARE\\Halvemark\\Tabulo");
  CZelPalette palette;
  palette.LoadPalette(Palette_ACAD);
  // Both failures must leave the 255 entries loaded before, and each logs one line.
  EXPECT_FALSE(palette.LoadPalette(2));
  EXPECT_FALSE(palette.LoadPalette(Palette_NONE));
  EXPECT_EQ(palette.GetSize(), 255);
  const std::vector<std::string> lines = receiver.receiveAll(300);
  // Shut down before the next ASSERT, which would leave the test early and keep the monitor
  // running.
  zel::CMonitor::getMonitor()->cleanup();
  ASSERT_EQ(lines.size(), 2u);
  // The first 20 characters stand before the level and are skipped.
  EXPECT_EQ(lines[0].substr(20), "ERROR:    CZelPalette::LoadPalette - palette not supported.");
}

// A list's columns as the menu sees them.
class FakeOwner : public IHeaderMenuOwner {
 public:
  struct Column {
    std::string text;
    bool visible;
    bool required;
  };
  std::vector<Column> columns;
  std::string section;
  bool exportAvailable = false;
  // Keeps store, reset and export calls in the order they came, so one comparison covers both what
  // was called and when.
  std::vector<std::string> calls;
  int MenuColumnCount() override { return static_cast<int>(columns.size()); }
  // The index is not checked, so callers must stay within 0 to MenuColumnCount() - 1.
  std::string MenuHeaderText(int c) override { return columns[static_cast<size_t>(c)].text; }
  bool MenuIsVisible(int c) override { return columns[static_cast<size_t>(c)].visible; }
  void MenuSetVisible(int c, bool v) override { columns[static_cast<size_t>(c)].visible = v; }
  bool MenuIsRequired(int c) override { return columns[static_cast<size_t>(c)].required; }
  std::string MenuProfileSection() override { return section; }
  void MenuStoreProfile(int c, const std::string& s) override { calls.push_back("store " + std::to_string(c) + " " + s); }
  void MenuResetSettings(int c) override { calls.push_back("reset " + std::to_string(c)); }
  bool MenuExportAvailable() override { return exportAvailable; }
  bool MenuRunExport() override {
    calls.push_back("export");
    return true;
  }
};

TEST(HeaderMenu, ListsNamedColumnsButNotAHiddenId) {
  FakeOwner owner;
  // The unnamed column and the hidden "id" are left out, while the visible "ID" is listed.
  owner.columns = {{"", true, false}, {"id", false, false}, {"ID", true, false}, {"Name", true, true}, {"Wert", false, false}};
  std::vector<HeaderMenuEntry> entries = BuildHeaderMenu(owner);
  std::vector<int> commands;
  for (const HeaderMenuEntry& e : entries) commands.push_back(e.command);
  // A column's command is 22000 plus its index, so omitted columns leave gaps: "ID" at index 2
  // gives 22002. The 0 stands between the columns and the general commands.
  EXPECT_EQ(commands, (std::vector<int>{22002, 22003, 22004, 0, 22499, 22500}));
  EXPECT_EQ(entries[0].text, "ID");
  EXPECT_TRUE(entries[0].checked);
  EXPECT_FALSE(entries[1].enabled);  // required: greyed
  EXPECT_FALSE(entries[2].checked);
  EXPECT_EQ(entries[5].text, "Einstellungen zurücksetzen");

  owner.section = "Profil";
  commands.clear();
  for (const HeaderMenuEntry& e : BuildHeaderMenu(owner)) commands.push_back(e.command);
  // A profile section adds 22497 at the end; an available export adds 22498 behind a 0 of its own.
  EXPECT_EQ(commands, (std::vector<int>{22002, 22003, 22004, 0, 22499, 22500, 22497}));
  owner.section.clear();
  owner.exportAvailable = true;
  commands.clear();
  for (const HeaderMenuEntry& e : BuildHeaderMenu(owner)) commands.push_back(e.command);
  EXPECT_EQ(commands, (std::vector<int>{22002, 22003, 22004, 0, 22499, 22500, 0, 22498}));

  FakeOwner unnamed;
  unnamed.columns = {{"", true, false}};
  // With no column to list, the general commands are dropped as well.
  EXPECT_TRUE(BuildHeaderMenu(unnamed).empty());
}

TEST(HeaderMenu, CommandsActOnTheOwnersColumns) {
  FakeOwner owner;
  owner.columns = {{"id", false, false}, {"A", false, false}, {"", false, false}, {"B", true, false}};
  // Shows "A" but skips the hidden "id" and the unnamed column, which the menu does not offer
  // either.
  EXPECT_TRUE(HeaderMenuCommand(owner, ID_HEADER_SHOWALL));
  EXPECT_FALSE(owner.columns[0].visible);
  EXPECT_TRUE(owner.columns[1].visible);
  EXPECT_FALSE(owner.columns[2].visible);
  // A column command toggles: "B" was visible and is now hidden.
  EXPECT_TRUE(HeaderMenuCommand(owner, ID_HEADER_COLUMN + 3));
  EXPECT_FALSE(owner.columns[3].visible);
  // There are four columns, so index 4 is out of range and the command is refused.
  EXPECT_FALSE(HeaderMenuCommand(owner, ID_HEADER_COLUMN + 4));
  EXPECT_TRUE(HeaderMenuCommand(owner, ID_HEADER_STORE));  // no section: nothing stored
  owner.section = "S";
  HeaderMenuCommand(owner, ID_HEADER_STORE);
  HeaderMenuCommand(owner, ID_HEADER_RESET);
  EXPECT_FALSE(HeaderMenuCommand(owner, ID_HEADER_EXPORT));
  owner.exportAvailable = true;
  EXPECT_TRUE(HeaderMenuCommand(owner, ID_HEADER_EXPORT));
  // Storing covers all four columns, resetting only the named ones apart from the hidden "id". The
  // store without a section and the refused export left no entry.
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"store 0 S", "store 1 S", "store 2 S", "store 3 S", "reset 1",
                                                   "reset 3", "export"}));
  EXPECT_FALSE(HeaderMenuCommand(owner, 21999));
}

TEST(ReportView, MakesItsGridOnceOnTheFirstShow) {
  CReportView view;
  view.resize(300, 200);  // before the first update: nothing to move
  EXPECT_EQ(view.GetGrid(), nullptr);
  // The first show creates the grid and fits it to the view's full area.
  view.show();
  CReportCtrl* grid = view.GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->geometry(), view.rect());
  // Neither a repeated initial update nor hiding and showing again may create a second grid; the
  // pointer and the count of children both prove it.
  view.OnInitialUpdate();
  view.hide();
  view.show();
  EXPECT_EQ(view.GetGrid(), grid);
  int grids = 0;
  for (QObject* child : view.children()) grids += dynamic_cast<CReportCtrl*>(child) != nullptr;
  EXPECT_EQ(grids, 1);
  view.resize(320, 240);
  EXPECT_EQ(grid->size(), QSize(320, 240));
}

}  // namespace gridtest
