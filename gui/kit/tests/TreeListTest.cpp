// The tree-list grid: model and rows, keys, mouse, drawing geometry,
// shortening, in-place editing and dropping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include "guikit/CTreeListCtrl.h"
#include "testsupport/Environment.h"

using guikit::CTreeListCtrl;
using guikit::CTreeListItemData;
using guikit::CTreeListNode;

namespace {

class Grid : public CTreeListCtrl {
 public:
  Grid() {
    SetColumns({"Material", "λ", "ρ"}, {200, 80, 80});
    resize(420, 300);
  }
  void OnCheckChanged(int row) override { checkChanges.push_back(row); }
  std::vector<int> checkChanges;
};

CTreeListItemData* Record(const char* text, int checked = 0) {
  auto* d = new CTreeListItemData;
  d->text = text;
  d->columns = {"0.04", "30"};
  d->checked = checked;
  return d;
}

// Texts of all rows, in order.
std::vector<std::string> Rows(const CTreeListCtrl& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.GetItemCount(); ++r) out.push_back(g.GetItemAt(r)->Data()->text);
  return out;
}

// A: A1 (A1a, A1b), A2; B: B1.
struct Tree {
  Tree() {
    a = g.InsertRootItem(Record("A"));
    a1 = g.InsertItem(a, Record("A1"));
    g.InsertItem(a1, Record("A1a"));
    g.InsertItem(a1, Record("A1b"));
    a2 = g.InsertItem(a, Record("A2", 1));
    b = g.InsertRootItem(Record("B"));
    g.InsertItem(b, Record("B1"));
  }
  Grid g;
  CTreeListNode *a, *a1, *a2, *b;
};

TEST(TreeList, ExpandCollapseAndRows) {
  Tree t;
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(t.g.Expand(t.a, 0), 2);  // r + children
  EXPECT_EQ(t.g.Expand(t.a1, 1), 3);
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "A1", "A1a", "A1b", "A2", "B"}));
  EXPECT_TRUE(t.g.GetRowCheck(4));   // a shown child's box follows its record
  EXPECT_EQ(t.g.FindItemRow(t.b), 5);
  EXPECT_EQ(t.b->Row(), 5);
  t.g.Collapse(t.a);  // the grandchildren go too
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(t.a1->IsCollapsed());
  EXPECT_EQ(t.g.FindItemRow(t.a2), -1);
  t.g.Expand(t.a, 0);
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "A1", "A2", "B"}));
  t.g.Collapse(t.b);  // collapsed already: nothing
  EXPECT_EQ(t.g.GetItemCount(), 4);
  // A shown child lands after the parent's last shown descendant.
  t.g.Expand(t.a1, 1);
  t.g.InsertItem(t.a, Record("A3"), true);
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "A1", "A1a", "A1b", "A2", "A3", "B"}));
  int last = 0;
  t.g.ExpandAll(t.b, last);
  EXPECT_EQ(last, 7);  // B at row 6 and its one child
  EXPECT_EQ(t.g.InsertItem(nullptr, nullptr), nullptr);
  EXPECT_EQ(t.g.GetRootItem(2), nullptr);
  EXPECT_TRUE(CTreeListCtrl::IsInSubtree(t.a, t.a1->Children()[0].get()));
  EXPECT_FALSE(CTreeListCtrl::IsInSubtree(t.a1, t.a));
}

TEST(TreeList, SelectDeleteAndSort) {
  Tree t;
  const int row = t.g.SelectItem(t.a1->Children()[1].get());  // expands the way there
  EXPECT_EQ(row, 3);
  EXPECT_EQ(t.g.GetSelectedRow(), 3);
  t.g.DeleteItem(t.g.GetItemAt(5), 5);  // the last row: the one above is selected
  EXPECT_EQ(t.g.GetSelectedRow(), 4);
  t.g.DeleteItem(t.a, 0);  // row 0: nothing selected, its shown subtree gone
  EXPECT_EQ(t.g.GetSelectedRow(), -1);
  EXPECT_EQ(t.g.GetItemCount(), 0);
  EXPECT_EQ(t.g.GetRootCount(), 0);

  Grid g;
  CTreeListNode* root = g.InsertRootItem(Record("R"));
  for (const char* text : {"b", "B", "a"}) g.InsertItem(root, Record(text));
  g.SortChildren(root, false);
  std::vector<std::string> order;
  for (const auto& c : root->Children()) order.push_back(c->Data()->text);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
  g.DeleteAllItems();
  EXPECT_EQ(g.GetItemCount(), 0);
}

TEST(TreeList, Keys) {
  Tree t;
  t.g.SetCheckBoxes(true);
  t.g.show();
  t.g.setFocus();
  t.g.SetSelectedRow(0);
  QTest::keyClick(&t.g, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(t.g.GetItemCount(), 4);
  QTest::keyClick(&t.g, Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_EQ(t.g.GetItemCount(), 6);
  QTest::keyClick(&t.g, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(t.g.GetItemCount(), 2);
  t.g.SetSelectedRow(0);
  QTest::keyClick(&t.g, Qt::Key_Space);  // toggles box and record, no hook
  EXPECT_TRUE(t.g.GetRowCheck(0));
  EXPECT_EQ(t.a->Data()->checked, 1);
  EXPECT_TRUE(t.g.checkChanges.empty());
  QTest::keyClick(&t.g, Qt::Key_Right);
  QTest::keyClick(&t.g, Qt::Key_Right);
  QTest::keyClick(&t.g, Qt::Key_Right);  // not beyond the last column
  EXPECT_EQ(t.g.GetCurrentColumn(), 2);
  QTest::keyClick(&t.g, Qt::Key_Left);
  EXPECT_EQ(t.g.GetCurrentColumn(), 1);
  QTest::keyClick(&t.g, Qt::Key_Return);
  ASSERT_NE(t.g.Editor(), nullptr);
  EXPECT_EQ(t.g.Editor()->objectName(), "4660");
  EXPECT_EQ(t.g.Editor()->text(), "0.04");
  QTest::keyClick(t.g.Editor(), Qt::Key_Escape);
  QApplication::processEvents();
  t.g.SetSelectedRow(1);
  QTest::keyClick(&t.g, Qt::Key_Delete);
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A"}));
}

TEST(TreeList, ButtonGeometryAndClicks) {
  Tree t;
  t.g.SetRowHeight(18);
  t.g.SetCheckBoxes(true);
  t.g.show();
  t.g.Expand(t.a, 0);
  const QRect bounds = t.g.RowBounds(1);
  const QRect button = t.g.ButtonRect(1);  // A1, level 2
  EXPECT_EQ(button.left(), bounds.left() + 19);
  EXPECT_EQ(button.left() + button.width(), bounds.left() + 30);
  EXPECT_EQ(button.height(), 11);
  // A click on the button expands without selecting.
  QTest::mouseClick(t.g.viewport(), Qt::LeftButton, {}, button.center());
  EXPECT_EQ(t.g.GetSelectedRow(), -1);
  EXPECT_EQ(t.g.GetItemCount(), 6);
  EXPECT_FALSE(t.g.IsUpdating());
  // The check box, right after the image, calls the hook.
  const QPoint box(bounds.left() + 3 * 16 + 8, bounds.center().y());
  QTest::mouseClick(t.g.viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(t.g.checkChanges, std::vector<int>{1});
  EXPECT_TRUE(t.g.GetRowCheck(1));
  // A double click on a row toggles its node.
  QTest::mouseDClick(t.g.viewport(), Qt::LeftButton, {}, t.g.CellRect(1, 2).center());
  QApplication::processEvents();
  EXPECT_EQ(t.g.GetItemCount(), 4);
}

TEST(TreeList, ShorteningCountsCharacters) {
  const QFontMetrics fm(QApplication::font());
  const QString text = "Holzfaserdämmplatte";
  const int exact = fm.horizontalAdvance(text) + 4;
  EXPECT_TRUE(CTreeListCtrl::ShortenText(text, exact, 4, fm).endsWith("..."));
  EXPECT_EQ(CTreeListCtrl::ShortenText(text, exact + 1, 4, fm), text);
  EXPECT_EQ(CTreeListCtrl::ShortenText("x", 2, 4, fm), "x...");
  EXPECT_EQ(CTreeListCtrl::ShortenText("", 0, 4, fm), "");
  // Characters outside the basic plane and umlauts are never split.
  const QString wide = QString::fromUtf8("ä𝄞𝄞𝄞𝄞𝄞𝄞");
  for (int width = 1; width < fm.horizontalAdvance(wide); width += 3) {
    const QString s = CTreeListCtrl::ShortenText(wide, width, 4, fm);
    EXPECT_TRUE(s.toUtf8().isValidUtf8()) << width;
    EXPECT_FALSE(s.chopped(3).back().isHighSurrogate()) << width;
  }
}

TEST(TreeList, InPlaceEditing) {
  QWidget window;
  Grid* g = new Grid;
  g->setParent(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 310);
  window.resize(430, 340);
  CTreeListNode* n = g->InsertRootItem(Record("Ziegel"));
  window.show();
  QApplication::setActiveWindow(&window);
  // Escape keeps cell and record.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 1).center());
  ASSERT_NE(g->Editor(), nullptr);
  QTest::keyClicks(g->Editor(), "9");
  QTest::keyClick(g->Editor(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(n->Data()->columns[0], "0.04");
  // Clicking elsewhere keeps the typed text.
  g->EditLabel(0);
  ASSERT_NE(g->Editor(), nullptr);
  EXPECT_EQ(g->Editor()->objectName(), "4659");
  g->Editor()->selectAll();
  QTest::keyClicks(g->Editor(), "Kalksandstein");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(n->Data()->text, "Kalksandstein");
  EXPECT_EQ(g->GetRowText(0, 0), "Kalksandstein");
  // A third column grows the column texts as needed.
  g->StoreEditedText(n, 0, 2, "1800");
  EXPECT_EQ(n->Data()->columns[1], "1800");
}

TEST(TreeList, MeaninglessDropsChangeNothing) {
  Tree t;
  t.g.Expand(t.a, 0);
  t.g.Expand(t.a1, 1);
  const auto before = Rows(t.g);  // A, A1, A1a, A1b, A2, B
  const std::pair<int, int> refused[] = {
      {1, 1},  // on itself
      {1, 2},  // on its own child
      {1, 0},  // on its parent
      {0, 5},  // a top-level node
      {1, 9},  // no target row
  };
  for (const auto& [drag, drop] : refused) {
    EXPECT_FALSE(t.g.DropRow(drag, drop)) << drag << "->" << drop;
    EXPECT_EQ(Rows(t.g), before);
  }
  // A1 with its children under B (collapsed: no rows shown there).
  EXPECT_TRUE(t.g.DropRow(1, 5));
  EXPECT_EQ(Rows(t.g), (std::vector<std::string>{"A", "A2", "B"}));
  ASSERT_EQ(t.b->Children().size(), 2u);
  EXPECT_EQ(t.b->Children()[1]->Data()->text, "");  // no DuplicateItemData: an empty record
  EXPECT_EQ(t.b->Children()[1]->Children().size(), 2u);
  EXPECT_EQ(t.b->Children()[1]->Level(), 2);
}

// <build>/screenshots/merulin-treelist.png.
TEST(Screenshot, TreeListGrid) {
  QImage folderImg(16, 16, QImage::Format_ARGB32);
  folderImg.fill(Qt::transparent);
  {
    QPainter p(&folderImg);
    p.fillRect(1, 4, 14, 10, QColor(0xE8, 0xC0, 0x50));
    p.fillRect(1, 2, 6, 3, QColor(0xE8, 0xC0, 0x50));
  }
  QImage leaf(16, 16, QImage::Format_ARGB32);
  leaf.fill(Qt::transparent);
  {
    QPainter p(&leaf);
    p.fillRect(3, 2, 10, 12, QColor(0xB0, 0x50, 0x38));
  }
  class Shown : public Grid {
   public:
    int GetItemImage(const CTreeListNode* n) override { return ItemHasChildren(n) ? 0 : 1; }
  } g;
  g.SetImageList({QPixmap::fromImage(folderImg), QPixmap::fromImage(leaf)});
  g.SetCheckBoxes(true);
  g.SetColumnAlignment(1, Qt::AlignRight);
  g.SetColumnAlignment(2, Qt::AlignRight);
  const char* groups[] = {"Mauerwerk", "Dämmstoffe", "Holz und Holzwerkstoffe"};
  const char* items[][3] = {{"Kalksandstein 1800", "Vollziegel", "Porenbeton PP2 sehr lange Bezeichnung"},
                            {"Mineralwolle 035", "Holzfaser", "EPS 032"},
                            {"Fichte", "OSB-Platte", "Brettsperrholz"}};
  for (int i = 0; i < 3; ++i) {
    CTreeListNode* group = g.InsertRootItem(Record(groups[i]));
    for (const char* it : items[i]) g.InsertItem(group, Record(it, i == 1));
  }
  g.SortChildren(g.GetRootItem(0), false);
  g.Expand(g.GetRootItem(0), 0);
  g.Expand(g.GetRootItem(1), 4);
  g.SetSelectedRow(2);
  g.show();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  ASSERT_TRUE(g.grab().save(folder + "/merulin-treelist.png"));
}

}  // namespace
