// Styles, options, subitem widths and the column layout string with its
// storage in the registry.
#include "GridTestSupport.h"
#include "corelet/CRegistryKey.h"

namespace gridtest {

class Window : public GridTest {};

// ModifyProperty takes the bits to remove, then the bits to add, and returns 1 for a changed style
// and 0 for an unchanged one. The row height may move only with a real change: setting the bit
// twice gives plain + 1, not plain + 2, and clearing it twice must not end at plain - 1.
TEST_F(Window, HorizontalGridLinesAddOnePixelOnce) {
  const int plain = grid->GetRowHeight();
  EXPECT_EQ(grid->ModifyProperty(0, GS_HGRID), 1);
  EXPECT_EQ(grid->GetRowHeight(), plain + 1);
  EXPECT_EQ(grid->ModifyProperty(0, GS_HGRID), 0);
  EXPECT_EQ(grid->GetRowHeight(), plain + 1);
  grid->ModifyProperty(GS_HGRID, 0);
  grid->ModifyProperty(GS_HGRID, 0);
  EXPECT_EQ(grid->GetRowHeight(), plain);
}

TEST_F(Window, OptionsRefuseUnknownValues) {
  // A refused value returns 0 and leaves the pen as it was, here the solid line the grid starts
  // with.
  EXPECT_EQ(grid->SetOption(GO_GRIDLINESTYLE, 3), 0);
  EXPECT_EQ(grid->GetGridPenStyle(), Qt::SolidLine);
  EXPECT_EQ(grid->SetOption(GO_GRIDLINESTYLE, 0), 1);
  EXPECT_EQ(grid->GetGridPenStyle(), Qt::DotLine);
  EXPECT_EQ(grid->SetOption(9, 1), 0);
  EXPECT_EQ(grid->SetOption(GO_EMPTYTEXT, std::string("Leer")), 1);
  EXPECT_EQ(grid->GetEmptyText(), "Leer");
}

TEST_F(Window, SubItemWidthsKeepTheirLimits) {
  struct Case {
    int min, max, asked, stored;
  };
  // A maximum of -1 means no upper limit, so 500 stays 500. Other requests are clamped, 10 up to
  // 30 and 500 down to 300, while a negative one stores 200 whatever the definition's 50 was.
  for (const Case& c : {Case{30, -1, 10, 30}, Case{0, 300, 500, 300}, Case{0, -1, 500, 500}, Case{0, -1, -4, 200}}) {
    SCOPED_TRACE(c.asked);
    CReportCtrl fresh(host.get(), &parent);
    GridSubItem def;
    def.cxMin = c.min;
    def.cxMax = c.max;
    def.cxWidth = 50;
    fresh.InsertSubItem(0, def);
    fresh.ActivateSubItem(0, 0);
    EXPECT_EQ(fresh.SetSubItemWidth(0, c.asked), 1);
    EXPECT_EQ(fresh.GetSubItemWidth(0), c.stored);
    HeaderItem hi;
    fresh.GetHeaderCtrl()->GetItem(0, hi);
    EXPECT_EQ(hi.cxy, c.stored);
    EXPECT_EQ(fresh.GetTotalWidth(), c.stored);
  }
}

TEST_F(Window, ActivatingAnActiveSubItemChangesNothing) {
  AddColumns(2);
  // Sub item 1 is already shown, so the call returns -1 and must not move it to column 0.
  EXPECT_EQ(grid->ActivateSubItem(1, 0), -1);
  EXPECT_EQ(grid->GetActiveSubItemCount(), 2);
  EXPECT_EQ(grid->GetSubItemOfColumn(0), 0);
  EXPECT_EQ(grid->DeactivateSubItem(1), 1);
  EXPECT_EQ(grid->DeactivateSubItem(1), 0);
  EXPECT_EQ(grid->GetColumnOfSubItem(1), -1);
}

// Three definitions, of which sub items 2 and 0 are shown in that order and 1 stays hidden. The
// layout string holds (definitions,columns), the width of each definition by index, then the sub
// item of each column: (3,2) 200 80 120 2 0.
class Layout : public GridTest {
 protected:
  static constexpr const char* kKey = "Software\\Halvemark\\Tabulo\\LayoutTest";
  static zel::CRegistryKey ListKey() { return zel::CRegistryKey("Software\\Halvemark\\Tabulo\\LayoutTest\\Liste"); }
  void SetUp() override {
    GridTest::SetUp();
    const int widths[] = {200, 80, 120};
    for (int i = 0; i < 3; ++i) {
      GridSubItem def;
      def.cxWidth = widths[i];
      def.strText = "S" + std::to_string(i);
      grid->InsertSubItem(i, def);
    }
    grid->ActivateSubItem(2, 0);
    grid->ActivateSubItem(0, 1);
    grid->SetProfileKey(kKey);
  }
};

TEST_F(Layout, RoundTripThroughTheRegistry) {
  ASSERT_EQ(grid->GetColumnLayout(), "(3,2) 200 80 120 2 0");
  ASSERT_EQ(grid->SaveColumnLayout("Liste", "Spalten"), 1);
  std::string stored;
  ASSERT_TRUE(ListKey().get("Spalten", stored));
  EXPECT_EQ(stored, "(3,2) 200 80 120 2 0");
  // The layout is spoilt first, both the columns and a width, so that the load has to restore both
  // parts.
  ASSERT_EQ(grid->DeactivateAllSubItems(), 1);
  grid->SetSubItemWidth(1, 55);
  ASSERT_EQ(grid->GetActiveSubItemCount(), 0);
  ASSERT_EQ(grid->LoadColumnLayout("Liste", "Spalten"), 1);
  EXPECT_EQ(grid->GetColumnLayout(), "(3,2) 200 80 120 2 0");
  EXPECT_EQ(grid->GetSubItemOfColumn(0), 2);
  EXPECT_EQ(grid->GetSubItemOfColumn(1), 0);
  // 120 of sub item 2 plus 200 of sub item 0; the hidden sub item's 80 does not count.
  EXPECT_EQ(grid->GetTotalWidth(), 320);
  EXPECT_EQ(grid->LoadColumnLayout("Liste", "Fehlt"), 0);
}

TEST_F(Layout, BadStringsChangeNothing) {
  // Taken once before the loop, so a bad string that is applied even in part shows up in its own
  // case.
  const std::string before = grid->GetColumnLayout();
  for (const char* bad : {"(2,2) 200 80 2 0",                // wrong number of definitions
                          "(3,0) 200 80 120",                 // no column
                          "(3,4) 200 80 120 0 1 2 0",         // more columns than definitions
                          "(3,2) 200 80 120 3 0",             // index out of range
                          "(3,2) 200 80 120 -1 0",            // negative index
                          "(3,2) 200 80 120 2 2",             // index doubled
                          "(3,2) -5 80 120 2 0",              // negative width
                          "(3,2) 99999999999999 80 120 2 0",  // huge width
                          "(3,2) 200 80 120 2",               // missing number
                          "(3,2) 200 80",                     // missing numbers
                          "(3,2) 200 x 120 2 0",              // not a number
                          "(3,2) 200  80 120 2 0",            // empty number
                          "(3,2 200 80 120 2 0",              // no bracket
                          "(3,2) 200 80 120 2 0 1",           // trailing number
                          "3,2 200 80 120 2 0"}) {
    SCOPED_TRACE(bad);
    // Written past the grid, since SaveColumnLayout would only produce a well-formed string.
    ListKey().set("Spalten", bad);
    EXPECT_EQ(grid->LoadColumnLayout("Liste", "Spalten"), 0);
    EXPECT_EQ(grid->GetColumnLayout(), before);
  }
}

}  // namespace gridtest
