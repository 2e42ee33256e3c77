// The corner temperature field against references: the relaxation core on
// the two-dimensional validation case 1 of EN ISO 10211, the independence of
// the corner's temperature factor from the element size, the physical
// ordering of the factor, the verdicts read from the field, and a run that
// reaches its cap of sweeps.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "TestWalls.h"
#include "lamello/CCornerCalculation.h"
#include "lamello/CDrawing.h"
#include "lamello/LamelloStrings.h"

namespace lamello {
namespace {

using test::Layer;
using test::LogCapture;

// EN ISO 10211, validation case 1: half of a square column, 1 m wide and
// 2 m high; 20 degC on the top edge, 0 degC on the left and bottom edges,
// the right edge (the column's axis) adiabatic. Analytic solution, the
// full column being 2 m wide with 0 degC on both sides:
//   T(x, y) = sum over odd n of 4 * 20 / (n pi) * sin(n pi x / 2)
//             * sinh(n pi y / 2) / sinh(n pi)
double ColumnReference(double x, double y) {
  const double pi = 3.14159265358979323846;
  double T = 0;
  for (int n = 1; n < 2000; n += 2) {
    const double a = n * pi * y / 2, b = n * pi;
    // sinh(a) / sinh(b) without overflow
    const double ratio = std::exp(a - b) * (1 - std::exp(-2 * a)) / (1 - std::exp(-2 * b));
    T += 80 / (n * pi) * std::sin(n * pi * x / 2) * ratio;
  }
  return T;
}

// Test-only grid builder: the column on a square grid of 1/40 m, node
// index r * K + j with r counting along x (41 columns) and j along y
// (81 rows). Links as in the corner grid: 0 +y, 1 -x, 2 -y, 3 +x. The
// adiabatic edge takes half the conductance along it (its element is half
// as wide).
CCornerCalculation ValidationColumn(int perMetre) {
  const int nx = perMetre, ny = 2 * perMetre, K = ny + 1;
  std::vector<CCornerNode> nodes(static_cast<std::size_t>((nx + 1) * K));
  std::vector<CConductorSet> sets(3);
  sets[1].c = {1, 1, 1, 1};
  sets[2].c = {0.5, 1, 0.5, 0};
  for (int r = 0; r <= nx; ++r) {
    for (int j = 0; j <= ny; ++j) {
      CCornerNode& n = nodes[r * K + j];
      n.x = static_cast<float>(r * 1000.0 / perMetre);
      n.y = static_cast<float>(j * 1000.0 / perMetre);
      n.link = {j < ny ? r * K + j + 1 : -1, r > 0 ? (r - 1) * K + j : -1, j > 0 ? r * K + j - 1 : -1,
                r < nx ? (r + 1) * K + j : -1};
      n.fixed = r == 0 || j == 0 || j == ny;
      n.T = (j == ny && r > 0) ? 20 : 0;
      n.conductors = n.fixed ? 0 : (r == nx ? 2 : 1);
    }
  }
  CCornerCalculation grid;
  grid.AdoptGrid(std::move(nodes), std::move(sets), nx + 1, K, static_cast<float>(1000.0 / perMetre));
  return grid;
}

TEST(LamelloCornerField, IsoValidationCaseOneWithinATenthOfAKelvin) {
  constexpr int perMetre = 40;
  CCornerCalculation grid = ValidationColumn(perMetre);
  ASSERT_TRUE(grid.IsBuilt());
  int sweeps = 0;
  while (grid.Sweep() > 0 && sweeps < 20000) ++sweeps;
  ASSERT_TRUE(grid.IsConverged());
  const int K = 2 * perMetre + 1;
  int points = 0;
  // The 28 reference points of the 0.25 m grid off the fixed edges.
  for (int i = 1; i <= 4; ++i) {
    for (int k = 1; k <= 7; ++k) {
      const double x = 0.25 * i, y = 0.25 * k;
      const int node = (i * perMetre / 4) * K + k * perMetre / 4;
      EXPECT_NEAR(grid.Nodes()[node].T, ColumnReference(x, y), 0.1) << "x " << x << " y " << y;
      ++points;
    }
  }
  EXPECT_EQ(points, 28);
  // The reference itself: on the axis half-way up the top quarter the
  // column is at about 15.1 degC, at the bottom quarter about 0.9 degC.
  EXPECT_NEAR(ColumnReference(1.0, 1.75), 15.1, 0.1);
  EXPECT_NEAR(ColumnReference(1.0, 0.25), 0.9, 0.1);
}

// The records of a calculated wall and the corner field relaxed on them,
// with element size h (0: the model's own).
struct Field {
  std::vector<CLayerRecord> records;
  CCornerCalculation corner;
  double thetaI = 0, thetaE = 0;
  double F(int node) const { return (corner.Nodes()[node].T - thetaE) / (thetaI - thetaE); }
};

void Relax(Field& field, const std::vector<Layer>& layers, float h = 0) {
  CDrawing wall;
  test::Fill(wall, layers);
  ASSERT_TRUE(wall.calculate());
  field.records = wall.layers;
  field.thetaI = wall.layers.front().T1;
  field.thetaE = wall.layers.back().T2;
  ASSERT_TRUE(field.corner.SetLayers(field.records));
  if (h > 0) {
    ASSERT_TRUE(field.corner.SetH(h));
  }
  int progress = 0;
  ASSERT_TRUE(field.corner.Build_FiniteElement_Model(progress));
  while (progress > 0 && field.corner.SweepCount() < 5000) progress = field.corner.Sweep();
  ASSERT_TRUE(field.corner.IsConverged());
}

const std::vector<Layer> kPlasteredBrick300 = {{"Kalkgipsputz", 15, 0.70, 10}, {"Vollziegel", 300, 0.50, 10}};

TEST(LamelloCornerField, HalvingTheElementChangesTheFactorByLessThanHalfAHundredth) {
  Field coarse, fine;
  Relax(coarse, kPlasteredBrick300);
  ASSERT_FLOAT_EQ(coarse.corner.H(), 4.5f);  // 315 mm with a 15 mm layer: 315 / 70
  Relax(fine, kPlasteredBrick300, coarse.corner.H() / 2);
  // D = 315 mm + 2h: 324 / 4.5 = 72 rows, 319.5 / 2.25 = 142 rows.
  ASSERT_EQ(coarse.corner.M(), 72);
  ASSERT_EQ(fine.corner.M(), 142);
  const double fCoarse = coarse.F(coarse.corner.CornerNode());
  const double fFine = fine.F(fine.corner.CornerNode());
  EXPECT_LT(std::fabs(fCoarse - fFine), 0.005) << fCoarse << " " << fFine;

  // Far from the corner the surfaces are those of the one-dimensional
  // profile: the inner surface at the square end of each leg (row m - 1,
  // node m - 1 of the first leg and node K - m of the second), and the
  // outer surface there too (row 1, nodes 1 and K - 2).
  for (const Field* f : {&coarse, &fine}) {
    const CCornerCalculation& c = f->corner;
    const int m = c.M(), K = c.K();
    const double inside = f->records[1].T1, outside = f->records.back().T1;
    EXPECT_NEAR(c.Nodes()[(m - 1) * K + m - 1].T, inside, 0.05);
    EXPECT_NEAR(c.Nodes()[(m - 1) * K + K - m].T, inside, 0.05);
    EXPECT_NEAR(c.Nodes()[K + 1].T, outside, 0.05);
    EXPECT_NEAR(c.Nodes()[K + K - 2].T, outside, 0.05);
  }
}

TEST(LamelloCornerField, TheFactorFallsAsExpectedPhysically) {
  struct Case {
    const char* wall;
    std::vector<Layer> layers;
    double oldReported;   // what the former model reported (its stop rule, its corner node)
    double oldConverged;  // the former model relaxed to the end, read at its inner-surface corner node
  } cases[] = {
      // Former model: 9.18 degC at its stop after 289 sweeps; relaxed to
      // the end 7.39 degC at the inner surface's corner node.
      {"plastered brick", kPlasteredBrick300, 19.1796 / 30, 17.3855 / 30},
      // Former model: 16.78 degC at its stop; relaxed 17.38 degC. Its fixed
      // inner surface row kept the corner warm.
      {"three layers", {{"Putz", 100, 0.7, 10}, {"Mauerwerk", 100, 0.5, 10}, {"Daemmung", 100, 0.04, 1}},
       26.7807 / 30, 27.3832 / 30},
  };
  for (const Case& c : cases) {
    Field field;
    Relax(field, c.layers);
    const double f = field.F(field.corner.CornerNode());
    EXPECT_LT(f, c.oldReported) << c.wall;
    EXPECT_LT(f, c.oldConverged) << c.wall;
    // Above the factor of the outside surface, and below that of the plain
    // inside surface.
    const double outsideSurface = (field.records.back().T1 - field.thetaE) / (field.thetaI - field.thetaE);
    const double insideSurface = (field.records[1].T1 - field.thetaE) / (field.thetaI - field.thetaE);
    EXPECT_GT(f, outsideSurface) << c.wall;
    EXPECT_LT(f, insideSurface) << c.wall;
    // The outer corner juts into the outside air: colder than the plain
    // outside surface, warmer than the air.
    const double outerCorner = field.corner.Nodes()[field.corner.OuterCornerNode()].T;
    EXPECT_LT(outerCorner, field.records.back().T1) << c.wall;
    EXPECT_GT(outerCorner, field.thetaE) << c.wall;
  }

  // Insulation added outside raises the factor.
  Field bare, insulated;
  Relax(bare, kPlasteredBrick300);
  std::vector<Layer> withInsulation = kPlasteredBrick300;
  withInsulation.push_back({"EPS 035", 60, 0.035, 60});
  withInsulation.push_back({"Kalkzementputz", 10, 1.0, 35});
  Relax(insulated, withInsulation);
  EXPECT_GT(insulated.F(insulated.corner.CornerNode()), bare.F(bare.corner.CornerNode()) + 0.1);
}

TEST(LamelloCornerField, VerdictsReadTheRelaxedCorner) {
  struct Case {
    const char* wall;
    std::vector<Layer> layers;
    int text, state;
  } cases[] = {
      // f about 0.58: too small.
      {"plastered brick", kPlasteredBrick300, 210, 2},
      // 60 mm EPS outside: f about 0.81 at 14.2 degC, in order.
      {"plastered brick with EPS",
       {{"Kalkgipsputz", 15, 0.70, 10},
        {"Vollziegel", 300, 0.50, 10},
        {"EPS 035", 60, 0.035, 60},
        {"Kalkzementputz", 10, 1.0, 35}},
       209,
       1},
      // Porous brick 365 mm, lambda 0.27: f about 0.73, 13.3 degC at the
      // corner under the check's -5 / 20 degC: in order. (The former model
      // read 13.77 degC, f 0.79: text 209.)
      {"porous brick",
       {{"Kalkgipsputz", 15, 0.70, 10}, {"Hochlochziegel", 365, 0.27, 10}, {"Kalkzementputz", 20, 1.0, 35}},
       209,
       1},
  };
  for (const Case& c : cases) {
    CDrawing wall;
    test::Fill(wall, c.layers);
    const double thetaC = wall.CornerTemperatureValue();
    ASSERT_GT(thetaC, -100) << c.wall;
    const auto corner = wall.CornerModel();
    ASSERT_TRUE(corner);
    EXPECT_EQ(thetaC, corner->Nodes()[corner->CornerNode()].T) << c.wall;
    const double f = (thetaC + 5) / 25;  // the field is worked out at -5 / 20 degC
    EXPECT_EQ(wall.State(), c.state) << c.wall;
    EXPECT_EQ(wall.AnalyseText(), FormatLamelloString(c.text, CornerConditions::Shown(f))) << c.wall;
  }
}

// The host sends an element's layers again for every drawing, and draws
// its corner in several controls: a wall model with the same records (the
// same one made anew, another one, the same layers under another climate)
// takes the settled field instead of relaxing the same grid again, with the
// same corner and verdict; other
// records (an outside surface resistance, a thickness) relax a field of
// their own.
TEST(LamelloCornerField, TheSameLayersSentAgainTakeTheSettledField) {
  CDrawing wall;
  test::Fill(wall, kPlasteredBrick300);
  const double thetaC = wall.CornerTemperatureValue();
  const auto settled = wall.CornerModel();
  ASSERT_TRUE(settled && settled->IsConverged());
  const int state = wall.State();
  const std::string text = wall.AnalyseText();

  test::Fill(wall, kPlasteredBrick300);
  ASSERT_TRUE(wall.calculate());
  EXPECT_EQ(wall.CornerModel(), nullptr);  // until the corner is asked for
  EXPECT_EQ(wall.CornerTemperatureValue(), thetaC);
  EXPECT_EQ(wall.CornerModel().get(), settled.get());
  EXPECT_EQ(wall.State(), state);
  EXPECT_EQ(wall.AnalyseText(), text);
  CDrawing another;
  test::Fill(another, kPlasteredBrick300);
  EXPECT_EQ(another.CornerTemperatureValue(), thetaC);
  EXPECT_EQ(another.CornerModel().get(), settled.get());
  EXPECT_EQ(another.AnalyseText(), text);
  // The same layers in a room of higher humidity (another section's
  // climate): the Glaser check writes other vapour pressures into the
  // records, the grid is the same.
  CDrawing humid;
  test::Fill(humid, kPlasteredBrick300);
  humid.dewClimate.insideHumidity = 65;
  ASSERT_TRUE(humid.calculate());
  ASSERT_NE(humid.CornerRecords(), another.CornerRecords());
  EXPECT_EQ(humid.CornerTemperatureValue(), thetaC);
  EXPECT_EQ(humid.CornerModel().get(), settled.get());
  EXPECT_EQ(humid.CornerTemperatureFactor(), another.CornerTemperatureFactor());

  std::vector<Layer> thicker = kPlasteredBrick300;
  thicker[1].d = 365;
  for (const auto& [layers, rse] : {std::pair{kPlasteredBrick300, 0.08}, std::pair{thicker, 0.04}}) {
    test::Fill(wall, layers, 0.25, rse);
    const double other = wall.CornerTemperatureValue();
    EXPECT_NE(wall.CornerModel().get(), settled.get());
    EXPECT_NE(other, thetaC);
    // The same as a field relaxed on its own.
    CCornerCalculation alone;
    alone.SetLayers(wall.CornerRecords());
    int progress = 0;
    ASSERT_TRUE(alone.Build_FiniteElement_Model(progress));
    while (progress > 0) progress = alone.Sweep();
    EXPECT_EQ(other, alone.Nodes()[alone.CornerNode()].T);
  }
}

TEST(LamelloCornerField, ARunThatReachesItsCapHasNotConverged) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, kPlasteredBrick300);
  wall.maxSweeps = 5;
  ASSERT_TRUE(wall.calculate());
  log.Lines();
  ASSERT_TRUE(wall.CalculateCorner());
  const auto corner = wall.CornerModel();
  ASSERT_TRUE(corner);
  EXPECT_FALSE(corner->IsConverged());
  EXPECT_EQ(corner->SweepCount(), 5);
  const auto lines = log.Lines();
  auto has = [&lines](int level, const std::string& text) {
    for (const test::LogLine& l : lines)
      if (l.level == level && l.text == text) return true;
    return false;
  };
  EXPECT_TRUE(has(4, "CDrawing::DrawCornerTemperature - iteration exceeded maximum - calculation failed"));
  EXPECT_TRUE(has(5, "CCornerCalculation::FindIsolines - model not calculated"));
  // No corner temperature is read from an unsettled field: the verdict is
  // that of the plain inside surface (11.77 degC at 20 / -10 degC, f 0.73:
  // 13.2 degC under the check's -5 / 20 degC).
  EXPECT_TRUE(has(3, "CDrawing::GetCornerTemperature - invalid model or calculation failed"));
  EXPECT_EQ(wall.GetCornerTemperature(), -999);
  EXPECT_TRUE(corner->Isolines().empty());
  EXPECT_EQ(wall.AnalyseText(), FormatLamelloString(209, (wall.layers[1].T1 + 10) / 30));
}

}  // namespace
}  // namespace lamello
