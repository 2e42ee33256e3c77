// Layout and painting, checked on offscreen renders at pixels the grid's
// own geometry functions give.
#include "GridTestSupport.h"
#include "testsupport/Environment.h"

namespace gridtest {

// Checks where the grid places its rows and which colours end up on screen. A test sets styles,
// columns and rows, lets Render paint the grid into an image and samples single pixels there. The
// probe points are derived from GetRowRect and GetItemsRect, so they follow font and header sizes.
// Expected colours come from the grid's colour set or are ones the test put in itself.
class Paint : public GridTest {
 protected:
  // Colours compared at the image's 8 bits per channel.
  QRgb Background() { return grid->Colors().window.rgb(); }
  // The alpha byte is forced to 255 because QColor::rgb() returns opaque values; otherwise equal
  // colours could differ in alpha alone.
  static QRgb Pixel(const QImage& image, QPoint p) { return image.pixel(p) | 0xFF000000u; }
};

TEST_F(Paint, CountsOnlyCompleteRowsAndEnsureVisibleMakesTheRowTheLastComplete) {
  grid->ModifyProperty(0, GS_NOHEADER);
  AddColumns(2);
  AddRows(10);
  grid->SetRowHeight(20);
  // The height taken by everything but the items is added to 100, which leaves exactly five rows
  // of 20 pixels.
  Resize(400, 100 + (grid->height() - grid->GetItemsRect().height()));
  ASSERT_EQ(grid->GetItemsRect().height(), 100);
  // The fifth row ends flush with the bottom and does not count as complete, so the answers are 4
  // and 5.
  EXPECT_EQ(grid->GetVisibleRows(true), 4);
  EXPECT_EQ(grid->GetVisibleRows(false), 5);
  ASSERT_EQ(grid->EnsureVisible(8, true), 1);
  // Row 8 becomes the last of four complete rows, so the first is 8 - 4 + 1 = 5.
  EXPECT_EQ(grid->GetScrollPos(SB_VERT), 5);
  int first = grid->GetScrollPos(SB_VERT), last = 0;
  grid->GetVisibleRows(true, &first, &last);
  EXPECT_EQ(last, 8);
  // Row 2 lies above the view, and scrolling up makes it the first row instead of the last.
  ASSERT_EQ(grid->EnsureVisible(2, true), 1);
  EXPECT_EQ(grid->GetScrollPos(SB_VERT), 2);
}

TEST_F(Paint, EmptyGridShowsTheEmptyTextBelowTheItemsTopAndNoLines) {
  // The line styles are all switched on, so a line drawn below the text in the empty grid would be
  // counted as outside.
  grid->ModifyProperty(0, GS_HGRID | GS_VGRID | GS_GRIDTOBOTTOM);
  AddColumns(3);
  const QImage image = Render();
  const QRect items = grid->GetItemsRect();
  const QRect strip(items.left(), items.top() + 2, items.width(), grid->GetRowHeight());
  int inked = 0, outside = 0;
  for (int y = items.top(); y <= items.bottom(); ++y)
    for (int x = items.left(); x <= items.right(); ++x) {
      if (Pixel(image, {x, y}) == Background()) continue;
      (strip.contains(x, y) ? inked : outside)++;
    }
  EXPECT_GT(inked, 20);   // the text "Keine Einträge."
  EXPECT_EQ(outside, 0);  // no grid lines, nothing above the strip
}

TEST_F(Paint, GridLinesContinueToTheBottomOnlyWhenAsked) {
  grid->ModifyProperty(0, GS_HGRID);
  AddColumns(2);
  AddRows(2);
  QRect last;
  ASSERT_EQ(grid->GetRowRect(1, -1, last, false), 1);
  // One row height below the last row's bottom is where the next line would run. With a bottom of
  // 59 and rows of 20 that is 79.
  const QPoint below(40, last.bottom() + grid->GetRowHeight());
  EXPECT_EQ(Pixel(Render(), below), Background());
  grid->ModifyProperty(0, GS_GRIDTOBOTTOM);
  // Fetched again, as the probe has to match the layout after the style change.
  ASSERT_EQ(grid->GetRowRect(1, -1, last, false), 1);
  const QImage image = Render();
  EXPECT_EQ(Pixel(image, QPoint(40, last.bottom() + grid->GetRowHeight())), grid->Colors().gridLine.rgb());
  EXPECT_EQ(Pixel(image, QPoint(40, last.bottom() + 2 * grid->GetRowHeight())), grid->Colors().gridLine.rgb());
}

TEST_F(Paint, PreviewGetsExactlyItsStripAndHitsAsPreview) {
  AddColumns(2);
  AddRows(3);
  GridItem gi;
  gi.mask = GIF_PREVIEW;
  gi.iItem = 1;
  // Sub-item -1 addresses the row as a whole; the preview height belongs to no single column.
  gi.iSubItem = -1;
  gi.nPreview = 20;
  ASSERT_EQ(grid->SetItem(&gi), 1);
  Render();
  const Note* preview = parent.Last(RVN_DRAWPREVIEW);
  ASSERT_NE(preview, nullptr);
  QRect row;
  grid->GetRowRect(1, -1, row, false);
  EXPECT_EQ(preview->item, 1);
  // The row rectangle leaves out the preview, which starts on the next pixel and pushes row 2 down
  // by its 20 pixels.
  EXPECT_EQ(preview->rect.top(), row.bottom() + 1);
  EXPECT_EQ(preview->rect.height(), 20);
  QRect next;
  grid->GetRowRect(2, -1, next, false);
  EXPECT_EQ(next.top(), row.top() + grid->GetRowHeight() + 20);
  GridHitInfo hit;
  // Ten pixels below the row is inside the strip, which covers 1 to 20.
  hit.point = QPoint(30, row.bottom() + 10);
  EXPECT_EQ(grid->HitTest(&hit), 1);
  EXPECT_TRUE(hit.flags & GHT_PREVIEW);
  EXPECT_EQ(hit.iSubItem, -1);
}

TEST_F(Paint, AlternateRowsColourOnlyWhatNoCellCovers) {
  grid->ModifyProperty(0, GS_ALTERNATEROWS);
  grid->InsertColor(0, RGB(10, 200, 10));
  AddColumns(2);
  AddRows(4);
  const QImage image = Render();
  const QRgb alternate = qRgb(10, 200, 10);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    QRect r;
    grid->GetRowRect(row, 1, r, true);
    // Thirty pixels right of the last column no cell paints, so rows 1 and 3 show the alternate
    // colour there. Just inside the cell, below, the plain window colour covers it.
    EXPECT_EQ(Pixel(image, QPoint(r.right() + 30, r.center().y())), row % 2 ? alternate : Background());
    EXPECT_EQ(Pixel(image, QPoint(r.right() - 3, r.center().y())), Background());
  }
}

TEST_F(Paint, SelectionColoursFollowFocusAndStyle) {
  AddColumns(2);
  AddRows(3);
  grid->SelectRows(1, 1, true, false, false, false);
  QRect cell;
  grid->GetRowRect(1, 1, cell, true);
  const QPoint probe(cell.right() - 3, cell.center().y());
  EXPECT_FALSE(grid->HasFocus());
  // The test never activates the grid, and without focus a selection is painted only under
  // GS_SHOWSELALWAYS, then in the button colour.
  EXPECT_EQ(Pixel(Render(), probe), Background());  // looks unselected
  grid->ModifyProperty(0, GS_SHOWSELALWAYS);
  EXPECT_EQ(Pixel(Render(), probe), grid->Colors().btnFace.rgb());
}

TEST_F(Paint, TheFocusedCellOfASelectedRowHasThePlainColours) {
  grid->ModifyProperty(0, GS_CELLFOCUS);
  AddColumns(3);
  AddRows(3);
  // The focus is needed here: it makes the selected row use the highlight colour, against which
  // the focused cell stands out.
  Activate();
  grid->SelectRows(1, 1, true, false, false, false);
  ASSERT_EQ(grid->AdjustFocus(1, 1), 1);
  const QImage image = Render();
  QRect focused, other;
  grid->GetRowRect(1, 1, focused, true);
  grid->GetRowRect(1, 2, other, true);
  EXPECT_EQ(Pixel(image, QPoint(focused.right() - 4, focused.center().y())), Background());
  EXPECT_EQ(Pixel(image, QPoint(other.right() - 4, other.center().y())), grid->Colors().highlight.rgb());
  // A cell colour of its own stays.
  grid->InsertColor(5, RGB(200, 10, 10));
  GridItem gi;
  gi.mask = GIF_BKCOLOR;
  // A GridItem names items and sub-items, not rows and columns on screen, so both are converted.
  gi.iItem = grid->RowToItem(1);
  gi.iSubItem = grid->GetSubItemOfColumn(1);
  // An index into the grid's colour table, filled just above, not a colour value.
  gi.iBkColor = 5;
  grid->SetItem(&gi);
  EXPECT_EQ(Pixel(Render(), QPoint(focused.right() - 4, focused.center().y())), qRgb(200, 10, 10));
}

}  // namespace gridtest

namespace gridtest {

TEST_F(Paint, ABackgroundPictureShowsThroughPlainRowsOnly) {
  AddColumns(2);
  AddRows(3);
  QPixmap tile(8, 8);
  // A single colour makes the expected pixel independent of where the tiles start.
  tile.fill(QColor(0, 0, 200));
  const QString file = QString::fromStdString(testsupport::CurrentTestDir()) + "/tile.png";
  ASSERT_TRUE(tile.save(file));
  EXPECT_EQ(grid->SetBkImage(file + ".missing"), 0);
  ASSERT_EQ(grid->SetBkImage(file), 1);
  grid->ModifyProperty(0, GS_SHOWSELALWAYS);
  grid->SelectRows(1, 1, true, false, false, false);
  const QImage image = Render();
  QRect plain, selected;
  grid->GetRowRect(0, -1, plain, false);
  grid->GetRowRect(1, -1, selected, false);
  // Only the x value is used: a spot right of the columns, where cells do not hide the row's own
  // background.
  const QPoint right(grid->GetTotalWidth() + 20, 0);
  EXPECT_EQ(Pixel(image, QPoint(right.x(), plain.center().y())), qRgb(0, 0, 200));
  EXPECT_EQ(Pixel(image, QPoint(right.x(), selected.center().y())), grid->Colors().btnFace.rgb());
  // Near the bottom, below the three rows, the picture fills the empty area too.
  EXPECT_EQ(Pixel(image, QPoint(right.x(), grid->GetItemsRect().bottom() - 2)), qRgb(0, 0, 200));
}

}  // namespace gridtest
