// The dialog controls: tab control, remembering combo box, colour static,
// file paths and the list control.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "guikit/CBlinkStatic.h"
#include "guikit/CFilePath.h"
#include "guikit/CListCtrlEx.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Profile.h"
#include "testsupport/Environment.h"

using guikit::CBlinkStatic;
using guikit::CFilePath;
using guikit::CListCtrlEx;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::GetDirectoryPart;

namespace {

// Saving an image does not create folders, so the path is made first; mkpath also makes missing
// parents and succeeds when the folder is already there.
QString ScreenshotPath(const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  return folder + "/" + name;
}

// A tab control with n tabs "Tab 0" ... each owning an empty page.
struct Tabs {
  explicit Tabs(int n, int width = 400) {
    tabs.resize(width, 200);
    // The control takes over each page, which is why nothing here deletes them.
    for (int i = 0; i < n; ++i) tabs.AddTab(new QWidget, QString("Tab %1").arg(i));
    tabs.show();
  }
  // isVisible() is true just when the parents are shown too, so this relies on the show() in the
  // constructor.
  bool PageShown(int i) const { return tabs.GetTabWnd(i)->isVisible(); }
  CXTabCtrl tabs;
};

// The first tab added is the selected one, so a refused click or SelectTab has to leave index 0
// and its page in place. Disabling a tab also disables its page.
TEST(XTabCtrl, ADisabledTabCannotBeOpened) {
  Tabs t(4);
  t.tabs.EnableTab(2, false);
  EXPECT_FALSE(t.tabs.GetTabWnd(2)->isEnabled());
  QTest::mouseClick(&t.tabs, Qt::LeftButton, {}, t.tabs.TabRect(2).center());
  EXPECT_EQ(t.tabs.GetCurSel(), 0);
  EXPECT_TRUE(t.PageShown(0));
  EXPECT_FALSE(t.PageShown(2));
  EXPECT_FALSE(t.tabs.SelectTab(2));
  QTest::mouseClick(&t.tabs, Qt::LeftButton, {}, t.tabs.TabRect(3).center());
  EXPECT_EQ(t.tabs.GetCurSel(), 3);
  EXPECT_TRUE(t.PageShown(3));
  EXPECT_FALSE(t.PageShown(0));
  EXPECT_TRUE(t.tabs.SelectTab(3));  // the selected tab at once
}

TEST(XTabCtrl, DisablingTheSelectedTabMovesOn) {
  struct Case {
    std::vector<int> disabledFirst;
    int selected, disable, expected;
  };
  // The search runs from the disabled tab to the end and then starts again at 0. With 0 off and 3
  // being disabled, nothing follows 3 and 0 is skipped, which gives 1.
  const Case cases[] = {
      {{0}, 3, 3, 1},     // none after it: the first enabled from 0
      {{}, 1, 1, 2},      // the next enabled after it
      {{0, 1, 2}, 3, 3, 3},  // none at all: it stays selected
  };
  for (const Case& c : cases) {
    Tabs t(4);
    // Done before the selection is set, because disabling the tab that is selected at the time
    // already moves the selection on.
    for (int d : c.disabledFirst) t.tabs.EnableTab(d, false);
    ASSERT_TRUE(t.tabs.SelectTab(c.selected));
    t.tabs.EnableTab(c.disable, false);
    EXPECT_EQ(t.tabs.GetCurSel(), c.expected);
    EXPECT_TRUE(t.PageShown(c.expected));
  }
}

TEST(XTabCtrl, PagesStandBelowAllRows) {
  Tabs one(3);
  EXPECT_EQ(one.tabs.RowCount(), 1);
  // A row of tabs takes 28 pixels and the page stands 4 in from the left; two rows below give 2 *
  // 28 = 56.
  EXPECT_EQ(one.tabs.GetTabWnd(2)->pos(), QPoint(4, 28));
  CXTabCtrl narrow;
  narrow.resize(120, 200);
  // At a width of 120 each of these labels needs a row of its own. The short "x" added later fits
  // beside another tab, so the count stays at two.
  for (int i = 0; i < 3; ++i) narrow.AddTab(new QWidget, QString("Register %1").arg(i));
  ASSERT_EQ(narrow.RowCount(), 3);
  narrow.DeleteTab(2);
  ASSERT_EQ(narrow.RowCount(), 2);
  narrow.AddTab(new QWidget, "x");
  ASSERT_EQ(narrow.RowCount(), 2);
  // The pages were added while there were fewer or more rows, so each has to be moved when the
  // number of rows changes.
  for (int i = 0; i < narrow.GetItemCount(); ++i) EXPECT_EQ(narrow.GetTabWnd(i)->pos(), QPoint(4, 56));
}

TEST(XTabCtrl, CtrlArrowsSkipDisabledTabs) {
  Tabs t(4);
  // A line edit has its own use for Ctrl+Right, moving by a word, so the tab control has to take
  // the key before the field does.
  auto* edit = new QLineEdit(t.tabs.GetTabWnd(0));
  t.tabs.EnableTab(1, false);
  t.tabs.EnableTab(3, false);
  t.tabs.activateWindow();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);  // from a control on the page
  EXPECT_EQ(t.tabs.GetCurSel(), 2);
  // To the right of tab 2 there is just the disabled 3; the selection stays and does not wrap
  // round to 0.
  QTest::keyClick(&t.tabs, Qt::Key_Right, Qt::ControlModifier);  // the last enabled one
  EXPECT_EQ(t.tabs.GetCurSel(), 2);
  QTest::keyClick(&t.tabs, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(t.tabs.GetCurSel(), 0);
  QTest::keyClick(&t.tabs, Qt::Key_Right);  // without Ctrl nothing
  EXPECT_EQ(t.tabs.GetCurSel(), 0);
}

TEST(XTabCtrl, EnterInADialogMovesToTheNextField) {
  QDialog dlg;
  bool accepted = false;
  QObject::connect(&dlg, &QDialog::accepted, [&] { accepted = true; });
  auto* tabs = new CXTabCtrl(&dlg);
  tabs->resize(300, 150);
  auto* page = new QWidget;
  auto* first = new QLineEdit(page);
  // Qt's tab order follows the order of creation, which makes this the field after the first.
  auto* second = new QLineEdit(page);
  second->move(0, 30);
  tabs->AddTab(page, "Seite");
  dlg.show();
  // hasFocus() holds only in the active window, so the check below depends on this.
  QApplication::setActiveWindow(&dlg);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_FALSE(accepted);
}

TEST(XTabCtrl, DeleteTextsAndMissingTabs) {
  Tabs t(3);
  // QPointer turns null when its widget is destroyed. No event loop runs before it is checked, so
  // DeleteTab must destroy the page at once and not later.
  QPointer<QWidget> page = t.tabs.GetTabWnd(1);
  t.tabs.SelectTab(1);
  t.tabs.DeleteTab(1);
  EXPECT_TRUE(page.isNull());  // the page went with its tab
  EXPECT_EQ(t.tabs.GetCurSel(), 0);
  t.tabs.DeleteTab(0);
  // The remaining tabs move up: the former third tab now has index 0, stays selected and keeps its
  // text.
  EXPECT_EQ(t.tabs.GetCurSel(), 0);
  EXPECT_EQ(t.tabs.GetTabText(0), "Tab 2");
  // Texts are cut at 255 characters.
  t.tabs.SetTabText(t.tabs.GetTabWnd(0), QString(300, 'x'));
  EXPECT_EQ(t.tabs.GetTabText(0).size(), 255);
  // An index without a tab is harmless: a null page, an empty text, a refused selection, and no
  // effect when enabling or deleting.
  EXPECT_EQ(t.tabs.GetTabWnd(5), nullptr);
  EXPECT_EQ(t.tabs.GetTabText(-1), "");
  EXPECT_FALSE(t.tabs.SelectTab(7));
  t.tabs.EnableTab(9, false);
  t.tabs.DeleteTab(9);
}

// Gives the combo tests a profile without remembered lists. The section is removed before each
// test because the profile keeps its content from one test to the next. Stored reads the list
// straight from the profile, so that what a combo has written is checked without a combo.
class ZelCombo : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("UiKitTest");
    profile.RemoveSection("Lists");
  }
  std::vector<std::string> Stored() {
    std::vector<std::string> list;
    profile.GetStringList("Lists", "Fire", list);
    return list;
  }
  // Gives "F0" to "F(n-1)", so an entry's number tells its age: the lowest is the oldest.
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i) list.push_back("F" + std::to_string(i));
    return list;
  }
  hmqt::Profile profile{"Halvemark\\UiKitTest"};
};

TEST_F(ZelCombo, KeysOfSelectedAndTypedTexts) {
  CZelComboBox list;
  list.AddItem("Holz", "K5");
  list.AddItem("Beton", "K4");
  QString key;
  // A plain QComboBox selects the first item added to it; this one must stay without a selection
  // until one is made.
  EXPECT_FALSE(list.GetCurKey(key));  // nothing selected yet
  EXPECT_EQ(key, "");
  EXPECT_TRUE(list.SelectKey("K4"));
  EXPECT_TRUE(list.GetCurKey(key));
  EXPECT_EQ(key, "K4");
  EXPECT_FALSE(list.SelectKey("k5"));  // exact keys; the selection stays
  EXPECT_EQ(list.currentIndex(), 1);

  CZelComboBox edit;
  edit.setEditable(true);
  edit.AddItem("F30", "key30");
  edit.AddItem("F60", "key60");
  // An editable combo always has a text to give as key, so this succeeds although nothing is
  // selected; the text is empty and so is the key.
  EXPECT_TRUE(edit.GetCurKey(key));
  EXPECT_EQ(key, "");
  edit.setCurrentIndex(0);
  EXPECT_EQ(edit.lineEdit()->text(), "F30");
  edit.GetCurKey(key);
  EXPECT_EQ(key, "key30");
  edit.lineEdit()->setText("F30 geprüft");  // a changed text wins over the key
  edit.GetCurKey(key);
  EXPECT_EQ(key, "F30 geprüft");
  EXPECT_TRUE(edit.SelectKey("F90"));  // an editable combo takes any key as text
  EXPECT_EQ(edit.currentText(), "F90");

  edit.SelectKey("key60");
  // true keeps the selected key over the refill. key60 stood at index 1 and is found again at 0,
  // so the match goes by key and not by position.
  edit.ResetContent(true);
  EXPECT_EQ(edit.count(), 0);
  edit.AddItem("F60", "key60");
  edit.AddItem("F30", "key30");
  EXPECT_TRUE(edit.RestoreSelection());
  EXPECT_EQ(edit.currentIndex(), 0);
  list.SelectKey("K5");
  list.ResetContent(false);
  list.AddItem("Putz", "K1");
  // K5 is not in the new list, so nothing can be restored and the first item is selected instead.
  EXPECT_FALSE(list.RestoreSelection());
  EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(ZelCombo, SortedItemsAndDropWidth) {
  CZelComboBox combo;
  combo.SetSorted(true);
  for (const char* t : {"b", "B", "a"}) combo.AddString(t);
  EXPECT_EQ(combo.itemText(0), "a");
  // AddString makes the text its own key, so FindKey finds it. An index past the end gives an
  // empty key.
  EXPECT_EQ(combo.FindKey("a"), 0);
  EXPECT_EQ(combo.GetKeyAt(9), "");
  combo.SetDropWidth(250);
  combo.resize(80, 24);
  combo.show();
  combo.showPopup();
  // The combo is 80 pixels wide, so this width can come only from SetDropWidth.
  EXPECT_GE(combo.view()->width(), 250);
  combo.hidePopup();
}

TEST_F(ZelCombo, LoadingStopsAboveTheMaximum) {
  ASSERT_TRUE(profile.SetStringList("Lists", "Fire", Numbered(10)));
  CZelComboBox combo;
  combo.setEditable(true);
  combo.AddString("f0");  // known without regard to case: not added again
  // The limit is tested after an item has gone in. Starting from one item, F0 is skipped as known,
  // F1 to F4 bring the count from 1 to 5, and 5 is the first count above 4.
  combo.LoadLastUsed("Lists", "Fire", 4);
  ASSERT_EQ(combo.count(), 5);
  EXPECT_EQ(combo.itemText(4), "F4");
  CZelComboBox none;
  none.LoadLastUsed("Lists", "Missing", 4);
  EXPECT_EQ(none.count(), 0);
}

TEST_F(ZelCombo, StoringKeepsAtMostTheMaximumBeforeTheNewText) {
  struct Case {
    int stored;
    const char* text;
    std::size_t count;
    const char* first;
    const char* last;
  };
  // The maximum of 50 is applied before the new text is added, so 51 may be stored. With 51
  // entries F0 goes, 50 stay, and NEU makes it 51 again. F7 is already there, so the list is
  // neither shortened nor reordered.
  const Case cases[] = {
      {50, "NEU", 51, "F0", "NEU"},   // 50 kept, the new one appended
      {51, "NEU", 51, "F1", "NEU"},   // the oldest dropped first
      {51, "F7", 51, "F0", "F50"},    // a known text changes nothing
      {0, "NEU", 1, "NEU", "NEU"},    // a missing list starts anew
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + c.text);
    profile.RemoveSection("Lists");
    if (c.stored) {
      ASSERT_TRUE(profile.SetStringList("Lists", "Fire", Numbered(c.stored)));
    }
    CZelComboBox combo;
    combo.setEditable(true);
    // Also tells the combo which entry StoreLastUsed writes to, since that call has no arguments;
    // it is needed even when the list is still missing.
    combo.LoadLastUsed("Lists", "Fire", 50);
    combo.setEditText(c.text);
    combo.StoreLastUsed();
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), c.count);
    EXPECT_EQ(stored.front(), c.first);
    EXPECT_EQ(stored.back(), c.last);
    // The new text is offered in the open combo as well, not just stored for the next time.
    EXPECT_GE(combo.findText(c.text), 0);
  }
  // Without LoadLastUsed nothing is remembered; an empty text neither.
  profile.RemoveSection("Lists");
  CZelComboBox off;
  off.setEditable(true);
  off.setEditText("X");
  off.StoreLastUsed();
  EXPECT_TRUE(Stored().empty());
  CZelComboBox empty;
  empty.setEditable(true);
  empty.LoadLastUsed("Lists", "Fire", 5);
  empty.StoreLastUsed();
  EXPECT_TRUE(Stored().empty());
}

TEST(BlinkStatic, OwnBackgroundAndButtonFace) {
  CBlinkStatic label("1,23 W/(m²K)");
  label.resize(120, 30);
  const QColor face = QPalette().color(QPalette::Button);
  // The pixel lies close to the corner, where the background shows and not the text.
  EXPECT_EQ(label.grab().toImage().pixelColor(2, 2), face);
  label.SetBkColor(QColor(255, 0, 0));
  EXPECT_EQ(label.grab().toImage().pixelColor(2, 2), QColor(255, 0, 0));
  // Without a colour the label goes back to the palette's button face.
  label.SetBkColor();
  EXPECT_EQ(label.grab().toImage().pixelColor(2, 2), face);
  label.SetFontSize(20, 700);
  EXPECT_EQ(label.font().pixelSize(), 20);
  // Weights are given on the scale where 700 is bold; the value of QFont::Bold itself depends on
  // the Qt version.
  EXPECT_EQ(label.font().weight(), QFont::Bold);
}

TEST(FilePath, PartsOfPathsAndPlaces) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // Both kinds of slash separate folders, and Dir gives them back as forward slashes with one at
  // the end. The extension starts at the last dot, so "Holz.tar" remains the name; a path ending
  // in a slash has neither name nor extension.
  const Case cases[] = {
      {"C:\\Programs\\X\\app.exe", "C:", "/Programs/X/", "app", ".exe"},
      {"/opt/merulin/system/", "", "/opt/merulin/system/", "", ""},
      {"Holz.tar.bmp", "", "", "Holz.tar", ".bmp"},
      {"a/b\\c", "", "a/b/", "c", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFilePath p(c.path);
    EXPECT_EQ(p.Drive(), std::string(c.drive));
    EXPECT_EQ(p.Dir(), c.dir);
    EXPECT_EQ(p.Name(), c.name);
    EXPECT_EQ(p.Ext(), c.ext);
  }
  CFilePath prog(CFilePath::ProgramFolder);
  EXPECT_EQ(prog.GetPath(), QCoreApplication::applicationDirPath().toStdString() + "/");
  EXPECT_EQ(CFilePath(CFilePath::ProgramFile).GetPath(),
            QCoreApplication::applicationFilePath().toStdString());
  EXPECT_EQ(CFilePath(CFilePath::TempFolder).GetPath().back(), '/');
  // These numbers stand for no place and give an empty path.
  for (int kind : {0, 3, 4, 7, 99}) EXPECT_EQ(CFilePath(kind).GetPath(), "");
}

TEST(FilePath, ANewTemporaryFileIsMadeForTheCaller) {
  // Both exist at the same time, so their names have to differ.
  const CFilePath a(CFilePath::NewTempFile), b(CFilePath::NewTempFile);
  ASSERT_FALSE(a.GetPath().empty());
  EXPECT_NE(a.GetPath(), b.GetPath());
  EXPECT_EQ(a.Name().substr(0, 1), "~");
  struct stat st {};
  // lstat does not follow a symbolic link, so the check below holds for the entry itself. Mode
  // 0600 lets just the owner read and write it.
  ASSERT_EQ(lstat(a.GetPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  unlink(a.GetPath().c_str());
  unlink(b.GetPath().c_str());
}

TEST(FilePath, DirectoryPart) {
  // The cut is at the last separator of either kind. Unlike Dir, the rest keeps its slashes as
  // written and ends without one, and for "/x" nothing is left.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Programme\\Textur\\Holz.bmp", "C:\\Programme\\Textur"},
      {"a/b\\c", "a/b"},
      {"a\\b/c", "a\\b"},
      {"Holz.bmp", ""},
      {"/x", ""},
  };
  for (const auto& [path, dir] : cases) EXPECT_EQ(GetDirectoryPart(path), dir) << path;
}

TEST(ListCtrlEx, SelectRowSelectsExactlyOne) {
  CListCtrlEx list;
  for (const char* t : {"Projekt A", "Projekt B", "Projekt C"}) list.addItem(t);
  // Selected beforehand, so that SelectRow has something to clear.
  list.item(2)->setSelected(true);
  list.SelectRow(0);
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems().front()->text(), "Projekt A");
  // count() is one past the last row: the old selection goes and no new one is made.
  list.SelectRow(list.count());
  EXPECT_TRUE(list.selectedItems().empty());
}

// A dialog made of the controls, for a person to look at:
// <build>/screenshots/merulin-controls.png.
TEST(Screenshot, ControlsInADialog) {
  QDialog dlg;
  dlg.setWindowTitle("Bauteil");
  auto* layout = new QVBoxLayout(&dlg);
  auto* tabs = new CXTabCtrl;
  layout->addWidget(tabs);
  dlg.resize(460, 260);
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  auto* fire = new CZelComboBox;
  fire->setEditable(true);
  for (const char* t : {"F30", "F60", "F90"}) fire->AddString(t);
  form->addRow("Brandschutzklasse:", fire);
  form->addRow("Bezeichnung:", new QLineEdit("Außenwand Holzrahmen"));
  auto* u = new CBlinkStatic("U = 0.24 W/(m²K)");
  u->SetBkColor(QColor(0xC0, 0xE0, 0xC0));
  u->SetFontSize(14, 700);
  form->addRow("Ergebnis:", u);
  auto* list = new CListCtrlEx;
  for (const char* t : {"Wand_1.vok", "Dach_Sanierung.vok"}) list->addItem(t);
  list->SelectRow(0);
  form->addRow("Zuletzt:", list);
  tabs->AddTab(page, "Hauptschicht");
  tabs->AddTab(new QWidget, "Unterschicht 1");
  tabs->AddTab(new QWidget, "Unterschicht 2");
  tabs->EnableTab(2, false);
  page->resize(440, 200);
  dlg.show();
  dlg.resize(460, 280);
  // The page stands at (4, 28) under one row of tabs. Taking 8 from the width leaves 4 on each
  // side, and taking 32 from the height leaves 4 below. It is done after the dialog's last resize,
  // when the tab control has its final size.
  page->resize(tabs->width() - 8, tabs->height() - 32);
  const QImage shot = dlg.grab().toImage();
  ASSERT_TRUE(shot.save(ScreenshotPath("merulin-controls.png")));
}

}  // namespace
// The selected tab's shape ends at the pane's frame: the pane below it is
// the same colour as the rest of the pane (styles that draw the selected
// tab taller left a patch there).
TEST(XTabCtrl, ThePaneBelowTheSelectedTabIsPlain) {
  // Both places are tried because the selected tab has its neighbour once on the right and once on
  // the left.
  for (int selected : {0, 1}) {
    CXTabCtrl tabs;
    tabs.resize(280, 180);
    // Without a page, nothing covers the pane and its own painting is what gets compared.
    tabs.AddTab(nullptr, QStringLiteral("Basisdaten"), 0);
    tabs.AddTab(nullptr, QStringLiteral("Kundenkontakte"), 0);
    tabs.SelectTab(selected);
    const QImage shot = tabs.grab().toImage();
    const QRect tab = tabs.TabRect(selected);
    // The colour to compare with is taken near the right edge and 40 pixels below the tab, away
    // from the strip under it where the samples are taken.
    const QColor pane = shot.pixelColor(tabs.width() - 20, tab.bottom() + 40);
    for (int dy : {6, 12, 20})
      EXPECT_EQ(shot.pixelColor(tab.center().x(), tab.bottom() + dy), pane) << selected << " " << dy;
  }
}
