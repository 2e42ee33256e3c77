// The building-services families: radiators, conversion terms, system
// configurations with their nested lists, and the effort tables with their
// interpolation and table lookup.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "corelet/CXmlTreeBuilder.h"

using namespace presetto;
using namespace ptest;


// The number 2 is stored as a flag: it reads back as VT_BOOL with -1, which is VARIANT_TRUE, and
// not as the 2 that was put. A new radiator reads false.
TEST(PresettoPlant, PrecontrolPutTwoReadsTrue) {
  Made<CRadiatorConfig> r;
  Variant v;
  ASSERT_EQ(r->get_Precontrol(&v), S_OK);
  EXPECT_TRUE(IsFalse(v));
  ASSERT_EQ(r->put_Precontrol(Variant(static_cast<LONG>(2))), S_OK);
  ASSERT_EQ(r->get_Precontrol(&v), S_OK);
  EXPECT_EQ(v.vt, VT_BOOL);
  EXPECT_EQ(v.boolVal, -1);
}

TEST(PresettoPlant, ADefaultElementOfAConversionTermIsDropped) {
  Made<CConversiontermConfigCollection> made;
  CZelCollectionImpl& c = made.Base<CZelCollectionImpl>();
  // DEFAULT is read without an error but does not mark the term as shipped. The entry is therefore
  // still written below with the switch off, where a system configuration with the same element is
  // left out.
  ASSERT_TRUE(ReadPart(c, "<CONVERSIONTERMCONFIG NAME=\"kWh\"><DEFAULT>1</DEFAULT><TERM>x*3.6</TERM>"
                      "</CONVERSIONTERMCONFIG>\n"));
  c.setWithDefault(false);  // what a save without shipped entries writes
  // Elements the input did not give are written empty, while DEFAULT does not appear at all.
  EXPECT_EQ(WritePart(c), Part("CONVERSIONTERMCONFIGS",
                           "\t<CONVERSIONTERMCONFIG NAME=\"kWh\">\n\t\t<DESCRIPTION></DESCRIPTION>\n"
                           "\t\t<BASEUNIT></BASEUNIT>\n\t\t<SOURCEUNIT></SOURCEUNIT>\n"
                           "\t\t<TERM>x*3.6</TERM>\n\t</CONVERSIONTERMCONFIG>\n"));
}

TEST(PresettoPlant, ANewSystemConfiguration) {
  Made<CSystemConfig> s;
  Variant type, def;
  ASSERT_EQ(s->get_BuildingType(&type), S_OK);
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 3);
  ASSERT_EQ(s->get_Default(&def), S_OK);
  EXPECT_TRUE(IsFalse(def));
  ComPtr<IZelEffortConfigCollection> efforts, again;
  ASSERT_EQ(s->get_EffortConfigs(&efforts), S_OK);
  ASSERT_EQ(s->get_EffortConfigs(&again), S_OK);
  // Both calls must hand out the same object, so entries added through one pointer show up through
  // the other.
  EXPECT_EQ(efforts.get(), again.get());
  Variant count;
  efforts->get_Count(&count);
  EXPECT_EQ(count.lVal, 0);
  EXPECT_EQ(s->put_BuildingType(Variant("12")), S_OK);
  // Text that is no number has to fail and leave the earlier value alone, which the read of 12
  // below confirms.
  EXPECT_NE(s->put_BuildingType(Variant("zwölf")), S_OK);
  s->get_BuildingType(&type);
  EXPECT_EQ(type.lVal, 12);
}

TEST(PresettoPlant, NestedListsReadTwiceFeedOneListAndMayStandFirst) {
  Made<CSystemConfigCollection> made;
  CZelCollectionImpl& c = made.Base<CZelCollectionImpl>();
  // The entry "a" comes twice, with area 100 and then 7. The second one neither adds an entry nor
  // overwrites the first, so the list ends with "a" and "b" and "a" keeps 100. Both nested lists
  // also stand ahead of DEFAULT, so element order must not matter to the reader.
  ASSERT_TRUE(ReadPart(c, "<SYSTEMCONFIG NAME=\"S\">"
                      "<EFFORTCONFIGS><EFFORTCONFIG NAME=\"a\"><AREA>100</AREA></EFFORTCONFIG></EFFORTCONFIGS>"
                      "<TEXT>t</TEXT>"
                      "<EFFORTCONFIGS><EFFORTCONFIG NAME=\"b\"></EFFORTCONFIG>"
                      "<EFFORTCONFIG NAME=\"a\"><AREA>7</AREA></EFFORTCONFIG></EFFORTCONFIGS>"
                      "<CHARACTERISTICS><CHARACTERISTIC NAME=\"k\"></CHARACTERISTIC></CHARACTERISTICS>"
                      "<DEFAULT>1</DEFAULT></SYSTEMCONFIG>\n"));
  auto* s = static_cast<CSystemConfig*>(c.ItemAt(0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->effortConfigs()->Count(), 2);
  EXPECT_EQ(static_cast<CEffortConfig*>(s->effortConfigs()->Find("a"))->area(), 100.0);
  EXPECT_EQ(s->characteristics()->Count(), 1);
  // Shipped: left out while the switch is off.
  c.setWithDefault(false);
  EXPECT_EQ(WritePart(c), Part("SYSTEMCONFIGS", ""));
}

// ------------------------------------------------------------ efforts
namespace {

// A list of effort entries for the tests below. The energy, help energy and thermal credit of an
// entry are 2, 3 and 4 times its effort, so a getter that reads the wrong field gives a visibly
// wrong number.
struct EffortList {
  Made<CEffortConfigCollection> made;
  CEffortConfig* Add(const char* name, const char* process, double area, double effort,
                     const char* placement = "") {
    auto* e = static_cast<CEffortConfig*>(made.Base<CZelCollectionImpl>().CreateItem(name, false));
    e->put_Process(Bstr(process));
    e->put_Placement(Bstr(placement));
    e->put_Area(Variant(area));
    e->put_Effort(Variant(effort));
    e->put_Energy(Variant(effort * 2));
    e->put_HelpEnergy(Variant(effort * 3));
    e->put_ThermalCredit(Variant(effort * 4));
    return e;
  }
  // Gives the zero-based position of the first match, or -1. The call returns S_OK in both cases,
  // so only the position tells whether something was found.
  long Find(const char* process, const VARIANT& area, const VARIANT& placement) {
    Variant at;
    EXPECT_EQ(made->FindWithParam(Bstr(process), area, placement, &at), S_OK);
    EXPECT_EQ(at.vt, VT_I4);
    return at.lVal;
  }
};

double Middle(CEffortConfig* e, const VARIANT& area) {
  Variant v;
  EXPECT_EQ(e->MiddleEffort(area, &v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}

}  // namespace

TEST(PresettoEfforts, MiddleValuesOnTheLineThroughTheNeighbour) {
  EffortList list;
  CEffortConfig* e100 = list.Add("a", "P", 100, 10);
  CEffortConfig* e150 = list.Add("b", "P", 150, 20);
  // 120 lies (120 - 100) / (150 - 100) = 0.4 of the way from the smaller neighbour to this entry,
  // which gives 14.
  EXPECT_DOUBLE_EQ(Middle(e150, Variant(120.0)), 10 + 0.4 * (20 - 10));
  EXPECT_EQ(Middle(e150, Variant(150.0)), 20);
  // At 100 the list has no smaller entry to draw a line from, so the stored value comes back
  // unchanged.
  EXPECT_EQ(Middle(e100, Variant(90.0)), 10);
  EXPECT_EQ(Middle(e150, Variant(200.0)), 20);  // no larger neighbour
  // Area 0 gives the stored value; the line is not drawn down to it.
  EXPECT_EQ(Middle(e150, Variant(0.0)), 20);
  // The other three values follow the same line.
  Variant v;
  ASSERT_EQ(e150->MiddleEnergy(Variant(120.0), &v), S_OK);
  EXPECT_DOUBLE_EQ(v.dblVal, 20 + 0.4 * 20);
  ASSERT_EQ(e150->MiddleHelpEnergy(Variant(120.0), &v), S_OK);
  EXPECT_DOUBLE_EQ(v.dblVal, 30 + 0.4 * 30);
  ASSERT_EQ(e150->MiddleThermalCredit(Variant(120.0), &v), S_OK);
  EXPECT_DOUBLE_EQ(v.dblVal, 40 + 0.4 * 40);
  // An entry at 300 extends the line for 200 (and beyond it).
  list.Add("c", "P", 300, 50);
  // Above the entry's own area the line runs to the next larger one: (50 - 20) / 150 = 0.2 per
  // unit of area, so 200 gives 30 and 450 gives 80.
  EXPECT_DOUBLE_EQ(Middle(e150, Variant(200.0)), 20 + (50.0 - 20) / 150 * 50);
  EXPECT_DOUBLE_EQ(Middle(e150, Variant(450.0)), 20 + (50.0 - 20) / 150 * 300);
  // An area given as text converts.
  EXPECT_DOUBLE_EQ(Middle(e150, Variant("120")), 14);
  // An entry of area 0 gives its stored value.
  CEffortConfig* zero = list.Add("z", "P", 0, 99);
  EXPECT_EQ(Middle(zero, Variant(120.0)), 99);
}

TEST(PresettoEfforts, OnlySameProcessAndPlacementAreNeighbours) {
  struct Case {
    const char* process;
    const char* placement;
  };
  // Each case differs from the entry "P" without placement in one point only. The process is
  // compared with regard to case here, whereas FindWithParam below takes "p" for "P".
  const Case others[] = {{"P", "Keller"}, {"Q", ""}, {"p", ""}};
  for (const Case& other : others) {
    EffortList list;
    list.Add("a", other.process, 100, 10, other.placement);
    CEffortConfig* e150 = list.Add("b", "P", 150, 20);
    // The stored 20 shows that the other entry was ignored; as a neighbour it would have given 14.
    EXPECT_EQ(Middle(e150, Variant(120.0)), 20) << other.process << "/" << other.placement;
  }
}

TEST(PresettoEfforts, AnAreaThatIsNoNumberLogsAndFails) {
  // The capture has to exist before the failing call, since it binds the monitor whose lines it
  // collects.
  LogCapture log;
  EffortList list;
  CEffortConfig* e = list.Add("a", "P", 100, 10);
  Variant v(1.0);
  EXPECT_EQ(e->MiddleEffort(Variant("abc"), &v), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(v.dblVal, 1.0);  // not touched
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR:    CEffortConfig::MiddleEffort - error getting area param"});
}

// Without a list there are no neighbours to look for, so an area other than its own still gives
// the stored 7.
TEST(PresettoEfforts, AnEntryOfNoListGivesItsStoredValue) {
  Made<CEffortConfig> e;
  e->put_Area(Variant(100.0));
  e->put_Effort(Variant(7.0));
  EXPECT_EQ(Middle(e.get(), Variant(120.0)), 7);
}

TEST(PresettoEfforts, FindWithParamByAreaStepPlacementAndProcess) {
  EffortList list;
  list.Add("a", "P", 100, 1);
  list.Add("b", "P", 150, 2, "Keller");
  list.Add("c", "P", 5000, 3);
  list.Add("d", "P", 10000, 4);
  // The area is first raised to its step: 120 becomes 150, so "b" at position 1 matches and "a" at
  // 100 does not. A missing placement sets no condition.
  EXPECT_EQ(list.Find("P", Variant(120.0), Missing()), 1);
  EXPECT_EQ(list.Find("p", Variant(120.0), Variant("KELLER")), 1);
  EXPECT_EQ(list.Find("P", Variant(120.0), Variant("Dach")), -1);
  // 5000 is itself a step and stays, while 5000.5 goes up to 10000. The negative area below falls
  // to the lowest step, 100.
  EXPECT_EQ(list.Find("P", Variant(5000.0), Missing()), 2);
  EXPECT_EQ(list.Find("P", Variant(5000.5), Missing()), 3);
  EXPECT_EQ(list.Find("P", Variant(-3.0), Missing()), 0);
  EXPECT_EQ(list.Find("P", Missing(), Missing()), 0);          // any area
  EXPECT_EQ(list.Find("P", Variant("x"), Missing()), 0);       // unconvertible: no area condition
  EXPECT_EQ(list.Find("P", Variant(150.0), Variant("")), 1);   // empty placement: any
  EXPECT_EQ(list.Find("R", Missing(), Missing()), -1);
  // An entry at area 0 matches every step.
  EffortList any;
  any.Add("z", "P", 0, 1);
  EXPECT_EQ(any.Find("P", Variant(777.0), Missing()), 0);
}

TEST(PresettoEfforts, AreaStepsAndEquality) {
  // Pairs of area and expected step. An area goes up to the next step, one that is exactly a step
  // stays, and zero or less gives 100.
  const std::pair<double, double> steps[] = {{-1, 100}, {0, 100}, {100, 100}, {100.5, 150}, {151, 200},
                                             {250, 300}, {400, 500}, {600, 750}, {800, 1000},
                                             {1200, 1500}, {2000, 2500}, {5000, 5000}, {5000.5, 10000}};
  for (const auto& [area, step] : steps) EXPECT_EQ(EffortAreaStep(area), step) << area;
  EXPECT_TRUE(EffortEqual(0.0, -0.0));
  // The tolerance scales with the values: a fixed one wide enough for the 1e-12 accepted below
  // would also accept 1e-300 against zero. At 100 the limit lies between 1e-12 and 1e-11.
  EXPECT_FALSE(EffortEqual(0.0, 1e-300));
  EXPECT_TRUE(EffortEqual(100.0, 100.0 + 1e-12));
  EXPECT_FALSE(EffortEqual(100.0, 100.0 + 1e-11));
}
