// Mouse, keyboard, wheel and scroll-bar input driven through real widget
// events.
#include <QWheelEvent>

#include "GridTestSupport.h"
#include "corelet/CRegistryKey.h"

namespace gridtest {

// Checks how user input turns into selection, focus, scrolling, sorting and parent notifications.
// SetUp gives the tests an activated grid with three columns and six rows; a test then clicks or
// types, and Selected reads the outcome back from the grid. Notifications are read from the shared
// parent recorder, whose answer hook lets a test refuse a change. A few tests call OnHScroll or
// Notify directly where no widget event is needed.
class Input : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    AddColumns(3);
    AddRows(6);
    Activate();
  }
  void Click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(grid, Qt::LeftButton, mods, CellCenter(row, column));
  }
  // Built from each row's state bits, not from the grid's own selection list, so the two can be
  // checked against each other. Rows come out in ascending order, and the entry row, -1, is not
  // looked at.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int r = 0; r < grid->GetItemCount(); ++r)
      if (grid->GetRowState(r) & GIS_SELECTED) rows.push_back(r);
    return rows;
  }
};

TEST_F(Input, SingleSelectionCollapsesShiftAndControl) {
  grid->ModifyProperty(0, GS_SINGLESELECT);
  Click(0, 0);
  // With the single-selection style Shift does not extend: rows 0 to 3 would otherwise be
  // selected, here only 3 remains.
  Click(3, 0, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), std::vector<int>{3});
  // Control toggles, so a second click on the selected row leaves nothing selected at all.
  Click(3, 0, Qt::ControlModifier);
  EXPECT_TRUE(Selected().empty());
  Click(1, 0, Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(Input, ShiftClickSelectsTheRangeAndKeepsTheFocusOnTheAnchor) {
  Click(1, 0);
  Click(4, 0, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(grid->GetFocusRow(), 1);
  // Shift+Down continues from the focus row 1, not from the clicked row 4. The focus moves to 2
  // while the anchor stays at 1, so the range shrinks to 1 and 2.
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(grid->GetFocusRow(), 2);
}

TEST_F(Input, AVetoedDeselectionKeepsTheRowSelectedAndListed) {
  Click(0, 0);
  Click(2, 0, Qt::ControlModifier);
  // A non-zero answer vetoes the change. Only item 0 is protected, and only when its new state
  // lacks GIS_SELECTED, so selecting it is still allowed. The code is compared before the record's
  // own fields are read.
  parent.answer = [](GridNmhdr* h) -> std::intptr_t {
    auto* n = reinterpret_cast<GridNotify*>(h);
    return h->code == RVN_SELECTIONCHANGING && n->iItem == 0 && !(n->nState & GIS_SELECTED);
  };
  // A plain click would drop both earlier rows. Row 2 goes, row 0 is vetoed and stays beside the
  // new row 4.
  Click(4, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 4}));
  std::vector<int> listed = grid->GetSelectionList();
  // Sorted because only the contents of the list matter here, not its order.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<int>{0, 4}));
}

TEST_F(Input, UpFromTheFirstRowReachesTheEntryRowOnlyWithIt) {
  Click(0, 0);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->GetFocusRow(), 0);
  grid->ModifyProperty(0, GS_EDITROW);
  Click(0, 0);
  QTest::keyClick(grid, Qt::Key_Up);
  // Row -1 is the entry row; without GS_EDITROW the same key stayed at row 0.
  EXPECT_EQ(grid->GetFocusRow(), -1);
}

TEST_F(Input, RightStaysAtTheLastColumnAndLeftFromTheFirstGivesTheRow) {
  grid->ModifyProperty(0, GS_CELLFOCUS);
  Click(1, 2);
  ASSERT_EQ(grid->GetFocusColumn(), 2);
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->GetFocusColumn(), 2);
  Click(1, 0);
  QTest::keyClick(grid, Qt::Key_Left);
  // Column -1 means that the row as a whole has the focus. Right leads from there back to column
  // 0.
  EXPECT_EQ(grid->GetFocusColumn(), -1);
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->GetFocusColumn(), 0);
}

// Records the scroll-bar codes that reach the grid.
class ScrollRecorder : public CReportCtrl {
 public:
  using CReportCtrl::CReportCtrl;
  std::vector<int> codes;
  void OnVScroll(int code) override {
    codes.push_back(code);
    // Passed on after recording, so the grid still scrolls as usual.
    CReportCtrl::OnVScroll(code);
  }
};

TEST_F(Input, WheelNotchPostsLinesOrAPage) {
  auto wheel = [](QWidget* w) {
    // An angle delta of +120 is one notch away from the user, hence the UP codes. Running the
    // event loop afterwards delivers whatever the handler posted before the codes are read.
    QWheelEvent e(QPointF(20, 40), QPointF(w->mapToGlobal(QPoint(20, 40))), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
  };
  zel::CRegistryKey desktop = zel::CRegistryKey::FullPath("Control Panel\\Desktop");
  desktop.set("WheelScrollLines", "3");
  ScrollRecorder lines(host.get(), &parent);
  wheel(&lines);
  EXPECT_EQ(lines.codes, (std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP}));
  desktop.set("WheelScrollLines", "-1");
  // A fresh grid is made for each setting, so the result does not depend on when the grid reads
  // the value. The value 3 gives three line codes, -1 a single page code.
  ScrollRecorder pages(host.get(), &parent);
  wheel(&pages);
  EXPECT_EQ(pages.codes, std::vector<int>{SB_PAGEUP});
}

TEST_F(Input, PageRightReportsThePositionBeforeTheLimit) {
  Resize(200, 200);
  ASSERT_EQ(grid->GetTotalWidth(), 240);
  // Starting at 20 shows that the page is added to the current position.
  grid->OnHScroll(SB_THUMBPOSITION, 20);
  const int w = grid->GetItemsRect().width();
  grid->OnHScroll(SB_PAGERIGHT);
  const Note* n = parent.Last(RVN_HSCROLL);
  ASSERT_NE(n, nullptr);
  // The notification carries the wanted position, the scroll bar the limited one. If w were 200,
  // the parent would be told 220 while the bar stops at 240 - 200 = 40.
  EXPECT_EQ(n->item, std::min(240, 20 + w));
  EXPECT_EQ(grid->GetScrollPos(SB_HORZ), 240 - w);
  EXPECT_LT(grid->GetScrollPos(SB_HORZ), n->item);
}

TEST_F(Input, AClickRightOfTheColumnsHitsTheRowButNoCell) {
  QRect row;
  grid->GetRowRect(2, -1, row, false);
  // Beyond the last column but at the height of row 2, so only the horizontal position misses.
  const QPoint beyond(grid->GetTotalWidth() + 20, row.center().y());
  GridHitInfo hit;
  hit.point = beyond;
  EXPECT_EQ(grid->HitTest(&hit), grid->RowToItem(2));
  EXPECT_EQ(hit.flags, GHT_NOWHERE);
  EXPECT_EQ(hit.iSubItem, -1);
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, beyond);
  EXPECT_EQ(Selected(), std::vector<int>{2});
  EXPECT_EQ(grid->GetFocusColumn(), -1);
}

TEST_F(Input, TheCellButtonIs18PixelsAndNeverInTheEntryRow) {
  GridSubItem def;
  // The definition is read first and written back with one more flag, which keeps its other
  // fields.
  grid->GetSubItem(1, def);
  def.nFormat |= GSF_BUTTON;
  grid->SetSubItem(1, def);
  grid->ModifyProperty(0, GS_HOVERTIPS | GS_EDITROW);
  QTest::mouseMove(grid, CellCenter(2, 1));
  QRect cell;
  grid->GetRowRect(2, 1, cell, true);
  // State 0 is a button that is shown but not pressed; -1, below, means there is none.
  ASSERT_EQ(grid->GetButtonState(), 0);
  EXPECT_EQ(grid->GetButtonRect().width(), 18);
  EXPECT_EQ(grid->GetButtonRect().right(), cell.right() - 1);
  EXPECT_EQ(parent.Count(RVN_PREVENTBUTTON), 1);
  QTest::mouseMove(grid, CellCenter(-1, 1));
  EXPECT_EQ(grid->GetButtonState(), -1);
  // Pressing and releasing on it reports the cell.
  QTest::mouseMove(grid, CellCenter(2, 1));
  // Read only after the pointer is back on row 2, since the move to the entry row took the button
  // away.
  const QPoint onButton = grid->GetButtonRect().center();
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, onButton);
  const Note* pressed = parent.Last(RVN_BUTTONPRESSED);
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->item, grid->RowToItem(2));
  EXPECT_EQ(pressed->subItem, 1);
}

TEST_F(Input, MaskBitKBlocksCodeK) {
  // Codes only: the record sent here is a GridNotify whatever the code.
  struct Codes : IGridParent {
    std::vector<int> seen;
    std::intptr_t Notify(GridNmhdr* h) override {
      seen.push_back(h->code);
      return 0;
    }
  } codes;
  grid->SetNotifyParent(&codes);
  for (int k = 0; k < 22; ++k) {
    SCOPED_TRACE(k);
    codes.seen.clear();
    // Bit k is cleared and the others stay set. For k = 0 the code RVN_FIRST is held back and
    // RVN_FIRST - 1 arrives; for k = 21 the neighbour wraps round to RVN_FIRST.
    grid->SetOption(GO_NOTIFYMASK, static_cast<std::intptr_t>(~(1u << k)));
    grid->Notify(RVN_FIRST - k, 0, 0, 0, 0);
    grid->Notify(RVN_FIRST - (k + 1) % 22, 0, 0, 0, 0);
    EXPECT_EQ(codes.seen, std::vector<int>{RVN_FIRST - (k + 1) % 22});
  }
  // The local recorder dies with this test, so the grid must not keep pointing to it.
  grid->SetNotifyParent(&parent);
}

}  // namespace gridtest

namespace gridtest {

TEST_F(Input, HeaderClicksSortAndTurnTheDirection) {
  grid->SetItemText(0, 1, "m");
  grid->SetItemText(1, 1, "a");
  grid->SetItemText(2, 1, "z");
  CFlatHeaderCtrl* header = grid->GetHeaderCtrl();
  const QPoint title = header->GetItemRect(1).center();
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, title);
  EXPECT_EQ(parent.Last(RVN_COLUMNCLICK)->subItem, 1);
  EXPECT_EQ(grid->GetItemText(grid->RowToItem(0), 1), "a");
  bool ascending = false;
  EXPECT_EQ(header->GetSortColumn(&ascending), 1);
  EXPECT_TRUE(ascending);
  // One pixel lower is still the same title; the second click turns the order, which brings "z" to
  // the top.
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, title + QPoint(0, 1));
  EXPECT_EQ(grid->GetItemText(grid->RowToItem(0), 1), "z");
  EXPECT_EQ(parent.Count(RVN_ENDSORT), 2);
  // A parent's veto or the style keeps the order.
  parent.answer = [](GridNmhdr* h) -> std::intptr_t { return h->code == RVN_COLUMNCLICK; };
  // Without the veto this third click would turn back to ascending and put "a" first.
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, title);
  EXPECT_EQ(grid->GetItemText(grid->RowToItem(0), 1), "z");
  // Removed so that the last click is stopped by the style alone.
  parent.answer = nullptr;
  grid->ModifyProperty(0, GS_NOSORTHEADER);
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, title);
  EXPECT_EQ(grid->GetItemText(grid->RowToItem(0), 1), "z");
}

TEST_F(Input, ADividerDoubleClickFitsTheColumnToItsWidestCell) {
  CFlatHeaderCtrl* header = grid->GetHeaderCtrl();
  grid->SetItemText(3, 0, "ein deutlich breiterer Zellentext");
  const QPoint divider(header->GetItemRect(0).right(), header->height() / 2);
  QTest::mouseDClick(header, Qt::LeftButton, Qt::NoModifier, divider);
  QRect needed;
  grid->MeasureCell(3, 0, needed);
  // QRect::right() is the last pixel inside, so the width counted from 0 is one more.
  EXPECT_EQ(grid->GetSubItemWidth(0), needed.right() + 1);
  EXPECT_EQ(needed.right() + 1, 2 * grid->GetMargin() + QFontMetrics(grid->GetGridFont()).horizontalAdvance("ein deutlich breiterer Zellentext"));
  EXPECT_EQ(parent.Count(RVN_DIVIDERDBLCLICK), 1);
  // An empty grid keeps the width.
  grid->DeleteAllItems();
  const int before = grid->GetSubItemWidth(1);
  QTest::mouseDClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(header->GetItemRect(1).right(), 5));
  EXPECT_EQ(grid->GetSubItemWidth(1), before);
}

TEST_F(Input, PageHomeEndAndSpaceMoveTheFocusAndSelection) {
  AddRows(30);  // 36 rows in all
  Click(0, 0);
  int first = 0, last = 0;
  grid->GetVisibleRows(true, &first, &last);
  // The first page only goes to the last complete row already in view; the second one has to
  // scroll.
  QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_EQ(grid->GetFocusRow(), last);
  QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_GT(grid->GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(Selected(), std::vector<int>{grid->GetFocusRow()});
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_EQ(grid->GetFocusRow(), 35);
  EXPECT_EQ(Selected(), std::vector<int>{35});
  // End left the anchor at row 35, so Shift+Home selects everything from 35 up to 0.
  QTest::keyClick(grid, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(grid->GetFocusRow(), 0);
  EXPECT_EQ(grid->GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(Selected().size(), 36u);
  // Control+Space toggles the focused row 0 alone: 36 become 35.
  QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Selected().size(), 35u);
  // Two PageDown, End, Shift, Home, Control and Space make seven.
  EXPECT_EQ(parent.Count(RVN_KEYDOWN), 7);  // Shift and Ctrl go down as keys too
}

}  // namespace gridtest
