// The layer rows' values: thickness unit, conversions, rounding, Sd,
// group options, caption.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "layers/LayerValues.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace merulin;

TEST(LayerValues, ThicknessUnitTitleDecimalsAndConversions) {
  struct Case {
    long profile;
    const char* title;
    int decimals;
    double model, catalogue;  // 0.175 m and 17.5 cm shown
  };
  // The profile number acts as units per metre: 0.175 m times 10 gives 1.75, and 17.5 cm gives the
  // same figure by way of metres. The 7 row shows that a positive number without a known title
  // still converts (0.175 * 7 = 1.225), with an empty title and -1 decimals.
  const Case cases[] = {{1, "Dicke [m]", 4, 0.175, 0.175},
                        {10, "Dicke [dm]", 3, 1.75, 1.75},
                        {100, "Dicke [cm]", 2, 17.5, 17.5},
                        {1000, "Dicke [mm]", 2, 175, 175},
                        {7, "", -1, 1.225, 1.225}};
  for (const Case& c : cases) {
    const ThicknessUnit unit(c.profile);
    EXPECT_EQ(unit.ColumnTitle(), c.title) << c.profile;
    EXPECT_EQ(unit.Decimals(), c.decimals) << c.profile;
    EXPECT_NEAR(unit.FromMetres(0.175), c.model, 1e-12) << c.profile;
    EXPECT_NEAR(unit.FromCentimetres(17.5), c.catalogue, 1e-12) << c.profile;
    EXPECT_NEAR(unit.ToMetres(unit.FromMetres(0.16)), 0.16, 1e-15);
    EXPECT_NEAR(unit.ToCentimetres(unit.FromMetres(0.16)), 16.0, 1e-12);
  }
}

TEST(LayerValues, AnUnusableUnitIsMillimetresWithAWarning) {
  QCoreApplication::setApplicationName("MerulinLayersTest");
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinLayersTest", "Merulin Layers Test");
  // Zero and a negative number both fall back to 1000, unlike the unlisted but positive 7 above.
  for (long bad : {0L, -10L}) {
    const ThicknessUnit unit(bad);
    EXPECT_EQ(unit.Value(), 1000);
    EXPECT_EQ(unit.ColumnTitle(), "Dicke [mm]");
  }
  // One line per constructed unit; reading the value and title adds none.
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, 4);
  EXPECT_EQ(lines[0].text, "CWallstructureLayerDlg::OnInitDialog - thickness unit 0 unusable, 1000 (mm) taken");
}

TEST(LayerValues, RoundingSdAndCaption) {
  EXPECT_EQ(RoundedWhole(4.6), 5);
  EXPECT_EQ(RoundedWhole(0.4), 0);
  // An exact half goes up; rounding half to even would give 2.
  EXPECT_EQ(RoundedWhole(2.5), 3);
  // With a first argument of 0 the product is shown, 20 * 0.2 = 4.0; a nonzero one, as in the next
  // line, replaces it.
  EXPECT_DOUBLE_EQ(ShownSd(0.0, 20, 0.2), 4.0);
  EXPECT_DOUBLE_EQ(ShownSd(0.5, 20, 0.2), 0.5);
  // The thickness must be in metres: 300 mm become 0.3, and 5 * 0.3 = 1.5.
  EXPECT_DOUBLE_EQ(ShownSd(0.0, 5, ThicknessUnit(1000).ToMetres(300)), 1.5);
  // The caption takes a thickness already in the unit and pads it to that unit's decimals, so
  // 172.5 reads 172.50.
  EXPECT_EQ(ThicknessUnit(1000).Caption("Hauptschicht", 160 + 12.5), "Hauptschicht (172.50 mm)");
  EXPECT_EQ(ThicknessUnit(1).Caption("Balken", 0.1725), "Balken (0.1725 m)");
  EXPECT_EQ(ThicknessUnit(10).Caption("Balken", 1.725), "Balken (1.725 dm)");
  EXPECT_EQ(ThicknessUnit(7).Caption("Balken", 1.0), "");
}

TEST(LayerValues, GroupOptionsOnceUnhiddenSortedIgnoringCase) {
  EXPECT_EQ(GroupOptions({"Beton", "dämmstoffe", "Beton", "Beton"}, {}),
            (std::vector<std::string>{"Beton", "dämmstoffe"}));
  EXPECT_EQ(GroupOptions({"putze", "Beton", "Holz", "Dämmstoffe"}, {"Holz"}),
            (std::vector<std::string>{"Beton", "Dämmstoffe", "putze"}));
  // Hiding compares names exactly, so "beton" does not hide "Beton", although sorting ignores
  // case.
  EXPECT_EQ(GroupOptions({"Beton"}, {"beton"}), (std::vector<std::string>{"Beton"}));
}

}  // namespace
