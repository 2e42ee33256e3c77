// The Glaser check: surface resistances, climate checks, thermal and
// diffusion resistances, condensation planes and the verdict.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "TestWalls.h"
#include "lamello/CDIN4108.h"
#include "lamello/LamelloStrings.h"

namespace lamello {
namespace {

using test::LogCapture;
using test::LogLine;

TEST(LamelloGlaser, SurfaceResistancesAreTakenFromZeroUpToTen) {
  LogCapture log;
  struct Case {
    double value;
    bool accepted;
  } cases[] = {{0, true}, {0.13, true}, {9.999, true}, {10, false}, {-0.001, false}, {NAN, false}};
  for (const Case& c : cases) {
    CDIN4108 g;
    ASSERT_TRUE(g.SetRa(0.5));
    ASSERT_TRUE(g.SetRi(0.5));
    log.Lines();
    EXPECT_EQ(g.SetRa(c.value), c.accepted) << c.value;
    EXPECT_EQ(g.SetRi(c.value), c.accepted) << c.value;
    const double expected = c.accepted ? c.value : 0.5;  // a refused value leaves the old one
    EXPECT_EQ(g.Ra(), expected);
    EXPECT_EQ(g.Ri(), expected);
    const auto lines = log.Lines();
    if (c.accepted) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], (LogLine{4, "CDIN4108::SetRa - Ra is out of valid range"}));
      EXPECT_EQ(lines[1], (LogLine{4, "CDIN4108::SetRi - Ri is out of valid range"}));
    }
  }
}

TEST(LamelloGlaser, ClimateIsCheckedValueByValueInOrder) {
  LogCapture log;
  struct Case {
    CClimate in;
    const char* failure;  // nullptr: accepted
    int stored;           // values stored before the failure
  } cases[] = {
      {{-50, 10, 0, 10, 0}, nullptr, 5},  // every bound is inclusive
      {{60, 100, 60, 100, 8760}, nullptr, 5},
      {{-50.1, 200, -1, 0, -1}, "CDIN4108::SetClima - ambient temperature out of range", 0},
      {{-10, 9.9, -1, 0, -1}, "CDIN4108::SetClima - ambient humidity out of range", 1},
      {{-10, 80, 60.5, 0, -1}, "CDIN4108::SetClima - inside temperature out of range", 2},
      {{-10, 80, 20, 100.5, -1}, "CDIN4108::SetClima - inside humidity out of range", 3},
      {{-10, 80, 20, 50, 8761}, "CDIN4108::SetClima - duration out of range", 4},
  };
  for (const Case& c : cases) {
    CDIN4108 g;
    ASSERT_TRUE(g.SetClima(1, 11, 1, 11, 1));
    log.Lines();
    EXPECT_EQ(g.SetClima(c.in.outsideT, c.in.outsideHumidity, c.in.insideT, c.in.insideHumidity, c.in.hours),
              c.failure == nullptr);
    const CClimate now = g.Clima();
    const double values[] = {now.outsideT, now.outsideHumidity, now.insideT, now.insideHumidity,
                             static_cast<double>(now.hours)};
    const double given[] = {c.in.outsideT, c.in.outsideHumidity, c.in.insideT, c.in.insideHumidity,
                            static_cast<double>(c.in.hours)};
    const double before[] = {1, 11, 1, 11, 1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(values[k], k < c.stored ? given[k] : before[k]) << k;
    const auto lines = log.Lines();
    if (c.failure) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], (LogLine{3, c.failure}));
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), (LogLine{6, "CDIN4108::SetKlima - succeeded"}));
    }
  }
  // An inside colder than the outside is noted and accepted.
  CDIN4108 g;
  EXPECT_TRUE(g.SetClima(25, 50, 20, 50, 100));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{6, "CDIN4108::SetKlima - inside temperature less than ambient temperature"}));
}

TEST(LamelloGlaser, ResistancesOfSurfacesAirLayersAndLayersWithoutLambda) {
  LogCapture log;
  const char* notAir =
      "CDIN4108::CalculateHeatTransmitResistant - given lamda value does not correspond to air/gas layer";
  struct Case {
    double lambda;
    int direction;
    double R;
    bool warned;
  } cases[] = {
      // 40 mm: lambda / d is 6.25 for 0.25, below h0 for 0.02 and 0.01.
      {0.25, 0, 1 / (6.25 + 4.172727272727272), true},
      {0.02, 0, 1 / (1.25 + 4.172727272727272), false},
      {0.01, 0, 1 / (1.25 + 4.172727272727272), true},
      {0.02, 1, 1 / (1.95 + 4.172727272727272), false},
      {0.035, 1, 1 / (1.95 + 4.172727272727272), false},
      // Downward heat flow: 0.12 d^-0.44 (0.495 for 40 mm), unless lambda / d
      // is larger.
      {0.01, 2, 1 / (0.12 * std::pow(0.04, -0.44) + 4.172727272727272), true},
      {0.025, 2, 1 / (0.625 + 4.172727272727272), false},
  };
  for (const Case& c : cases) {
    auto records = test::Records({{"Luft", 40, c.lambda, 1, 0, KIND_AIR_LAYER}});
    CDIN4108 g;
    g.SetLayers(records, c.direction);
    g.SetRi(0.13);
    g.SetRa(0);  // gives the outside surface lambda 400
    log.Lines();
    g.CalculateHeatTransmitResistant();
    EXPECT_DOUBLE_EQ(g.Layers()[1].R, c.R) << c.lambda << " " << c.direction;
    EXPECT_EQ(log.Has(4, notAir), c.warned) << c.lambda;
    EXPECT_DOUBLE_EQ(g.Layers()[0].R, 0.13);
    EXPECT_DOUBLE_EQ(g.Layers()[0].lambda, 0.02 / 0.13);
    EXPECT_EQ(g.Layers()[2].R, 0);
    EXPECT_EQ(g.Layers()[2].lambda, 400);
  }
  auto records = test::Records({{"Folie", 0.2, 0, 0, 20}, {"Beton", 200, 2.0, 80}});
  CDIN4108 g;
  g.SetLayers(records, 1);
  g.CalculateHeatTransmitResistant();
  EXPECT_EQ(g.Layers()[1].R, 0);
  EXPECT_DOUBLE_EQ(g.Layers()[2].R, 0.1);
  EXPECT_TRUE(log.Has(6, "CDIN4108::CalculateLs - zero lamda value found"));
}

TEST(LamelloGlaser, DiffusionFactorOfAirAtTenDegrees) {
  // 1 / delta of still air at 10 degC: about 1.5e6 m h Pa/kg (DIN 4108-3
  // uses 1.5e6 throughout); the factor grows with falling temperature.
  EXPECT_NEAR(CDIN4108::DiffusionFactor(283.15), 1.5258e6, 0.0001e6);
  EXPECT_GT(CDIN4108::DiffusionFactor(263.15), CDIN4108::DiffusionFactor(293.15));
}

TEST(LamelloGlaser, UpperMueAndSdFollowTheirRules) {
  LogCapture log;
  auto records = test::Records({{"a", 100, 1.0, 10}, {"b", 50, 1.0, 0, 0.2}});
  records[1].mue2 = 0;  // only the lower factor given
  CDIN4108 g;
  g.SetLayers(records, 1);
  g.SetRi(0.13);
  g.SetRa(0.04);
  ASSERT_TRUE(g.SetClima(-10, 80, 20, 50, 1440));
  ASSERT_TRUE(g.CalculateDewPeriod());
  const CLayerRecord& a = g.Layers()[1];
  const CLayerRecord& b = g.Layers()[2];
  EXPECT_EQ(a.mue2, 10);
  EXPECT_DOUBLE_EQ(a.Sd, 10 * 100 * 0.001);
  EXPECT_TRUE(a.sdDerived);
  const double Na = CDIN4108::DiffusionFactor((a.T1 + a.T2) / 2 + 273.15);
  EXPECT_DOUBLE_EQ(a.Z, 1.0 * Na);
  // Without any factor the given Sd counts and stays.
  EXPECT_EQ(b.Sd, 0.2);
  EXPECT_FALSE(b.sdDerived);
  const double Nb = CDIN4108::DiffusionFactor((b.T1 + b.T2) / 2 + 273.15);
  EXPECT_DOUBLE_EQ(b.Z, Nb * 0.2);

  // Neither factor nor Sd: the period fails.
  records[2].Sd = 0;
  CDIN4108 bad;
  bad.SetLayers(records, 1);
  ASSERT_TRUE(bad.SetClima(-10, 80, 20, 50, 1440));
  log.Lines();
  EXPECT_FALSE(bad.CalculateDewPeriod());
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{3, "CDIN4108::CalculateDiffusionResistant - neither mue nor Sd value valid"}));
  EXPECT_EQ(lines[1], (LogLine{3, "DIN4108::CalculateDewPeriod -> calculation of partial pressures failed"}));
}

TEST(LamelloGlaser, CondensationRightBehindTheInsideSurface) {
  // Saturated inside air condenses on the inside surface itself: no Glaser
  // plane describes that, so the check gives no amount (it once made one
  // up behind a boundary layer of 1500 per mm of the surface record) and
  // says that the surface lies below the dew point.
  LogCapture log;
  auto records = test::Records({{"Beton", 200, 2.0, 80}});
  CDIN4108 g;
  g.SetLayers(records, 1);
  g.SetRi(0.13);
  g.SetRa(0.04);
  ASSERT_TRUE(g.SetClima(-10, 80, 20, 100, 1440));
  ASSERT_TRUE(g.CalculateDewPeriod());
  EXPECT_TRUE(g.SurfaceCondensation());
  EXPECT_EQ(g.Zin(), 0);
  for (const CLayerRecord& r : g.Layers()) EXPECT_EQ(r.condensate, 0);
  EXPECT_NEAR(g.DewPointT(), 20, 0.01);
  EXPECT_TRUE(log.Has(5, "CDIN4108::CalculatePartialPressuresDuringDewPeriod - inside surface below the dew point "
                         "of the inside air."));
  EXPECT_FALSE(g.NoCondensation());
  g.SetClima(12, 70, 12, 70, 2160);
  ASSERT_TRUE(g.CalculateEvaporationPeriod());
  EXPECT_EQ(g.State(), 3);
  EXPECT_EQ(g.Rule(), CDIN4108::RULE_SURFACE);
  EXPECT_EQ(g.Evaporated(), 0);
  EXPECT_EQ(g.AnalyseText().rfind(LoadLamelloString(213), 0), 0u);
}

TEST(LamelloGlaser, VerdictTable) {
  struct Case {
    double a, E;
    int text, state;
    bool noCondensation, result;
  } cases[] = {
      {0.7, 0.8, 202, 2, true, true},     // 0.5 < a < 1 and E > a
      {0.3, 0.4, 203, 2, true, true},     // a < 0.5 and E > a
      {0.3, 0.3, 204, 3, false, true},    // E <= a
      {1.2, 1.0, 204, 3, false, true},    // above 1 kg that cannot evaporate: 204, not 205
      {1.5, 2.0, 205, 3, false, true},    // above 1 kg that evaporates
      {0.5, 0.9, 202, 2, true, true},     // exactly 0.5 (once "Nicht definierter Fall")
      {1.0, 1.5, 202, 2, true, true},     // exactly 1.0, the limit itself
      {0.0, 0.0, 201, 1, true, true},     // nothing condenses
      {NAN, 1.0, 206, 3, false, false},   // not a number
  };
  for (const Case& c : cases) {
    const CDIN4108::Verdict v = CDIN4108::Judge(c.a, c.E);
    EXPECT_EQ(v.textId, c.text) << c.a << " " << c.E;
    EXPECT_EQ(v.state, c.state) << c.a << " " << c.E;
    EXPECT_EQ(v.noCondensation, c.noCondensation) << c.a << " " << c.E;
    EXPECT_EQ(v.result, c.result) << c.a << " " << c.E;
  }
  EXPECT_STREQ(CDIN4108::Judge(1.5, 2.0).log,
               "CDIN4108::CalculateEvaporationPeriod -> more than 1 kg water will precipitate > wall structure "
               "heavily jeopardized");
  EXPECT_STREQ(LoadLamelloString(203),
               "Der Tauwasserausfall ist unbedenklich, ausgenommen Holz- und Holzwerkstoffe ( vgl. DIN 68 800 "
               "Teil 2) sowie korrodierbare Werkstoffe. ");
  EXPECT_STREQ(LoadLamelloString(205),
               "Der Tauwasserausfall ist grösser als 1.0 kg/m². Dies ist für alle Bauteile unzulässig.");
  EXPECT_STREQ(LoadLamelloString(202),
               "Der Tauwasserausfall liegt in einem kritischen Bereich. Sie ist bei nicht wasseraufnahmefähigen "
               "Schichten sowie bei nicht feuchteresistenden Werkstoffen unzulässig.");
  EXPECT_STREQ(LoadLamelloString(204),
               "Der Tauwasserausfall ist grösser als die Verdunstung. Es ist mit einer wachsenden Durchfeuchtung "
               "der Bauteile zu rechnen.");
  EXPECT_STREQ(LoadLamelloString(206), "Nicht definierter Fall");
  EXPECT_STREQ(LoadLamelloString(212), "Bei Sparrendächern ist Tauwasserausfall im Balkenbereich zulässig.");
  EXPECT_STREQ(LoadLamelloString(207), "");
  EXPECT_EQ(CDIN4108().AnalyseText(), "???");
}

TEST(LamelloGlaser, WallWithoutCondensationNeedsNoEvaporation) {
  LogCapture log;
  CDIN4108 g;
  g.SetLayers(test::Records(test::MasonryWithExternalInsulation()), 1);
  g.SetRi(0.25);
  g.SetRa(0.04);
  g.SetClima(-10, 80, 20, 50, 1440);
  ASSERT_TRUE(g.CalculateDewPeriod());
  g.SetClima(12, 70, 12, 70, 2160);
  log.Lines();
  ASSERT_TRUE(g.CalculateEvaporationPeriod());
  EXPECT_EQ(g.State(), 1);
  EXPECT_EQ(g.TextId1(), 201);
  EXPECT_EQ(g.Evaporated(), 0);
  EXPECT_EQ(g.AnalyseText(), "Es findet kein Tauwasserausfall statt.");
  EXPECT_TRUE(log.Has(6, "CDIN4108::CalculateEvaporationPeriod -> dew in wall is zero so nothing to calculate:"));
}

TEST(LamelloGlaser, CondensateInAHybridLayerAddsTheRafterRemark) {
  CDrawing wall;
  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  wall.layers[2].hybrid = true;  // the insulation between rafters: its outer face condenses
  ASSERT_TRUE(wall.calculate());
  EXPECT_EQ(wall.State(), 3);
  EXPECT_EQ(wall.AnalyseText(), std::string(LoadLamelloString(204)) + "\r\n" + LoadLamelloString(212));

  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  wall.layers[3].hybrid = true;  // no condensate there: no remark
  ASSERT_TRUE(wall.calculate());
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(204));
}

TEST(LamelloGlaser, RefusedClimates) {
  LogCapture log;
  // Refused in the condensation period: no temperatures, every result 0.
  CDrawing wall;
  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  wall.dewClimate.insideHumidity = 9;
  EXPECT_FALSE(wall.calculate());
  EXPECT_TRUE(log.Has(3, "CDIN4108::CalculateTemperatures -> Climatic conditions not defined."));
  EXPECT_EQ(wall.layers[1].T1, 0);
  EXPECT_EQ(wall.layers[1].Z, 0);
  EXPECT_EQ(wall.State(), 0);
  EXPECT_EQ(wall.DewInWall(), 0);
  EXPECT_EQ(wall.Evaporated(), 0);
  EXPECT_EQ(wall.AnalyseText(), "");

  // Refused in the evaporation period: the values stored before the
  // refused one (12 degC, 70 %, 12 degC) are used with what the
  // condensation period left (inside 50 %, 1440 h).
  wall.dewClimate.insideHumidity = 50;
  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  wall.evaporationClimate.insideHumidity = 9;
  ASSERT_TRUE(wall.calculate());
  CDIN4108 g;
  g.SetLayers(test::Records(test::InsideInsulationWithoutRetarder()), 1);
  g.SetRi(0.25);
  g.SetRa(0.04);
  g.SetClima(-10, 80, 20, 50, 1440);
  g.CalculateDewPeriod();
  const double ps12 = 1402.59;  // Pa
  const double expected = (0.5 * ps12 / g.Zin() + 0.3 * ps12 / g.Zout()) * 1440;
  EXPECT_NEAR(wall.Evaporated(), expected, expected * 1e-5);
  EXPECT_NEAR(wall.Evaporated(), 3.7226, 0.001);  // see the inside-insulation wall of StandardClimateWallsTest
}

}  // namespace
}  // namespace lamello
