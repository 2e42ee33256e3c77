// One element list on the real list control: filled from the model with
// row 0 selected but the current configuration kept, selection by exact
// name, showing a tab without selection.
#include "PagesTestSupport.h"
#include "hmqt/ControlHost.h"
#include "pages/CTabKatalogDlg.h"
#include "tabulo.h"

namespace {

using merulin::CTabKatalogDlg;

class TabKatalog : public pagestest::WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    // The control has to be registered before a test creates a dialog that hosts it.
    Register(HM_TABULO_PATH);
  }
  // The ASSERTs leave only this helper, so a test runs on after a failure here.
  void Make(const char* kind, const char* name, double u, const char* description) {
    ASSERT_TRUE(doc.NewCfg(kind, "AW", name, 0.13, 0.04)) << name;
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    element->put_Description(com::Bstr(description).get());
    element->put_ThermalRating(com::Variant(u));
  }
  // Reads the cell back from the control itself, not from the document; rows and columns count
  // from 0, so (1, 0) is the second element's name.
  std::string Cell(CTabKatalogDlg& list, long row, long column) {
    _DTabuloClient c(list.List()->dispatch());
    com::ComPtr<IDispatch> found;
    c.GetRow(row, found.GetAddressOf());
    com::ComPtr<ITabuRow> r;
    EXPECT_EQ(found.As(r), S_OK);
    com::Variant v;
    r->get_Value(column, &v);
    return merulin::AsText(v);
  }
};

TEST_F(TabKatalog, FillSelectsTheFirstRowButKeepsTheCurrentConfiguration) {
  Make("wall", "AW1", 0.283, "Ziegel");
  Make("wall", "AW2", 0.5, "Beton");
  Make("roof", "DA1", 0.2, "Sparren");
  // Current and first row must differ here, or a fill that overwrote the current configuration
  // would go unnoticed.
  doc.SetCurCfg("AW2");
  CTabKatalogDlg walls(doc, "WallCfg");
  ASSERT_TRUE(walls.OnInitDialog());
  walls.FillConfigList();
  EXPECT_EQ(walls.GetSelectedCfg(), "AW1");
  EXPECT_EQ(doc.GetCurCfg(), "AW2");
  EXPECT_EQ(Cell(walls, 0, 2), "Ziegel");
  EXPECT_EQ(Cell(walls, 1, 0), "AW2");
  _DTabuloClient c(walls.List()->dispatch());
  LONG rows = 0;
  c.get_RowCount(&rows);
  // Three elements exist, but the roof DA1 does not belong in a WallCfg list.
  EXPECT_EQ(rows, 2);

  // Exact names only; outside a fill the selection becomes current.
  EXPECT_FALSE(walls.SetSelectedConfig("aw1"));
  EXPECT_TRUE(walls.SetSelectedConfig("AW2"));
  EXPECT_EQ(walls.GetSelectedCfg(), "AW2");
  // AW2 was current already, so only this step back to AW1 shows that a selection reaches the
  // document.
  walls.SetSelectedConfig("AW1");
  EXPECT_EQ(doc.GetCurCfg(), "AW1");
}

TEST_F(TabKatalog, ShowingATabWithoutSelectionEmptiesTheCurrentConfiguration) {
  Make("wall", "AW1", 0.283, "Ziegel");
  CTabKatalogDlg roofs(doc, "RoofCfg");
  ASSERT_TRUE(roofs.OnInitDialog());
  roofs.FillConfigList();
  EXPECT_EQ(roofs.GetSelectedCfg(), "");
  EXPECT_EQ(doc.GetCurCfg(), "AW1");
  // The fill left AW1 current; showing the tab is what carries its empty selection into the
  // document.
  roofs.OnShowWindow(true);
  EXPECT_EQ(doc.GetCurCfg(), "");
}

}  // namespace
