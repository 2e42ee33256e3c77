// The flat header: fixed and limited widths, natural width, reordering by
// drag and drop, the drop marker, vetoes and the column chooser.
#include <QPainter>

#include "GridTestSupport.h"
#include "tabulo/grid/CColumnChooser.h"
#include "tabulo/grid/CFlatHeaderCtrl.h"
#include "tabulo/grid/CImageList.h"

namespace gridtest {

// Stands in for the grid as the header's parent: keeps the codes in order of arrival and answers 1
// to the one in vetoCode, 0 to the others.
class HeaderOwner : public IHeaderParent {
 public:
  std::vector<int> codes;
  std::intptr_t vetoCode = 0;
  std::intptr_t OnHeaderNotify(int code, int, const HeaderItem*) override {
    codes.push_back(code);
    return code == vetoCode ? 1 : 0;
  }
  int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

// A header on its own, without a grid: five items of 100 pixels in a window 600 wide, which leaves
// free space behind the last one.
class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(600, 100);
    header = new CFlatHeaderCtrl(&owner, window.get());
    header->setGeometry(0, 0, 600, header->LayoutHeight());
    for (int i = 0; i < 5; ++i) {
      HeaderItem item;
      item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
      item.cxy = 100;
      item.text = "H" + std::to_string(i);
      item.fmt = HDF_STRING;
      item.lParam = i;
      header->InsertItem(i, item);
    }
    window->show();
  }
  // Takes an item index, not a display position; the two differ once items have been reordered.
  int Width(int index) {
    HeaderItem item;
    header->GetItem(index, item);
    return item.cxy;
  }
  // The last pixel column inside the item, where the header takes a press as one on the divider.
  QPoint Divider(int index) { return QPoint(header->GetItemRect(index).right(), header->height() / 2); }
  // Presses on an item, drags beyond the drag distance and on to a point.
  void Drag(int index, QPoint to, bool release = true) {
    // The drag starts at the centre, away from the dividers, so that it moves the item and does
    // not resize it. The first move passes the drag distance and the second goes to the target.
    // With release false the drag stays open for the test to look at.
    const QPoint from = header->GetItemRect(index).center();
    Mouse(header, QEvent::MouseButtonPress, from);
    Mouse(header, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 3, 0), Qt::NoButton);
    Mouse(header, QEvent::MouseMove, to, Qt::NoButton);
    if (release) Mouse(header, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  // A point ten pixels into the item shown at a position. On a 100 pixel item that is the left
  // half, which means a drop in front of it.
  QPoint LeftHalf(int position) {
    const QRect r = header->GetItemRect(header->OrderToIndex(position));
    return QPoint(r.left() + 10, r.center().y());
  }

  // Declared before the window, so it is destroyed after it: the header, a child of the window,
  // still has its parent while it goes away.
  HeaderOwner owner;
  std::unique_ptr<QWidget> window;
  CFlatHeaderCtrl* header = nullptr;
};

// Tries the three ways to a new width, which are hovering, dragging and double-clicking the
// divider. On a fixed item none may have an effect, and the owner must not hear of the double
// click.
TEST_F(Header, AFixedWidthItemCannotBeResized) {
  HeaderItemExtra fixed;
  fixed.flags = HIE_FIXEDWIDTH;
  header->SetItemExtra(1, fixed);
  Mouse(header, QEvent::MouseMove, Divider(1), Qt::NoButton, Qt::NoButton);
  EXPECT_NE(header->cursor().shape(), Qt::SplitHCursor);
  Mouse(header, QEvent::MouseButtonPress, Divider(1));
  Mouse(header, QEvent::MouseMove, Divider(1) + QPoint(30, 0), Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, Divider(1) + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  Mouse(header, QEvent::MouseButtonDblClick, Divider(1));
  EXPECT_EQ(Width(1), 100);
  EXPECT_EQ(owner.Count(HDN_DIVIDERDBLCLICK), 0);
  // A resizable neighbour shows the resize cursor and takes the drag.
  Mouse(header, QEvent::MouseMove, Divider(2), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(header->cursor().shape(), Qt::SplitHCursor);
  Mouse(header, QEvent::MouseButtonPress, Divider(2));
  Mouse(header, QEvent::MouseMove, Divider(2) + QPoint(30, 0), Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, Divider(2) + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  // 100 pixels plus the drag of 30.
  EXPECT_EQ(Width(2), 130);
  Mouse(header, QEvent::MouseButtonDblClick, Divider(2));
  EXPECT_EQ(owner.Count(HDN_DIVIDERDBLCLICK), 1);
}

// Limits of 50 and 40 contradict each other and are ignored: the width stays 30 and a drag of -20
// brings it to 10. With 60 and 120 they apply at once, raising 10 to 60, and later hold a drag of
// +200 at 120 instead of 260.
TEST_F(Header, LimitsApplyOnlyWhenTheMinimumIsNotAboveTheMaximum) {
  HeaderItemExtra crossed;
  crossed.minWidth = 50;
  crossed.maxWidth = 40;
  HeaderItem narrow;
  narrow.mask = HDI_WIDTH;
  narrow.cxy = 30;
  header->SetItem(0, narrow);
  header->SetItemExtra(0, crossed);
  EXPECT_EQ(Width(0), 30);
  Mouse(header, QEvent::MouseButtonPress, Divider(0));
  Mouse(header, QEvent::MouseMove, Divider(0) + QPoint(-20, 0), Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, Divider(0) + QPoint(-20, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Width(0), 10);
  HeaderItemExtra limited;
  limited.minWidth = 60;
  limited.maxWidth = 120;
  header->SetItemExtra(0, limited);
  EXPECT_EQ(Width(0), 60);
  Mouse(header, QEvent::MouseButtonPress, Divider(0));
  Mouse(header, QEvent::MouseMove, Divider(0) + QPoint(200, 0), Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, Divider(0) + QPoint(200, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Width(0), 120);
}

// An automatic width is worked out when the extra data is set, replacing the 100 pixels from
// SetUp.
TEST_F(Header, NaturalWidthAddsMarginsImageArrowAndText) {
  QPixmap image(16, 16);
  image.fill(Qt::blue);
  CImageList images({image});
  header->SetImageList(&images);
  HeaderItem item;
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.fmt = HDF_STRING | HDF_IMAGE;
  item.text = "Wärmeleitfähigkeit";
  item.iImage = 0;
  header->SetItem(3, item);
  HeaderItemExtra automatic;
  // Room for the sort arrow is kept by the flag, although the column is not sorted.
  automatic.flags = HIE_AUTOWIDTH | HIE_SORTARROWWIDTH;
  header->SetItemExtra(3, automatic);
  const int text = QFontMetrics(header->GetHeaderFont()).horizontalAdvance(QString::fromUtf8("Wärmeleitfähigkeit"));
  // Left margin, gap and image, gap and arrow, text, right margin: 48 pixels plus the text. The
  // text is measured from UTF-8 in the header's own font, as byte lengths would miscount the
  // umlauts.
  EXPECT_EQ(Width(3), 6 + (6 + 16) + (6 + 8) + text + 6);
}

// A drop in the left half of position 3 puts item 0 between items 2 and 3. The order is then
// reset, so that the drag to the left, item 4 in front of position 1, starts from known places.
TEST_F(Header, DraggingReordersItems) {
  Drag(0, LeftHalf(3));
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{1, 2, 0, 3, 4}));
  EXPECT_FALSE(header->IsDragging());
  EXPECT_EQ(header->DropWindow(), nullptr);
  header->SetOrderArray({0, 1, 2, 3, 4});
  Drag(4, LeftHalf(1));
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{0, 4, 1, 2, 3}));
  EXPECT_EQ(owner.Count(HDN_BEGINDRAG), 2);
  EXPECT_EQ(owner.Count(HDN_ENDDRAG), 2);
  // A press that turned into a drag must not count as a click as well, which a user would see as
  // sorting.
  EXPECT_EQ(owner.Count(HDN_ITEMCLICK), 0);
}

// Two gaps leave the order as it is: the one in front of the dragged item and the one right behind
// it. For item 2 these are positions 2 and 3, so the marker is hidden there and appears at 4.
TEST_F(Header, ADropOnItsOwnPlaceShowsNoMarkerAndChangesNothing) {
  Drag(2, LeftHalf(2), false);
  EXPECT_TRUE(header->IsDragging());
  EXPECT_EQ(header->DropWindow(), nullptr);
  Mouse(header, QEvent::MouseMove, LeftHalf(4), Qt::NoButton);
  ASSERT_NE(header->DropWindow(), nullptr);
  EXPECT_EQ(header->DropPosition(), 4);
  Mouse(header, QEvent::MouseMove, LeftHalf(3), Qt::NoButton);
  EXPECT_EQ(header->DropWindow(), nullptr);  // right of itself: no move
  Mouse(header, QEvent::MouseButtonRelease, LeftHalf(3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Dragged off the header, an item with HIE_NOREMOVE shows the forbidden cursor and keeps its
// place.
TEST_F(Header, ANoRemoveItemDraggedOffChangesNothing) {
  HeaderItemExtra keep;
  keep.flags = HIE_NOREMOVE;
  header->SetItemExtra(1, keep);
  // Well below the window, which is 100 pixels high.
  const QPoint off(150, 300);
  Drag(1, off, false);
  EXPECT_EQ(header->cursor().shape(), Qt::ForbiddenCursor);
  EXPECT_EQ(header->GetDropState(), DropState_Keep);
  Mouse(header, QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(header->GetItemCount(), 5);
  // Without the flag the item is marked for removal.
  Drag(2, off);
  // The state can still be read after the release.
  EXPECT_EQ(header->GetDropState(), DropState_Remove);
}

// The veto takes away the drag picture and the move, but not the mouse capture. The header must
// therefore still see the release, end the drag and let go of the mouse.
TEST_F(Header, AVetoedBeginDragStillCaptures) {
  owner.vetoCode = HDN_BEGINDRAG;
  Drag(0, LeftHalf(3), false);
  EXPECT_TRUE(header->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), header);
  EXPECT_EQ(header->DragWindow(), nullptr);
  Mouse(header, QEvent::MouseButtonRelease, LeftHalf(3), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(header->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Escape ends the drag while the button is still down, so the release that follows must not carry
// out the drop.
TEST_F(Header, EscapeCancelsADrag) {
  Drag(0, LeftHalf(3), false);
  ASSERT_NE(header->DropWindow(), nullptr);
  QTest::keyClick(header, Qt::Key_Escape);
  EXPECT_FALSE(header->IsDragging());
  EXPECT_EQ(header->DropWindow(), nullptr);
  Mouse(header, QEvent::MouseButtonRelease, LeftHalf(3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(header->GetOrderArray(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// With five items, position 6 is still accepted and puts the marker at the right edge of the last
// item. Position 7 is returned as given but hides the marker.
TEST_F(Header, TheDropMarkerStandsAtPositionsUpToOnePastTheEnd) {
  ASSERT_EQ(header->SetHotDivider(6), 6);
  ASSERT_NE(header->DropWindow(), nullptr);
  const QPoint right = header->mapToGlobal(QPoint(header->GetItemRect(4).right() + 1, 0));
  // The marker is 12 pixels wide and centred on the edge, hence the 6. It is 20 pixels taller than
  // the header.
  EXPECT_EQ(header->DropWindow()->x(), right.x() - 6);
  EXPECT_EQ(header->DropWindow()->width(), 12);
  EXPECT_EQ(header->DropWindow()->height(), header->height() + 20);
  EXPECT_EQ(header->SetHotDivider(7), 7);
  EXPECT_EQ(header->DropWindow(), nullptr);
  // The marker's shape is the two arrows only.
  header->SetHotDivider(2);
  // The window's mask cuts it to shape: a point near the top lies in an arrow, the middle is left
  // out.
  const QRegion shape = header->DropWindow()->mask();
  EXPECT_TRUE(shape.contains(QPoint(6, 5)));
  EXPECT_FALSE(shape.contains(QPoint(6, header->height() / 2 + 10)));
}

// These tests use the full grid, because activating and removing subitems is its work and not the
// header's.
class Chooser : public GridTest {};

// Drags the one inactive subitem from the chooser to the left part of column 1. It must become
// column 1, raise the active count to 3 and vanish from the chooser's list.
TEST_F(Chooser, ADropOnTheHeaderActivatesTheSubItemThere) {
  AddColumns(3);
  grid->DeactivateSubItem(2);
  Activate();
  CColumnChooser chooser(host.get());
  chooser.setGeometry(0, 200, 200, 90);
  chooser.show();
  ASSERT_EQ(grid->SetColumnChooser(&chooser), 1);
  // Fills the list with the subitems that are not active, here just subitem 2.
  chooser.Refill();
  ASSERT_EQ(chooser.count(), 1);
  EXPECT_EQ(chooser.item(0)->text(), "Spalte 2");
  CFlatHeaderCtrl* header = grid->GetHeaderCtrl();
  const QPoint start = chooser.visualItemRect(chooser.item(0)).center();
  Mouse(chooser.viewport(), QEvent::MouseButtonPress, start);
  Mouse(chooser.viewport(), QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton);
  const QRect target = header->GetItemRect(header->OrderToIndex(1));
  // The events go to the chooser's viewport, where the drag began, so the point over the header is
  // carried through screen coordinates into the viewport's own.
  const QPoint over = chooser.viewport()->mapFromGlobal(header->mapToGlobal(QPoint(target.left() + 8, 5)));
  Mouse(chooser.viewport(), QEvent::MouseMove, over, Qt::NoButton);
  ASSERT_NE(header->DropWindow(), nullptr);
  Mouse(chooser.viewport(), QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(header->DropWindow(), nullptr);
  EXPECT_EQ(grid->GetSubItemOfColumn(1), 2);
  EXPECT_EQ(grid->GetActiveSubItemCount(), 3);
  EXPECT_EQ(chooser.count(), 0);
  // The chooser is a local object and is destroyed before the grid, so it is detached first.
  grid->SetColumnChooser(nullptr);
}

TEST_F(Chooser, AColumnDraggedOffTheHeaderIsRemovedWhenAllowed) {
  // Removal by dragging is an option of the grid and has to be switched on for this test.
  grid->ModifyProperty(0, GS_ALLOWCOLUMNREMOVAL);
  AddColumns(3);
  Activate();
  CFlatHeaderCtrl* header = grid->GetHeaderCtrl();
  const QPoint from = header->GetItemRect(1).center();
  Mouse(header, QEvent::MouseButtonPress, from);
  Mouse(header, QEvent::MouseMove, from + QPoint(20, 0), Qt::NoButton);
  // Straight down to y 200, far below the header but still over the grid.
  Mouse(header, QEvent::MouseMove, QPoint(from.x(), 200), Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, QPoint(from.x(), 200), Qt::LeftButton, Qt::NoButton);
  // Lets pending events run before the result is checked.
  QApplication::processEvents();
  EXPECT_EQ(grid->GetActiveSubItemCount(), 2);
  // Subitem 1 is no longer shown as a column.
  EXPECT_EQ(grid->IsActiveSubItem(1), 0);
}

}  // namespace gridtest
