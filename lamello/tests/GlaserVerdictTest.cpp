// One Glaser verdict whose state, rule and text agree, for the walls a
// consultant meets, against the hand values of
// tests/glaser_verdict_hand_values.py (standard climate of DIN 4108-3:
// condensation 20 degC / 50 % inside, -10 degC / 80 % outside, 1440 h;
// evaporation 12 degC / 70 % on both sides, 2160 h):
// - "no condensate" exactly where the check hands out no amount, and the
//   evaporation worked out for every amount, however small;
// - a plane on a wood or wood-based layer raises its mass-related moisture
//   by condensate / (rho d), at most 5 % (wood) or 3 % (wood-based);
// - an inside surface below the dew point gets no Glaser amount.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lamello/CDIN4108.h"
#include "lamello/CDrawing.h"
#include "lamello/CPsychrometrics.h"

namespace lamello {
namespace {

struct VerdictLayer {
  const char* name;
  double d, lambda, mue1, mue2;
  double rho = 0;
  int wood = WOOD_UNKNOWN;
};

void FillLayers(CDrawing& wall, const std::vector<VerdictLayer>& layers, double Ri, double Ra) {
  wall.SetSize(static_cast<int>(layers.size()));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    CLayerRecord& r = wall.layers[i + 1];
    r.name = layers[i].name;
    r.d = layers[i].d;
    r.lambda = layers[i].lambda;
    r.mue1 = layers[i].mue1;
    r.mue2 = layers[i].mue2;
    r.rho = layers[i].rho;
    r.wood = layers[i].wood;
  }
  wall.Ri = Ri;
  wall.Ra = Ra;
  wall.Invalidate();
}

// The hand values take the saturation pressure of DIN 4108-3, the check
// the moist-air calculator's, which differ by about a thousandth.
double VerdictTolerance(double hand) { return 0.005 * hand + 1e-5; }

struct VerdictCase {
  const char* what;
  std::vector<VerdictLayer> layers;
  double Ri, Ra;
  double condensate, evaporated;  // hand values, kg/m2
  int state, rule;
  double woodPercent;  // the wood layer's increase, %; 0 without one
  bool surface;
  const char* says;  // a part of the verdict text
};

TEST(LamelloGlaserVerdict, WallsAgainstHandValues) {
  const VerdictCase cases[] = {
      {"OSB, foil, wool, masonry: a thousandth of a kilogram evaporates",
       {{"OSB", 22, 0.13, 4, 10}, {"Folie", 1, 0.2, 75000, 75000}, {"Mineralwolle", 60, 0.04, 2, 5},
        {"Mauerwerk", 115, 0.99, 50, 100}},
       0.25, 0.08, 0.0010016, 0.05717, 2, CDIN4108::RULE_ACCEPTABLE, 0, false, "Der Tauwasserausfall ist unbedenklich."},
      {"wool against OSB: 4.05 % of a wood-based layer",
       {{"Gipsplatte", 12.5, 0.25, 4, 10}, {"Dampfbremse", 0.2, 0.17, 10000, 10000}, {"Mineralwolle", 160, 0.035, 1, 1},
        {"OSB", 15, 0.13, 200, 200, 600, WOOD_BASED}},
       0.25, 0.04, 0.36451, 0.46290, 3, CDIN4108::RULE_WOOD, 4.050, false, "4.1 %, Grenze 3 % nach DIN 4108-3:2001, Abschnitt 4.2.1: unzulässig."},
      {"wool against softwood: 3.81 % of a wood layer",
       {{"Gipsplatte", 12.5, 0.25, 4, 10}, {"Dampfbremse", 0.2, 0.17, 10000, 10000}, {"Mineralwolle", 160, 0.035, 1, 1},
        {"Nadelholz", 18, 0.13, 50, 50, 450, WOOD_SOLID}},
       0.25, 0.04, 0.30837, 0.90080, 2, CDIN4108::RULE_ACCEPTABLE, 3.807, false, "3.8 %, Grenze 5 % nach DIN 4108-3:2001, Abschnitt 4.2.1: eingehalten."},
      {"wool against OSB of an unknown group: the conditional sentence",
       {{"Gipsplatte", 12.5, 0.25, 4, 10}, {"Dampfbremse", 0.2, 0.17, 10000, 10000}, {"Mineralwolle", 160, 0.035, 1, 1},
        {"OSB", 15, 0.13, 200, 200, 600, WOOD_UNKNOWN}},
       0.25, 0.04, 0.36451, 0.46290, 2, CDIN4108::RULE_ACCEPTABLE, 0, false, "bei Holzwerkstoffen um mehr als 3%"},
      {"uninsulated concrete 200 mm: theta_si 2.62 below the dew point 9.25",
       {{"Gipsputz", 15, 0.70, 10, 10}, {"Beton", 200, 2.0, 80, 130}, {"Kalkzementputz", 20, 1.0, 15, 35}},
       0.25, 0.04, 0, 0, 3, CDIN4108::RULE_SURFACE, 0, true, "θsi = 2.62 °C, Taupunkttemperatur der Raumluft θs = 9.2"},
      {"single-leaf brick 240 mm: theta_si 8.05 below the dew point 9.25",
       {{"Gipsputz", 15, 0.70, 10, 10}, {"Vollziegel", 240, 0.81, 5, 10}, {"Kalkzementputz", 20, 1.0, 15, 35}},
       0.25, 0.04, 0, 0, 3, CDIN4108::RULE_SURFACE, 0, true, "Tauwasser auf der raumseitigen Oberfläche"},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.what);
    CDrawing wall;
    FillLayers(wall, c.layers, c.Ri, c.Ra);
    ASSERT_TRUE(wall.calculate());
    EXPECT_NEAR(wall.DewInWall(), c.condensate, VerdictTolerance(c.condensate));
    EXPECT_NEAR(wall.Evaporated(), c.evaporated, VerdictTolerance(c.evaporated));
    EXPECT_EQ(wall.State(), c.state);
    EXPECT_EQ(wall.Rule(), c.rule);
    EXPECT_EQ(wall.SurfaceCondensation(), c.surface);
    const std::vector<CDIN4108::WoodCheck> wood = wall.WoodChecks();
    if (c.woodPercent > 0) {
      ASSERT_EQ(wood.size(), 1u);
      EXPECT_NEAR(wood[0].percent, c.woodPercent, 0.005 * c.woodPercent);
    } else {
      EXPECT_TRUE(wood.empty());
    }
    // The text is the rule's, with the verdict's own figures.
    const std::string text = wall.VerdictText();
    EXPECT_EQ(text.rfind(CDIN4108::RuleText(c.rule), 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    for (const CLayerRecord& r : wall.layers) EXPECT_GE(r.condensate, 0);
  }
}

TEST(LamelloGlaserVerdict, StateAndRuleComeFromOneTable) {
  struct Case {
    double a, E;
    int state, rule;
  } cases[] = {
      {0, 0, 1, CDIN4108::RULE_NO_CONDENSATE},       {0.001, 0.057, 2, CDIN4108::RULE_ACCEPTABLE},
      {0.3, 0.3, 3, CDIN4108::RULE_NOT_EVAPORATING}, {0.5, 0.9, 2, CDIN4108::RULE_ABSORBING_LAYERS},
      {0.7, 0.7, 3, CDIN4108::RULE_NOT_EVAPORATING}, {1.0, 1.5, 2, CDIN4108::RULE_ABSORBING_LAYERS},
      {1.2, 1.0, 3, CDIN4108::RULE_ABOVE_LIMIT},     {1.5, 2.0, 3, CDIN4108::RULE_ABOVE_LIMIT},
  };
  for (const Case& c : cases) {
    const CDIN4108::Verdict v = CDIN4108::Judge(c.a, c.E);
    EXPECT_EQ(v.state, c.state) << c.a << " " << c.E;
    EXPECT_EQ(v.rule, c.rule) << c.a << " " << c.E;
    // Every verdict has its text; an acceptable one says so, an
    // unacceptable one says "unzulässig" first.
    const std::string text = CDIN4108::RuleText(v.rule);
    EXPECT_FALSE(text.empty());
    if (v.state == 3) {
      EXPECT_NE(text.find("unzulässig"), std::string::npos) << text;
    }
  }
}

// The saturation pressure as the check's moist-air calculator gives it.
double Saturation(double t) {
  CPsychrometrics air;
  double p = 0;
  return air.SaturationPressure(t, p) ? p : 0;
}

TEST(LamelloGlaserVerdict, RandomWallsHandOutNoNegativeAmountAndStateOneExactlyWithoutOne) {
  // Realistic walls of two to six layers under surface resistances from
  // 0.10 to 0.25: the inside surface is worked out here from the layers'
  // resistances alone.
  std::mt19937 random(4108);
  std::uniform_real_distribution<double> unit(0, 1);
  const double pi = 0.5 * Saturation(20);
  int surfaces = 0, condensing = 0, dry = 0;
  for (int n = 0; n < 3000; ++n) {
    std::vector<VerdictLayer> layers;
    const int count = 2 + static_cast<int>(unit(random) * 5);
    double R = 0;
    for (int i = 0; i < count; ++i) {
      VerdictLayer l{"L", 1 + unit(random) * 250, 0.03 + unit(random) * 2.0, 1 + unit(random) * 200, 0};
      l.mue2 = l.mue1 * (1 + unit(random) * 3);
      if (unit(random) < 0.1) l.mue1 = l.mue2 = 20000 + unit(random) * 80000;  // a foil
      if (unit(random) < 0.2) {
        l.rho = 300 + unit(random) * 500;
        l.wood = unit(random) < 0.5 ? WOOD_SOLID : WOOD_BASED;
      }
      R += l.d * 0.001 / l.lambda;
      layers.push_back(l);
    }
    const double Ri = 0.10 + unit(random) * 0.15, Ra = 0.04;
    CDrawing wall;
    FillLayers(wall, layers, Ri, Ra);
    ASSERT_TRUE(wall.calculate());
    const double thetaSi = 20 - 30 * Ri / (Ri + R + Ra);
    const bool surface = Saturation(thetaSi) <= pi;
    SCOPED_TRACE("wall " + std::to_string(n));
    EXPECT_EQ(wall.SurfaceCondensation(), surface) << thetaSi;
    for (const CLayerRecord& r : wall.layers) EXPECT_GE(r.condensate, 0);
    EXPECT_GE(wall.DewInWall(), 0);
    EXPECT_GE(wall.Evaporated(), 0);
    if (surface) {
      ++surfaces;
      EXPECT_EQ(wall.DewInWall(), 0);
      EXPECT_EQ(wall.State(), 3);
      EXPECT_EQ(wall.Rule(), CDIN4108::RULE_SURFACE);
    } else if (wall.DewInWall() > 0) {
      ++condensing;
      EXPECT_NE(wall.State(), 1);
      EXPECT_GT(wall.Evaporated(), 0);
      // State and rule are the table's for the amounts, the wood rule
      // aside.
      const CDIN4108::Verdict v = CDIN4108::Judge(wall.DewInWall(), wall.Evaporated());
      if (wall.Rule() != CDIN4108::RULE_WOOD) {
        EXPECT_EQ(wall.State(), v.state);
        EXPECT_EQ(wall.Rule(), v.rule);
      } else {
        EXPECT_EQ(v.state, 2);
        EXPECT_EQ(wall.State(), 3);
      }
    } else {
      ++dry;
      EXPECT_EQ(wall.State(), 1);
      EXPECT_EQ(wall.Evaporated(), 0);
    }
  }
  // The table meets every kind of wall.
  EXPECT_GT(surfaces, 100);
  EXPECT_GT(condensing, 100);
  EXPECT_GT(dry, 100);
}

}  // namespace
}  // namespace lamello
