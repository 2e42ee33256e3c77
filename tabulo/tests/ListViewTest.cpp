// The list as the control's members and a host's sink see it: columns and
// rows bound to the grid, insertion with and without selection, deletion
// and renumbering, selection, sorting, copying, the objects' references
// and the events the grid's notifications become.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include "CTabuColumn.h"
#include "CTabuListView.h"
#include "CTabuRow.h"
#include "CTabuloCtrl.h"
#include "RuntimeSupport.h"
#include "TabuloTestSupport.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "tabulo/grid/CReportCtrl.h"

namespace {

using tabulo::CReportCtrl;
using tabulo::CTabuColumn;
using tabulo::CTabuListView;
using tabulo::CTabuloCtrl;
using tabulo::CTabuRow;
using namespace tabulotest;

// Inserting at index 1 moves B from 1 to 2 and C from 2 to 3. The loop asks the column objects
// themselves for their position, so an object that kept its old number would fail even though the
// lookup found it.
TEST(TabuloList, ColumnInsertedInTheMiddleShiftsTheRest) {
  List l({{"A", 60, DataType_BStr, 0}, {"B", 60, DataType_BStr, 0}, {"C", 60, DataType_BStr, 0}});
  l.Add({"a", "b", "c"});
  IDispatch* made = nullptr;
  l.ctrl->InsertColumn(com::Bstr("N"), 1, 70, DataType_I4, ColumnType_Sort, &made);
  ASSERT_NE(made, nullptr);
  // The out pointer carries a reference for the caller. Giving it back here leaves the column in
  // the list, as the lookups below show.
  made->Release();
  const char* expected[] = {"A", "N", "B", "C"};
  for (LONG i = 0; i < 4; ++i) {
    CTabuColumn* c = l.view()->GetColumn(i);
    LONG position = -1;
    c->get_Position(&position);
    EXPECT_EQ(position, i);
    BSTR text = nullptr;
    c->get_HeaderText(&text);
    EXPECT_EQ(com::BstrToUtf8(text), expected[i]);
    // The getter hands over a string that the caller owns, so it is freed in each pass. The checks
    // above are EXPECT rather than ASSERT, so a mismatch still reaches this line.
    SysFreeString(text);
  }
  // The existing row shows an empty cell for the new column.
  EXPECT_EQ(l.Cell(0, 1), "");
  EXPECT_EQ(l.Cell(0, 2), "b");
  LONG count = 0;
  l.ctrl->get_ColumnCount(&count);
  EXPECT_EQ(count, 4);
}

TEST(TabuloList, ColumnWidthVisibilityAndHeaderLiveInTheGrid) {
  // A negative width creates the column hidden and keeps the absolute value: -80 reads back as
  // invisible with width 80.
  List l({{"A", 60, DataType_BStr, 0}, {"Hidden", -80, DataType_BStr, 0}});
  CTabuColumn* hidden = l.view()->GetColumn(1);
  BOOL visible = TRUE, readOnly = FALSE;
  LONG width = 0;
  hidden->get_Visible(&visible);
  hidden->get_Width(&width);
  hidden->IsReadOnly(&readOnly);
  EXPECT_EQ(visible, FALSE);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(readOnly, TRUE);
  EXPECT_FALSE(l.grid()->IsActiveSubItem(1));

  hidden->put_Visible(TRUE);
  EXPECT_TRUE(l.grid()->IsActiveSubItem(1));
  hidden->put_Width(120);
  EXPECT_EQ(l.grid()->GetSubItemWidth(1), 120);
  hidden->put_HeaderText(com::Bstr("Shown"));
  tabulo::HeaderItem item;
  // The header is addressed by its own index, so the sub-item goes through two mappings: sub-item
  // to column position, then position to header index. Using the sub-item number directly would
  // tie the check to an unchanged column order.
  l.grid()->GetHeaderCtrl()->GetItem(l.grid()->GetHeaderCtrl()->OrderToIndex(l.grid()->GetColumnOfSubItem(1)), item);
  EXPECT_EQ(item.text, "Shown");

  // ResetSettings goes back to the creation: hidden, 80 wide.
  hidden->ResetSettings();
  hidden->get_Visible(&visible);
  EXPECT_EQ(visible, FALSE);
  EXPECT_EQ(l.grid()->GetSubItemWidth(1), 80);
  EXPECT_FALSE(l.grid()->IsActiveSubItem(1));
}

TEST(TabuloList, NewRowsMarkRequiredCellsFromColumnOneOn) {
  List l({{"R0", 60, DataType_BStr, ColumnType_Required},
          {"B", 60, DataType_Bool, 0},
          {"R2", 60, DataType_I4, ColumnType_Required}});
  IDispatch* row = nullptr;
  // No values are passed, so the cells show what a new row starts with. Columns 0 and 2 are both
  // required, yet column 0 stays empty while column 2 gets the mark; the Bool cell between them
  // starts unchecked.
  l.ctrl->InsertRow(0, Missing(), &row);
  ASSERT_NE(row, nullptr);
  row->Release();
  EXPECT_EQ(l.Cell(0, 0), "");
  EXPECT_EQ(l.grid()->GetItemCheck(0, 1), 0);
  EXPECT_EQ(l.Cell(0, 2), "<!>");
}

TEST(TabuloList, InsertRowWithTheWrongNumberOfValuesLeavesNoRow) {
  List l({{"A", 60, DataType_BStr, 0}, {"B", 60, DataType_I4, 0}, {"C", 60, DataType_R8, 0}});
  l.Add({"kept", LONG{1}, 2.0});
  struct Case {
    com::Variant values;
    const char* what;
  };
  // The list has three columns, so the cases give two values, four values and a single number in
  // place of an array.
  const Case cases[] = {{Values({"x", LONG{1}}), "n - 1 values"},
                        {Values({"x", LONG{1}, 2.0, LONG{3}}), "n + 1 values"},
                        {com::Variant(LONG{7}), "no array"}};
  for (const Case& c : cases) {
    // The pointer starts as a non-null dummy, so the null check below passes only if InsertRow
    // clears it on the refused path as well. The dummy must never be dereferenced or released.
    IDispatch* row = reinterpret_cast<IDispatch*>(1);
    // A refused row still returns S_OK, so a caller has to test the pointer, not the result code,
    // to learn whether a row was made.
    EXPECT_EQ(l.ctrl->InsertRow(0, c.values, &row), S_OK);
    EXPECT_EQ(row, nullptr) << c.what;
    EXPECT_EQ(l.Rows(), 1) << c.what;
    EXPECT_EQ(l.Cell(0, 0), "kept") << c.what;
  }
  // Without columns there is no row at all.
  List empty({});
  IDispatch* row = reinterpret_cast<IDispatch*>(1);
  empty.ctrl->InsertRow(0, Missing(), &row);
  EXPECT_EQ(row, nullptr);
  EXPECT_EQ(empty.Rows(), 0);
}

TEST(TabuloList, ARowInsertedAtTheTopRenumbersTheRowsAfterIt) {
  List l({{"A", 60, DataType_BStr, 0}});
  for (const char* t : {"a", "b"}) l.Add({t});
  IDispatch* top = nullptr;
  // Inserting at 0 pushes "a" to position 1 and "b" to position 2, so both existing row objects
  // need new numbers.
  ASSERT_EQ(l.ctrl->InsertRow(0, Values({"top"}), &top), S_OK);
  ASSERT_NE(top, nullptr);
  top->Release();
  EXPECT_EQ(l.Cell(0, 0), "top");
  EXPECT_EQ(l.Cell(2, 0), "b");
  for (int p = 0; p < l.Rows(); ++p) {
    CTabuRow* row = l.view()->GetRow(p);
    // A row object stores the grid's item number, while its Position is the display place. The two
    // are checked separately because sorting can make them differ.
    EXPECT_EQ(row->itemNumber(), l.grid()->RowToItem(p)) << p;
    LONG position = -1;
    row->get_Position(&position);
    EXPECT_EQ(position, p);
  }
}

TEST(TabuloList, ValuesGoThroughTheColumnsRules) {
  List l({{"Text", 60, DataType_BStr, 0},
          {"R8", 60, DataType_R8, 0},
          {"Check", 60, DataType_Bool, 0},
          {"I4", 60, DataType_I4, 0}});
  CTabuColumn* text = l.view()->GetColumn(0);
  // For a text column the maximum limits the length. "Wände" cut to 3 characters is "Wän"; a cut
  // after 3 UTF-8 bytes would give "Wä", since the umlaut takes two. The limit and the unit are
  // set before the row is added so that they apply to its values.
  text->put_MaxValue(com::Variant(LONG{3}));
  l.view()->GetColumn(3)->put_Unit(com::Bstr("m"));
  com::ComPtr<ITabuRow> row = l.Add({"Wände", 1.5, true, LONG{12}});
  ASSERT_TRUE(row);
  EXPECT_EQ(l.Cell(0, 0), "Wän");  // cut to the maximum, in characters
  EXPECT_EQ(l.Cell(0, 1), "1.50");
  EXPECT_EQ(l.grid()->GetItemCheck(0, 2), 1);
  EXPECT_EQ(l.Cell(0, 3), "12 m");
  com::Variant v;
  row->get_Value(1, &v);
  // Reading a value gives back the column's type and not the cell's text: the cell shows "1.50",
  // the variant holds the double 1.5.
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_DOUBLE_EQ(v.dblVal, 1.5);
  com::Variant b;
  row->get_Value(2, &b);
  EXPECT_EQ(b.vt, VT_BOOL);
  com::Variant none;
  // Index 9 lies beyond the four columns and is answered with an error variant.
  row->get_Value(9, &none);
  EXPECT_EQ(none.vt, VT_ERROR);
  // The export text uses a decimal comma where the cell shows a point.
  EXPECT_EQ(static_cast<CTabuRow*>(row.get())->ExportText(1), "1,50");

  // Colours: a cell's own, else the column's, else none.
  row->put_BkColor(0, static_cast<::ColorType>(5));
  ::ColorType color = NoColor;
  row->get_BkColor(0, &color);
  EXPECT_EQ(color, 5);
  l.view()->GetColumn(1)->put_TextColor(static_cast<::ColorType>(7));
  row->get_TextColor(1, &color);
  EXPECT_EQ(color, 7);
  // The variable still holds 7 from the call before, so NoColor here proves that the getter writes
  // its result for index -1 and that the column's colour does not apply to it.
  row->get_TextColor(-1, &color);
  EXPECT_EQ(color, NoColor);
}

TEST(TabuloList, SelectedRowsSkipsPositionsOutsideTheRows) {
  List l({{"A", 60, DataType_BStr, 0}});
  for (const char* t : {"a", "b", "c"}) l.Add({t});
  // Inserting can leave a row selected, so the selection is cleared first. An empty selection then
  // reads as VT_EMPTY, not as an array without elements.
  l.grid()->ClearSelection();
  com::Variant none;
  l.ctrl->get_SelectedRows(&none);
  EXPECT_EQ(none.vt, VT_EMPTY);
  // With three rows the valid positions are 0 to 2. Both -1 and 3 are dropped without spoiling the
  // valid 0 between them.
  l.ctrl->put_SelectedRows(Positions({-1, 0, l.Rows()}));
  com::Variant read;
  l.ctrl->get_SelectedRows(&read);
  EXPECT_EQ(ReadPositions(read), std::vector<LONG>{0});
  LONG count = 0;
  l.ctrl->get_SelectedRowCount(&count);
  EXPECT_EQ(count, 1);
  // A plain number is accepted in place of an array, and it replaces the former selection {0}
  // instead of adding to it.
  l.ctrl->put_SelectedRows(com::Variant(LONG{2}));
  com::Variant one;
  l.ctrl->get_SelectedRows(&one);
  EXPECT_EQ(ReadPositions(one), std::vector<LONG>{2});
}

TEST(TabuloList, HostReferencesNeverEndAListObject) {
  List l({{"A", 60, DataType_BStr, 0}, {"B", 60, DataType_I4, 0}});
  l.Add({"a", LONG{1}});
  l.Add({"b", LONG{2}});
  // A returned row carries the host's reference: releasing it leaves the
  // list's.
  for (int i = 0; i < 3; ++i) {
    // One surplus release might go unnoticed, so the row is fetched and released three times. If
    // GetRow did not add a reference, these calls would use up the one the list holds.
    IDispatch* row = nullptr;
    l.ctrl->GetRow(0, &row);
    ASSERT_NE(row, nullptr);
    row->Release();
  }
  IDispatch* column = nullptr;
  l.ctrl->GetColumn(1, &column);
  ASSERT_NE(column, nullptr);
  column->Release();
  EXPECT_EQ(l.Cell(0, 0), "a");

  // A row kept by the host outlives its deletion and acts as one without
  // item.
  IDispatch* kept = nullptr;
  l.ctrl->GetRow(0, &kept);
  com::ComPtr<ITabuRow> row;
  // The query takes a reference of its own, so the first pointer can be released while the row
  // stays alive through the smart pointer.
  kept->QueryInterface(ITabuRow::iid, reinterpret_cast<void**>(row.GetAddressOf()));
  kept->Release();
  l.ctrl->DeleteRow(0);
  EXPECT_EQ(l.Rows(), 1);
  // Starting at 0 makes sure that -1 was really written by the getter.
  LONG position = 0;
  row->get_Position(&position);
  EXPECT_EQ(position, -1);
  com::Variant v;
  row->get_Value(0, &v);
  EXPECT_EQ(v.vt, VT_ERROR);
  // Writing to a row without an item succeeds and does nothing. The deleted row was item 0, which
  // now belongs to "b", so a stale number would overwrite that cell; the check below would show
  // it.
  EXPECT_EQ(row->put_Value(0, com::Variant("x")), S_OK);
  row->put_BkColor(-1, static_cast<::ColorType>(3));
  EXPECT_EQ(l.Cell(0, 0), "b");
  // The remaining row was renumbered to its item.
  EXPECT_EQ(l.view()->GetRow(0)->itemNumber(), 0);

  // A column kept by the host outlives the list.
  IDispatch* col = nullptr;
  l.ctrl->GetColumn(0, &col);
  l.ctrl->DeleteAll();
  // The rows and the widget are gone before the column is asked again, so its width of 60 must not
  // depend on a living grid.
  l.ctrl->DestroyWidget();
  LONG width = 0;
  static_cast<CTabuColumn*>(static_cast<ITabuColumn*>(col))->get_Width(&width);
  EXPECT_EQ(width, 60);
  col->Release();
  row->get_Position(&position);
  EXPECT_EQ(position, -1);
}

TEST(TabuloList, DeletionReselectsTheNeighbour) {
  struct Case {
    int rows;
    LONG deleted;
    std::vector<LONG> selected;
  };
  // Deleting the last of three rows selects the one before it, deleting the first selects the row
  // that moved up to 0, and deleting the only row leaves nothing selected. Position 5 does not
  // exist in a list of two, so the last added row stays selected.
  const Case cases[] = {{3, 2, {1}}, {3, 0, {0}}, {1, 0, {}}, {2, 5, {1}}};
  for (const Case& c : cases) {
    List l({{"A", 60, DataType_BStr, 0}});
    for (int i = 0; i < c.rows; ++i) l.Add({std::to_string(i)});
    l.ctrl->DeleteRow(c.deleted);
    com::Variant read;
    l.ctrl->get_SelectedRows(&read);
    EXPECT_EQ(ReadPositions(read), c.selected) << c.rows << " delete " << c.deleted;
    for (int p = 0; p < l.Rows(); ++p) EXPECT_EQ(l.view()->GetRow(p)->itemNumber(), l.grid()->RowToItem(p));
  }
}

TEST(TabuloList, CopyRowAppendsTheValues) {
  List l({{"A", 60, DataType_BStr, 0}, {"B", 60, DataType_R8, 0}, {"C", 60, DataType_Bool, 0}});
  l.Add({"x", 1.25, true});
  l.Add({"y", 2.0, false});
  l.Add({"z", 3.0, false});
  // The copy goes to the end and its position is returned: three rows occupy 0 to 2, so the new
  // one is 3. A source position that does not exist gives -1.
  EXPECT_EQ(l.view()->CopyRow(0), 3);
  EXPECT_EQ(l.Rows(), 4);
  EXPECT_EQ(l.Cell(3, 0), "x");
  EXPECT_EQ(l.Cell(3, 1), "1.25");
  // The check state is asked by item, so the display position has to be mapped first.
  EXPECT_EQ(l.grid()->GetItemCheck(l.grid()->RowToItem(3), 2), 1);
  EXPECT_EQ(l.view()->CopyRow(7), -1);
}

TEST(TabuloList, SortingComparesByTheColumnsRulesAndRenumbers) {
  List l({{"R8", 60, DataType_R8, 0}, {"T", 60, DataType_BStr, 0}});
  l.Add({2.0, "b"});
  l.Add({1.5, "a"});
  l.Add({3.0, "c"});
  CReportCtrl* g = l.grid();
  // These texts go straight into the grid, over the added values 2.0 and 1.5. A result of 0 shows
  // that the comparison reads the cells' text and compares it as numbers, since "1,5" and "1,50"
  // differ as strings.
  g->SetItemText(0, 0, "1,5");
  g->SetItemText(1, 0, "1,50");
  EXPECT_EQ(l.view()->CompareItems(0, 0, 1), 0);
  EXPECT_EQ(l.view()->CompareItems(9, 0, 1), 0);  // no such column
  // FALSE sorts downwards, turning b, a, c into c, b, a.
  l.ctrl->SortColumn(1, FALSE);
  EXPECT_EQ(l.Cell(0, 1), "c");
  EXPECT_EQ(l.Cell(2, 1), "a");
  for (int p = 0; p < 3; ++p) {
    LONG position = -1;
    l.view()->GetRow(p)->get_Position(&position);
    EXPECT_EQ(position, p);
  }
  // A header click on a column without ColumnType_Sort is refused.
  tabulo::GridColumnNotify click;
  click.hdr.code = tabulo::RVN_COLUMNCLICK;
  click.iSubItem = 1;
  // A result of 1 refuses the click. SortColumn sorted this same column above, so the missing flag
  // blocks the user's click but not the call.
  EXPECT_EQ(l.view()->Notify(&click.hdr), 1);
}

TEST(TabuloList, CopyToClipboardWritesHeaderAndRows) {
  // The two special widths behave differently in the copied text: the column of width 0 is left
  // out, while the hidden one of width -40 is included.
  List l({{"Name", 60, DataType_BStr, 0}, {"Zero", 0, DataType_BStr, 0}, {"R8", 60, DataType_R8, 0},
          {"Ok", 60, DataType_Bool, 0}, {"Hidden", -40, DataType_BStr, 0}});
  BOOL done = FALSE;
  // Without rows the copy still succeeds and writes the header line alone.
  l.ctrl->CopyToClipboard(FALSE, &done);
  EXPECT_EQ(done, TRUE);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Name\tR8\tOk\tHidden\n");
  // One decimal place turns 1.5 into "1,5" and 2.0 into "2,0" in the copied text.
  l.view()->GetColumn(2)->put_DecimalPlace(1);
  l.Add({"a", "", 1.5, true, "h"});
  l.Add({"b", "", 2.0, false, ""});
  l.ctrl->put_SelectedRows(com::Variant(LONG{1}));
  // TRUE restricts the copy to the selected row "b". Its last cell is empty, so the line ends with
  // a tab before the line break.
  l.ctrl->CopyToClipboard(TRUE, &done);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Name\tR8\tOk\tHidden\nb\t2,0\t0\t\n");
  l.ctrl->CopyToClipboard(FALSE, &done);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "Name\tR8\tOk\tHidden\na\t1,5\t1\th\nb\t2,0\t0\t\n");
}

TEST(TabuloList, BulkAddRowPaintsNothingUntilSetSelectedRow) {
  List l({{"A", 60, DataType_BStr, 0}});
  // Passing false as the second argument switches AddRow to bulk mode.
  com::Variant bulk(false);
  for (int i = 0; i < 60; ++i) {
    IDispatch* row = nullptr;
    l.ctrl->AddRow(Values({std::to_string(i)}), bulk, &row);
    ASSERT_NE(row, nullptr);
    row->Release();
  }
  // Updates are still off after the last row. A host that adds rows this way has to finish with
  // SetSelectedRow, or the grid stays unpainted.
  EXPECT_FALSE(l.grid()->updatesEnabled());
  EXPECT_TRUE(l.grid()->GetSelectionList().empty());  // bulk rows are not selected
  BOOL done = FALSE;
  l.ctrl->SetSelectedRow(59, &done);
  EXPECT_TRUE(l.grid()->updatesEnabled());
}

TEST(TabuloList, RefreshFormatsEveryCellAgain) {
  List l({{"R8", 60, DataType_R8, 0}});
  l.Add({1.5});
  // The cell was written with the default two places as "1.50". After Refresh the same value has
  // to show three.
  l.view()->GetColumn(0)->put_DecimalPlace(3);
  l.ctrl->Refresh();
  EXPECT_EQ(l.Cell(0, 0), "1.500");
}

TEST(TabuloList, AutowidthWidensToTheText) {
  List l({{"A", 20, DataType_BStr, ColumnType_Autowidth}});
  l.Add({"a rather long text for a narrow column"});
  // The exact width depends on the font, so the test asks just for a clear growth from the initial
  // 20.
  EXPECT_GT(l.grid()->GetSubItemWidth(0), 100);
}

TEST(TabuloList, GetRowWithIdFindsTheFirstExactMatch) {
  List l({{"A", 60, DataType_BStr, 0}});
  l.Add({"a"})->put_RowId(com::Bstr("id"));
  // The two ids differ in case alone, so a search that ignored case would stop at the first row
  // and return item 0 instead of 1.
  l.Add({"b"})->put_RowId(com::Bstr("ID"));
  IDispatch* found = nullptr;
  l.ctrl->GetRowWithId(com::Bstr("ID"), &found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<CTabuRow*>(static_cast<ITabuRow*>(found))->itemNumber(), 1);
  found->Release();
  // The pointer still holds the address of the row released above, so the null check requires
  // GetRowWithId to clear it when nothing matches.
  l.ctrl->GetRowWithId(com::Bstr("none"), &found);
  EXPECT_EQ(found, nullptr);
}

// ------------------------------------------------ events through a host

using HostedList = HostedControl<ScriptSink>;

TEST_F(HostedList, AddRowIsSilentAndSetSelectedRowNotifiesBeforeItReturns) {
  IDispatch* column = nullptr;
  ASSERT_EQ(client->AddColumn(com::Bstr("A"), 80, DataType_BStr, ColumnType_Sort, &column), S_OK);
  ASSERT_NE(column, nullptr);
  column->Release();
  for (const char* t : {"b", "a", "c"}) {
    IDispatch* row = nullptr;
    ASSERT_EQ(client->AddRow(Values({t}), Missing(), &row), S_OK);
    ASSERT_NE(row, nullptr);
    row->Release();
  }
  // Insertion selects without notifications.
  for (const std::string& e : sink->events) EXPECT_EQ(e.rfind("Selection", 0), std::string::npos) << e;
  // Events from adding the column and rows are dropped, so what follows belongs to SetSelectedRow.
  sink->events.clear();

  BOOL done = FALSE;
  client->SetSelectedRow(1, &done);
  EXPECT_EQ(done, TRUE);
  // The event is looked up right after the call without running an event loop, so a notification
  // that was merely queued would be missed.
  EXPECT_NE(std::find(sink->events.begin(), sink->events.end(), "SelectionChanged 1"), sink->events.end());
  // The three rows end at position 2, so 3 is refused through the out value.
  client->SetSelectedRow(3, &done);
  EXPECT_EQ(done, FALSE);

  sink->events.clear();
  client->SortColumn(0, TRUE);
  EXPECT_NE(std::find(sink->events.begin(), sink->events.end(), "SortChanged 0"), sink->events.end());
}

// The grid's notifications become the control's events at display
// positions; the host's answer is the notification's result.
TEST(TabuloListEvents, GridNotificationsBecomeEvents) {
  List l({{"A", 60, DataType_BStr, ColumnType_Sort}, {"B", 60, DataType_BStr, 0}});
  for (const char* t : {"b", "a"}) l.Add({t, t});
  l.ctrl->SortColumn(0, TRUE);  // item 0 ("b") is now shown at position 1
  com::ComPtr<ScriptSink> sink(new ScriptSink);
  // Declared after the list and the sink, the connection is destroyed before them, while both ends
  // still exist.
  Advised advised(l.ctrl.get(), static_cast<IDispatch*>(sink.get()));

  struct Case {
    int code;
    int item, subItem;
    const char* event;
  };
  // Items are turned into positions: after the sort item 0 is shown at 1 and item 1 at 0, so a
  // click on item 0 reports 1. The scroll codes carry their value in the item field, and 4 and 9
  // pass through unchanged.
  const Case cases[] = {
      {tabulo::RVN_ITEMCLICK, 0, 1, "ItemClick 1 1"},
      {tabulo::RVN_ITEMCLICK, -1, 1, nullptr},  // the entry row fires nothing
      {tabulo::RVN_SELECTIONCHANGING, 0, -1, "SelectionChanging 1"},
      {tabulo::RVN_SELECTIONCHANGED, 1, -1, "SelectionChanged 0"},
      {tabulo::RVN_VSCROLL, 4, -1, "VScroll 4"},
      {tabulo::RVN_HSCROLL, 9, -1, "HScroll 9"},
      {tabulo::RVN_ITEMDELETED, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    sink->events.clear();
    tabulo::GridNotify n;
    n.hdr.code = c.code;
    n.iItem = c.item;
    n.iSubItem = c.subItem;
    // The notification is built by hand and passed in directly, which tests the translation
    // without real mouse or scroll input.
    l.view()->Notify(&n.hdr);
    if (c.event == nullptr)
      EXPECT_TRUE(sink->events.empty()) << c.code;
    else
      EXPECT_EQ(sink->events, std::vector<std::string>{c.event}) << c.code;
  }
  // A veto is the notification's result.
  sink->veto.insert("SelectionChanging 0");
  tabulo::GridNotify n;
  n.hdr.code = tabulo::RVN_SELECTIONCHANGING;
  n.iItem = 1;
  // The veto is matched by the event's full text. Item 1 is shown at position 0, so this
  // notification produces exactly the vetoed event.
  EXPECT_EQ(l.view()->Notify(&n.hdr), 1);
  // The grid's own selection with notifications is vetoed row by row.
  sink->events.clear();
  BOOL done = FALSE;
  l.ctrl->SetSelectedRow(0, &done);
  // The call reports TRUE although the host refused the selection, so its result tells that the
  // position exists, not that the row was selected. The single logged event shows that no
  // SelectionChanged follows a veto.
  EXPECT_EQ(done, TRUE);
  EXPECT_EQ(sink->events, std::vector<std::string>{"SelectionChanging 0"});
}

}  // namespace
