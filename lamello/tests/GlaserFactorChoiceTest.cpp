// Which diffusion factor of a pair the Glaser check takes, and the
// evaporation period of a roof, against hand calculations under the
// standard climate of DIN 4108-3 (Rsi 0.25, Rse 0.04 m2K/W; condensation
// 20 degC / 50 % inside, -10 degC / 80 % outside, 1440 h; evaporation
// 12 degC / 70 % on both sides, 2160 h).
//
// The hand calculation: the temperatures of the faces from the
// resistances, ps at each face (the moist-air calculator's correlation),
// Z = mu d N(T) at each layer's mean temperature, then the classic
// construction: from the inside air the steepest line to any face's
// saturation point or to the outside air; a face it ends on is a plane,
// and the construction goes on from there; a plane collects (flux in -
// flux out) * 1440 h. Of a pair the lower factor counts for every layer
// up to the first plane (the layer whose outside face is the plane
// included), the upper for every layer beyond it; since the first plane
// depends on the choice, every face is tried as the first plane, a choice
// holds where that face then is the first plane, and the choice with the
// most condensate counts (none holding: no condensate). Evaporation: (ps - 0.7 ps(12))
// / Z_in to the first plane plus (ps - 0.7 ps(12)) / Z_out from the last,
// for 2160 h, ps the planes' saturation pressure: ps(12) for walls; for a
// roof closing rooms off against outside air each plane at the temperature
// of the steady profile from 12 degC inside air to an outer surface of
// 20 degC.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corelet/CXmlTreeBuilder.h"
#include "lamello/CDrawing.h"
#include "lamello/LamelloStrings.h"
#include "testsupport/Environment.h"
#include "testsupport/XmlTree.h"

namespace lamello {
namespace {

struct PairLayer {
  const char* name;
  double d, lambda, mue1, mue2;
};

void FillPairs(CDrawing& wall, const std::vector<PairLayer>& layers, double Ri = 0.25, double Ra = 0.04) {
  wall.SetSize(static_cast<int>(layers.size()));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    CLayerRecord& r = wall.layers[i + 1];
    r.name = layers[i].name;
    r.d = layers[i].d;
    r.lambda = layers[i].lambda;
    r.mue1 = layers[i].mue1;
    r.mue2 = layers[i].mue2;
  }
  wall.Ri = Ri;
  wall.Ra = Ra;
  wall.Invalidate();
}

// How near the check comes to a hand value of
// tests/glaser_hand_values.py: the hand values take the saturation
// pressure of DIN 4108-3, the check the moist-air calculator's, which
// differ by about a thousandth.
double HandTolerance(double hand) { return 0.005 * hand + 1e-4; }

struct PlaneMass {
  int record;  // the record whose outside face is the plane
  double condensate;
};

struct FactorCase {
  const char* what;
  std::vector<PairLayer> layers;
  std::vector<double> used;  // the factor each layer takes
  std::vector<PlaneMass> planes;
  double evaporated;
  int textId;
};

TEST(LamelloGlaserFactors, EachLayerTakesTheLessFavourableFactorOfItsPair) {
  const FactorCase cases[] = {
      // Inside insulation without a retarder: the plane lies on the EPS's
      // outside face, so the EPS counts with 20, not 100 (which gave
      // 0.10010 kg/m2, "unbedenklich"); the render beyond takes 35.
      {"inside insulation, EPS 20/100",
       {{"Gipskartonplatte", 12.5, 0.25, 10, 10},
        {"EPS", 40, 0.035, 20, 100},
        {"Vollziegel", 240, 0.81, 10, 10},
        {"Kalkzementputz", 20, 1.0, 15, 35}},
       {10, 20, 10, 35},
       {{2, 0.67626}},
       0.82068,
       202},
      // A pair on the warm side (the plaster, 10 / 20) takes its lower
      // factor, the pairs beyond the plane (concrete 80 / 130, render
      // 15 / 35) their upper.
      {"pairs on both sides of the plane",
       {{"Kalkgipsputz", 15, 0.70, 10, 20},
        {"Mineralwolle", 100, 0.04, 1, 1},
        {"Beton", 200, 2.3, 80, 130},
        {"Kalkzementputz", 20, 1.0, 15, 35}},
       {10, 1, 130, 35},
       {{2, 3.30929}},
       2.41739,
       204},
      // Two planes: the inner wool (1 / 2) ends on the first plane and
      // takes 1; the OSB (30 / 200), the outer wool (1 / 2, ending on the
      // second plane) and the fibre board (5 / 50) lie beyond the first
      // and take their upper factors.
      {"two planes",
       {{"Gipskartonplatte", 12.5, 0.25, 10, 10},
        {"Mineralwolle", 60, 0.04, 1, 2},
        {"OSB", 15, 0.13, 30, 200},
        {"Mineralwolle", 60, 0.04, 1, 2},
        {"Holzfaserplatte", 18, 0.2, 5, 50}},
       {10, 1, 200, 2, 50},
       {{2, 1.44078}, {4, 0.09230}},
       3.89557,
       205},
  };
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.what);
    CDrawing wall;
    FillPairs(wall, c.layers);
    ASSERT_TRUE(wall.calculate());
    double sum = 0;
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
      const CLayerRecord& r = wall.layers[i + 1];
      SCOPED_TRACE(r.name);
      EXPECT_EQ(r.mue, c.used[i]);
      EXPECT_DOUBLE_EQ(r.Sd, c.used[i] * r.d * 0.001);
    }
    for (std::size_t i = 0; i < wall.layers.size(); ++i) {
      double expected = 0;
      for (const PlaneMass& p : c.planes)
        if (p.record == static_cast<int>(i)) expected = p.condensate;
      EXPECT_NEAR(wall.layers[i].condensate, expected, 2e-5) << "record " << i;
    }
    for (const PlaneMass& p : c.planes) sum += p.condensate;
    EXPECT_NEAR(wall.DewInWall(), sum, 5e-5);
    EXPECT_NEAR(wall.Evaporated(), c.evaporated, 5e-5);
    EXPECT_EQ(wall.AnalyseText(), LoadLamelloString(c.textId));
  }
}

// A flat roof (plaster, concrete 80 / 130, EPS 30 / 70, a bitumen sheet
// of mu 15000) with and without a bitumen vapour barrier (4 mm, mu 50000)
// under the EPS. The plane lies on the EPS's outside face (EPS with 30).
// Without the barrier 0.04150 kg/m2 condense; with the air temperatures
// alone the plane evaporates 0.03717 kg/m2 (ps(12) against 0.7 ps(12)),
// less than the condensate: not acceptable. As a roof the plane is at
// 19.95 degC in the evaporation period (R to it 4.358 of 4.388 m2K/W from
// the inside air to the surface), so 0.11920 kg/m2 evaporate. With the
// barrier 0.00318 condense and 0.01025 or, as a roof, 0.03288 evaporate.
TEST(LamelloGlaserFactors, ARoofEvaporatesWithItsSurfaceAt20Degrees) {
  const std::vector<PairLayer> open = {{"Kalkgipsputz", 15, 0.7, 10, 10},
                                       {"Beton", 200, 2.3, 80, 130},
                                       {"EPS", 140, 0.035, 30, 70},
                                       {"Bitumenbahn", 5, 0.17, 15000, 15000}};
  std::vector<PairLayer> barrier = open;
  barrier.insert(barrier.begin() + 2, {"Dampfsperre", 4, 0.17, 50000, 50000});
  const struct {
    const char* what;
    const std::vector<PairLayer>* layers;
    bool roof;
    double condensate, evaporated;
    int textId;
  } cases[] = {
      {"no barrier, a wall's evaporation", &open, false, 0.04150, 0.03717, 204},
      {"no barrier, a roof's evaporation", &open, true, 0.04150, 0.11920, 203},
      {"barrier, a wall's evaporation", &barrier, false, 0.00318, 0.01025, 203},
      {"barrier, a roof's evaporation", &barrier, true, 0.00318, 0.03288, 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDrawing roof;
    FillPairs(roof, *c.layers);
    roof.roof = c.roof;
    ASSERT_TRUE(roof.calculate());
    EXPECT_NEAR(roof.DewInWall(), c.condensate, 1e-5);
    EXPECT_NEAR(roof.Evaporated(), c.evaporated, 5e-5);
    EXPECT_EQ(roof.AnalyseText(), LoadLamelloString(c.textId));
    EXPECT_EQ(roof.layers[c.layers->size() - 1].mue, 30);  // the EPS ends on the plane
  }
}

// A plane that appears only when the layers beyond it take their upper
// factor: the choice starting from the lower factors alone found none and
// stopped ("kein Tauwasserausfall"). Hand values of
// tests/glaser_hand_values.py (standard climate, Rsi 0.25, Rse 0.04).
TEST(LamelloGlaserFactors, EveryFaceIsTriedAsTheFirstPlane) {
  const struct {
    const char* what;
    std::vector<PairLayer> layers;
    std::vector<double> used;
    int plane;  // the record whose outside face collects the water
    double condensate;
  } cases[] = {
      // The EPS/render face condenses with the render at 35; with every
      // layer at its lower factor the line stays below saturation.
      {"calcium-silicate ETICS",
       {{"Kalksandstein", 175, 0.99, 5, 25}, {"EPS", 140, 0.035, 20, 100}, {"Putz", 10, 1.0, 15, 35}},
       {5, 20, 35},
       2,
       0.07734},
      // Inside insulation behind a vapour retarder of sd 15 m (mu 75000,
      // 0.2 mm): the wool's outside face condenses once the brick and the
      // render beyond it count with 10 and 35.
      {"inside insulation behind a retarder of sd 15 m",
       {{"Gipskartonplatte", 12.5, 0.25, 4, 10},
        {"Dampfbremse", 0.2, 0.17, 75000, 75000},
        {"Mineralwolle", 100, 0.035, 1, 1},
        {"Vollziegel", 240, 0.81, 5, 10},
        {"Kalkzementputz", 20, 1.0, 15, 35}},
       {4, 75000, 1, 10, 35},
       3,
       0.01487},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDrawing wall;
    FillPairs(wall, c.layers);
    ASSERT_TRUE(wall.calculate());
    for (std::size_t i = 0; i < c.layers.size(); ++i) EXPECT_EQ(wall.layers[i + 1].mue, c.used[i]) << c.layers[i].name;
    for (std::size_t i = 0; i < wall.layers.size(); ++i)
      if (static_cast<int>(i) != c.plane) {
        EXPECT_EQ(wall.layers[i].condensate, 0) << "record " << i;
      }
    EXPECT_NEAR(wall.layers[c.plane].condensate, c.condensate, HandTolerance(c.condensate));
    EXPECT_NEAR(wall.DewInWall(), c.condensate, HandTolerance(c.condensate));
    EXPECT_EQ(wall.State(), 2);
  }
}

// Every section of the shipped external walls of both countries, as a new
// element of the usage "Außenwand" has them checked (Rsi 0.13, Rse 0.04,
// horizontal heat flow), against the hand values of
// tests/glaser_hand_values.py. Three walls of each country condense only
// with the upper factors beyond their plane.
using testsupport::XmlNode;

struct ShippedCase {
  double condensate;  // kg/m2
  int plane;          // the record whose outside face collects it; 0 for none
};

void CheckSection(const XmlNode& owner, const ShippedCase& hand) {
  std::vector<PairLayer> layers;
  std::vector<std::string> names;
  for (const XmlNode* l : owner.child("WALLLAYERS")->all("WALLLAYER")) names.push_back(l->nameAttribute);
  CDrawing wall;
  const auto entries = owner.child("WALLLAYERS")->all("WALLLAYER");
  for (std::size_t i = 0; i < entries.size(); ++i)
    layers.push_back({names[i].c_str(), entries[i]->num("THICKNESS") * 10, entries[i]->num("LAMBDA"),
                      entries[i]->num("MUE"), entries[i]->num("MUE2")});
  FillPairs(wall, layers, 0.13, 0.04);
  wall.direction = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int type = static_cast<int>(entries[i]->num("DISPLAYTYPE"));
    wall.layers[i + 1].kind = type >= 0 && type <= 7 ? type : 0;
  }
  wall.Invalidate();
  ASSERT_TRUE(wall.calculate());
  EXPECT_NEAR(wall.DewInWall(), hand.condensate, HandTolerance(hand.condensate));
  for (std::size_t i = 0; i < wall.layers.size(); ++i)
    if (static_cast<int>(i) != hand.plane) {
      EXPECT_EQ(wall.layers[i].condensate, 0) << "record " << i;
    }
  EXPECT_EQ(wall.State(), hand.condensate > 0 ? 2 : 1);
}

TEST(LamelloGlaserFactors, ShippedExternalWallsOfBothCountries) {
  // Country, structure, section ("" the main one): the hand value.
  const std::map<std::string, ShippedCase> hand = {
      {"D Kalksandstein 17,5 cm mit WDVS EPS 16 cm", {0.01609, 3}},
      {"A Ziegel 25 cm mit WDVS EPS 16 cm", {0.01700, 3}},
      {"D Ziegel 24 cm mit WDVS Mineralwolle 14 cm", {0.17110, 3}},
      {"A Ziegel 24 cm mit WDVS Mineralwolle 14 cm", {0.17110, 3}},
      {"D Porenbeton 36,5 cm, einschalig", {0.20499, 2}},
      {"A Porenbeton 36,5 cm, einschalig", {0.20499, 2}},
      {"D Zweischalig, Kerndämmung 14 cm", {0.25177, 3}},
      {"A Zweischalig, Kerndämmung 14 cm", {0.25177, 3}},
      {"D Zweischalig mit Luftschicht 4 cm", {0.24442, 4}},
      {"A Zweischalig mit Luftschicht 4 cm", {0.24442, 4}},
      {"D Stahlbeton 25 cm gegen Erdreich, XPS 12 cm", {0, 0}},
      {"A Stahlbeton 25 cm gegen Erdreich, XPS 12 cm", {0, 0}},
      {"D Holzrahmenwand 16 cm, Holzfaser 6 cm", {0.10121, 4}},
      {"A Holzrahmenwand 16 cm, Holzfaser 6 cm", {0.10121, 4}},
      {"D Holzrahmenwand 16 cm, Holzfaser 6 cm / Ständer", {0, 0}},
      {"A Holzrahmenwand 16 cm, Holzfaser 6 cm / Ständer", {0, 0}},
      {"D Brettsperrholz 10 cm, Holzfaser 16 cm", {0, 0}},
      {"A Brettsperrholz 10 cm, Holzfaser 16 cm", {0, 0}},
  };
  std::size_t checked = 0;
  for (const char* const country : {"D", "A"}) {
    XmlNode root;
    const std::string path =
        testsupport::SourceDir() + "/data/system/config/" + std::string(country) + "/WallStructures.cfg";
    ASSERT_TRUE(zel::CXmlTreeBuilder(&root, "1.0").ReadDataFile(path)) << path;
    for (const XmlNode* s : root.all("WALLSTRUCTURE")) {
      if (s->str("WALLSTRUCTUREGROUP").rfind("Außenwände", 0) != 0) continue;
      std::vector<std::pair<std::string, const XmlNode*>> sections{{"", s}};
      if (const XmlNode* subs = s->child("WALLSUBLAYERS"))
        for (const XmlNode* sub : subs->all("WALLSUBLAYER")) sections.emplace_back(" / " + sub->nameAttribute, sub);
      for (const auto& [section, owner] : sections) {
        const std::string key = std::string(country) + " " + s->nameAttribute + section;
        SCOPED_TRACE(key);
        const auto found = hand.find(key);
        ASSERT_NE(found, hand.end()) << "no hand value";
        CheckSection(*owner, found->second);
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, hand.size());
}

}  // namespace
}  // namespace lamello
