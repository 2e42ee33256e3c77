// Items and cell records: texts read back whole, empty cells, state bits,
// insertion into sorted rows, deletion, find, the 255-byte cut, owner data
// and the agreement of selection flags and selection list.
#include <algorithm>
#include <random>

#include "GridTestSupport.h"

namespace gridtest {

// Gives these tests a suite name of their own; grid, recorder and host window are made anew for
// each test by GridTest.
class Cells : public GridTest {};

// The texts hold commas, brackets and vertical tabs, which a store that packs cells into one
// delimited string would trip over. Cells 0 and 2 are read as well, since a misplaced cut would
// show up in the neighbours.
TEST_F(Cells, AnyTextReadsBackWholeAndLeavesItsNeighbours) {
  AddColumns(3);
  AddRows(1);
  for (const char* text : {"a)b", "x,y", "p\vq", "(1,2,3,4,5)z", "\v\v"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(grid->SetItemText(0, 1, text), 1);
    EXPECT_EQ(grid->GetItemText(0, 1), text);
    EXPECT_EQ(grid->GetItemText(0, 0), "r0c0");
    EXPECT_EQ(grid->GetItemText(0, 2), "r0c2");
  }
  // The separator option is kept for callers and changes nothing.
  EXPECT_EQ(grid->SetOption(GO_SEPARATOR, ','), 1);
  // With the comma set as separator, a text holding a comma must still come back in one piece.
  grid->SetItemText(0, 0, "a,b");
  EXPECT_EQ(grid->GetItemText(0, 0), "a,b");
  grid->SetOption(GO_SEPARATOR, '\v');
}

// Tells a cell without text from a cell whose text is empty. GetItem reports the difference
// through the mask: GIF_TEXT is taken out when there is no text and stays in when the text is "".
TEST_F(Cells, EmptyCellReadsNoneAndAnEmptyTextIsPresent) {
  AddColumns(2);
  ASSERT_EQ(grid->InsertItem(0, nullptr), 0);
  // Filled beforehand so that a write by GetItem would be noticed; for a cell without text the
  // buffer has to stay as it is.
  char buffer[16] = "untouched";
  GridItem gi;
  gi.mask = GIF_TEXT;
  gi.iItem = 0;
  gi.iSubItem = 1;
  gi.pszText = buffer;
  gi.cchTextMax = sizeof buffer;
  ASSERT_EQ(grid->GetItem(&gi), 1);
  // An image, check or colour that was not set reads as -1, even though just the text was asked
  // for.
  EXPECT_EQ(gi.iImage, -1);
  EXPECT_EQ(gi.iCheck, -1);
  EXPECT_EQ(gi.iTextColor, -1);
  EXPECT_EQ(gi.iBkColor, -1);
  EXPECT_FALSE(gi.mask & GIF_TEXT);
  EXPECT_STREQ(buffer, "untouched");

  ASSERT_EQ(grid->SetItemText(0, 1, ""), 1);
  // The call before removed GIF_TEXT from the mask, so it has to be set again before the structure
  // is reused.
  gi.mask = GIF_TEXT;
  ASSERT_EQ(grid->GetItem(&gi), 1);
  EXPECT_TRUE(gi.mask & GIF_TEXT);
  EXPECT_STREQ(buffer, "");
  // A null text takes the text away again, unlike "", which stores an empty one.
  EXPECT_EQ(grid->SetItemText(0, 1, nullptr), 1);
  gi.mask = GIF_TEXT;
  grid->GetItem(&gi);
  EXPECT_FALSE(gi.mask & GIF_TEXT);
}

// SetItem may change the bold bit of a row but neither sets nor clears focus and selection. Those
// belong to the selection methods, which keep the selection list in step with the flags.
TEST_F(Cells, StateWritesKeepFocusedAndSelected) {
  AddColumns(1);
  AddRows(2);
  grid->SelectItem(0, false);
  GridItem gi;
  gi.mask = GIF_STATE;
  gi.iItem = 0;
  // Subitem -1 addresses the row as a whole, not one of its cells.
  gi.iSubItem = -1;
  gi.nState = GIS_BOLD;
  ASSERT_EQ(grid->SetItem(&gi), 1);
  EXPECT_EQ(grid->GetRowState(0), static_cast<int>(GIS_FOCUSED | GIS_SELECTED | GIS_BOLD));
  gi.iItem = 1;
  // Both bits are dropped: row 1 stays at state 0 and the list still holds item 0 alone.
  gi.nState = GIS_SELECTED | GIS_FOCUSED;
  grid->SetItem(&gi);
  EXPECT_EQ(grid->GetRowState(1), 0);
  EXPECT_EQ(grid->GetSelectionList(), std::vector<int>{0});
}

// Items are b=0, c=1, a=2, shown as a, b, c. Inserting z at 0 renumbers them to z=0, b=1, c=2,
// a=3, so the row order and the selection list must both be shifted: the selected "c" moves from
// item 1 to item 2.
TEST_F(Cells, InsertAtZeroIntoSortedRowsKeepsEveryRowsDataAndShiftsTheSelection) {
  AddColumns(1);
  for (const char* t : {"b", "c", "a"}) grid->InsertItem(t);
  ASSERT_EQ(grid->SortItems(0, true), 1);
  grid->SelectItem(1, false);  // "c", shown in row 2
  ASSERT_EQ(grid->InsertItem(0, "z"), 0);
  std::vector<std::string> rows;
  for (int r = 0; r < grid->GetItemCount(); ++r) rows.push_back(grid->GetItemText(grid->RowToItem(r), 0));
  EXPECT_EQ(rows, (std::vector<std::string>{"z", "a", "b", "c"}));
  ASSERT_EQ(grid->GetSelectionList(), std::vector<int>{2});
  EXPECT_EQ(grid->GetItemText(2, 0), "c");
  EXPECT_TRUE(IsSelected(2));
}

// With two items, index 2 would append, so 3 is the first index refused. SetItemCount returns 0
// here because the grid is not in owner data mode.
TEST_F(Cells, FaultyCountsAreRefusedWithoutChange) {
  AddColumns(1);
  AddRows(2);
  EXPECT_EQ(grid->InsertItem(3, "beyond"), -2);
  EXPECT_EQ(grid->SetItemCount(10), 0);
  EXPECT_EQ(grid->GetItemCount(), 2);
}

// Deleting the last remaining item by DeleteItem moves the focus to the entry row (-1), while
// DeleteAllItems leaves it nowhere (-2). The three notifications are one from the first deletion
// and two from the second.
TEST_F(Cells, DeletingLeavesTheFocusOnTheEntryRowOrNowhere) {
  AddColumns(1);
  AddRows(1);
  grid->SelectItem(0, false);
  ASSERT_EQ(grid->DeleteItem(0), 1);
  EXPECT_EQ(grid->GetItemCount(), 0);
  EXPECT_EQ(grid->GetFocusRow(), -1);
  EXPECT_TRUE(grid->GetSelectionList().empty());
  AddRows(2);
  ASSERT_EQ(grid->DeleteAllItems(), 1);
  EXPECT_EQ(grid->GetFocusRow(), -2);
  EXPECT_EQ(parent.Count(RVN_ITEMDELETED), 3);
}

// The search begins next to the start and treats the entry row, -1, as a stop between the last
// item and the first. A match on the start itself counts as not found, which is -2.
TEST_F(Cells, FindWithWrapVisitsTheEntryRowButNeverTheStart) {
  AddColumns(1);
  for (const char* t : {"x", "y", "x"}) grid->InsertItem(t);
  grid->SetItemText(-1, 0, "x");
  GridFindInfo info;
  info.flags = GFF_TEXT | GFF_WRAP;
  info.psz = "x";
  EXPECT_EQ(grid->FindItem(&info, 0, 2), -1);  // after the last item: the entry row
  EXPECT_EQ(grid->FindItem(&info, 0, -1), 0);
  info.psz = "y";
  EXPECT_EQ(grid->FindItem(&info, 0, 1), -2);  // only the start matches
  info.flags = GFF_TEXT | GFF_UP | GFF_WRAP;
  info.psz = "x";
  // Upwards from item 0 the next stop is the entry row.
  EXPECT_EQ(grid->FindItem(&info, 0, 0), -1);
  info.flags = GFF_TEXT | GFF_PARTIAL;
  grid->SetItemText(1, 0, "yes");
  info.psz = "ye";
  // Partial matching accepts "ye" as the beginning of "yes".
  EXPECT_EQ(grid->FindItem(&info, 0, -1), 1);
  info.flags = GFF_TEXT;
  EXPECT_EQ(grid->FindItem(&info, 0, 1), -2);  // no wrap: stops at the end
}

// Each letter takes two bytes, so 300 bytes go in. A cut at 255 would split the 128th letter; 127
// whole ones make 254.
TEST_F(Cells, LongTextIsCutAtACharacterBoundary) {
  AddColumns(1);
  AddRows(1);
  std::string umlauts;
  for (int i = 0; i < 150; ++i) umlauts += "ä";
  ASSERT_EQ(umlauts.size(), 300u);
  grid->SetItemText(0, 0, umlauts.c_str());
  const std::string back = grid->GetItemText(0, 0);
  EXPECT_EQ(back.size(), 254u);
  EXPECT_EQ(back, umlauts.substr(0, 254));
  // Half a character would become a replacement character in QString and change the length on the
  // way back.
  EXPECT_EQ(grid->GetItemText(0, 0).size(), QString::fromUtf8(back.c_str()).toUtf8().size());
}

// Records each request for display data. Two renderings must lead to one request per row (subitem
// -1) and one per cell, so the second has to be served from what the first fetched.
TEST_F(Cells, OwnerDataFetchesEachRowAndCellOnce) {
  std::vector<std::pair<int, int>> asked;
  parent.answer = [&](GridNmhdr* h) -> std::intptr_t {
    if (h->code != RVN_GETDISPINFO) return 0;
    auto* d = reinterpret_cast<GridDispInfo*>(h);
    asked.emplace_back(d->item.iItem, d->item.iSubItem);
    // A request for the row itself, subitem -1, gets no text.
    if (d->item.iSubItem >= 0)
      snprintf(d->item.pszText, static_cast<size_t>(d->item.cchTextMax), "%d/%d", d->item.iItem, d->item.iSubItem);
    return 0;
  };
  // The mode comes before SetItemCount, which refuses to set a count without it.
  grid->ModifyProperty(0, GS_OWNERDATA);
  AddColumns(3);
  ASSERT_EQ(grid->SetItemCount(5), 5);
  Render();
  Render();
  for (int item = 0; item < 5; ++item) {
    SCOPED_TRACE(item);
    for (int sub = -1; sub < 3; ++sub)
      EXPECT_EQ(std::count(asked.begin(), asked.end(), std::make_pair(item, sub)), 1) << "subitem " << sub;
  }
  EXPECT_EQ(grid->GetItemText(3, 2), "3/2");
  // The rows belong to the owner, so inserting and deleting through the grid are refused.
  EXPECT_EQ(grid->InsertItem(0, "no"), -2);
  EXPECT_EQ(grid->DeleteAllItems(), 0);
}

// After each step of a random sequence of item and selection operations,
// an item is listed exactly when its row carries GIS_SELECTED.
TEST_F(Cells, SelectionFlagsAndListAlwaysAgree) {
  AddColumns(2);
  AddRows(8);
  // The fixed seed repeats the same sequence on the next run, so a reported step can be reached
  // again.
  std::mt19937 random(28);
  // Gives 0 to n - 1, and 0 for an empty range, which also avoids a division by zero.
  auto pick = [&](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
  for (int step = 0; step < 600; ++step) {
    const int n = grid->GetItemCount();
    switch (pick(10)) {
      // n + 1 lets the index equal the count, which appends.
      case 0: grid->InsertItem(pick(n + 1), "new"); break;
      case 1: if (n) grid->DeleteItem(pick(n)); break;
      case 2: if (n) grid->SelectRows(pick(n), pick(n), true, pick(2), pick(2), true); break;
      case 3: if (n) grid->SelectRows(pick(n), pick(n), false, false, false, true); break;
      case 4: grid->SortItems(pick(2), pick(2)); break;
      case 5: if (n) grid->MoveRowUp(pick(n)); break;
      case 6: grid->InvertSelection(); break;
      case 7: if (pick(4) == 0) grid->ClearSelection(); else grid->SelectMatchingItems(0, "r*", true); break;
      case 8: grid->InsertItem(static_cast<const GridItem*>(nullptr)); break;
      default: if (pick(8) == 0) grid->DeleteAllItems(); else if (n) grid->SelectItem(pick(n), pick(2)); break;
    }
    const std::vector<int>& list = grid->GetSelectionList();
    // Sorting a copy brings duplicates side by side, where adjacent_find can see them.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "step " << step;
    // Starts at -1 so that the entry row is held to the same rule.
    for (int item = -1; item < grid->GetItemCount(); ++item) {
      const bool listed = std::find(list.begin(), list.end(), item) != list.end();
      const bool flagged = grid->GetRowState(grid->ItemToRow(item)) & GIS_SELECTED;
      ASSERT_EQ(listed, flagged) << "step " << step << " item " << item;
    }
    // The loop above stops at the item count and would miss a listed index left behind by a
    // deletion.
    for (int item : list) ASSERT_LT(item, grid->GetItemCount());
    // The map of rows (kept as it is when a row is appended) agrees with
    // the order.
    for (int row = 0; row < grid->GetItemCount(); ++row)
      ASSERT_EQ(grid->ItemToRow(grid->RowToItem(row)), row) << "step " << step << " row " << row;
  }
}

}  // namespace gridtest
