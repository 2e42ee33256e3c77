// Three real walls under the standard climate of DIN 4108-3: condensation
// period inside 20 degC / 50 %, outside -10 degC / 80 %, 1440 h;
// evaporation period 12 degC / 70 % on both sides, 2160 h; Rsi 0.25 and
// Rse 0.04 m2K/W. The expected masses were worked by hand, step by step
// along the Glaser construction of the check, from the design values of
// DIN V 4108-4 / EN ISO 10456 (lambda W/(m K), mu):
//   lime-gypsum plaster 0.70 / 10; sand-lime brick 1800 0.99 / 20;
//   EPS 0.035 / 60; lime-cement render 1.0 / 35; gypsum plasterboard
//   0.25 / 10; mineral wool 0.048 / 1; OSB 0.13 / 200; solid clay brick
//   1800 0.81 / 10; PE vapour retarder sd 20 m.
//
// Common steps:
//   q = (20 - (-10)) / sum R; face temperatures T(k+1) = T(k) - q R(k).
//   ps(T) by the correlations of the moist-air calculator (ice below 0):
//     ps(20) = 2338.80 Pa, ps(-10) = 259.90 Pa, ps(12) = 1402.59 Pa.
//   p_i = 0.5 * 2338.80 = 1169.40 Pa; p_e = 0.8 * 259.90 = 207.92 Pa.
//   Z = N * sd with N = 462 T / (0.0803312 (T / 273.15)^1.81) at the
//   layer's mean temperature T in K (about 1.49e6 at 18 degC, 1.62e6 at
//   -9 degC).
//   Straight line g = (p_i - p_e) / sum Z; a face where the line reaches
//   ps is a condensation plane: g_out = (ps - p_e) / Z_out, g_in =
//   (p_i - ps) / Z_in, condensate (g_in - g_out) * 1440 h.
//   Evaporation: (ps(12) - 0.7 ps(12)) = 420.78 Pa drives
//   g = 420.78 / Z_in inwards and 420.78 / Z_out outwards for 2160 h.
#include <gtest/gtest.h>

#include "TestWalls.h"
#include "lamello/CDrawing.h"
#include "lamello/LamelloStrings.h"

namespace lamello {
namespace {

// Masonry wall with external insulation (ETICS), inside to outside:
// plaster 15 mm, sand-lime brick 175 mm, EPS 120 mm, render 10 mm.
//   R: 0.25 | 0.021429 | 0.176768 | 3.428571 | 0.010 | 0.04; sum 3.926768;
//   q = 7.63987 W/m2.
//   Faces (degC): 20 | 18.090 | 17.926 | 16.576 | -9.618 | -9.694 | -10
//   ps (Pa):      2338.8 | 2076.0 | 2054.7 | 1886.4 | 268.86 | 267.04 | 259.90
//   sd (m): 0.15, 3.5, 7.2, 0.35; N at 18.0, 17.3, 3.5, -9.7 degC:
//   1.49176e6, 1.49491e6, 1.55492e6, 1.61741e6;
//   Z: 2.2376e5, 5.2322e6, 1.11954e7, 5.6609e5; sum Z 1.72174e7.
//   g = 961.48 / 1.72174e7 = 5.5843e-5 kg/(m2 h).
//   p at the faces: 1169.4 | 1156.9 | 864.7 | 239.5 | 207.9 Pa, everywhere
//   below ps (closest at the EPS/render face: 239.5 < 268.9 Pa).
//   -> no condensation: 0 kg/m2, nothing to evaporate, text 201, State 1.
TEST(LamelloStandardClimate, MasonryWithExternalInsulationStaysDry) {
  CDrawing wall;
  test::Fill(wall, test::MasonryWithExternalInsulation());
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.layers[3].T2, -9.618, 0.001);
  EXPECT_NEAR(wall.layers[3].ps2, 268.86, 0.05);
  EXPECT_NEAR(wall.layers[3].p2, 239.5, 0.1);
  EXPECT_EQ(wall.DewInWall(), 0);
  EXPECT_EQ(wall.Evaporated(), 0);
  EXPECT_EQ(wall.State(), 1);
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(201));
}

// Timber-frame wall, inside to outside: gypsum plasterboard 12.5 mm, PE
// vapour retarder (sd 20 m, no lambda: R 0), mineral wool 160 mm, OSB 15 mm
// (rear-ventilated cladding outside it is not counted).
//   R: 0.25 | 0.05 | 0 | 3.333333 | 0.115385 | 0.04; sum 3.788718;
//   q = 7.91825 W/m2.
//   Faces (degC): 20 | 18.020 | 17.625 | 17.625 | -8.770 | -9.683 | -10
//   ps (Pa):      2338.8 | 2066.9 | 2016.0 | 2016.0 | 289.75 | 267.31 | 259.90
//   Z: board 0.125 * 1.49253e6 = 1.8657e5; PE 20 * 1.49336e6 = 2.98671e7;
//   wool 0.16 * 1.55061e6 = 2.4810e5; OSB 3.0 * 1.61528e6 = 4.84583e6;
//   sum Z 3.51476e7.
//   g = 961.48 / 3.51476e7 = 2.73555e-5; p at the faces: 1169.4 | 1164.3 |
//   347.3 | 340.5 -> 340.5 >= 289.75 at the wool/OSB face: a plane there.
//   Z_out = 4.84583e6: g_out = (289.75 - 207.92) / 4.84583e6 = 1.68867e-5.
//   Z_in = 3.51476e7 - 4.84583e6 = 3.03018e7:
//   g_in = (1169.40 - 289.75) / 3.03018e7 = 2.90296e-5.
//   Condensate (2.90296e-5 - 1.68867e-5) * 1440 = 0.017486 kg/m2 (the
//   second pass gives the same: mu1 = mu2 everywhere). Beyond the plane the
//   line runs from 289.75 to p_e, below ps.
//   Evaporation: 420.78 / 3.03018e7 = 1.38862e-5 inwards,
//   420.78 / 4.84583e6 = 8.68329e-5 outwards:
//   (1.38862e-5 + 8.68329e-5) * 2160 = 0.21755 kg/m2.
//   a = 0.0175 < 0.5 and E > a -> text 203, State 2.
TEST(LamelloStandardClimate, TimberFrameWithVapourRetarderCondensesALittle) {
  CDrawing wall;
  test::Fill(wall, test::TimberFrameWithRetarder());
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.layers[3].T2, -8.770, 0.001);
  EXPECT_NEAR(wall.layers[3].condensate, 0.017486, 0.017486e-3);
  EXPECT_NEAR(wall.DewInWall(), 0.017486, 0.017486e-3);
  EXPECT_NEAR(wall.Evaporated(), 0.21755, 0.21755e-3);
  EXPECT_EQ(wall.State(), 2);
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(203));
  EXPECT_NEAR(wall.layers[3].p2, 289.75, 0.01);  // the plane sits on the saturation curve
  EXPECT_FALSE(wall.layers[2].sdDerived);        // the retarder keeps its given sd
  EXPECT_EQ(wall.layers[2].Sd, 20);
}

// Solid brick wall insulated on the inside without a vapour retarder, inside
// to outside: gypsum plasterboard 12.5 mm, mineral wool 60 mm, solid clay
// brick 240 mm, lime-cement render 20 mm.
//   R: 0.25 | 0.05 | 1.25 | 0.296296 | 0.02 | 0.04; sum 1.906296;
//   q = 15.73732 W/m2.
//   Faces (degC): 20 | 16.066 | 15.279 | -4.393 | -9.056 | -9.371 | -10
//   ps (Pa):      2338.8 | 1826.1 | 1736.3 | 423.11 | 282.54 | 274.80 | 259.90
//   Z: board 0.125 * 1.50153e6 = 1.8769e5; wool 0.06 * 1.54603e6 =
//   9.2762e4; brick 2.4 * 1.60298e6 = 3.84714e6; render 0.7 * 1.61521e6 =
//   1.13065e6; sum Z 5.25824e6.
//   g = 961.48 / 5.25824e6 = 1.82852e-4; p at the faces: 1169.4 | 1135.1 |
//   1118.1 -> 1118.1 >= 423.11 at the wool/brick face: a plane there.
//   Z_out = 3.84714e6 + 1.13065e6 = 4.97779e6:
//   g_out = (423.11 - 207.92) / 4.97779e6 = 4.32305e-5.
//   Z_in = 5.25824e6 - 4.97779e6 = 2.80453e5:
//   g_in = (1169.40 - 423.11) / 2.80453e5 = 2.66101e-3.
//   Condensate (2.66101e-3 - 4.32305e-5) * 1440 = 3.7696 kg/m2.
//   Next faces: 423.11 - 3.84714e6 * 4.32305e-5 = 256.80 < 282.54 and then
//   207.92 < 274.80: no second plane.
//   Evaporation: 420.78 / 2.80453e5 = 1.50035e-3 inwards,
//   420.78 / 4.97779e6 = 8.45309e-5 outwards:
//   (1.50035e-3 + 8.45309e-5) * 2160 = 3.4233 kg/m2.
//   E <= a -> text 204, State 3 (before the "more than 1 kg" row).
TEST(LamelloStandardClimate, InsideInsulationWithoutRetarderAccumulatesWater) {
  CDrawing wall;
  test::Fill(wall, test::InsideInsulationWithoutRetarder());
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.layers[2].T2, -4.393, 0.001);
  EXPECT_NEAR(wall.layers[2].condensate, 3.7696, 3.7696e-3);
  EXPECT_EQ(wall.layers[3].condensate, 0);
  EXPECT_NEAR(wall.layers[3].p2, 256.80, 0.05);
  EXPECT_NEAR(wall.DewInWall(), 3.7696, 3.7696e-3);
  EXPECT_NEAR(wall.Evaporated(), 3.4233, 3.4233e-3);
  EXPECT_EQ(wall.State(), 3);
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(204));
}

}  // namespace
}  // namespace lamello
