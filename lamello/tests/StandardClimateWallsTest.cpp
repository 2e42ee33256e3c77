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
// The planes come from the tangent construction: over the cumulative Z the
// vapour-pressure line is the lower convex hull of (0, p_i), (Z_k, ps_k)
// for every interface k and (sum Z, p_e); the interfaces on the hull are
// the planes, the flux between two hull points is their pressure
// difference over the Z between them, and a plane's condensate is (flux in
// - flux out) * 1440 h. Z_in runs to the first plane, Z_out from the last.
// For the first three walls below (one plane at most) this is the plane the
// straight line finds first; their values are unchanged.
#include <gtest/gtest.h>

#include <sstream>

#include "TestWalls.h"
#include "corelet/DString.h"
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

// Cavity wall with core insulation in two mineral-wool slabs, inside to
// outside: plaster 15 mm (0.70 / 10), sand-lime brick 175 mm (0.99 / 15),
// mineral wool 70 mm and 50 mm (0.035 / 1), facing clinker 115 mm
// (0.96 / 100).
//   R: 0.25 | 0.021429 | 0.176768 | 2.0 | 1.428571 | 0.119792 | 0.04;
//   sum 4.036559; q = 7.43207 W/m2.
//   Faces (degC): 20 | 18.142 | 17.983 | 16.669 | 1.805 | -8.812 | -9.703 | -10
//   ps (Pa):      2338.80 | 2082.80 | 2062.05 | 1897.65 | 696.17 | 288.66 | 266.85 | 259.90
//   sd 0.15, 2.625, 0.07, 0.05, 11.5 m; N at 18.06, 17.33, 9.24, -3.50,
//   -9.26 degC: 1.49154e6, 1.49460e6, 1.52918e6, 1.58745e6, 1.61543e6;
//   Z: 2.23730e5, 3.92332e6, 1.07043e5, 7.93726e4, 1.85774e7.
//   Cumulative Z at the faces behind plaster, brick, wool 1, wool 2:
//   2.23730e5, 4.14705e6, 4.25410e6, 4.33347e6; sum Z 2.29109e7.
//   Straight line g = 961.48 / 2.29109e7 = 4.19660e-5: at the wool/wool
//   face 1169.40 - 4.19660e-5 * 4.25410e6 = 990.87 >= 696.17 Pa, the first
//   face where it rises above saturation (the brick/wool face: 995.37 <
//   1897.65).
//   Tangent from (0, 1169.40): the flux to each face, (p_i - ps) / Z:
//   plaster/brick (1169.40 - 2062.05) / 2.23730e5 < 0; brick/wool < 0;
//   wool/wool (1169.40 - 696.17) / 4.25410e6 = 1.11242e-4;
//   wool/clinker (1169.40 - 288.66) / 4.33347e6 = 2.03241e-4, the steepest:
//   the hull touches the wool/clinker face, and the line passes the
//   wool/wool face at 1169.40 - 2.03241e-4 * 4.25410e6 = 304.80 < 696.17 Pa,
//   below saturation: no plane there. Beyond, only (sum Z, p_e) is left
//   (the clinker's outer face lies at sum Z with 266.85 > 207.92 Pa):
//   g_out = (288.66 - 207.92) / 1.85774e7 = 4.34622e-6.
//   Condensate at the wool/clinker face (2.03241e-4 - 4.34622e-6) * 1440
//   = 0.28641 kg/m2; nothing at the wool/wool face.
//   The former construction (first face above the straight line as a plane,
//   its condensate booked against the line from there to the outside)
//   took the wool/wool face: (1.11242e-4 - (696.17 - 207.92) / 1.86568e7
//   = 2.61699e-5) * 1440 = 0.12250, then 0.03143 more at the wool/clinker
//   face: 0.15393 kg/m2, about half, and judged it harmless (text 203).
//   Evaporation: Z_in = 4.33347e6, Z_out = 1.85774e7:
//   (420.777 / 4.33347e6 + 420.777 / 1.85774e7) * 2160
//   = (9.70994e-5 + 2.26499e-5) * 2160 = 0.25866 kg/m2.
//   E = 0.25866 <= a = 0.28641 -> text 204, State 3.
TEST(LamelloStandardClimate, CavityWallCondensesWhereTheTangentTouches) {
  CDrawing wall;
  test::Fill(wall, {{"Kalkgipsputz", 15, 0.70, 10},
                    {"Kalksandstein 1800", 175, 0.99, 15},
                    {"Mineralwolle", 70, 0.035, 1},
                    {"Mineralwolle", 50, 0.035, 1},
                    {"Vormauerklinker", 115, 0.96, 100}});
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.layers[3].T2, 1.805, 0.001);
  EXPECT_NEAR(wall.layers[4].T2, -8.812, 0.001);
  EXPECT_EQ(wall.layers[3].condensate, 0);  // the face the straight line crosses first
  EXPECT_NEAR(wall.layers[3].p2, 304.80, 0.05);
  EXPECT_NEAR(wall.layers[4].condensate, 0.28641, 0.28641e-4);
  EXPECT_NEAR(wall.layers[4].p2, 288.66, 0.01);  // on the saturation curve
  EXPECT_NEAR(wall.layers[2].p2, 326.55, 0.05);
  for (std::size_t i : {0u, 1u, 2u, 5u, 6u}) EXPECT_EQ(wall.layers[i].condensate, 0) << i;
  EXPECT_NEAR(wall.DewInWall(), 0.28641, 0.28641e-4);
  EXPECT_NEAR(wall.Evaporated(), 0.25866, 0.25866e-4);
  EXPECT_EQ(wall.State(), 3);
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(204));
}

// Timber-frame wall with an insulated installation layer inside OSB and an
// OSB sheathing outside, no vapour retarder: gypsum plasterboard 12.5 mm
// (0.25 / 10), mineral wool 100 mm (0.04 / 1), OSB 15 mm (0.13 / 200),
// mineral wool 100 mm, OSB 15 mm.
//   R: 0.25 | 0.05 | 2.5 | 0.115385 | 2.5 | 0.115385 | 0.04; sum 5.570769;
//   q = 5.38525 W/m2.
//   Faces (degC): 20 | 18.654 | 18.384 | 4.921 | 4.300 | -9.163 | -9.785 | -10
//   ps (Pa):      2338.80 | 2150.73 | 2114.75 | 867.71 | 830.79 | 279.88 | 264.92 | 259.90
//   sd 0.125, 0.1, 3.0, 0.1, 3.0 m; N at 18.52, 11.65, 4.61, -2.43, -9.47
//   degC: 1.48964e6, 1.51867e6, 1.54978e6, 1.58236e6, 1.61650e6;
//   Z: 1.86206e5, 1.51867e5, 4.64935e6, 1.58236e5, 4.84951e6.
//   Cumulative Z at the faces behind board, wool 1, OSB 1, wool 2:
//   1.86206e5, 3.38072e5, 4.98742e6, 5.14565e6; sum Z 9.99516e6.
//   Tangent from (0, 1169.40): fluxes (p_i - ps) / Z to the faces:
//   board/wool < 0; wool 1/OSB 1 (1169.40 - 867.71) / 3.38072e5 = 8.92391e-4
//   (the steepest); OSB 1/wool 2 6.78922e-5; wool 2/OSB 2 1.72869e-4.
//   From wool 1/OSB 1 (867.71 Pa): to OSB 1/wool 2 (867.71 - 830.79) /
//   4.64935e6 = 7.93962e-6; to wool 2/OSB 2 (867.71 - 279.88) / 4.80758e6
//   = 1.22271e-4 (the steepest); to the outside air (867.71 - 207.92) /
//   9.65709e6 = 6.83215e-5. The line passes OSB 1/wool 2 at
//   867.71 - 1.22271e-4 * 4.64935e6 = 299.23 < 830.79 Pa.
//   From wool 2/OSB 2 (279.88 Pa) to the outside air: (279.88 - 207.92) /
//   4.84951e6 = 1.48381e-5.
//   Two planes: wool 1/OSB 1 (8.92391e-4 - 1.22271e-4) * 1440 = 1.10897,
//   wool 2/OSB 2 (1.22271e-4 - 1.48381e-5) * 1440 = 0.15470; 1.26368 kg/m2.
//   (The former booking took each plane's flux out along the line from it
//   to the outside: 1.18666 and 0.07702, the same sum split wrongly.)
//   Evaporation: Z_in = 3.38072e5 to the first plane, Z_out = 4.84951e6
//   from the last: (420.777 / 3.38072e5 + 420.777 / 4.84951e6) * 2160
//   = (1.24464e-3 + 8.67670e-5) * 2160 = 2.87583 kg/m2.
//   a = 1.26368 > 1.0 and E > a -> text 205, State 3.
TEST(LamelloStandardClimate, TimberFrameWithTwoCondensationPlanes) {
  CDrawing wall;
  test::Fill(wall, {{"Gipskartonplatte", 12.5, 0.25, 10},
                    {"Mineralwolle", 100, 0.04, 1},
                    {"OSB", 15, 0.13, 200},
                    {"Mineralwolle", 100, 0.04, 1},
                    {"OSB", 15, 0.13, 200}});
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.layers[2].T2, 4.921, 0.001);
  EXPECT_NEAR(wall.layers[4].T2, -9.163, 0.001);
  EXPECT_NEAR(wall.layers[2].condensate, 1.10897, 1.10897e-4);
  EXPECT_NEAR(wall.layers[4].condensate, 0.15470, 0.15470e-4);
  EXPECT_NEAR(wall.layers[2].p2, 867.71, 0.01);
  EXPECT_NEAR(wall.layers[3].p2, 299.23, 0.05);
  EXPECT_NEAR(wall.layers[4].p2, 279.88, 0.01);
  EXPECT_NEAR(wall.layers[1].p2, 1003.23, 0.05);
  for (std::size_t i : {0u, 1u, 3u, 5u, 6u}) EXPECT_EQ(wall.layers[i].condensate, 0) << i;
  EXPECT_NEAR(wall.DewInWall(), 1.26368, 1.26368e-4);
  EXPECT_NEAR(wall.Evaporated(), 2.87583, 2.87583e-4);
  EXPECT_EQ(wall.State(), 3);
  EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(205));

  // The layer table's last column carries each plane's condensate.
  zel::DString table;
  ASSERT_TRUE(wall.GetFormatedLayerData(table));
  std::istringstream in(table.getstr());
  std::string line;
  std::getline(in, line);  // header
  for (int record = 0; std::getline(in, line); ++record) {
    const double dew = std::stod(line.substr(line.rfind('\t') + 1));
    const double expected = record == 2 ? 1.10897 : record == 4 ? 0.15470 : 0;
    EXPECT_NEAR(dew, expected, 1e-4) << line;
  }
}

}  // namespace
}  // namespace lamello
