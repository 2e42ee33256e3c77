// The wall model: calculation driver, derived results, layer table and
// condensation humidities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "LogCapture.h"
#include "TestWalls.h"
#include "corelet/DString.h"
#include "lamello/CDrawing.h"
#include "lamello/CPsychrometrics.h"

namespace lamello {
namespace {

using test::LogCapture;
using test::LogLine;

// Every query of a wall without records must give a harmless answer: state 0, empty text, zero
// amounts, and -999 for the two humidities, where 0 could pass for a result.
TEST(LamelloWallModel, WithoutLayersNothingIsCalculated) {
  LogCapture log;
  CDrawing wall;
  EXPECT_FALSE(wall.calculate());
  EXPECT_TRUE(log.Has(4, "CDrawing::calculate - no layers given"));
  EXPECT_FALSE(wall.IsCalculated());
  EXPECT_EQ(wall.State(), 0);
  EXPECT_EQ(wall.AnalyseText(), "");
  EXPECT_EQ(wall.DewInWall(), 0);
  EXPECT_EQ(wall.Evaporated(), 0);
  // The returned lines are dropped on purpose: the call empties the capture of what calculate and
  // the queries above logged, so that exactly two lines can be expected below.
  log.Lines();
  EXPECT_EQ(wall.GetCondensationHumidity(), -999);
  EXPECT_EQ(wall.GetCornerCondensationHumidity(), -999);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{5, "CDrawing::GetCondensationHumidity - no wall"}));
  EXPECT_EQ(lines[1], (LogLine{5, "CDrawing::GetCornerCondensationHumidity - no wall"}));
  zel::DString table;
  EXPECT_FALSE(wall.GetFormatedLayerData(table));
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(log.Has(3, "CDrawing::GetFormatedLayerData - calculating layers failed"));
}

TEST(LamelloWallModel, SizeMakesSurfacesAndMarks) {
  CDrawing wall;
  // One layer gives three records, the layer between its two surfaces, and as the sole layer it
  // carries both the first and the last mark.
  wall.SetSize(1);
  ASSERT_EQ(wall.layers.size(), 3u);
  EXPECT_EQ(wall.layers[0].kind, KIND_INSIDE_SURFACE);
  EXPECT_EQ(wall.layers[2].kind, KIND_OUTSIDE_SURFACE);
  EXPECT_EQ(wall.layers[0].d, 20);
  EXPECT_TRUE(wall.layers[1].firstLayer);
  EXPECT_TRUE(wall.layers[1].lastLayer);
  EXPECT_TRUE(wall.layers[1].sdDerived);
  // Size 0 leaves no surface records behind either, so an empty list is what a wall without layers
  // looks like.
  wall.SetSize(0);
  EXPECT_TRUE(wall.layers.empty());
}

TEST(LamelloWallModel, DriverResultsAndMark) {
  CDrawing wall;
  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  // Must be asked before State(), which runs the calculation itself and thereby sets the mark.
  EXPECT_FALSE(wall.IsCalculated());
  EXPECT_EQ(wall.State(), 3);  // calculates when needed
  EXPECT_TRUE(wall.IsCalculated());
  double sum = 0;
  for (const CLayerRecord& r : wall.layers) sum += r.condensate;
  // Compared exactly, without a tolerance: the total has to be the plain sum over the records.
  EXPECT_EQ(wall.DewInWall(), sum);
  EXPECT_NEAR(wall.DewInWall(), 3.7696, 3.7696e-3);  // worked out in StandardClimateWallsTest
  EXPECT_EQ(wall.Tmax(), 20);
  EXPECT_EQ(wall.Tmin(), -10);
  EXPECT_EQ(wall.TemperatureRange(), 30);
  // The axis top is rounded up in steps of 200 Pa: 2338.8 / 200 = 11.7, so 12 steps give 2400.
  EXPECT_EQ(wall.Pmax(), 2400);  // ps(20 degC) = 2338.8 Pa
  // The records come back with their results and corrections.
  EXPECT_GT(wall.layers[1].Z, 0);
  EXPECT_NEAR(wall.layers[1].Z, 1.8769e5, 0.0002e5);  // plasterboard: sd 0.125 m * N 1.50153e6
  // The surface record gets a conductivity that reproduces its resistance: d is 20 mm and Ri is
  // 0.25, so 0.02 / 0.25 = 0.08 W/(m K).
  EXPECT_DOUBLE_EQ(wall.layers[0].lambda, 0.02 / 0.25);
  wall.Invalidate();
  EXPECT_FALSE(wall.IsCalculated());
}

TEST(LamelloWallModel, OutsideWarmerThanInsideStillCalculates) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  // Set after Fill but before the first calculation, so no further Invalidate is needed for it to
  // count.
  wall.dewClimate = {30, 50, 20, 50, 1440};
  ASSERT_TRUE(wall.calculate());
  EXPECT_EQ(wall.Tmax(), 30);
  EXPECT_EQ(wall.Tmin(), 20);
  EXPECT_EQ(wall.TemperatureRange(), 10);
  bool noted = false;
  // Matches the level and the start of the text, leaving the rest of the wording free to change.
  for (const LogLine& l : log.Lines())
    if (l.level == 6 && l.text.rfind("CDrawing::calculate", 0) == 0) noted = true;
  EXPECT_TRUE(noted);
}

TEST(LamelloWallModel, PressureAxisTopIsTheNextMultipleOf200) {
  // An exact multiple stays as it is (2000), the smallest excess moves up a whole step (2000.5 to
  // 2200), and 0 stays 0.
  struct Case {
    double ps, top;
  } cases[] = {{1930, 2000}, {2000, 2000}, {2000.5, 2200}, {2338.8, 2400}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(CDrawing::PressureAxisTop(c.ps), c.top) << c.ps;
}

TEST(LamelloWallModel, SummerDiffusionKindIsRefused) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  ASSERT_TRUE(wall.calculate());
  // Calculating alone chooses no drawing type; -1 stands until one is set.
  EXPECT_EQ(wall.DrawingType(), -1);
  EXPECT_TRUE(wall.SetDrawingType(3));
  EXPECT_FALSE(wall.SetDrawingType(2));
  // The refused call must leave the type chosen before it in place.
  EXPECT_EQ(wall.DrawingType(), 3);
  EXPECT_TRUE(log.Has(5, "CDrawing::SetDrawingType - SUMMER_STEAM_DIFUSSION not supported"));
}

TEST(LamelloWallModel, LayerTableIsTabSeparated) {
  CDrawing wall;
  test::Fill(wall, {{"Beton", 200, 2.0, 80}});
  zel::DString table;
  // No calculate() comes first: the table call has to bring the results up to date itself.
  ASSERT_TRUE(wall.GetFormatedLayerData(table));
  const std::string& text = table.getstr();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);  // header and records 0, 1, 2
  EXPECT_EQ(lines[0],
            "layer\tName\tThickness cm\tLamda W/mK\tHeatTransmitResistant K/W\tMue1\tMue2\tSd\tTi\tTa\t"
            "SaturationPressure_I\tSaturationPressure_A\tPartialPressure_I\tPartialPressure_A\tDew");
  for (const std::string& l : lines) {
    // 14 tabs separate the 15 columns named in the header, so a tab inside a value would show up
    // here as well.
    EXPECT_EQ(std::count(l.begin(), l.end(), '\t'), 14) << l;
    EXPECT_NE(l.back(), '\t');
  }
  // Thickness is converted from 200 mm to 20 cm, the resistance is 0.2 / 2.0 = 0.1 and Sd is 0.2 m
  // * 80 = 16 m; the temperature and pressure columns after that are not compared.
  EXPECT_EQ(lines[2].rfind("1\tBeton\t20\t2\t0.1\t80\t80\t16\t", 0), 0u) << lines[2];
  EXPECT_EQ(lines[1].substr(0, 2), "0\t");
  EXPECT_EQ(lines[3].substr(0, 2), "2\t");
}

TEST(LamelloWallModel, CondensationHumidities) {
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  // This call also triggers the calculation, so layers[1].T1 can be read further down.
  const double surface = wall.GetCondensationHumidity();
  // The inside air condenses on the surface when its vapour pressure
  // reaches ps of the surface: 2076.0 / 2338.8 Pa at 18.09 degC.
  EXPECT_NEAR(surface, 100 * 2076.0 / 2338.8, 0.01);
  CPsychrometrics air;
  double psSurface = 0, psAir = 0;
  air.SaturationPressure(wall.layers[1].T1, psSurface);
  air.SaturationPressure(20, psAir);
  // Repeats the check with the model's own unrounded surface temperature, which allows a far
  // tighter tolerance than the rounded hand figures.
  EXPECT_NEAR(surface, 100 * psSurface / psAir, 1e-6);

  // In the corner the surface is colder: a lower humidity already condenses.
  const double corner = wall.GetCornerCondensationHumidity();
  const double thetaC = wall.GetCornerTemperature();
  // Stops the test when no usable corner temperature came back, before it goes into the saturation
  // pressure.
  ASSERT_GT(thetaC, -100);
  double psCorner = 0;
  air.SaturationPressure(thetaC, psCorner);
  EXPECT_NEAR(corner, 100 * psCorner / psAir, 1e-6);
  EXPECT_LT(corner, surface);
}

}  // namespace
}  // namespace lamello
