// Menus from the menu file: numbering, what a section shows, the default
// command, handler names; and the drop-down button.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTest>

#include "guikit/CZelPopupMenu.h"
#include "testsupport/Environment.h"

using guikit::CDropMenuButton;
using guikit::CZelPopupMenu;

namespace {

// Writes the XML below to the test's folder, has CZelPopupMenu read and number it, and compares
// the resulting QMenu as a list of strings. CreatePopupMenu comes first; sections and default
// commands are then asked for by section name, handler names by the number given out. The tests
// that track a menu swap the function behind CZelPopupMenu::Tracker(), which the drop-down button
// goes through as well, and put the old one back at the end.
const char* kMenuFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<MENUS>
  <POPUP NAME="WALLSTRUCTURELAYER">
    <ITEM TYPE="STRING" ID="5"><STRING>Einfügen</STRING><METHOD>OnInsert</METHOD></ITEM>
    <ITEM TYPE="string" ID="5"><STRING>klein</STRING><METHOD>OnSmall</METHOD></ITEM>
    <ITEM TYPE="SEPARATOR"/>
    <ITEM TYPE="STRING" ID="7" ADMIN="true" DEFAULT="true"><STRING>Versteckt</STRING><METHOD>OnHidden</METHOD></ITEM>
    <POPUP NAME="Mehr">
      <ITEM TYPE="STRING"><STRING>Kopieren</STRING><METHOD>OnCopy</METHOD></ITEM>
      <POPUP NAME="Tief" ADMIN="TRUE"><ITEM TYPE="STRING"><STRING>Ganz unten</STRING></ITEM></POPUP>
    </POPUP>
    <POPUP NAME="Admin" ADMIN="TRUE"><ITEM TYPE="STRING"><STRING>Nur Verwaltung</STRING></ITEM></POPUP>
    <ITEM TYPE="STRING" DEFAULT="TRUE"><STRING>Zweiter Standard</STRING><METHOD>OnSecond</METHOD></ITEM>
  </POPUP>
  <POPUP NAME="HIDDENONLY">
    <ITEM TYPE="STRING" ADMIN="TRUE"><STRING>x</STRING></ITEM>
  </POPUP>
</MENUS>
)";

std::string MenuFile() {
  const std::string path = testsupport::CurrentTestDir() + "/buildingelementsmenu.cfg";
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function returning a
  // string cannot do.
  EXPECT_TRUE(testsupport::WriteFile(path, kMenuFile));
  return path;
}

// One string per entry: "-" for a separator, "Mehr >" for a submenu, "Einfügen=22000" for a
// command. Submenus are not entered, so their entries need a call of their own.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (QAction* a : menu.actions())
    texts << (a->isSeparator() ? "-" : a->menu() ? a->text() + " >" : a->text() + "=" + a->data().toString());
  return texts;
}

TEST(PopupMenu, NumbersShowsAndNames) {
  CZelPopupMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu(MenuFile(), 22000, 23000));
  QMenu shown;
  // Entries that are not shown use up numbers too: "Ganz unten" and "Nur Verwaltung" take 22004
  // and 22005, so "Zweiter Standard" gets 22006. The separator takes none.
  ASSERT_TRUE(menu.FillSection("WALLSTRUCTURELAYER", shown));
  // IDs 5, 5, 7 become 22000 ... in file order; "string" is numbered but
  // not shown; hidden entries are left out.
  EXPECT_EQ(Texts(shown), (QStringList{"Einfügen=22000", "-", "Mehr >", "Zweiter Standard=22006"}));
  QMenu* more = shown.actions()[2]->menu();
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(Texts(*more), (QStringList{"Kopieren=22003", "Tief >"}));  // a nested POPUP shows whatever its ADMIN
  EXPECT_EQ(menu.GetDefaultCommand("WALLSTRUCTURELAYER"), 22002);     // hidden, yet the first default
  EXPECT_EQ(menu.GetMethodName(22001), "OnSmall");
  EXPECT_EQ(menu.GetMethodName(22003), "OnCopy");
  // The ID written in the file is no key; only the numbers given out find a handler.
  EXPECT_EQ(menu.GetMethodName(5), "");
  EXPECT_EQ(menu.GetDefaultCommand("NONE"), -1);
}

TEST(PopupMenu, TrackingShowsOnlyWhatThereIs) {
  CZelPopupMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu(MenuFile(), 22000, 23000));
  int shownCount = 0;
  // A copy of the shared function. The replacement refers to the local shownCount, so it must not
  // stay in place after this test.
  auto saved = CZelPopupMenu::Tracker();
  CZelPopupMenu::Tracker() = [&](QMenu& m, const QPoint&) {
    ++shownCount;
    return m.actions().front()->data().toInt();
  };
  QWidget owner;
  EXPECT_EQ(menu.TrackSectionPopup("WALLSTRUCTURELAYER", {10, 10}, &owner), 22000);
  // The section's one entry is hidden, so the tracker must not run; its front() needs at least one
  // action.
  EXPECT_EQ(menu.TrackSectionPopup("HIDDENONLY", {10, 10}, &owner), 0);
  EXPECT_EQ(menu.TrackSectionPopup("MISSING", {10, 10}, &owner), 0);
  EXPECT_EQ(shownCount, 1);
  CZelPopupMenu::Tracker() = saved;
}

TEST(PopupMenu, NumberingStopsAtTheRangesEnd) {
  CZelPopupMenu menu;
  // The upper end belongs to the range: 22000 and 22001 are both given out, and running out of
  // numbers is no failure.
  ASSERT_TRUE(menu.CreatePopupMenu(MenuFile(), 22000, 22001));
  EXPECT_EQ(menu.GetMethodName(22001), "OnSmall");
  EXPECT_EQ(menu.GetMethodName(22002), "");  // no id beyond the range
  QMenu shown;
  menu.FillSection("WALLSTRUCTURELAYER", shown);
  EXPECT_EQ(shown.actions().back()->data().toInt(), 0);  // left unnumbered: no command of the owner's
  CZelPopupMenu missing;
  EXPECT_FALSE(missing.CreatePopupMenu(testsupport::CurrentTestDir() + "/none.cfg", 22000, 23000));
  EXPECT_EQ(missing.GetDefaultCommand("WALLSTRUCTURELAYER"), -1);
  EXPECT_EQ(missing.GetMethodName(22000), "");
}

// <build>/screenshots/merulin-dropbutton.png.
TEST(DropMenuButton, DropsTheResourceMenu) {
  QWidget host;
  host.resize(220, 50);
  // Declared after host, so it is destroyed first and leaves its parent; the other way round host
  // would delete an object on the stack.
  CDropMenuButton button("Ansicht ...", &host);
  button.setGeometry(10, 10, 150, 30);
  host.show();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  // An ASSERT leaves the test at once, so it stands before the tracker is swapped.
  ASSERT_TRUE(host.grab().save(folder + "/merulin-dropbutton.png"));
  QStringList seen;
  auto saved = CZelPopupMenu::Tracker();
  CZelPopupMenu::Tracker() = [&](QMenu& m, const QPoint&) {
    seen = Texts(m);
    return 0;  // closed with Escape
  };
  EXPECT_EQ(button.ShowMenu(1122), 0);
  EXPECT_EQ(seen.size(), 8);
  EXPECT_EQ(seen.front(), "2D - Proportionalansicht=32785");
  EXPECT_EQ(button.ShowMenu(4711), 0);
  CZelPopupMenu::Tracker() = saved;
}

}  // namespace
