// Moist-air calculator: saturation pressures of both correlations, the
// partial pressure of a state, and the numbered warnings and errors with
// their texts and log levels.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "lamello/CPsychrometrics.h"

namespace lamello {
namespace {

using test::LogCapture;

constexpr double kAtm = 101325;

TEST(LamelloPsychrometrics, SaturationPressureOfIceAndWater) {
  CPsychrometrics air;
  struct Case {
    double t, ps, tolerance;
  } cases[] = {
      {0.0, 611.15, 0.5},       // 0 degC is taken over ice (611.15 Pa); over water it would be 611.2
      {-10.0, 259.9, 0.5},      // ice
      {12.0, 1402.6, 0.5},      // water
      {20.0, 2339.0, 1.0},      // water
      {100.0, 101418.0, 50.0},  // boiling point at standard pressure, about 101.4 kPa
  };
  for (const Case& c : cases) {
    double ps = 0;
    ASSERT_TRUE(air.SaturationPressure(c.t, ps)) << c.t;
    EXPECT_NEAR(ps, c.ps, c.tolerance) << c.t;
  }
  // The ice branch starts exactly at 273.15 K: just below 0 degC the two
  // correlations meet (within 0.1 Pa), just above it uses water.
  double below = 0, above = 0;
  air.SaturationPressure(-1e-4, below);
  air.SaturationPressure(1e-4, above);
  EXPECT_NEAR(below, above, 0.1);
}

TEST(LamelloPsychrometrics, PartialPressureAndHumidityOfAState) {
  CPsychrometrics air;
  ASSERT_TRUE(air.SetTdbPhiP(12, 0.7, kAtm));
  double pw = 0, ps = 0, phi = 0, W = 0;
  ASSERT_TRUE(air.GetPw(pw));
  ASSERT_TRUE(air.GetPs(ps));
  ASSERT_TRUE(air.GetPhi(phi));
  ASSERT_TRUE(air.GetW(W));
  EXPECT_NEAR(pw, 981.8, 0.5);
  EXPECT_NEAR(pw, 0.7 * ps, 1e-9);
  EXPECT_DOUBLE_EQ(phi, 0.7);
  // W = 0.6222 pw / (p - pw)
  EXPECT_NEAR(W, 0.6222 * 981.81 / (kAtm - 981.81), 1e-6);

  // The same air given by its humidity ratio has the same relative humidity.
  CPsychrometrics again;
  ASSERT_TRUE(again.SetTdbWP(12, W, kAtm));
  ASSERT_TRUE(again.GetPhi(phi));
  EXPECT_NEAR(phi, 0.7, 1e-9);
  double td = 0;
  ASSERT_TRUE(again.GetDewPoint(td));
  EXPECT_NEAR(td, 6.7, 0.3);  // dew point of 12 degC / 70 %
}

TEST(LamelloPsychrometrics, EnthalpyAndDensitiesAgreeWithTheChart) {
  struct Case {
    double t, phi;
    double h, hTolerance;      // kJ per kg of dry air
    double rho, rhoDry, rhoTolerance;  // kg/m3
  } cases[] = {
      // Dry air at 0 degC: no enthalpy; the standard density 1.292 kg/m3.
      {0.0, 0.0, 0.0, 1e-12, 1.2922, 1.2922, 0.0005},
      // Room air 20 degC / 50 %: W 0.00726, h 38.6 kJ/kg on the chart;
      // dry-air part (p - pw) / (287.06 T) = 1.1902, moist 1.1902 (1 + W).
      {20.0, 0.5, 38.6, 0.15, 1.1989, 1.1902, 0.0005},
  };
  for (const Case& c : cases) {
    CPsychrometrics air;
    ASSERT_TRUE(air.SetTdbPhiP(c.t, c.phi, kAtm)) << c.t;
    double h = -1, rho = -1, rhoDry = -1;
    ASSERT_TRUE(air.GetEnthalpy(h)) << c.t;
    ASSERT_TRUE(air.GetDensity(rho, rhoDry)) << c.t;
    EXPECT_NEAR(h, c.h, c.hTolerance) << c.t;
    EXPECT_NEAR(rho, c.rho, c.rhoTolerance) << c.t;
    EXPECT_NEAR(rhoDry, c.rhoDry, c.rhoTolerance) << c.t;
    EXPECT_GE(rho, rhoDry) << c.t;  // the vapour only adds mass
  }
  // Without a state neither value is there.
  LogCapture log;
  CPsychrometrics none;
  double h = 0, rho = 0, rhoDry = 0;
  EXPECT_FALSE(none.GetEnthalpy(h));
  EXPECT_FALSE(none.GetDensity(rho, rhoDry));
  EXPECT_TRUE(log.Has(3, "Input not set."));
}

TEST(LamelloPsychrometrics, WarningsCorrectTheInputAndAreLogged) {
  LogCapture log;
  CPsychrometrics air;
  double phi = 0, ps = 0;

  // Warning 5: negative humidity becomes 0 (severity 2, level 5).
  ASSERT_TRUE(air.SetTdbPhiP(20, -0.1, kAtm));
  ASSERT_TRUE(air.GetPhi(phi));
  EXPECT_EQ(phi, 0);
  EXPECT_TRUE(log.Has(5, "Relativ humidity was less than zero. Setting relative humidity to zero."));

  // Warning 6 below the boiling point: a humidity above 1 becomes 1.
  ASSERT_TRUE(air.SetTdbPhiP(20, 1.2, kAtm));
  ASSERT_TRUE(air.GetPhi(phi));
  EXPECT_EQ(phi, 1);
  EXPECT_TRUE(log.Has(5,
                      "Relativ humidity was greater than possible. Setting relative humidity to maximum (not "
                      "necessarily 1!)."));

  // Warning 6 above it: the most is 0.99 p / ps.
  ASSERT_TRUE(air.SetTdbPhiP(100, 1.0, kAtm));
  ASSERT_TRUE(air.GetPhi(phi));
  ASSERT_TRUE(air.GetPs(ps));
  EXPECT_NEAR(phi, 0.99 * kAtm / ps, 1e-12);
  EXPECT_NEAR(phi, 0.9891, 0.0005);  // 0.99 * 101325 / 101418 (ps at 100 degC, within its 50 Pa)
  EXPECT_LT(phi, 0.99);
  {
    // ... and its dew point lies beyond its correlation: warning 11.
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 5);
    EXPECT_EQ(lines[0].text, CPsychrometrics::WarningText(6));
    EXPECT_EQ(lines[1], (test::LogLine{4,
                                       "Terms are outside of the dew point temperature correlation. "
                                       "Temperatures are allowed from -60 to 70 C."}));
  }

  // Warning 10: outside the correlation (severity 1, level 4), still a value.
  ASSERT_TRUE(air.SaturationPressure(-150, ps));
  EXPECT_GT(ps, 0);
  EXPECT_LT(ps, 0.01);
  EXPECT_TRUE(log.Has(4,
                      "Terms are outside the water vapor saturation pressure correlation. Temperatures are "
                      "allowed from -100 to 200 C."));
}

TEST(LamelloPsychrometrics, ErrorsRefuseTheStateAndTheGettersThenFail) {
  LogCapture log;
  CPsychrometrics air;
  const char* pressureText = "Pressure out of valid range (0-5 atm).";
  const char* notSetText = "Input not set.";

  // A good state first: a refused setting must not leave it readable.
  ASSERT_TRUE(air.SetTdbPhiP(20, 0.5, kAtm));
  log.Lines();
  for (double p : {0.0, -1.0, 500000.1, 1e6}) {
    EXPECT_FALSE(air.SetTdbPhiP(20, 0.5, p)) << p;
    EXPECT_TRUE(log.Has(5, pressureText)) << p;  // error 2 has severity 2: level 5
    double v = 0;
    EXPECT_FALSE(air.GetW(v));
    EXPECT_FALSE(air.GetPhi(v));
    EXPECT_FALSE(air.GetPw(v));
    EXPECT_FALSE(air.GetPs(v));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_EQ(line, (test::LogLine{3, notSetText}));
  }
  EXPECT_FALSE(air.SetTdbWP(20, 0.007, 0));
  EXPECT_TRUE(log.Has(5, pressureText));
  EXPECT_TRUE(air.SetTdbPhiP(20, 0.5, 500000));  // the bound itself is allowed

  // Error 5: at or below absolute zero, ps 0 (after warning 10).
  double ps = 1;
  EXPECT_FALSE(air.SaturationPressure(-273.15, ps));
  EXPECT_EQ(ps, 0);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, 4);
  EXPECT_EQ(lines[1], (test::LogLine{3, "Temperature is below zero [K]."}));
  EXPECT_FALSE(air.SetTdbPhiP(-300, 0.5, kAtm));
  double v = 0;
  EXPECT_FALSE(air.GetPs(v));
}

TEST(LamelloPsychrometrics, TextTablesAndSeverities) {
  EXPECT_STREQ(CPsychrometrics::ErrorText(6),
               "Wet bulb temperature was greater than the dry bulb temperature and  saturation pressure is "
               "greater than total system pressure.");
  EXPECT_STREQ(CPsychrometrics::ErrorText(1), "Unknown error code.");
  EXPECT_STREQ(CPsychrometrics::ErrorText(11), "Unknown error code.");
  EXPECT_STREQ(CPsychrometrics::WarningText(12), "Unknown warning.");
  EXPECT_STREQ(CPsychrometrics::WarningText(-1), "Unknown warning.");
  EXPECT_EQ(CPsychrometrics::ErrorSeverity(8), 1);
  EXPECT_EQ(CPsychrometrics::LevelOfSeverity(CPsychrometrics::ErrorSeverity(8)), 4);
  EXPECT_EQ(CPsychrometrics::LevelOfSeverity(CPsychrometrics::WarningSeverity(11)), 4);
  EXPECT_EQ(CPsychrometrics::LevelOfSeverity(CPsychrometrics::ErrorSeverity(0)), 3);
  EXPECT_EQ(CPsychrometrics::LevelOfSeverity(CPsychrometrics::WarningSeverity(7)), 5);
}

}  // namespace
}  // namespace lamello
