// Tests of the EN ISO 6946 calculator. This file is compiled into two test
// programs: one against the main program's build and one against the
// catalogue server's build (HM_CALC6946_CATALOGUE); the cases that only one
// build has are selected below.
#include "physics/CCalc6946.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

using physics::CCalc6946;
using physics::CCalc6946Item;

namespace {

// Fits the expected values below, which are written with six decimals.
constexpr double kEps = 1e-6;

// U with Ru (only the main program's build takes it).
double calc(CCalc6946& c, [[maybe_unused]] double ru = 0.0) {
#if defined(HM_CALC6946_CATALOGUE)
  // This build takes no Ru, so the shared tests leave it at 0 to get the same figures in both
  // programs.
  return c.calcUValue();
#else
  return c.calcUValue(ru);
#endif
}

struct LayerSpec {
  double d;
  double lambda;
  int type;
};

void addLayers(CCalc6946Item* item, const std::vector<LayerSpec>& layers) {
  // The order in the list is the order of adding; whether it is also the depth order depends on
  // the calculator's flag.
  for (const LayerSpec& l : layers) item->addLayer(l.d, l.lambda, l.type);
}

// In series 0.05 + 4 + 1.2 = 5.25, the figure that many of the expected values below rest on.
const std::vector<LayerSpec> kBay = {{0.0125, 0.25, 8}, {0.16, 0.04, 2}, {0.06, 0.05, 10}};
// Differs from the bay in the middle layer only, where 0.16 / 0.13 = 1.2308 brings the sum to
// 2.4808.
const std::vector<LayerSpec> kStud = {{0.0125, 0.25, 8}, {0.16, 0.13, 5}, {0.06, 0.05, 10}};

// Example 2: a timber-frame wall, bays and studs.
void buildFrame(CCalc6946& c) {
  // The borders of both sections fall at the same depths, so no layer is cut by a slice.
  addLayers(c.addItem(0.88), kBay);
  addLayers(c.addItem(0.12), kStud);
}

// Example 3: sections of different thickness.
void buildStep(CCalc6946& c, double shareA, double shareB) {
  // This section is 0.20 thick and the other 0.25, so the last 0.05 belongs to shareB alone.
  addLayers(c.addItem(shareA), {{0.10, 0.5, 4}, {0.10, 0.04, 2}});
  addLayers(c.addItem(shareB), {{0.10, 0.5, 4}, {0.15, 0.04, 2}});
}

TEST(Calc6946, OneSectionLayersInSeries) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(c.addItem(1.0), kBay);
  EXPECT_NEAR(calc(c), 0.184502, kEps);
  EXPECT_NEAR(c.getR(), 5.25, kEps);
  // The way for one section never sets the limits or the error, so they keep the exact 0 of the
  // reset.
  EXPECT_EQ(c.getRUpper(), 0.0);
  EXPECT_EQ(c.getRLower(), 0.0);
  EXPECT_EQ(c.getError(), 0.0);
}

TEST(Calc6946, OneSectionIgnoresItsShare) {
  CCalc6946 whole(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(whole.addItem(1.0), kBay);
  CCalc6946 part(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(part.addItem(0.88), kBay);
  EXPECT_DOUBLE_EQ(calc(part), calc(whole));
  // 1 / (0.13 + 0.0125/0.25 + 0.16/0.04 + 0.06/0.05 + 0.04) = 1 / 5.42
  EXPECT_NEAR(calc(part), 0.184502, kEps);
}

// Checks both limits, their mean and the error, then walks the borders that the slices are built
// from.
TEST(Calc6946, TwoSectionsUpperAndLowerLimit) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  EXPECT_NEAR(calc(c), 0.213087, kEps);
  EXPECT_NEAR(c.getRUpper(), 4.816225, kEps);
  // The slices give 0.05 + 3.1496 + 1.2, and the surroundings add 0.17 once.
  EXPECT_NEAR(c.getRLower(), 4.569606, kEps);
  EXPECT_NEAR(c.getR(), 4.692916, kEps);
  EXPECT_NEAR(c.getError(), 2.627562, kEps);
  EXPECT_EQ(c.getNextBorder(0.0), 0.0125);
  EXPECT_NEAR(c.getNextBorder(0.0125), 0.1725, kEps);
  EXPECT_NEAR(c.getNextBorder(0.1725), 0.2325, kEps);
  // The last border is passed on as it was returned, and no layer ends behind it.
  EXPECT_EQ(c.getNextBorder(c.getNextBorder(0.1725)), -1.0);
}

// One row of the step table: the shares and the flag go in, the other figures are expected
// results.
struct StepCase {
  const char* name;
  double shareA, shareB;
  int insideFlat;
  double rUpper, rLower, u, e;
};

// Googletest finds this by its name and prints the row's name instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Calc6946Step : public ::testing::TestWithParam<StepCase> {};

// The lower limit stops at the first border that less than half of the area
// reaches; exactly half still counts; the layer order decides the slices.
TEST_P(Calc6946Step, HalfAreaStopRule) {
  const StepCase& s = GetParam();
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, s.insideFlat);
  buildStep(c, s.shareA, s.shareB);
  EXPECT_NEAR(calc(c), s.u, kEps);
  EXPECT_NEAR(c.getRUpper(), s.rUpper, kEps);
  EXPECT_NEAR(c.getRLower(), s.rLower, kEps);
  // The mean is worked out from the row, so the table needs no column for it.
  EXPECT_NEAR(c.getR(), (s.rUpper + s.rLower) / 2, kEps);
  EXPECT_NEAR(c.getError(), s.e, kEps);
}

// In the first row the search ends at 0.20, and the lower limit is 0.17 + 0.2 + 2.5 = 2.87. In the
// second the slice up to 0.25 counts and adds 0.05 / 0.04 = 1.25, giving 4.12. With the flag at 0
// the insulation comes first and the slices are 2.5, 0.1582 and 0.1, giving 2.9282; the upper
// limit does not change, since order means nothing to layers in series.
INSTANTIATE_TEST_SUITE_P(
    Table, Calc6946Step,
    ::testing::Values(StepCase{"stops_at_0_4", 0.6, 0.4, 1, 3.266409, 2.87, 0.325924, 6.459948},
                      StepCase{"half_counts", 0.5, 0.5, 1, 3.383233, 4.12, 0.266552, 9.819324},
                      StepCase{"outside_flat", 0.6, 0.4, 0, 3.266409, 2.928228, 0.322860,
                               5.459255}),
    [](const auto& info) { return std::string(info.param.name); });

using Flow = CCalc6946::HeatFlow;

// The direction and thickness of an air layer with the resistance expected for them.
struct AirCase {
  Flow flow;
  double d;
  double r;
};

// Without this, a failing row would be printed as bytes.
void PrintTo(const AirCase& c, std::ostream* os) { *os << "flow " << static_cast<int>(c.flow) << " d=" << c.d; }

class Calc6946Air : public ::testing::TestWithParam<AirCase> {};

TEST_P(Calc6946Air, UnventilatedAirLayer) {
  const AirCase& a = GetParam();
  // No section is added: the resistance of a single layer depends on the direction alone, so the
  // surface values can be 0.
  CCalc6946 c(a.flow, 0.0, 0.0, 1);
  EXPECT_NEAR(c.calcLayerResistance(a.d, 0.025, 6), a.r, kEps);
  // The conductivity does not enter an air layer, it only must not be 0.
  EXPECT_NEAR(c.calcLayerResistance(a.d, 99.0, 6), a.r, kEps);
  // Conductivity 0 is caught before the display type is looked at.
  EXPECT_EQ(c.calcLayerResistance(a.d, 0.0, 6), 0.0);
}

// Resistances of the air-layer table: horizontal, upward, downward.
INSTANTIATE_TEST_SUITE_P(
    Table, Calc6946Air,
    ::testing::Values(AirCase{Flow::Horizontal, 0.01, 0.149864}, AirCase{Flow::Horizontal, 0.02, 0.184409},
                      AirCase{Flow::Horizontal, 0.05, 0.184409}, AirCase{Flow::Horizontal, 0.10, 0.184409},
                      AirCase{Flow::Upward, 0.01, 0.149864}, AirCase{Flow::Upward, 0.02, 0.163326},
                      AirCase{Flow::Upward, 0.05, 0.163326}, AirCase{Flow::Upward, 0.10, 0.163326},
                      AirCase{Flow::Downward, 0.01, 0.149864}, AirCase{Flow::Downward, 0.02, 0.184409},
                      AirCase{Flow::Downward, 0.05, 0.214008}, AirCase{Flow::Downward, 0.10, 0.222063}));

TEST(Calc6946, OtherLayersAreThicknessOverConductivity) {
  CCalc6946 c(CCalc6946::HeatFlow::Upward, 0.0, 0.0, 1);
  EXPECT_DOUBLE_EQ(c.calcLayerResistance(0.16, 0.04, 2), 4.0);
  EXPECT_EQ(c.calcLayerResistance(0.0, 0.04, 2), 0.0);
  EXPECT_EQ(c.calcLayerResistance(0.16, 0.0, 2), 0.0);
  // An air layer of thickness 0 must return before 0.025 is divided by it.
  EXPECT_EQ(c.calcLayerResistance(0.0, 0.04, 6), 0.0);
}

TEST(Calc6946, RelativeEquality) {
  // The sum may differ from 0.2325 in its last bits, which the tolerance has to absorb.
  EXPECT_TRUE(CCalc6946::isEqual(0.2325, 0.0125 + 0.16 + 0.06));
  EXPECT_TRUE(CCalc6946::isEqual(0.0, 0.0));
  // Against 0 the tolerance is 0 as well, so even the tiniest value differs.
  EXPECT_FALSE(CCalc6946::isEqual(0.0, 1e-300));
  // A gap of 1e-12 is some 45 times the tolerance at 1.
  EXPECT_FALSE(CCalc6946::isEqual(1.0, 1.0 + 1e-12));
}

// Every invalid input gives 0 and leaves every result at 0.
TEST(Calc6946, InvalidInputGivesZero) {
  struct Case {
    const char* name;
    std::vector<std::vector<LayerSpec>> sections;
  };
  // One bad section is enough, even beside the complete bay, and the results must be exactly 0
  // rather than close to it.
  const std::vector<Case> cases = {
      {"no section", {}},
      {"section without layers", {kBay, {}}},
      {"thickness 0 in one section", {kBay, {{0.0125, 0.25, 8}, {0.0, 0.13, 5}}}},
      {"thickness 0 alone", {{{0.0, 0.04, 2}}}},
  };
  for (const Case& k : cases) {
    CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
    for (const auto& layers : k.sections) addLayers(c.addItem(0.5), layers);
    EXPECT_FALSE(c.isValid()) << k.name;
    EXPECT_EQ(calc(c), 0.0) << k.name;
    EXPECT_EQ(c.getU(), 0.0) << k.name;
    EXPECT_EQ(c.getR(), 0.0) << k.name;
    EXPECT_EQ(c.getRUpper(), 0.0) << k.name;
    EXPECT_EQ(c.getRLower(), 0.0) << k.name;
    EXPECT_EQ(c.getError(), 0.0) << k.name;
  }
}

TEST(Calc6946, ConductivityZeroEverywhereGivesZero) {
  CCalc6946 one(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(one.addItem(1.0), {{0.1, 0.0, 2}, {0.2, 0.0, 4}});
  // The input passes the check, so the 0 below comes from the calculation itself.
  EXPECT_TRUE(one.isValid());
  EXPECT_EQ(calc(one), 0.0);

  CCalc6946 two(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(two.addItem(0.5), {{0.1, 0.0, 2}});
  addLayers(two.addItem(0.5), {{0.1, 0.0, 2}});
  // No path and no slice adds anything, both limits stay 0, and the mean of 0 stops before the
  // division.
  EXPECT_EQ(calc(two), 0.0);
  EXPECT_EQ(two.getError(), 0.0);
}

TEST(Calc6946, ResultsAreResetByTheNextCalculation) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  // Makes sure there are results to clear; otherwise the zeros below would prove nothing.
  ASSERT_GT(calc(c), 0.0);
  c.addItem(0.1);  // a section without layers makes the input invalid
  EXPECT_EQ(calc(c), 0.0);
  EXPECT_EQ(c.getRUpper(), 0.0);
  EXPECT_EQ(c.getError(), 0.0);
}

TEST(Calc6946, LayerOrderFollowsTheInsideFlatFlag) {
  CCalc6946 flat(CCalc6946::HeatFlow::Horizontal, 0, 0, 1);
  CCalc6946Item* a = flat.addItem(1.0);
  a->addLayer(0.1, 1, 1);
  a->addLayer(0.2, 1, 2);
  EXPECT_EQ(a->getLayerAt(0)->m_d, 0.1);
  EXPECT_EQ(a->getLayerAt(1)->m_d, 0.2);
  // One past the end is logged and gives a null pointer, not an exception.
  EXPECT_EQ(a->getLayerAt(2), nullptr);
  EXPECT_EQ(a->getCount(), 2);

  CCalc6946 outside(CCalc6946::HeatFlow::Horizontal, 0, 0, 0);
  CCalc6946Item* b = outside.addItem(1.0);
  b->addLayer(0.1, 1, 1);
  b->addLayer(0.2, 1, 2);
  // With the flag at 0 the second layer was put in front of the first.
  EXPECT_EQ(b->getLayerAt(0)->m_d, 0.2);
  EXPECT_EQ(b->getLayerAt(1)->m_d, 0.1);
  EXPECT_NEAR(b->getThickness(), 0.3, 1e-15);
  EXPECT_NEAR(b->getNextBoundary(0.2), 0.3, 1e-15);
  // In binary 0.2 + 0.1 comes out slightly above 0.3, so without the tolerance this border would
  // be found again.
  EXPECT_EQ(b->getNextBoundary(0.3), -1.0);
  // Depth 0.2 is the end of the first layer and still belongs to it.
  EXPECT_EQ(b->getLayerAtDepth(0.2)->m_d, 0.2);
  EXPECT_EQ(b->getLayerAtDepth(5.0)->m_d, 0.1);  // beyond: the last layer
}

// The monitor lines the calculator writes at level INFO, caught by a
// receiver bound to the window name the registry gives.
class Calc6946Log : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\Merulin";
  // The name has to be in the registry before a test calls initialize, which is given the parent
  // key.
  void SetUp() override {
    zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring").set("WindowName", "Calc Test");
  }
  // The monitor is shared by the whole process, so each test has to leave it closed for the next.
  void TearDown() override { zel::CMonitor::getMonitor()->cleanup(); }
  static std::vector<std::string> texts(std::vector<std::string> lines) {
    // Drops the first 30 characters, which stand before the text; a shorter line would make substr
    // throw.
    for (std::string& line : lines) line = line.substr(30);
    return lines;
  }
};

TEST_F(Calc6946Log, SimpleCalcTrace) {
  zel::CMonitorReceiver receiver("Calc Test");
  // Without an open receiver no line could arrive, so the test stops here.
  ASSERT_TRUE(receiver.isOpen());
  zel::CMonitor::getMonitor()->initialize(kKey);
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(c.addItem(1.0), kBay);
  calc(c);
  // The two lines frame the whole calculation: the start, then U = 1 / 5.42 with three decimals.
  EXPECT_EQ(texts(receiver.receiveAll(300)),
            (std::vector<std::string>{"CCalc6946::calcUValue",
                                      "CCalc6946::calcUValue - simple calc: U = 0.185"}));
}

// A slice's line shows the slice thickness, not the thickness of the layer
// the borders of the other section cut.
TEST_F(Calc6946Log, SliceTraceShowsTheSliceThickness) {
  zel::CMonitorReceiver receiver("Calc Test");
  ASSERT_TRUE(receiver.isOpen());
  zel::CMonitor::getMonitor()->initialize(kKey);
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  // This single layer of 0.10 is cut at 0.04 by the other section, so its lines must show 0.0400
  // and 0.0600 and never 0.1000. In the second slice 0.5 / 0.12 + 0.5 / 1.5 = 4.5, a resistance of
  // 0.222.
  addLayers(c.addItem(0.5), {{0.10, 0.5, 4}});
  addLayers(c.addItem(0.5), {{0.04, 0.5, 4}, {0.06, 0.04, 2}});
  calc(c);
  const std::string p = "CCalc6946::calcUValue - complex calc: ";
  EXPECT_EQ(texts(receiver.receiveAll(300)),
            (std::vector<std::string>{
                "CCalc6946::calcUValue",
                p + "d = 0.0400, lambda = 0.500, type = 4, R = 0.080",
                p + "d = 0.0400, lambda = 0.500, type = 4, R = 0.080",
                p + "border = 0.0400, R''T = 0.080, R''T(ges) = 0.080",
                p + "d = 0.0600, lambda = 0.500, type = 4, R = 0.120",
                p + "d = 0.0600, lambda = 0.040, type = 2, R = 1.500",
                p + "border = 0.1000, R''T = 0.222, R''T(ges) = 0.302",
                p + "R'T = 0.611, R''T = 0.472, RT = 0.542",
                p + "U = 1.847",
            }));
}

#if !defined(HM_CALC6946_CATALOGUE)

TEST(Calc6946Main, UnheatedSpaceResistance) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  // Ru lies in series with the slices, so the lower limit grows by exactly 0.5. The upper one
  // grows by 0.539, because Ru enters each parallel path by itself.
  EXPECT_NEAR(c.calcUValue(0.5), 0.191850, kEps);
  EXPECT_NEAR(c.getRUpper(), 5.355194, kEps);
  EXPECT_NEAR(c.getRLower(), 5.069606, kEps);
  EXPECT_NEAR(c.getR(), 5.212400, kEps);
  EXPECT_EQ(c.getRu(), 0.5);
}

TEST(Calc6946Main, DescriptionOfOneSection) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  addLayers(c.addItem(1.0), kBay);
  // The old content must be replaced, not extended.
  std::string text = "old";
  // Nothing was calculated before, so the figures also show that the call does it by itself, with
  // Ru still 0.
  c.getDescription(text);
  EXPECT_EQ(text,
            "Der Wärmedurchgangskoeffizient U des ebenen Bauteils aus thermisch homogenen "
            "Schichten ergibt sich mit Rsi = 0.13 m²K/W und Rse = 0.04 m²K/W sowie Ru = 0.00 "
            "m²K/W aus Rn = 5.250 m²K/W zu U = 0.185 W/m²K.");
  EXPECT_EQ(c.getRoundedError(), 0);
}

TEST(Calc6946Main, DescriptionAndRoundedErrorOfSeveralSections) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  std::string text;
  c.getDescription(text);
  EXPECT_EQ(text,
            "Der Wärmedurchgangskoeffizient U des Bauteils aus thermisch homogenen und "
            "inhomogenen Schichten ergibt sich mit Rsi = 0.13 m²K/W und Rse = 0.04 m²K/W sowie "
            "Ru = 0.00 m²K/W aus dem oberen Grenzwert R'T = 4.816 m²K/W und dem unteren "
            "Grenzwert R''T = 4.570 m²K/W zu U = 0.213 W/m²K.\r\nDer relative Fehler beträgt "
            "dabei e = 3 %.");
  // The error is 2.6276 %, which rounds up to the 3 that the sentence shows too.
  EXPECT_EQ(c.getRoundedError(), 3);
}

TEST(Calc6946Main, DescriptionUsesTheStoredRu) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  c.calcUValue(0.5);
  std::string text;
  c.getDescription(text);
  EXPECT_NE(text.find("Ru = 0.50 m²K/W"), std::string::npos) << text;
  // Calculating again for the sentence must not fall back to Ru = 0, which would give 0.213087.
  EXPECT_NEAR(c.getU(), 0.191850, kEps);
}

TEST(Calc6946Main, NoDescriptionWithoutValue) {
  CCalc6946 empty(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  std::string text = "old";
  empty.getDescription(text);
  EXPECT_EQ(text, "");
  // Unlike the first calculator this one has a section, but one without layers, which is just as
  // invalid.
  CCalc6946 bare(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  bare.addItem(1.0);
  bare.getDescription(text);
  EXPECT_EQ(text, "");
}

TEST(Calc6946Main, SettersRecalculateWithTheStoredRu) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  CCalc6946Item* item = c.addItem(1.0);
  addLayers(item, kBay);
  c.calcUValue(0.5);
  // The call calculates at once, so getU is read without another calcUValue; the sum is 0.25 +
  // 0.04 + 0.5 + 5.25 = 6.04.
  c.setSurfaceResistances(0.25, 0.04);
  EXPECT_NEAR(c.getU(), 1.0 / (0.25 + 0.04 + 0.5 + 5.25), kEps);
  c.setInsideFlat(0);  // layers already added keep their places
  EXPECT_NEAR(c.getU(), 1.0 / (0.25 + 0.04 + 0.5 + 5.25), kEps);
  EXPECT_EQ(item->getLayerAt(0)->m_d, 0.0125);
}

TEST(Calc6946Main, ChangingTheFlagLaterChangesNoResult) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildStep(c, 0.6, 0.4);
  // If the layers were turned round, the lower limit would become 2.9282 and U 0.322860, so this
  // build-up would reveal a reordering.
  const double u = c.calcUValue(0.0);
  c.setInsideFlat(0);
  EXPECT_DOUBLE_EQ(c.getU(), u);
  EXPECT_NEAR(u, 0.325924, kEps);
}

TEST(Calc6946Main, SectionResistance) {
  CCalc6946 c(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  buildFrame(c);
  // A share of 0 adds nothing to the parallel sums, but the section still counts for the validity
  // check.
  CCalc6946Item* bays = c.addItem(0.0);
  addLayers(bays, kBay);
  EXPECT_NEAR(bays->calcUValue(), 5.25, kEps);
  // A layer of thickness 0 in another section voids this one too.
  c.addItem(0.0)->addLayer(0.0, 1.0, 1);
  EXPECT_EQ(bays->calcUValue(), 0.0);
}

#endif

}  // namespace
