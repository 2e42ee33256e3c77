// The corner temperature model: grid, reuse, relaxation, isolines, and the
// corner check of DIN 4108-2 with its verdict.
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
using test::LogLine;

// The records of a calculated wall, as the corner model receives them.
std::vector<CLayerRecord> CalculatedRecords(const std::vector<Layer>& layers) {
  CDrawing wall;
  test::Fill(wall, layers);
  EXPECT_TRUE(wall.calculate());
  return wall.layers;
}

const std::vector<Layer> kThreeLayers300 = {
    {"Putz", 100, 0.7, 10}, {"Mauerwerk", 100, 0.5, 10}, {"Daemmung", 100, 0.04, 1}};

TEST(LamelloCorner, GridSizeFollowsTheThinnestLayer) {
  // The legs are as long as the corner needs: the inner surface of each
  // runs max(3 D, 1000 mm) beyond the inner corner, so P = 1 + ceil(max(3 D,
  // 1000) / D) thicknesses along the outer surface, L = P + 1, and
  // K = (L - 1 + P) m (formerly P = L = 2 and K = 3m, whose second leg had
  // no inner surface beyond the corner at all).
  struct Case {
    std::vector<Layer> layers;
    float h;
    int m, P, K, N;
  } cases[] = {
      // 300 mm of layers all 20 mm or thicker: h = 300 * 0.02 = 6 mm,
      // D = 300 + 2h = 312 mm, m = 52; 1000 / 312 = 3.2: P = 5, K = 10m.
      {kThreeLayers300, 6.0f, 52, 5, 520, 27040},
      // a 15 mm layer: h = 300 / 70 mm; D / h = 72; 1000 / 308.6 = 3.2.
      {{{"Putz", 15, 0.7, 10}, {"Mauerwerk", 285, 0.5, 10}}, static_cast<float>(300.0 / 70), 72, 5, 720, 51840},
      // 20 mm: 20 * 0.02 = 0.4, at least 0.5 mm; D = 21 mm, m = 42;
      // 1000 / 21 = 47.6: P = 49, K = 98m.
      {{{"Platte", 20, 0.25, 10}}, 0.5f, 42, 49, 4116, 172872},
      // 500 mm: h = 10 mm, D = 520 mm, m = 52; 3 D beats 1 m: P = 4, K = 8m.
      {{{"Ziegel", 500, 0.5, 10}}, 10.0f, 52, 4, 416, 21632},
  };
  for (const Case& c : cases) {
    CCornerCalculation corner;
    ASSERT_TRUE(corner.SetLayers(CalculatedRecords(c.layers)));
    EXPECT_FLOAT_EQ(corner.H(), c.h);
    int progress = -1;
    ASSERT_TRUE(corner.Build_FiniteElement_Model(progress));
    EXPECT_EQ(progress, 250);
    EXPECT_EQ(corner.M(), c.m);
    EXPECT_EQ(corner.P(), c.P);
    EXPECT_EQ(corner.L(), c.P + 1);
    EXPECT_EQ(corner.K(), c.K);
    EXPECT_EQ(corner.N(), c.N);
    EXPECT_EQ(static_cast<int>(corner.Nodes().size()), c.N);
    // The corner temperature is read at the corner node of the inner
    // surface (row m - 1) whatever m is, the outer one at the corner of the
    // outer surface (row 1; row 0 holds the outside air). Node P m of a row
    // is its corner: both lie on the diagonal through the outer corner.
    EXPECT_EQ(corner.CornerNode(), (c.m - 1) * c.K + c.P * c.m);
    EXPECT_EQ(corner.OuterCornerNode(), c.K + c.P * c.m);
    const CCornerNode& in = corner.Nodes()[corner.CornerNode()];
    const CCornerNode& out = corner.Nodes()[corner.OuterCornerNode()];
    EXPECT_NEAR(in.x, (c.m - 1) * c.h, 1e-3);
    EXPECT_NEAR(out.x, c.h, 1e-3);
    EXPECT_NEAR(in.x + in.y, out.x + out.y, 1e-3);
    EXPECT_FALSE(in.fixed);
    EXPECT_FALSE(out.fixed);
    // Neighbourhoods repeat: a few shared conductor sets serve the grid
    // (formerly fewer than 40; the conductances now come from the band
    // between two rows, so a row straddling a layer boundary and the
    // surface rows bring sets of their own: still a few dozen).
    EXPECT_LT(corner.ConductorSetCount(), 80u);
  }
}

TEST(LamelloCorner, ReversedCopyWithSwappedFacesAndBorrowedLambda) {
  const auto records = CalculatedRecords(test::TimberFrameWithRetarder());
  CCornerCalculation corner;
  corner.SetLayers(records);
  const auto& rev = corner.Layers();
  ASSERT_EQ(rev.size(), records.size());
  EXPECT_EQ(rev.front().kind, KIND_OUTSIDE_SURFACE);
  EXPECT_EQ(rev.front().T1, records.back().T2);  // outside air
  EXPECT_EQ(rev.front().T2, records.back().T1);  // outer surface
  EXPECT_EQ(rev.back().T2, records.front().T1);  // inside air
  // The foil has no lambda: it takes the larger of its neighbours'.
  EXPECT_EQ(rev[3].name, "PE-Folie");
  EXPECT_EQ(rev[3].lambda, 0.25);
}

TEST(LamelloCorner, UnchangedInputReusesTheGrid) {
  LogCapture log;
  auto records = CalculatedRecords(kThreeLayers300);
  CCornerCalculation corner;
  corner.SetLayers(records);
  int progress = 0;
  ASSERT_TRUE(corner.Build_FiniteElement_Model(progress));
  EXPECT_EQ(progress, 250);
  log.Lines();

  struct Case {
    double lambdaChange, t1Change;
    bool reused;
  } cases[] = {{0, 0, true}, {1.0e-6, 0, true}, {0, -1.0e-6, true}, {1.2e-6, 0, false}, {0, 2e-6, false}};
  for (const Case& c : cases) {
    auto changed = records;
    changed[2].lambda += c.lambdaChange;
    changed[2].T1 += c.t1Change;
    ASSERT_TRUE(corner.SetLayers(changed));
    ASSERT_TRUE(corner.Build_FiniteElement_Model(progress));
    EXPECT_EQ(progress, c.reused ? 0 : 250) << c.lambdaChange << " " << c.t1Change;
    EXPECT_EQ(log.Has(6, "CCornerCalculation::SetLayers - nothing changed -> using previous calculation."),
              c.reused);
    corner.SetLayers(records);  // back to the first input (rebuilds after a change)
    corner.Build_FiniteElement_Model(progress);
    log.Lines();
  }
}

// The relaxation settles when the largest change of a sweep is below
// 1e-4 K. (The sum of the changes of a sweep differing by less than 0.025
// from the sum of the sweep before, as the rule was, stops while the field
// still drifts by kelvins.) The progress value is 25 ln(change / 1e-4) + 1,
// cut to 1 ... 250, and 0 once settled.
TEST(LamelloCorner, StopRule) {
  const double tol = CCornerCalculation::kDefaultTolerance;
  EXPECT_EQ(tol, 1e-4);
  struct Case {
    double change;
    int progress;
  } cases[] = {
      {0.99e-4, 0},           // below the tolerance: settled
      {0, 0},                 // no change at all
      {1e-4, 1},              // 25 ln 1 + 1
      {1e-4 * std::exp(1), 26},
      {1.0, 231},             // 25 ln 1e4 + 1 = 231.26
      {10.0, 250},            // 288.8, cut to the start value
      {NAN, 250},             // a change that is not a number never settles
      {INFINITY, 250},
  };
  for (const Case& c : cases) EXPECT_EQ(CCornerCalculation::SweepProgress(c.change, tol), c.progress) << c.change;

  CCornerCalculation corner;
  corner.SetLayers(CalculatedRecords(kThreeLayers300));
  int progress = 0;
  ASSERT_TRUE(corner.Build_FiniteElement_Model(progress));
  EXPECT_EQ(progress, CCornerCalculation::kProgressStart);
  std::vector<int> values;
  while (progress > 0 && values.size() < 5000) {
    progress = corner.Sweep();
    values.push_back(progress);
  }
  EXPECT_TRUE(corner.IsConverged());
  EXPECT_LT(corner.LastChange(), 1e-4);
  EXPECT_EQ(corner.SweepCount(), static_cast<int>(values.size()));
  // A fresh 300 mm wall (52 rows) settles within 400 over-relaxed sweeps.
  EXPECT_LE(values.size(), 400u);
  EXPECT_GT(values.size(), 10u);
  // The progress value falls as the change settles: each quarter of the run
  // ends lower than the one before, the last at 0.
  const std::size_t n = values.size();
  EXPECT_GT(values[n / 4], values[n / 2]);
  EXPECT_GT(values[n / 2], values[3 * n / 4]);
  EXPECT_GT(values[3 * n / 4], 0);
  EXPECT_EQ(values.back(), 0);
  // One more sweep changes no node by as much as the tolerance.
  const std::vector<CCornerNode> settled = corner.Nodes();
  corner.Sweep();
  for (std::size_t i = 0; i < settled.size(); ++i) ASSERT_NEAR(corner.Nodes()[i].T, settled[i].T, 1e-4) << i;
}

TEST(LamelloCorner, SixIsolinesThroughTheRelaxedField) {
  CDrawing wall;
  test::Fill(wall, kThreeLayers300);
  ASSERT_TRUE(wall.calculate());
  ASSERT_TRUE(wall.CalculateCorner());
  const auto corner = wall.CornerModel();
  ASSERT_TRUE(corner);
  ASSERT_TRUE(corner->IsConverged());
  ASSERT_EQ(corner->Isolines().size(), 6u);
  const auto& nodes = corner->Nodes();
  const int K = corner->K(), N = corner->N();
  const double lower = std::ceil(nodes[K * 135 / 100].T);
  const double upper = std::floor(nodes[N - K * 135 / 100].T);
  const double step = std::ceil((upper - lower) / 6);
  int traced = 0;
  for (int i = 0; i < 6; ++i) {
    const CIsoline& line = corner->Isolines()[i];
    EXPECT_EQ(line.temperature, lower + i * step);
    const std::size_t n = line.points.size();
    EXPECT_TRUE(n == 0 || n == static_cast<std::size_t>(K - 2)) << n;
    if (n > 0) ++traced;
    for (const CIsoline::Point& p : line.points) {
      EXPECT_GE(p.x, -1e-3);
      EXPECT_LE(p.y, corner->P() * corner->M() * corner->H() + 1e-3);  // the outer corner (formerly 2m h)
    }
  }
  EXPECT_GE(traced, 3);
}

// The corner is worked out under the conditions of the check: a drawing
// climate without a temperature difference (or any other) gives the same
// corner, its isolines and its verdict.
TEST(LamelloCorner, TheDrawingsClimateDoesNotChangeTheCorner) {
  CDrawing standard;
  test::Fill(standard, kThreeLayers300);
  ASSERT_TRUE(standard.calculate());
  ASSERT_TRUE(standard.CalculateCorner());
  for (const double outside : {20.0, 0.0, -15.0}) {
    CDrawing wall;
    test::Fill(wall, kThreeLayers300);
    wall.dewClimate.outsideT = outside;
    ASSERT_TRUE(wall.calculate());
    ASSERT_TRUE(wall.CalculateCorner());
    EXPECT_EQ(wall.GetCornerTemperature(), standard.GetCornerTemperature()) << outside;
    EXPECT_EQ(wall.CornerModel()->IsolineCount(), standard.CornerModel()->IsolineCount());
    EXPECT_EQ(wall.CornerModel()->IsolineCount(), 6);
    EXPECT_EQ(wall.AnalyseText(), standard.AnalyseText());
    EXPECT_NE(wall.State(), 0);
  }
}

// The verdict is the criterion f_Rsi >= 0.70 alone, judged on the factor
// rounded to three decimals; its text shows the factor with two decimals,
// and a factor that fails never reads 0.70 (0.699 is shown 0.69). The
// corner temperatures are those of f at -5 / 20 degC: 0.700 is 12.5 degC,
// below the 12.6 degC the check no longer asks for.
TEST(LamelloCorner, VerdictOfTheTemperatureFactor) {
  struct Case {
    double thetaI, thetaE, f;
    int text, state;
    const char* value;
  } cases[] = {
      // A failing factor is rounded like every other figure ((7.95 + 5) / 25
      // = 0.518 reads 0.52); where two decimals would read as the least
      // factor it takes three (0.699, never 0.70).
      {20, -5, 0.518, 210, 2, " 0.52 "}, {20, -5, 0.6949, 210, 2, " 0.69 "},
      {20, -5, 0.68, 210, 2, " 0.68 "},  {20, -5, 0.699, 210, 2, " 0.699 "}, {20, -5, 0.6994, 210, 2, " 0.699 "},
      {20, -5, 0.6996, 209, 1, " 0.70 "}, {20, -5, 0.700, 209, 1, " 0.70 "}, {20, -5, 0.703, 209, 1, " 0.70 "},
      {20, -5, 0.75, 209, 1, " 0.75 "},  {20, -20, 0.80, 209, 1, " 0.80 "},  // 8 degC in that climate
  };
  for (const Case& c : cases) {
    const double thetaC = c.thetaE + c.f * (c.thetaI - c.thetaE);
    const CDrawing::CornerVerdict v = CDrawing::JudgeCorner(c.thetaI, c.thetaE, thetaC);
    SCOPED_TRACE(c.f);
    EXPECT_TRUE(v.valid);
    EXPECT_EQ(v.textId, c.text);
    EXPECT_EQ(v.state, c.state);
    EXPECT_NE(v.text.find(c.value), std::string::npos) << v.text;
  }
  EXPECT_EQ(CDrawing::JudgeCorner(20, -5, 12.0).text,
            "Der Temperaturfaktor 'f Rsi' beträgt für diesen Schichtaufbau 0.68 und ist damit nach DIN 4108-2 zu "
            "klein ( min. 0,70) .");
  EXPECT_EQ(CDrawing::JudgeCorner(20, -5, 12.5).text,
            "Der Temperaturfaktor 'f Rsi' beträgt für diesen Schichtaufbau 0.70 und ist damit nach DIN 4108-2 in "
            "Ordnung (min. 0,70). ");
  // Both texts name the least factor of the check's conditions.
  std::string least = FormatFixed(CornerConditions::kLeastFactor, 2);
  least.replace(least.find('.'), 1, ",");
  for (int id : {209, 210}) EXPECT_NE(std::string(LoadLamelloString(id)).find("min. " + least), std::string::npos) << id;
  // No temperature factor without a temperature difference.
  const CDrawing::CornerVerdict none = CDrawing::JudgeCorner(20, 20, 20);
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(none.state, 0);
  EXPECT_EQ(none.text, "");
}

TEST(LamelloCorner, ReadingTheCornerTemperatureJudgesTheCorner) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  EXPECT_EQ(wall.State(), 1);  // the Glaser verdict first
  const double thetaC = wall.CornerTemperatureValue();
  // Colder than the plain surface (18.09 degC), warmer than the outside.
  EXPECT_NEAR(wall.layers[1].T1, 18.090, 0.001);
  EXPECT_LT(thetaC, wall.layers[1].T1);
  EXPECT_GT(thetaC, 12.5);
  const double f = (thetaC + 5) / 25;  // at -5 / 20 degC
  EXPECT_GT(f, 0.7);
  EXPECT_EQ(wall.State(), 1);
  EXPECT_EQ(wall.AnalyseText(), FormatLamelloString(209, f));
  bool logged = false;
  for (const LogLine& l : log.Lines())
    if (l == LogLine{6, wall.AnalyseText()}) logged = true;
  EXPECT_TRUE(logged);
  // A second read uses the solution that is there.
  EXPECT_EQ(wall.GetCornerTemperature(), thetaC);
  // A new calculation drops the corner model and brings back the Glaser verdict.
  wall.Invalidate();
  ASSERT_TRUE(wall.calculate());
  EXPECT_FALSE(wall.CornerModel());
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(201));
}

// The corner check under the conditions of DIN 4108-2 whatever the element's
// inside surface resistance and the drawing's climate: an old wall of R 0.40
// (Rsi 0.13 / Rse 0.04 for its U-value, the standard climate -10 / 20 degC
// of the drawing) has the plane factor 1 - 0.25 / (0.25 + 0.40 + 0.04) =
// 0.64 under DIN's Rsi 0.25 (0.77 with Rsi 0.13); its corner is colder
// still, and fails f_Rsi >= 0.70. A well insulated wall passes in any
// climate.
TEST(LamelloCorner, TheCornerIsJudgedUnderTheConditionsOfDin4108_2) {
  struct Case {
    std::vector<Layer> layers;
    CClimate climate;
    int text;
  } cases[] = {
      {{{"Vollziegel", 240, 0.6, 10}}, {-10, 80, 20, 50, 1440}, 210},
      {{{"Vollziegel", 240, 0.6, 10}}, {-15, 80, 22, 60, 1440}, 210},
      {test::MasonryWithExternalInsulation(), {-10, 80, 20, 50, 1440}, 209},
      {test::MasonryWithExternalInsulation(), {0, 80, 18, 50, 1440}, 209},
  };
  for (const Case& c : cases) {
    CDrawing wall;
    test::Fill(wall, c.layers, 0.13, 0.04);
    wall.dewClimate = c.climate;
    ASSERT_TRUE(wall.calculate());
    ASSERT_TRUE(wall.CalculateCorner());
    const double f = wall.CornerTemperatureFactor();
    SCOPED_TRACE(f);
    // The corner model's plane profile at the ends of its legs: the factor
    // of the plane wall with Rsi 0.25.
    const auto& rev = wall.CornerModel()->Layers();
    double R = 0;
    for (const CLayerRecord& r : wall.layers)
      if (r.kind != KIND_INSIDE_SURFACE && r.kind != KIND_OUTSIDE_SURFACE) R += r.d * 0.001 / r.lambda;
    const double plane = 1 - 0.25 / (0.25 + R + 0.04);
    EXPECT_NEAR((rev.back().T1 + 5) / 25, plane, 1e-9);
    // The corner's own factor, below the plane's, is what is judged.
    EXPECT_NEAR((wall.GetCornerTemperature() + 5) / 25, f, 1e-9);
    EXPECT_LT(f, plane);
    EXPECT_EQ(wall.AnalyseText(), FormatLamelloString(c.text, CornerConditions::Shown(f)));
    EXPECT_EQ(wall.State(), c.text == 209 ? 1 : 2);
  }
  // The figure of the old wall: 0.64 for the plane, the corner
  // lower.
  CDrawing old;
  test::Fill(old, {{"Vollziegel", 240, 0.6, 10}}, 0.13, 0.04);
  ASSERT_TRUE(old.calculate());
  ASSERT_TRUE(old.CalculateCorner());
  const auto& rev = old.CornerModel()->Layers();
  EXPECT_EQ(FormatFixed((rev.back().T1 + 5) / 25, 2), "0.64");
  EXPECT_LT(old.CornerTemperatureFactor(), 0.64);
}

TEST(LamelloCorner, InvalidModelGivesMinus999) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, {{"leer", 0, 1.0, 1}});  // a layer without thickness: no grid
  ASSERT_TRUE(wall.calculate());
  log.Lines();
  EXPECT_EQ(wall.GetCornerTemperature(), -999);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, 3);
  EXPECT_EQ(lines[1], (LogLine{3, "CDrawing::DrawCornerTemperature - building finite elements failed"}));
  EXPECT_EQ(lines[2], (LogLine{3, "CDrawing::GetCornerTemperature - invalid model or calculation failed"}));
  EXPECT_EQ(wall.GetCornerCondensationHumidity(), -999);

  // Not calculated: the corner is not run.
  CDrawing fresh;
  test::Fill(fresh, kThreeLayers300);
  EXPECT_FALSE(fresh.CalculateCorner());
  EXPECT_TRUE(log.Has(3, "CDrawing::DrawCornerTemperature - layers not calculated or not valid"));
  EXPECT_FALSE(fresh.CornerModel());
}

// Counts what a progress display would show.
struct Counter : ICornerProgress {
  int building = 0, progress = 0;
  double last = -1;
  void Building() override { ++building; }
  void Progress(double percent) override {
    ++progress;
    last = percent;
  }
};

TEST(LamelloCorner, ProgressIsReportedWithoutEventHandlingAndOnlyForAFreshGrid) {
  CDrawing::ForgetSettledCorners();  // a fresh grid, whatever ran before
  CDrawing wall;
  test::Fill(wall, kThreeLayers300);
  ASSERT_TRUE(wall.calculate());
  Counter first;
  ASSERT_TRUE(wall.CalculateCorner(&first));
  EXPECT_EQ(first.building, 1);
  EXPECT_GE(first.progress, 1);
  const double thetaC = wall.GetCornerTemperature();
  Counter second;
  ASSERT_TRUE(wall.CalculateCorner(&second));  // unchanged: the solution is reused
  EXPECT_EQ(second.building, 0);
  EXPECT_EQ(second.progress, 0);
  EXPECT_EQ(wall.GetCornerTemperature(), thetaC);
}

// A display that changes the wall while the corner is relaxed (as a host
// called back during the calculation could): the run keeps its grid alive
// and drops its result instead of judging a wall that is no longer there.
struct Meddler : ICornerProgress {
  CDrawing* wall = nullptr;
  int calls = 0;
  void Building() override {}
  void Progress(double) override {
    if (++calls != 2) return;
    wall->dewClimate.outsideT = -15;
    wall->Invalidate();
    wall->calculate();  // drops the corner model being relaxed
    wall->SetSize(1);   // and the records it was made from
  }
};

TEST(LamelloCorner, WallChangedDuringTheRunDoesNotPullTheModelAway) {
  CDrawing::ForgetSettledCorners();  // a fresh grid, whatever ran before
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, kThreeLayers300);
  ASSERT_TRUE(wall.calculate());
  Meddler meddler;
  meddler.wall = &wall;
  EXPECT_FALSE(wall.CalculateCorner(&meddler));
  EXPECT_GE(meddler.calls, 2);
  EXPECT_TRUE(log.Has(4,
                      "CDrawing::DrawCornerTemperature - wall changed during the corner calculation; result "
                      "dropped"));
  EXPECT_FALSE(wall.IsCalculated());
  EXPECT_EQ(wall.layers.size(), 3u);
}

// A display that asks for the corner again while the grid is still being
// relaxed: the inner run reuses the unsettled grid, logs that it has no
// corner temperature and judges the plain inside surface; the outer run
// then judges the settled corner.
struct Asker : ICornerProgress {
  CDrawing* wall = nullptr;
  int calls = 0;
  int innerState = -1;
  std::string innerText;
  void Building() override {}
  void Progress(double) override {
    if (++calls != 2) return;
    EXPECT_TRUE(wall->CalculateCorner());
    innerState = wall->State();
    innerText = wall->AnalyseText();
  }
};

TEST(LamelloCorner, CornerAskedForDuringTheRunIsJudgedByTheSurface) {
  LogCapture log;
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  ASSERT_TRUE(wall.calculate());
  Asker asker;
  asker.wall = &wall;
  ASSERT_TRUE(wall.CalculateCorner(&asker));
  EXPECT_GE(asker.calls, 2);
  EXPECT_TRUE(log.Has(3, "CDrawing::GetCornerTemperature - invalid model or calculation failed"));
  // Inside surface 18.09 degC at 20 / -10 degC: f = 0.94, in order (the
  // same factor as the check's surface at 20 / -5 degC).
  const double surfaceF = (wall.layers[1].T1 + 10) / 30;
  EXPECT_NEAR(wall.layers[1].T1, 18.090, 0.001);
  EXPECT_EQ(asker.innerState, 1);
  EXPECT_EQ(asker.innerText, FormatLamelloString(209, surfaceF));
  EXPECT_NE(asker.innerText.find(" 0.94 "), std::string::npos) << asker.innerText;  // 28.09 / 30
  const double thetaC = wall.GetCornerTemperature();
  ASSERT_GT(thetaC, -100);
  EXPECT_LT(thetaC, wall.layers[1].T1);
  EXPECT_EQ(wall.AnalyseText(), FormatLamelloString(209, (thetaC + 5) / 25));
}

TEST(LamelloCorner, NearestNodeForTheDataTip) {
  CDrawing wall;
  test::Fill(wall, kThreeLayers300);
  ASSERT_TRUE(wall.calculate());
  ASSERT_TRUE(wall.CalculateCorner());
  const auto corner = wall.CornerModel();
  EXPECT_FALSE(CCornerCalculation().NearestNode(10, 10));  // no grid

  auto outside = corner->NearestNode(-1, 100);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->T, -5);  // the check's outside air
  EXPECT_FALSE(outside->depth);

  auto inside = corner->NearestNode(310, 100);  // beyond the inner surface of the first leg
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->T, 20);
  EXPECT_EQ(inside->depth, 310);

  // In the first leg, 40 mm deep and far from the corner: row 6 or 7.
  auto field = corner->NearestNode(40, 100);
  ASSERT_TRUE(field);
  ASSERT_TRUE(field->depth);
  EXPECT_NEAR(*field->depth, 40, corner->H());
  EXPECT_GT(field->T, -5);
  EXPECT_LT(field->T, 20);
}

}  // namespace
}  // namespace lamello
