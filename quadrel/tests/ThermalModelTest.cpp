// Thermal models, zones, zone connections, use cases, simulations with
// their result sets, and the water system: the calculations with worked
// numbers, the events and marks, the file round trip and the copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSystems.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Strings = std::vector<std::string>;

// Reads the id through IDispatch as the property with dispatch id 1, so one helper serves zones,
// spaces, simulations and the other objects. A failed call or a value that is no string gives an
// empty text.
std::string Id(IDispatch* object) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT v;
  VariantInit(&v);
  std::string id;
  if (SUCCEEDED(object->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) && v.vt == VT_BSTR)
    id = com::BstrToUtf8(v.bstrVal);
  // The string has been copied into id by now, so the BSTR in the variant can be freed.
  VariantClear(&v);
  return id;
}

// Reads the double without looking at the type, so the caller must check for VT_R8 first.
double R8(const VARIANT& v) { return v.dblVal; }

// The two texts around their first difference.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Shows up to 400 characters starting 200 before the difference: one at 1000 prints 800 to 1199.
  // Since i never passes the end of either text, from is a valid start for both substr calls.
  const std::size_t from = i < 200 ? 0 : i - 200;
  return "\n--- " + a.substr(from, 400) + "\n+++ " + b.substr(from, 400);
}

// Turns each event into a short text in the order of arrival, so a test can compare a whole
// sequence at once. The arguments are ignored.
class ModelSink : public _IZelThermalModelEventsSink {
 public:
  Strings seen;
  HRESULT OnNewThermalZone(IZelThermalModel*, IZelThermalZone*) override { return add("new zone"); }
  HRESULT OnDeleteThermalZone(IZelThermalModel*, IZelThermalZone*) override { return add("delete zone"); }
  HRESULT OnNewSimulation(IZelThermalModel*, IZelSimulation*) override { return add("new simulation"); }
  HRESULT OnDeleteSimulation(IZelThermalModel*, IZelSimulation*) override { return add("delete simulation"); }
  HRESULT OnNewSimulationResultSet(IZelThermalModel*, IZelSimulationResultSet*) override { return add("new set"); }
  HRESULT OnDeleteSimulationResultSet(IZelThermalModel*, IZelSimulationResultSet*) override {
    return add("delete set");
  }
  HRESULT OnNewThermalZoneConnection(IZelThermalModel*, IZelThermalZoneConnection*) override {
    return add("new connection");
  }
  HRESULT OnDeleteThermalZoneConnection(IZelThermalModel*, IZelThermalZoneConnection*) override {
    return add("delete connection");
  }

 private:
  HRESULT add(const char* what) {
    seen.push_back(what);
    return S_OK;
  }
};

// Records the name of the zone passed with the event. That zone can differ from the one the sink
// is advised on, as when a space moves between two zones.
class ZoneSink : public _IZelThermalZoneEventsSink {
 public:
  Strings seen;
  HRESULT OnAddSpace(IZelThermalZone* z, IZelSpace*) override { return add("add ", z); }
  HRESULT OnRemoveSpace(IZelThermalZone* z, IZelSpace*) override { return add("remove ", z); }
  HRESULT OnModified(IZelThermalZone* z) override { return add("modified ", z); }

 private:
  HRESULT add(const char* what, IZelThermalZone* z) {
    BSTR name = nullptr;
    z->get_Name(&name);
    seen.push_back(what + qt::TakeText(name));
    return S_OK;
  }
};

// The sink comes back with one reference held for the test and an open connection. Stop ends both.
template <class Sink, class Source>
Sink* Listen(Source* source) {
  auto* sink = new Sink;
  sink->AddRef();
  EXPECT_EQ(sink->Advise(source), S_OK);
  return sink;
}
template <class Sink>
void Stop(Sink* sink) {
  // The connection is ended first, while the test's own reference still keeps the sink alive.
  sink->Unadvise();
  sink->Release();
}

// A building with spaces and a thermal model.
struct Fixture : qt::SpaceFixture {
  ComPtr<IZelThermalModel> model;
  Fixture() { EXPECT_EQ(building->NewThermalModel(Bstr("M").get(), &model), S_OK); }
  // Without a model argument the zone is created in the fixture's model M.
  ComPtr<IZelThermalZone> Zone(const char* name, IZelThermalModel* m = nullptr) {
    ComPtr<IZelThermalZone> zone;
    EXPECT_EQ((m ? m : model.get())->NewThermalZone(Bstr(name).get(), &zone), S_OK);
    return zone;
  }
  // A channel id on the dry-bulb temperature of the use case is what makes a zone count as heated.
  // Without it CalcA and CalcVe are 0 and the conditioning is NOTCONDITIONED.
  static void Heat(IZelThermalZone* zone) {
    ComPtr<IZelThermalZoneUseCase> useCase;
    ASSERT_EQ(zone->get_ThermalZoneUseCase(&useCase), S_OK);
    ComPtr<IZelDataSourceSet> dryBulb;
    ASSERT_EQ(useCase->get_DryBulbTemperature(&dryBulb), S_OK);
    ASSERT_EQ(dryBulb->put_ChannelId(Bstr("ch-1").get()), S_OK);
  }
  // A refused space isn't a failed call: the method returns S_OK and reports the refusal in the
  // flag, which is handed on here.
  static bool Put(IZelThermalZone* zone, IZelSpace* space) {
    VARIANT ok;
    VariantInit(&ok);
    EXPECT_EQ(zone->AddSpace(space, &ok), S_OK);
    return ok.boolVal != VARIANT_FALSE;
  }
  // Levels start at 0 in each call, so Storeys(3) followed by Storeys(1) gives four storeys with
  // level 0 twice.
  void Storeys(int n) {
    for (int i = 0; i < n; ++i) {
      ComPtr<IZelBuildingStorey> s;
      ASSERT_EQ(building->NewBuildingStorey(Bstr("S").get(), Variant(LONG(i)), &s), S_OK);
    }
  }
  std::string Save() {
    BSTR text = nullptr;
    EXPECT_EQ(project->SaveToString(&text), S_OK);
    return qt::TakeText(text);
  }
};

// The method is passed as a member pointer, so the check for S_OK and VT_R8 is written once for
// all the zone calculations used here.
double Calc(IZelThermalZone* zone, HRESULT (IZelThermalZone::*calc)(VARIANT*)) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ((zone->*calc)(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}

// ------------------------------------------------------------ calculations
// The worked zone: spaces of 100 and 50 m³ with an external wall of 30 m²,
// a window of 5 m², a roof of 50 m², a wall of 12 m² between its two spaces
// and one of 8 m² to a space in no zone.
struct WorkedZone : Fixture {
  // These initialisers run after the Fixture base is complete, so the building exists when the
  // spaces are added. S3 is deliberately kept out of the zone.
  ComPtr<IZelSpace> s1 = Add("S1"), s2 = Add("S2"), s3 = Add("S3");
  ComPtr<IZelThermalZone> zone;
  WorkedZone() {
    ComPtr<IZelBuildingCfg> cfg;
    EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    // The configurations come first because the walls, the window and the roof below refer to them
    // as W1, F1 and D1.
    ComPtr<IZelWallCfg> wallCfg;
    EXPECT_EQ(cfg->NewWallCfg(Bstr("W1").get(), &wallCfg), S_OK);
    ComPtr<IZelWindowCfg> windowCfg;
    EXPECT_EQ(cfg->NewWindowCfg(Bstr("F1").get(), &windowCfg), S_OK);
    ComPtr<IZelRoofCfg> roofCfg;
    EXPECT_EQ(cfg->NewRoofCfg(Bstr("D1").get(), &roofCfg), S_OK);
    EXPECT_EQ(s1->put_TotalVolume(Variant(100.0)), S_OK);
    EXPECT_EQ(s2->put_TotalVolume(Variant(50.0)), S_OK);
    EXPECT_EQ(s1->put_TotalArea(Variant(40.0)), S_OK);
    EXPECT_EQ(s2->put_TotalArea(Variant(20.0)), S_OK);
    ComPtr<IZelWall> external, inner, toOther;
    EXPECT_EQ(building->NewExternalWall(Bstr("AW").get(), Bstr("W1").get(), s1.get(), &external), S_OK);
    EXPECT_EQ(external->put_AreaQuantity(Variant(30.0)), S_OK);
    // Both sides of this wall end up in the zone, so its 12 m² are inside and don't belong to the
    // enclosing area.
    EXPECT_EQ(building->NewAdjacentWall(Bstr("IW").get(), Bstr("W1").get(), s1.get(), s2.get(), &inner), S_OK);
    EXPECT_EQ(inner->put_AreaQuantity(Variant(12.0)), S_OK);
    // S3 is in no zone, so these 8 m² count as enclosing area until S3 becomes part of a heated
    // zone.
    EXPECT_EQ(building->NewAdjacentWall(Bstr("OW").get(), Bstr("W1").get(), s1.get(), s3.get(), &toOther), S_OK);
    EXPECT_EQ(toOther->put_AreaQuantity(Variant(8.0)), S_OK);
    ComPtr<IZelWindow> window;
    EXPECT_EQ(building->NewExternalWindow(Bstr("F").get(), Bstr("F1").get(), s1.get(), Variant(), &window), S_OK);
    EXPECT_EQ(window->put_AreaQuantity(Variant(5.0)), S_OK);
    ComPtr<IZelRoof> roof;
    EXPECT_EQ(building->NewRoof(Bstr("R").get(), Bstr("D1").get(), s1.get(), &roof), S_OK);
    EXPECT_EQ(roof->put_AreaQuantity(Variant(50.0)), S_OK);
    zone = Zone("Z");
    EXPECT_TRUE(Fixture::Put(zone.get(), s1.get()));
    EXPECT_TRUE(Fixture::Put(zone.get(), s2.get()));
  }
};

TEST(QuadrelThermalCalc, WorkedZoneAreasAndVolumes) {
  WorkedZone w;
  // Unheated: A and Ve are 0, V and AN still sum the spaces.
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcA), 0.0);
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcVe), 0.0);
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcV), 150.0);
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcAN), 60.0);
  BSTR text = nullptr;
  ASSERT_EQ(w.zone->get_PossibleConditioning(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "NOTCONDITIONED");

  Fixture::Heat(w.zone.get());
  // 30 for the external wall, 5 for the window, 50 for the roof and 8 for the wall to S3 make 93;
  // the 12 m² between S1 and S2 are left out.
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcA), 93.0);
  // Three storeys divide the volume by 0.76: 150 / 0.76 = 197.368..., which has no exact double
  // and is therefore compared with a tolerance.
  w.Storeys(3);
  EXPECT_DOUBLE_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcVe), 197.3684210526316);
  VARIANT av;
  VariantInit(&av);
  ASSERT_EQ(w.model->CalcAV(&av), S_OK);
  ASSERT_EQ(av.vt, VT_R8);
  // Z is the only heated zone of the model, so the model's ratio is that zone's area over its
  // volume, about 0.471.
  EXPECT_NEAR(R8(av), 93.0 / 197.3684210526316, 1e-12);
  // The fourth storey changes the divisor to 0.8, and 150 / 0.8 = 187.5. Its level is 0 again, so
  // the number of storeys decides and not the highest level.
  w.Storeys(1);
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcVe), 187.5);

  // The space in no zone becomes heated: the wall to it no longer counts.
  ComPtr<IZelThermalZone> other = w.Zone("O");
  Fixture::Heat(other.get());
  EXPECT_TRUE(Fixture::Put(other.get(), w.s3.get()));
  // S3 is now heated as well, so the 8 m² wall drops out and 93 becomes 85.
  EXPECT_EQ(Calc(w.zone.get(), &IZelThermalZone::CalcA), 85.0);
}

TEST(QuadrelThermalCalc, ModelWithoutHeatedZonesHasNoRatio) {
  Fixture f;
  VARIANT av;
  VariantInit(&av);
  // With no heated zone there is no volume to divide by; the answer is still a VT_R8 of 0.0 and
  // S_OK.
  ASSERT_EQ(f.model->CalcAV(&av), S_OK);
  EXPECT_EQ(av.vt, VT_R8);
  EXPECT_EQ(av.dblVal, 0.0);
  ComPtr<IZelThermalZone> z = f.Zone("Z");
  VARIANT same;
  VariantInit(&same);
  // A zone is not its own neighbour.
  ASSERT_EQ(z->IsAdjacentZone(z.get(), &same), S_OK);
  EXPECT_EQ(same.boolVal, VARIANT_FALSE);
}

TEST(QuadrelThermalCalc, ConditioningAndDemand) {
  qt::LogCapture log;
  // If the receiver weren't open, no line could arrive and the comparisons of log lines below
  // would mean nothing.
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelThermalZone> z = f.Zone("Z");
  // The zone must count as heated first, otherwise each case would read NOTCONDITIONED whatever
  // the powers are.
  Fixture::Heat(z.get());
  ComPtr<IZelLoadDesignCriteria> load;
  ASSERT_EQ(z->get_LoadDesignCriteria(&load), S_OK);
  struct Case {
    double heating, cooling;
    const char* conditioning;
    bool heatingDemand, coolingDemand;
  };
  // Heating power alone gives HEATED and both powers give HEATEDANDCOOLED; without heating power
  // the text is COOLED, even when both are 0. The demands follow the powers separately, so the
  // second case is COOLED without a cooling demand.
  const Case cases[] = {{0, 5, "COOLED", false, true},
                        {0, 0, "COOLED", false, false},
                        {5, 0, "HEATED", true, false},
                        {5, 5, "HEATEDANDCOOLED", true, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(load->put_HeatingPowerMax(Variant(c.heating)), S_OK);
    ASSERT_EQ(load->put_CoolingPowerMax(Variant(c.cooling)), S_OK);
    BSTR text = nullptr;
    // The text is worked out on each call as long as none has been stored, so it follows the new
    // powers from case to case.
    ASSERT_EQ(z->get_PossibleConditioning(&text), S_OK);
    EXPECT_EQ(qt::TakeText(text), c.conditioning) << c.heating << " " << c.cooling;
    VARIANT d;
    VariantInit(&d);
    ASSERT_EQ(z->HasDemand(Bstr("HEATING").get(), &d), S_OK);
    EXPECT_EQ(d.boolVal != VARIANT_FALSE, c.heatingDemand);
    ASSERT_EQ(z->HasDemand(Bstr("COOLING").get(), &d), S_OK);
    EXPECT_EQ(d.boolVal != VARIANT_FALSE, c.coolingDemand);
  }
  // The other processes by the load criteria and the spaces.
  ASSERT_EQ(load->put_AirConditioning(Bstr("ACTEMPERATURCONTROLLEDWITHHEATINGFUNCTION").get()), S_OK);
  struct Process {
    const char* name;
    bool demand;
  };
  // Process names are case-sensitive. The lower-case "heating" is answered with S_OK and no
  // demand, and it alone writes an error line.
  const Process processes[] = {{"VENTILATION_HEATING", true}, {"VENTILATION_COOLING", false},
                               {"DOMESTICWATER", false},       {"OCCUPANCY", false},
                               {"ARTIFICIALLIGHT", false},     {"heating", false}};
  for (const Process& p : processes) {
    VARIANT d;
    VariantInit(&d);
    ASSERT_EQ(z->HasDemand(Bstr(p.name).get(), &d), S_OK);
    EXPECT_EQ(d.boolVal != VARIANT_FALSE, p.demand) << p.name;
  }
  EXPECT_EQ(log.lines(), Strings{"3 CThermalZone::HasDemand - process not supported: heating"});
  // A stored conditioning is handed out as stored until it is emptied.
  ASSERT_EQ(z->put_PossibleConditioning(Bstr("X").get()), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(z->get_PossibleConditioning(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "X");
}

TEST(QuadrelThermalCalc, EquivalentLengthOfTheBuilding) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelGeometricCriteria> criteria;
  ASSERT_EQ(f.model->get_GlobalGeometricCriteria(&criteria), S_OK);
  // The string argument is left empty in each call; only the building's data change between them.
  auto length = [&] {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(criteria->CalcEquivalentLength(Bstr("").get(), &v), S_OK);
    return v.dblVal;
  };
  // No storey of level 0.
  EXPECT_EQ(length(), 0.0);
  // The missing storey is reported first and the area of 0 that follows from it second, both as
  // warnings (4). The result is 0.0 with S_OK.
  EXPECT_EQ(log.lines(), (Strings{"4 CThermalModel::CalcEquivalentArea - buildingstorey with level 0 not found",
                                  "4 CThermalModel::CalcEquivalentLength - area is 0.0"}));
  ComPtr<IZelBuildingStorey> ground;
  ASSERT_EQ(f.building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG(0)), &ground), S_OK);
  // No total extent is set yet, so the perimeter P is taken from a square of the same area. The
  // length is the longer side of a rectangle with area A and perimeter P: P / 4 + sqrt(D) with D =
  // (P / 4)² - A.
  ASSERT_EQ(ground->put_TotalArea(Variant(100.0)), S_OK);
  // P = 4 * sqrt(100) = 40, D = 0, L = 10.
  EXPECT_EQ(length(), 10.0);
  // The given extent now replaces the derived perimeter. No rectangle with perimeter 20 can hold
  // 100 m², so D is negative and only P / 4 = 5 remains.
  ASSERT_EQ(f.building->put_TotalExtent(Variant(20.0)), S_OK);
  // D = 25 - 100 < 0: L = 5 with the discriminant line.
  EXPECT_EQ(length(), 5.0);
  // The two lines compared earlier aren't returned again, and the call with D = 0 added none.
  EXPECT_EQ(log.lines(), Strings{"4 CThermalModel::CalcEquivalentLength - Discriminant less then zero, not possible "
                                 "to accurately calculate characteristic length and widht of the building."});
}

// ------------------------------------------------------------ use case
TEST(QuadrelThermalZoneUseCase, IntegersTruncateAndPutsMarkOnce) {
  Fixture f;
  ComPtr<IZelThermalZoneUseCase> useCase;
  ASSERT_EQ(f.model->get_GlobalUseCase(&useCase), S_OK);
  // Drops the marks left from building the fixture, so that only the puts below are counted.
  f.marks->seen.clear();
  // The 1.7 is cut to 1 before it is compared and stored, so the following put of 1 is no change.
  // Four puts therefore give three marks.
  ASSERT_EQ(useCase->put_LimitedOperation(Variant(1.7)), S_OK);
  ASSERT_EQ(useCase->put_LimitedOperation(Variant(LONG(1))), S_OK);
  // Cutting goes toward zero: -2.9 becomes -2, not -3.
  ASSERT_EQ(useCase->put_HolidaysWithinHeatingPeriode(Variant(-2.9)), S_OK);
  ASSERT_EQ(useCase->put_HeatUpTime(Variant(LONG(4))), S_OK);
  EXPECT_EQ(f.marks->seen, (Strings{"mark 2", "mark 2", "mark 2"}));
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(useCase->get_LimitedOperation(&v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 1);
  ASSERT_EQ(useCase->get_HolidaysWithinHeatingPeriode(&v), S_OK);
  EXPECT_EQ(v.lVal, -2);
  // Unlike the two integer values, the heat-up time is a double; the integer 4 put in comes back
  // as VT_R8 4.0.
  ASSERT_EQ(useCase->get_HeatUpTime(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 4.0);
  // The refused text leaves the 4.0 in place, as the next get shows.
  EXPECT_NE(useCase->put_HeatUpTime(Variant("no number")), S_OK);
  ASSERT_EQ(useCase->get_HeatUpTime(&v), S_OK);
  EXPECT_EQ(v.dblVal, 4.0);
}

// ------------------------------------------------------------ zones
TEST(QuadrelThermalZone, SpaceMovesWithinOneModelOnly) {
  Fixture f;
  ComPtr<IZelSpace> s = f.Add("S");
  ComPtr<IZelThermalZone> z1 = f.Zone("Z1"), z2 = f.Zone("Z2");
  ComPtr<IZelThermalModel> second;
  ASSERT_EQ(f.building->NewThermalModel(Bstr("N").get(), &second), S_OK);
  ComPtr<IZelThermalZone> other = f.Zone("Z3", second.get());
  ASSERT_TRUE(Fixture::Put(z1.get(), s.get()));
  // The space is already in Z1 of the first model and is accepted here too: it can be in one zone
  // per model.
  ASSERT_TRUE(Fixture::Put(other.get(), s.get()));
  // The sink listens to Z2 alone, yet it also receives the removal, which names Z1 as its zone.
  ZoneSink* sink = Listen<ZoneSink>(z2.get());
  f.marks->seen.clear();
  ASSERT_TRUE(Fixture::Put(z2.get(), s.get()));
  EXPECT_EQ(sink->seen, (Strings{"remove Z1", "add Z2"}));
  // The move is marked once as a whole, not once for leaving and once for joining.
  EXPECT_EQ(f.marks->seen, Strings{"mark 3"});
  VARIANT in;
  VariantInit(&in);
  // The move took the space out of Z1 but left its place in the second model's zone untouched.
  ASSERT_EQ(z1->BelongSpaceToThermalZone(s.get(), &in), S_OK);
  EXPECT_EQ(in.boolVal, VARIANT_FALSE);
  ASSERT_EQ(other->BelongSpaceToThermalZone(s.get(), &in), S_OK);
  EXPECT_NE(in.boolVal, VARIANT_FALSE);
  // A space of no building is refused.
  ComPtr<IZelSpace> loose = qt::NewSpace("L");
  EXPECT_FALSE(Fixture::Put(z2.get(), loose.get()));
  // A new channel of the dry-bulb temperature: OnModified, and heated.
  sink->seen.clear();
  Fixture::Heat(z2.get());
  EXPECT_EQ(sink->seen, Strings{"modified Z2"});
  VARIANT d;
  VariantInit(&d);
  ComPtr<IZelLoadDesignCriteria> load;
  ASSERT_EQ(z2->get_LoadDesignCriteria(&load), S_OK);
  // Being heated isn't enough for a demand; the heating power must also be above 0.
  ASSERT_EQ(load->put_HeatingPowerMax(Variant(1.0)), S_OK);
  ASSERT_EQ(z2->HasDemand(Bstr("HEATING").get(), &d), S_OK);
  EXPECT_NE(d.boolVal, VARIANT_FALSE);
  Stop(sink);
}

TEST(QuadrelThermalZone, DeletedSpaceLeavesTheZonesOfEveryModel) {
  Fixture f;
  ComPtr<IZelBuildingStorey> storey;
  ASSERT_EQ(f.building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG{0}), &storey), S_OK);
  ComPtr<IZelSpace> s, kept;
  ASSERT_EQ(f.building->NewSpace(Bstr("S").get(), storey.get(), &s), S_OK);
  ASSERT_EQ(f.building->NewSpace(Bstr("K").get(), storey.get(), &kept), S_OK);
  ComPtr<IZelThermalZone> z1 = f.Zone("Z1");
  ComPtr<IZelThermalModel> second;
  ASSERT_EQ(f.building->NewThermalModel(Bstr("N").get(), &second), S_OK);
  ComPtr<IZelThermalZone> other = f.Zone("Z3", second.get());
  // S goes into zones of two models, while K stays in Z1 only, so the counts below can tell the
  // removal of one space from the emptying of a zone.
  ASSERT_TRUE(Fixture::Put(z1.get(), s.get()));
  ASSERT_TRUE(Fixture::Put(z1.get(), kept.get()));
  ASSERT_TRUE(Fixture::Put(other.get(), s.get()));
  VARIANT deleted;
  VariantInit(&deleted);
  // The ComPtr still holds the deleted space, so the pointer passed in remains valid during and
  // after the call.
  ASSERT_EQ(f.building->DeleteSpace(s.get(), &deleted), S_OK);
  ASSERT_NE(deleted.boolVal, VARIANT_FALSE);
  for (IZelThermalZone* zone : {z1.get(), other.get()}) {
    ComPtr<IZelSpaceCollection> spaces;
    ASSERT_EQ(zone->get_Spaces(&spaces), S_OK);
    Variant count;
    ASSERT_EQ(spaces->get_Count(&count), S_OK);
    // Z1 keeps K and counts 1; Z3 had only S and counts 0.
    EXPECT_EQ(count.lVal, zone == z1.get() ? 1 : 0);
  }
}

// ------------------------------------------------------------ model
TEST(QuadrelThermalModel, DeleteZoneTakesItsSetsAndConnectionsFirst) {
  Fixture f;
  ComPtr<IZelThermalZone> a = f.Zone("A"), b = f.Zone("B");
  ComPtr<IZelSimulation> sim;
  ASSERT_EQ(f.model->NewSimulation(Bstr("Sim").get(), &sim), S_OK);
  ComPtr<IZelSimulationResultSet> set;
  ASSERT_EQ(f.model->NewSimulationResultSet(Bstr("R").get(), sim.get(), a.get(), &set), S_OK);
  ComPtr<IZelThermalZoneConnection> ab, again, ba, aa;
  ASSERT_EQ(f.model->NewThermalZoneConnection(a.get(), b.get(), &ab), S_OK);
  // The same ordered pair gives back the existing connection, shown by the equal ids, and adds
  // none.
  ASSERT_EQ(f.model->NewThermalZoneConnection(a.get(), b.get(), &again), S_OK);
  EXPECT_EQ(Id(ab.get()), Id(again.get()));
  // Direction matters: B to A is a connection of its own, and so is A to itself. Together with A
  // to B that makes the count of 3.
  ASSERT_EQ(f.model->NewThermalZoneConnection(b.get(), a.get(), &ba), S_OK);
  EXPECT_NE(Id(ab.get()), Id(ba.get()));
  ASSERT_EQ(f.model->NewThermalZoneConnection(a.get(), a.get(), &aa), S_OK);
  ComPtr<IZelThermalZoneConnectionCollection> connections;
  ASSERT_EQ(f.model->get_ThermalZoneConnections(&connections), S_OK);
  VARIANT count;
  VariantInit(&count);
  ASSERT_EQ(connections->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 3);

  // Advised only now, so the events of the set-up aren't in the list.
  ModelSink* sink = Listen<ModelSink>(f.model.get());
  f.marks->seen.clear();
  VARIANT deleted;
  VariantInit(&deleted);
  ASSERT_EQ(f.model->DeleteThermalZone(a.get(), &deleted), S_OK);
  EXPECT_NE(deleted.boolVal, VARIANT_FALSE);
  // The result set and the three connections that touch A go before the zone itself, so no
  // listener is told of the zone's end while something in the model still refers to it.
  EXPECT_EQ(sink->seen,
            (Strings{"delete set", "delete connection", "delete connection", "delete connection", "delete zone"}));
  // The five deletions give one mark.
  EXPECT_EQ(f.marks->seen, Strings{"mark 3"});
  ASSERT_EQ(connections->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  ComPtr<IUnknown> unit;
  // The test's reference keeps the deleted result set alive. Its link to the zone has been cut, so
  // it answers null instead of a zone that has left the model.
  EXPECT_EQ(set->get_SimulatingUnit(&unit), S_OK);
  EXPECT_EQ(unit.get(), nullptr);
  // A zone of another model is refused.
  ComPtr<IZelThermalModel> second;
  ASSERT_EQ(f.building->NewThermalModel(Bstr("N").get(), &second), S_OK);
  ComPtr<IZelThermalZone> foreign = f.Zone("F", second.get());
  // Nothing is deleted, because the zone belongs to the second model; it must be given to the
  // model that holds it.
  EXPECT_EQ(f.model->DeleteThermalZone(foreign.get(), &deleted), E_INVALIDARG);
  Stop(sink);
}

TEST(QuadrelThermalModel, CloneCopiesZonesSpacesAndConnections) {
  Fixture f;
  ComPtr<IZelSpace> s = f.Add("S");
  ComPtr<IZelThermalZone> a = f.Zone("A"), b = f.Zone("B");
  ASSERT_TRUE(Fixture::Put(a.get(), s.get()));
  ComPtr<IZelThermalZoneConnection> ab;
  ASSERT_EQ(f.model->NewThermalZoneConnection(a.get(), b.get(), &ab), S_OK);
  ComPtr<IZelSimulation> sim;
  ASSERT_EQ(f.model->NewSimulation(Bstr("Sim").get(), &sim), S_OK);
  // Cleared so that the check after Clone shows that copying marks nothing.
  f.marks->seen.clear();
  ComPtr<IZelThermalModel> copy;
  ASSERT_EQ(f.model->Clone(&copy), S_OK);
  EXPECT_TRUE(f.marks->seen.empty());
  BSTR name = nullptr;
  ASSERT_EQ(copy->get_Name(&name), S_OK);
  EXPECT_EQ(qt::TakeText(name), "Kopie von M");
  ComPtr<IZelThermalZone> zone;
  // The copy's zones hold the same spaces as the source, not copies of them, so the original
  // space's id finds the zone.
  ASSERT_EQ(copy->GetZoneForSpace(Bstr(Id(s.get())).get(), &zone), S_OK);
  ASSERT_NE(zone.get(), nullptr);
  // The zones themselves are copied and get ids of their own.
  EXPECT_NE(Id(zone.get()), Id(a.get()));
  ComPtr<IZelThermalZoneConnectionCollection> connections;
  ASSERT_EQ(copy->get_ThermalZoneConnections(&connections), S_OK);
  ComPtr<IZelThermalZoneConnection> c;
  ASSERT_EQ(connections->GetAt(Variant(LONG(0)), &c), S_OK);
  ComPtr<IZelThermalZone> from;
  ASSERT_EQ(c->get_FromZone(&from), S_OK);
  // The copied connection starts at the copied zone A, so it doesn't lead back into the source
  // model.
  EXPECT_EQ(Id(from.get()), Id(zone.get()));
  ComPtr<IZelSimulationCollection> sims;
  ASSERT_EQ(copy->get_Simulations(&sims), S_OK);
  VARIANT count;
  VariantInit(&count);
  ASSERT_EQ(sims->get_Count(&count), S_OK);
  // The source's simulation isn't carried over.
  EXPECT_EQ(count.lVal, 0);
  ComPtr<IZelThermalModelCollection> models;
  ASSERT_EQ(f.building->get_ThermalModels(&models), S_OK);
  ASSERT_EQ(models->get_Count(&count), S_OK);
  // The copy has been added to the building's models by Clone itself.
  EXPECT_EQ(count.lVal, 2);
}

TEST(QuadrelThermalModel, ConnectionZonePutsAndCollectionErrors) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelThermalZone> a = f.Zone("A"), b = f.Zone("B"), c = f.Zone("C");
  ComPtr<IZelThermalZoneConnection> ab;
  ASSERT_EQ(f.model->NewThermalZoneConnection(a.get(), b.get(), &ab), S_OK);
  ModelSink* sink = Listen<ModelSink>(f.model.get());
  // Putting the zone that is already there is no change and fires nothing.
  ASSERT_EQ(ab->put_FromZone(a.get()), S_OK);
  EXPECT_TRUE(sink->seen.empty());
  ASSERT_EQ(ab->put_FromZone(c.get()), S_OK);
  // A changed end is announced as the old connection going and a new one coming, although the
  // object stays the same.
  EXPECT_EQ(sink->seen, (Strings{"delete connection", "new connection"}));
  EXPECT_EQ(ab->put_ToZone(nullptr), E_POINTER);
  ComPtr<IZelThermalZoneConnectionCollection> list;
  ASSERT_EQ(f.model->get_ThermalZoneConnections(&list), S_OK);
  ComPtr<IZelThermalZoneConnection> none;
  // A negative index is refused like one past the end, with error information and a log line.
  EXPECT_EQ(list->GetAt(Variant(LONG(-1)), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CThermalZoneConnectionCollection::GetAt - index out of bound");
  ComPtr<IZelThermalZoneConnectionCollection> ofB;
  ASSERT_EQ(list->GetConnectionsAs(Bstr(Id(b.get())).get(), &ofB), S_OK);
  VARIANT count;
  VariantInit(&count);
  ASSERT_EQ(ofB->get_Count(&count), S_OK);
  // The connection now runs from C to B, so B is found as its target.
  EXPECT_EQ(count.lVal, 1);
  EXPECT_EQ(log.lines(), (Strings{"3 CThermalZoneConnection::put_ToZone - invalid pointer",
                                  "3 CThermalZoneConnectionCollection::GetAt - index out of bound"}));
  Stop(sink);
}

// ------------------------------------------------------------ simulations
TEST(QuadrelSimulation, UsedSimulationsAndParameters) {
  qt::LogCapture log;
  // Without an open receiver the comparison of log lines below would have nothing to compare.
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelSimulation> first, second;
  ASSERT_EQ(f.model->NewSimulation(Bstr("A").get(), &first), S_OK);
  ASSERT_EQ(f.model->NewSimulation(Bstr("B").get(), &second), S_OK);
  VARIANT added;
  VariantInit(&added);
  ASSERT_EQ(first->AddUsedSimulation(second.get(), &added), S_OK);
  // A simulation of another building is not found.
  ComPtr<IZelBuilding> otherBuilding;
  ASSERT_EQ(f.project->NewBuilding(Bstr("B2").get(), &otherBuilding), S_OK);
  ComPtr<IZelThermalModel> otherModel;
  ASSERT_EQ(otherBuilding->NewThermalModel(Bstr("M2").get(), &otherModel), S_OK);
  ComPtr<IZelSimulation> foreign;
  ASSERT_EQ(otherModel->NewSimulation(Bstr("F").get(), &foreign), S_OK);
  // The lookup of used simulations ends at the building, so one from a second building is unknown
  // even within the same project.
  EXPECT_EQ(first->AddUsedSimulation(foreign.get(), &added), DISP_E_EXCEPTION);
  // The error description and the log line differ in the spelling of the class name and in the
  // closing exclamation mark, so each is compared with its own text.
  EXPECT_EQ(qt::TakeErrorDescription(), "CCSimulation::AddUsedSimulation - unknown simulation pointer");
  EXPECT_EQ(log.lines(), Strings{"3 CSimulation::AddUsedSimulation - unknown simulation pointer!"});
  // The project finds simulations of every building.
  ComPtr<IDispatch> found;
  ASSERT_EQ(f.project->FindSimulation(Bstr(Id(foreign.get())).get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(foreign.get()));
  // Deleting a simulation takes it out of every used list.
  VARIANT deleted;
  VariantInit(&deleted);
  // Deleting also clears the entry in the first simulation's used list, which would otherwise name
  // a simulation that no longer belongs to the model.
  ASSERT_EQ(f.model->DeleteSimulation(second.get(), &deleted), S_OK);
  ComPtr<IZelSimulationCollection> used;
  ASSERT_EQ(first->get_UsedSimulations(&used), S_OK);
  VARIANT count;
  VariantInit(&count);
  ASSERT_EQ(used->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);

  // DeleteAllParameter: flags in common with 3, last first; 0 all.
  ComPtr<IZelParameterCollection> parameters;
  ASSERT_EQ(first->get_Parameters(&parameters), S_OK);
  // Against 3, the flags 1 and 2 share a bit and go, while 4 & 3 and 0 & 3 are 0, so those two
  // parameters stay.
  const LONG flags[] = {1, 4, 2, 0};
  for (LONG flag : flags) {
    ComPtr<IZelParameter> p;
    ASSERT_EQ(first->NewParameter(Bstr("P" + std::to_string(flag)).get(), &p), S_OK);
    ASSERT_EQ(p->put_Flag(Variant(flag)), S_OK);
  }
  // The flags are given as text and converted like a number.
  ASSERT_EQ(first->DeleteAllParameter(Variant("3"), &deleted), S_OK);
  ASSERT_EQ(parameters->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  // A 0 can't match by common bits, so it has the special meaning of deleting regardless of flags,
  // which also reaches the parameter with flag 0.
  ASSERT_EQ(first->DeleteAllParameter(Variant(LONG(0)), &deleted), S_OK);
  ASSERT_EQ(parameters->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
}

TEST(QuadrelSimulation, ResultSetWithoutUnit) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelThermalZone> zone = f.Zone("Z");
  ComPtr<IZelSimulation> sim;
  ASSERT_EQ(f.model->NewSimulation(Bstr("S").get(), &sim), S_OK);
  ComPtr<IZelSimulationResultSet> set;
  ASSERT_EQ(f.model->NewSimulationResultSet(Bstr("R").get(), sim.get(), zone.get(), &set), S_OK);
  ComPtr<IUnknown> unit;
  ASSERT_EQ(set->get_SimulatingUnit(&unit), S_OK);
  ComPtr<IZelThermalZone> asZone;
  // The unit is handed out as a bare IUnknown, so its kind has to be asked for with
  // QueryInterface.
  ASSERT_EQ(unit->QueryInterface(IZelThermalZone::iid, reinterpret_cast<void**>(&asZone)), S_OK);
  ComPtr<IZelSimulationResultSetCollection> sets;
  ASSERT_EQ(sim->get_SimulationResultSets(&sets), S_OK);
  ComPtr<IZelSimulationResultSet> byUnit;
  // The result set is found by the id of the zone it was made for, not by its own id.
  ASSERT_EQ(sets->GetWithSimulatingUnitId(Bstr(Id(zone.get())).get(), &byUnit), S_OK);
  EXPECT_EQ(Id(byUnit.get()), Id(set.get()));
  ComPtr<IZelSimulationResult> result;
  ASSERT_EQ(set->NewSimulationResult(Bstr("Q").get(), &result), S_OK);
  VARIANT deleted;
  VariantInit(&deleted);
  EXPECT_EQ(set->DeleteSimulationResult(nullptr, &deleted), E_POINTER);
  // The link is cut through the implementation class, without deleting the zone, so the getter can
  // be tested with no unit.
  static_cast<quadrel::CSimulationResultSet*>(set.get())->setUnit(nullptr);
  // Emptied first, so that the null checked below can't be left over from the earlier call.
  unit = nullptr;
  ASSERT_EQ(set->get_SimulatingUnit(&unit), S_OK);
  EXPECT_EQ(unit.get(), nullptr);
  // A missing unit gives S_OK and null but still writes an error line. The null argument refused
  // before it wrote none.
  EXPECT_EQ(log.lines(), Strings{"3 CSimulationResultSet::get_SimulatingUnit - no simulating unit associated!"});
}

// ------------------------------------------------------------ water system
TEST(QuadrelWaterSystem, DevicesAssumptionsAndMarks) {
  Fixture f;
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(f.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  ComPtr<IZelWaterTransferDevice> device;
  ASSERT_EQ(water->NewWaterTransferDevice(Bstr("D").get(), &device), S_OK);
  ComPtr<IZelProductCollection> one, two;
  ASSERT_EQ(water->get_WaterTransferProducts(&one), S_OK);
  // Each call builds a new collection object, so two of them can't be compared by pointer; both
  // show the device.
  ASSERT_EQ(water->get_WaterTransferProducts(&two), S_OK);
  EXPECT_NE(one.get(), two.get());
  VARIANT count;
  VariantInit(&count);
  ASSERT_EQ(two->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(water->NewSimplifiedAssumption(Bstr("A").get(), &assumption), S_OK);
  f.marks->seen.clear();
  VARIANT deleted;
  VariantInit(&deleted);
  ASSERT_EQ(water->DeleteSimplifiedAssumption(assumption.get(), &deleted), S_OK);
  // Deleting an assumption leaves the project unmarked, in contrast to deleting a device below.
  EXPECT_TRUE(f.marks->seen.empty());
  ASSERT_EQ(water->DeleteWaterTransferDevice(device.get(), &deleted), S_OK);
  EXPECT_EQ(f.marks->seen, Strings{"mark 3"});
  // The ComPtr keeps the device alive, so this is a valid pointer that the system no longer knows.
  // A repeated delete is an error here, not a VARIANT_FALSE as in the tariff list.
  EXPECT_EQ(water->DeleteWaterTransferDevice(device.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CWaterSystem::DeleteWaterTransferDevice - unknown WaterTransferDevice pointer");
}

// ------------------------------------------------------------ file
// Every class of the models with its children and links: written, read
// and written again gives the same text.
struct StoreyZone : Fixture {
  ComPtr<IZelBuildingStorey> storey;
  ComPtr<IZelSpace> space;
  ComPtr<IZelThermalZone> zone;
  // One storey and one space of 100 m³ in zone Z are enough for the volume checked after reading:
  // 100 / 0.76.
  StoreyZone() {
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG(0)), &storey), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("S").get(), storey.get(), &space), S_OK);
    EXPECT_EQ(space->put_TotalVolume(Variant(100.0)), S_OK);
    zone = Zone("Z");
    EXPECT_TRUE(Put(zone.get(), space.get()));
  }
};

TEST(QuadrelThermalFile, RoundTripOfModelsSimulationsAndWaterSystem) {
  StoreyZone w;
  // The channel id must survive the file too; without it the volume at the end of the test would
  // be 0.
  Fixture::Heat(w.zone.get());
  ComPtr<IZelThermalZoneUseCase> useCase;
  ASSERT_EQ(w.zone->get_ThermalZoneUseCase(&useCase), S_OK);
  ASSERT_EQ(useCase->put_HeatUpTime(Variant(2.5)), S_OK);
  ASSERT_EQ(useCase->put_IsAdministrationZone(Variant(true)), S_OK);
  ComPtr<IZelThermalZone> second = w.Zone("Z2");
  // These characters have a meaning in XML and only come back if they are escaped on writing.
  ASSERT_EQ(second->put_NormConfigType(Bstr("N<&>").get()), S_OK);
  ComPtr<IZelThermalZoneConnection> c;
  ASSERT_EQ(w.model->NewThermalZoneConnection(w.zone.get(), second.get(), &c), S_OK);
  ComPtr<IZelDataSourceSet> air;
  ASSERT_EQ(c->get_AirRate(&air), S_OK);
  // Neither 0.1 nor the 1/3 further down has an exact double, so equal texts need a number format
  // that gives the same digits after reading.
  ASSERT_EQ(air->put_SingleValue(Variant(0.1)), S_OK);
  ComPtr<IZelSimulation> later, first;
  ASSERT_EQ(w.model->NewSimulation(Bstr("First").get(), &first), S_OK);
  ASSERT_EQ(w.model->NewSimulation(Bstr("Later").get(), &later), S_OK);
  ASSERT_EQ(first->put_SimulationModule(Bstr("mod").get()), S_OK);
  ASSERT_EQ(first->put_IsValidated(Variant(true)), S_OK);
  VARIANT ok;
  VariantInit(&ok);
  // First uses the simulation that was created after it, so a file in list order names Later
  // before defining it.
  ASSERT_EQ(first->AddUsedSimulation(later.get(), &ok), S_OK);
  ComPtr<IZelParameter> p;
  ASSERT_EQ(first->NewParameter(Bstr("P").get(), &p), S_OK);
  ComPtr<IZelSimulationResultSet> set;
  ASSERT_EQ(w.model->NewSimulationResultSet(Bstr("R").get(), first.get(), second.get(), &set), S_OK);
  ComPtr<IZelSimulationResult> result;
  ASSERT_EQ(set->NewSimulationResult(Bstr("Q").get(), &result), S_OK);
  ComPtr<IZelDataSourceSet> value;
  ASSERT_EQ(result->get_DataSourceSet(&value), S_OK);
  ASSERT_EQ(value->put_SingleValue(Variant(1.0 / 3.0)), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(w.model->NewSimplifiedAssumption(Bstr("SA").get(), &assumption), S_OK);
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(w.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  ASSERT_EQ(water->put_ConfigType(Bstr("CT").get()), S_OK);
  ComPtr<IZelWaterTransferDevice> device;
  ASSERT_EQ(water->NewWaterTransferDevice(Bstr("D").get(), &device), S_OK);
  ComPtr<IZelParameter> waterAssumption;
  ASSERT_EQ(water->NewSimplifiedAssumption(Bstr("WA").get(), &waterAssumption), S_OK);

  const std::string text = w.Save();
  // Each tag ends with the blank before its attributes, so "<SIMULATION " can't be satisfied by
  // "<SIMULATIONRESULT ".
  for (const char* tag : {"<THERMALMODEL ", "<GLOBALUSECASE ", "<GLOBALGEOMETRICCRITERIA ", "<THERMALZONE ",
                          "<THERMALZONEUSECASE ", "<THERMALZONECONNECTION ", "<AIRRATE ", "<SIMULATION ",
                          "<SIMULATIONRESULTSET ", "<SIMULATIONRESULT ", "<DATASOURCESET ", "<SIMULATINGUNIT ",
                          "<USEDSIMULATION ", "<WATERSYSTEM ", "<WATERTRANSFERDEVICE "})
    EXPECT_NE(text.find(tag), std::string::npos) << tag;
  ComPtr<IZelProject> copy = qt::NewProject();
  VARIANT opened;
  VariantInit(&opened);
  ASSERT_EQ(copy->OpenFromString(Bstr(text).get(), &opened), S_OK);
  // Whether the text was taken is told by the flag, separately from the call's S_OK.
  ASSERT_NE(opened.boolVal, VARIANT_FALSE);
  BSTR again = nullptr;
  ASSERT_EQ(copy->SaveToString(&again), S_OK);
  const std::string rewritten = qt::TakeText(again);
  // The whole text is compared, so ids, order and number formats have to survive as well as the
  // values. On a mismatch just the surroundings of the first difference are printed.
  EXPECT_EQ(rewritten, text) << FirstDifference(rewritten, text);

  // The getters of what was read.
  ComPtr<IDispatch> found;
  // Equal texts don't show that the links lead to objects, so the read project is now walked
  // through its getters with the ids of the source.
  ASSERT_EQ(copy->FindSimulation(Bstr(Id(first.get())).get(), &found), S_OK);
  ComPtr<IZelSimulation> readFirst;
  ASSERT_EQ(found->QueryInterface(IZelSimulation::iid, reinterpret_cast<void**>(&readFirst)), S_OK);
  ComPtr<IZelSimulationCollection> used;
  ASSERT_EQ(readFirst->get_UsedSimulations(&used), S_OK);
  ComPtr<IZelSimulation> usedOne;
  ASSERT_EQ(used->GetAt(Variant(LONG(0)), &usedOne), S_OK);
  ASSERT_NE(usedOne.get(), nullptr);
  EXPECT_EQ(Id(usedOne.get()), Id(later.get()));
  ComPtr<IZelSimulationResultSetCollection> sets;
  ASSERT_EQ(readFirst->get_SimulationResultSets(&sets), S_OK);
  ComPtr<IZelSimulationResultSet> readSet;
  ASSERT_EQ(sets->GetWithSimulatingUnitId(Bstr(Id(second.get())).get(), &readSet), S_OK);
  EXPECT_NE(readSet.get(), nullptr);
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(copy->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> readBuilding;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &readBuilding), S_OK);
  ComPtr<IZelThermalModelCollection> models;
  ASSERT_EQ(readBuilding->get_ThermalModels(&models), S_OK);
  ComPtr<IZelThermalModel> readModel;
  ASSERT_EQ(models->GetAt(Variant(LONG(0)), &readModel), S_OK);
  ComPtr<IZelThermalZone> readZone;
  ASSERT_EQ(readModel->GetZoneForSpace(Bstr(Id(w.space.get())).get(), &readZone), S_OK);
  ASSERT_NE(readZone.get(), nullptr);
  // One storey uses the same factor as three, 1 / 0.76. The zone needs its space, its volume and
  // its heated state back to reach this value.
  EXPECT_EQ(Calc(readZone.get(), &IZelThermalZone::CalcVe), 100.0 * 1.3157894736842106);
}

TEST(QuadrelThermalFile, LinksResolvedAfterReadAndBadReferencesDropped) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Fixture f;
  ComPtr<IZelThermalZone> a = f.Zone("A");
  ComPtr<IZelSimulation> first, later;
  ASSERT_EQ(f.model->NewSimulation(Bstr("First").get(), &first), S_OK);
  ComPtr<IZelThermalModel> second;
  ASSERT_EQ(f.building->NewThermalModel(Bstr("N").get(), &second), S_OK);
  // Later lives in the second model, so the link from First crosses models within the building.
  ASSERT_EQ(second->NewSimulation(Bstr("Later").get(), &later), S_OK);
  VARIANT ok;
  VariantInit(&ok);
  ASSERT_EQ(first->AddUsedSimulation(later.get(), &ok), S_OK);
  std::string text = f.Save();
  // A used simulation naming none, a connection from no zone, a set of no unit.
  const std::string laterId = Id(later.get());
  const std::string usedLine = "<USEDSIMULATION REFERENCE=\"" + laterId + "\"></USEDSIMULATION>";
  const std::size_t at = text.find(usedLine);
  // If the writer's format for this element changes, the test stops here instead of inserting at a
  // wrong place.
  ASSERT_NE(at, std::string::npos);
  // The bad reference goes directly before the good one, which must still be read after it.
  text.insert(at, "<USEDSIMULATION REFERENCE=\"nobody\"></USEDSIMULATION><SIMULATIONRESULTSET ID=\"rs\">"
                  "<SIMULATINGUNIT REFERENCE=\"nozone\"></SIMULATINGUNIT></SIMULATIONRESULTSET>");
  const std::size_t zoneEnd = text.find("</THERMALZONE>");
  ASSERT_NE(zoneEnd, std::string::npos);
  // 14 is the length of the end tag, so the connection lands right behind zone A. Its target A
  // exists; only the start "x" is unknown.
  text.insert(zoneEnd + 14, "<THERMALZONECONNECTION ID=\"c\" FROM=\"x\" TO=\"" + Id(a.get()) +
                                "\"></THERMALZONECONNECTION>");
  ComPtr<IZelProject> copy = qt::NewProject();
  VARIANT opened;
  VariantInit(&opened);
  ASSERT_EQ(copy->OpenFromString(Bstr(text).get(), &opened), S_OK);
  // Only the connection is reported. The unknown simulation and the unknown unit are dropped
  // without a line, and the project still opens.
  EXPECT_EQ(log.lines(),
            Strings{"3 CThermalModel::startElement - one or more zones for THERMALZONECONNECTION not found."});
  BSTR again = nullptr;
  ASSERT_EQ(copy->SaveToString(&again), S_OK);
  const std::string written = qt::TakeText(again);
  // The good link to the other model's simulation was resolved and is written in the same form
  // again.
  EXPECT_NE(written.find(usedLine), std::string::npos);
  EXPECT_EQ(written.find("nobody"), std::string::npos);
  EXPECT_EQ(written.find("nozone"), std::string::npos);
  EXPECT_EQ(written.find("FROM=\"x\""), std::string::npos);
}

}  // namespace

namespace {

// The longest profile segment of each space, summed over the zone: 4 + 6.
TEST(QuadrelThermalCalc, ZoneEquivalentLengthFromFootprints) {
  Fixture f;
  ComPtr<IZelThermalZone> zone = f.Zone("Z");
  // The first footprint has segments of 4 and 3. The line from its last point back to the first
  // would be 5 long, but it isn't part of the profile, so 4 counts; the second gives 6.
  const std::initializer_list<std::pair<double, double>> footprints[] = {{{0, 0}, {4, 0}, {4, 3}},
                                                                         {{0, 0}, {0, 6}}};
  for (const auto& points : footprints) {
    ComPtr<IZelSpace> space = f.Add("S");
    ComPtr<IUnknown> item;
    // The kind of solid is chosen by name and handed out as IUnknown, so its own interface must be
    // queried before the profile can be reached.
    ASSERT_EQ(space->NewGeometricRepresentation(Bstr("ExtrudedAreaSolid").get(), &item), S_OK);
    ComPtr<IZelExtrudedAreaSolid> solid;
    ASSERT_EQ(item->QueryInterface(IZelExtrudedAreaSolid::iid, reinterpret_cast<void**>(&solid)), S_OK);
    ComPtr<IZelPolyline> profile;
    ASSERT_EQ(solid->get_ProfileDefinition(&profile), S_OK);
    qt::AddVertices(profile.get(), points);
    ASSERT_TRUE(Fixture::Put(zone.get(), space.get()));
  }
  ComPtr<IZelGeometricCriteria> criteria;
  ASSERT_EQ(zone->get_GeometricCriteria(&criteria), S_OK);
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(criteria->CalcEquivalentLength(Bstr("").get(), &v), S_OK);
  // The zone was never heated, so this length, unlike CalcA and CalcVe, doesn't depend on the
  // heating.
  EXPECT_EQ(v.dblVal, 10.0);
}

// A device read back belongs to the building; a copy has new ids and the
// source's values.
TEST(QuadrelWaterSystem, ReadDeviceOwnerAndCopy) {
  Fixture f;
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(f.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  ASSERT_EQ(water->put_ConfigType(Bstr("CT").get()), S_OK);
  ComPtr<IZelWaterTransferDevice> device;
  ASSERT_EQ(water->NewWaterTransferDevice(Bstr("D").get(), &device), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(water->NewSimplifiedAssumption(Bstr("A").get(), &assumption), S_OK);
  ComPtr<IZelProject> copy = qt::NewProject();
  VARIANT opened;
  VariantInit(&opened);
  ASSERT_EQ(copy->OpenFromString(Bstr(f.Save()).get(), &opened), S_OK);
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(copy->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> building;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &building), S_OK);
  auto* b = static_cast<quadrel::CBuilding*>(building.get());
  // The cast gives null if the first related system is of another kind, which the next line
  // catches.
  auto* read = dynamic_cast<quadrel::CWaterSystem*>(b->systemRelationships()->items().at(0)->system());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->products().size(), 1u);
  // The owner is the building that was read, not the water system that lists the device.
  EXPECT_EQ(read->products()[0]->get_Owner(), b);

  auto* source = static_cast<quadrel::CWaterSystem*>(water.get());
  quadrel::CWaterSystem* clone = quadrel::CWaterSystem::clone(*source, f.impl());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->get_GlobalId().get(), source->get_GlobalId().get());
  EXPECT_EQ(clone->get_Name().get(), "W");
  EXPECT_EQ(clone->configType(), "CT");
  ASSERT_EQ(clone->products().size(), 1u);
  // The devices are copied along with the system and get their own ids, so changing one of the
  // copy's devices doesn't touch the source's.
  EXPECT_NE(clone->products()[0]->get_GlobalId().get(), source->products()[0]->get_GlobalId().get());
  EXPECT_EQ(clone->assumptions()->size(), 1u);
  // The clone came as a raw pointer, so its reference is given back by hand, through the object's
  // IUnknown.
  com::detail::DefaultUnknown(clone)->Release();
}

}  // namespace
