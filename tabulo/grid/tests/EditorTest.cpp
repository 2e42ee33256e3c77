// In-place editing: opening by typing and by clicks, ending with Enter,
// Escape and focus loss, the parent's veto, check-box cells and the first
// key.
#include <QLineEdit>

#include "GridTestSupport.h"
#include "tabulo/grid/CGridInPlaceEdit.h"

namespace gridtest {

// Starts each test with the cell in row 1, column 1 focused by a real click and no editor open.
class Editor : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    grid->ModifyProperty(0, GS_CELLFOCUS);
    // Columns come first, because AddRows fills as many cells as there are subitems at that
    // moment.
    AddColumns(3);
    AddRows(4);
    Activate();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellCenter(1, 1));
    // A fatal failure in SetUp keeps the test body from running on a wrong starting cell.
    ASSERT_EQ(grid->GetFocusRow(), 1);
    ASSERT_EQ(grid->GetFocusColumn(), 1);
  }
  // Null when no editor is open, or when the open one is not a QLineEdit.
  QLineEdit* Edit() { return qobject_cast<QLineEdit*>(grid->GetEditor()); }
  std::string Cell() { return grid->GetItemText(grid->RowToItem(1), 1); }
};

// The typed character both opens the editor and replaces "r1c1"; the begin notification carries it
// as its key, the end notification carries the key that closed the editor.
TEST_F(Editor, TypingReplacesTheTextAndEnterStoresIt) {
  QTest::keyClick(grid, Qt::Key_X);
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(Edit()->text(), "x");
  EXPECT_EQ(parent.Last(RVN_ITEMEDITBEGIN)->keys, static_cast<unsigned>('x'));
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_EQ(grid->GetEditor(), nullptr);
  EXPECT_EQ(Cell(), "x");
  EXPECT_EQ(parent.Last(RVN_ITEMEDITEND)->keys, VK_RETURN);
  EXPECT_TRUE(grid->hasFocus());
}

TEST_F(Editor, EscapeLeavesTheCell) {
  QTest::keyClick(grid, Qt::Key_X);
  ASSERT_NE(Edit(), nullptr);
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_EQ(grid->GetEditor(), nullptr);
  EXPECT_EQ(Cell(), "r1c1");
}

// Losing the focus to a click stores the text as Enter does and reports VK_RETURN. The count of 1
// guards against a second end notification when the editor goes away.
TEST_F(Editor, AClickElsewhereStoresWithEnter) {
  QTest::keyClick(grid, Qt::Key_Q);
  ASSERT_NE(Edit(), nullptr);
  QTest::keyClick(Edit(), Qt::Key_W);
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellCenter(3, 0));
  QApplication::processEvents();
  EXPECT_EQ(grid->GetEditor(), nullptr);
  EXPECT_EQ(Cell(), "qw");
  EXPECT_EQ(parent.Count(RVN_ITEMEDITEND), 1);
  EXPECT_EQ(parent.Last(RVN_ITEMEDITEND)->keys, VK_RETURN);
}

TEST_F(Editor, ANonZeroEndAnswerKeepsTheOldText) {
  // Answers 1 to the end notification and 0 to the rest, so the editor still opens.
  parent.answer = [](GridNmhdr* h) -> std::intptr_t { return h->code == RVN_ITEMEDITEND; };
  QTest::keyClick(grid, Qt::Key_X);
  ASSERT_NE(Edit(), nullptr);
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_EQ(grid->GetEditor(), nullptr);
  EXPECT_EQ(Cell(), "r1c1");
}

TEST_F(Editor, ACheckBoxCellOpensNothing) {
  // A check value of 0 already makes this a check-box cell, and EditItem gives up before asking
  // the parent.
  grid->SetItemCheck(grid->RowToItem(1), 1, 0);
  EXPECT_EQ(grid->EditItem(1, 1, 1), 0);
  EXPECT_EQ(grid->GetEditor(), nullptr);
  EXPECT_EQ(parent.Count(RVN_ITEMEDITBEGIN), 0);
}

// The key passed to EditItem decides the opening text: VK_BACK drops the last character, giving
// "r1c", while 1 keeps the text and selects it whole. EndEdit(false) discards, as the full "r1c1"
// on the next opening shows.
TEST_F(Editor, TheFirstKeyPreparesTheText) {
  ASSERT_EQ(grid->EditItem(1, 1, VK_BACK), 1);
  EXPECT_EQ(Edit()->text(), "r1c");
  grid->EndEdit(false, nullptr);
  ASSERT_EQ(grid->EditItem(1, 1, 1), 1);
  EXPECT_EQ(Edit()->selectedText(), "r1c1");
  grid->EndEdit(true, nullptr);
  EXPECT_EQ(Cell(), "r1c1");
  // A second click on the focused cell opens it with the whole text.
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellCenter(1, 1));
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(Edit()->selectedText(), "r1c1");
}

// The parent puts its own widget into hWnd and answers 1. The grid then treats it as its editor,
// and EndEdit(true) reads the text to store from it.
TEST_F(Editor, AParentsEditorTakesOver) {
  QLineEdit* own = nullptr;
  parent.answer = [&](GridNmhdr* h) -> std::intptr_t {
    if (h->code != RVN_ITEMEDITBEGIN) return 0;
    auto* n = reinterpret_cast<GridEditNotify*>(h);
    own = new QLineEdit(grid);
    own->setGeometry(n->rect);
    n->hWnd = own;
    return 1;
  };
  ASSERT_EQ(grid->EditItem(1, 1, VK_RETURN), 1);
  EXPECT_EQ(grid->GetEditor(), own);
  own->setText("fremd");
  grid->EndEdit(true, nullptr);
  EXPECT_EQ(Cell(), "fremd");
}

}  // namespace gridtest
