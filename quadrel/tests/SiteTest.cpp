// The site and its supply data: energy sources, water terminals, weather
// data, consumption relationships through a consumer stand-in, TrueNorth
// turning the facades, the terminal-only writer and the copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "CBuildingElement.h"
#include "SiteSupport.h"
#include "TestClasses.h"
#include "testsupport/Environment.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;
using quadrel::CBuilding;
using quadrel::CEnergySource;
using quadrel::CSite;
using quadrel::CWaterTerminal;
using quadrel::CWeatherData;

std::string Text(BSTR b) { return qt::TakeText(b); }

using Sink = qt::BuildingSink;

// A consumer (device, appliance, fixture, meter) stand-in of a given
// exact class, with the relationship members.
class CQtConsumer : public com::ComObjectRoot,
                    public com::ComCoClass<CQtConsumer, QtConsumer::clsid>,
                    public quadrel::CRootImpl,
                    public com::DispatchImpl<IQtConsumer>,
                    public quadrel::CModelClass<CQtConsumer>,
                    public quadrel::CConsumptionRelationships<CQtConsumer> {
 public:
  static constexpr const char* kClassName = "CMeter";
  using Interfaces = com::InterfaceMap<IQtConsumer>;
  // Handed to the site's visitor, which decides by this text whether the consumer is counted. The
  // pointer is kept without a copy, so the text must outlive the consumer; the tests pass
  // literals.
  const char* exactClass = "CMeter";

  // The relationships are created here and released in FinalRelease, so the walk installed by
  // World can ask any listed consumer for them.
  HRESULT FinalConstruct() { return createRelationships(); }
  void FinalRelease() { releaseRelationships(); }
  HRESULT get_GlobalId(BSTR* pVal) override { return quadrel::values::GetText(CRootImpl::get_GlobalId(), pVal); }
  QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (isRelationshipTag(getString(event))) return readRelationship(event);
    return CRootImpl::startElement(event);
  }
  // Writes just the relationships, one level deeper than the consumer itself, hence the leading
  // tab in the text WrittenAndReadAgainstTheSite expects.
  bool streamElement(std::ostream& out, const std::string&, int depth) override {
    return writeRelationships(out, depth + 1);
  }
};

// The consumers the site walks: those of the building asked.
std::vector<CQtConsumer*>& Consumers() {
  // One list shared by all Worlds, holding plain pointers without references. World::newConsumer
  // adds to it and ~World takes out, so an entry must not outlast the World that made it.
  static std::vector<CQtConsumer*> list;
  return list;
}

// Worlds may be nested, as some tests do: each saves the walk it finds and puts it back at its
// end. This works because locals end in reverse order, so the inner World restores the outer one's
// walk first.
struct World {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelSite> site;
  // A plain pointer kept alive by the one AddRef in the constructor, which the destructor pairs
  // with Release after Unadvise.
  Sink* sink = new Sink;
  std::vector<ComPtr<IQtConsumer>> consumers;

  World() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->get_Site(&site), S_OK);
    sink->AddRef();
    EXPECT_EQ(sink->Advise(building.get()), S_OK);
    // Saved before it is replaced, as the destructor has to give back the walk that was in force
    // when this World began.
    walk = CSite::s_forEachConsumer;
    CSite::s_forEachConsumer = [](quadrel::CRootImpl* b, const std::function<void(const quadrel::Consumer&)>& visit) {
      for (CQtConsumer* c : Consumers())
        if (c->get_Owner() == b) visit({c->exactClass, c->relationships()});
    };
  }
  ~World() {
    // The destructor body runs before the members are released, so the building still exists while
    // the sink is taken off it.
    sink->Unadvise();
    sink->Release();
    // Runs while the ComPtrs still hold the consumers, so the shared list keeps no pointer to an
    // ended one. The find must succeed, because erasing end() is undefined; it does, as
    // newConsumer fills both lists together.
    for (auto& c : consumers) Consumers().erase(std::find(Consumers().begin(), Consumers().end(), consumer(c)));
    CSite::s_forEachConsumer = walk;
  }
  // The building's own walk, given back at the end.
  decltype(CSite::s_forEachConsumer) walk = nullptr;
  CBuilding* b() { return static_cast<CBuilding*>(building.get()); }
  CSite* s() { return static_cast<CSite*>(site.get()); }
  static CQtConsumer* consumer(ComPtr<IQtConsumer>& c) { return static_cast<CQtConsumer*>(c.get()); }

  // Makes a new source on each call, even for a name the site already has. Tests that compare
  // marks clear the sink after calling it, so that entries from the setup do not count.
  ComPtr<IZelEnergySource> source(const char* name, const char* shortDescription = "") {
    ComPtr<IZelEnergySource> e;
    EXPECT_EQ(site->NewEnergySource(Bstr(name).get(), &e), S_OK);
    EXPECT_EQ(e->put_ShortDescription(Bstr(shortDescription).get()), S_OK);
    return e;
  }
  // Sets the class and the owner before the consumer is listed, so the walk finds it complete. The
  // World's own vector holds a reference, which keeps the plain pointer in the shared list valid
  // until the destructor.
  ComPtr<IQtConsumer> newConsumer(const char* exactClass) {
    auto c = qt::Make<CQtConsumer, IQtConsumer>();
    consumer(c)->exactClass = exactClass;
    consumer(c)->set_Owner(b());
    Consumers().push_back(consumer(c));
    consumers.push_back(c);
    return c;
  }
  // Does not check for an earlier relationship of the same pair;
  // DeleteAndCountFollowTheConsumerKinds relates one pump twice to the same source and expects
  // both to count.
  ComPtr<IZelEnergySourceConsumptionRelationship> relate(IQtConsumer* c, IZelEnergySource* e) {
    ComPtr<IZelEnergySourceConsumptionRelationship> r;
    EXPECT_EQ(c->NewEnergySourceConsumptionRelationship(e, &r), S_OK);
    return r;
  }
  // A refusal because the source is in use is S_OK with VARIANT_FALSE, and this helper returns it
  // as false. Null and unknown sources fail with DISP_E_EXCEPTION instead, so the tests for those
  // call the site directly.
  bool deleteSource(IZelEnergySource* e) {
    Variant deleted;
    EXPECT_EQ(site->DeleteEnergySource(e, &deleted), S_OK);
    return deleted.boolVal == VARIANT_TRUE;
  }
  // The result counts relationships rather than consumers: one pump related twice to a source
  // gives 2.
  long count(IZelEnergySource* e) {
    Variant n;
    EXPECT_EQ(site->CountProductsForEnergySource(e, &n), S_OK);
    return n.lVal;
  }
};

// ------------------------------------------------------------ energy sources
TEST(QuadrelEnergySource, PutsArePlainTariffsMarkOne) {
  World w;
  auto e = w.source("Gas");
  // Drops what creating the source may have reported, so that the list below starts empty.
  w.sink->seen.clear();
  ASSERT_EQ(e->put_Name(Bstr("Gas").get()), S_OK);
  ASSERT_EQ(e->put_BasicPrice(Variant("12.5")), S_OK);
  // Neither the equal name nor the new price given as text marks the building; a plain source
  // value is stored without a report.
  EXPECT_TRUE(w.sink->seen.empty());
  ComPtr<IZelTariff> t;
  ASSERT_EQ(e->NewTariff(Bstr("HT").get(), &t), S_OK);
  // Adding a tariff is reported as mark 1, while changing a value of the tariff is reported as
  // mark 2.
  EXPECT_EQ(w.sink->seen, std::vector<std::string>{"mark 1"});
  // The tariff of the source marks the building too.
  ASSERT_EQ(t->put_WorkPrice(Variant(0.3)), S_OK);
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 1", "mark 2"}));
  // A tariff of another source is not deleted.
  auto other = w.source("Öl");
  Variant deleted;
  // A tariff that belongs to another source is an ordinary "no": S_OK with VARIANT_FALSE. A null
  // pointer is an error, E_POINTER.
  ASSERT_EQ(other->DeleteTariff(t.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(other->DeleteTariff(nullptr, &deleted), E_POINTER);
}

TEST(QuadrelEnergySource, CollectionEdgesAndShortDescriptions) {
  World w;
  w.source("A", "GAS");
  auto second = w.source("B", "OIL");
  ComPtr<IZelEnergySourceCollection> list;
  ASSERT_EQ(w.site->get_EnergySources(&list), S_OK);
  ComPtr<IZelEnergySource> got;
  // The two sources have the indexes 0 and 1, so 2 is one past the end. This collection answers
  // with S_OK and null, where those of the water terminals and the relationships fail and log.
  ASSERT_EQ(list->GetAt(Variant(LONG{2}), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  // The text is converted to the index 1 and so gives the second source; it is not looked up as a
  // name.
  ASSERT_EQ(list->GetAt(Variant("1"), &got), S_OK);
  EXPECT_EQ(got.get(), second.get());
  Variant exists;
  EXPECT_EQ(list->Exists(nullptr, &exists), E_POINTER);
  // The comparison of short descriptions is case-sensitive: "gas" does not find the source stored
  // with "GAS".
  ASSERT_EQ(list->ExistShortDescription(Bstr("gas").get(), &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_FALSE);
  ASSERT_EQ(list->ExistShortDescription(Bstr("GAS").get(), &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_TRUE);
  LogCapture log;
  // This failure is reported through the error description alone, so the captured log has to stay
  // empty.
  EXPECT_EQ(list->GetWithShortDescription(Bstr("gas").get(), &got), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CEnergySourceCollection::GetWithShortDescription - unknown shortdescription");
  EXPECT_TRUE(log.lines().empty());
}

TEST(QuadrelEnergySource, CopyFromKeepsConsumptionAndCopiesTariffsWithNewIds) {
  World w;
  auto from = w.source("Strom", "POWER");
  ComPtr<IZelTariff> t;
  ASSERT_EQ(from->NewTariff(Bstr("NT").get(), &t), S_OK);
  ASSERT_EQ(static_cast<CEnergySource*>(from.get())->put_WorkPrice(Variant(0.31)), S_OK);
  auto to = w.source("alt");
  ComPtr<IZelDataSourceSet> consumption;
  ASSERT_EQ(to->get_Consumption(&consumption), S_OK);
  // Gives the target a consumption of its own, so that the check after the copy can tell a kept
  // set from one taken over from the source.
  ASSERT_EQ(consumption->put_Type(Bstr("KEEP").get()), S_OK);
  auto* target = static_cast<CEnergySource*>(to.get());
  // Name, work price and tariffs come from the source, while the consumption stays the target's.
  // The tariff is duplicated under a new GlobalId, so the two sources do not share an id.
  ASSERT_TRUE(target->copyFrom(*static_cast<CEnergySource*>(from.get())));
  EXPECT_EQ(target->get_Name().get(), "Strom");
  EXPECT_EQ(target->m_WorkPrice.get(), 0.31);
  EXPECT_EQ(target->consumption()->type(), "KEEP");
  ASSERT_EQ(target->tariffs()->size(), 1U);
  EXPECT_EQ(target->tariffs()->front()->get_Name().get(), "NT");
  EXPECT_NE(target->tariffs()->front()->get_GlobalId().get(), Text([&] {
              BSTR id = nullptr;
              t->get_GlobalId(&id);
              return id;
            }()));
}

TEST(QuadrelEnergySource, IsUsedNeedsABuilding) {
  auto lone = qt::Make<CEnergySource, IZelEnergySource>();
  auto terminal = qt::Make<CWaterTerminal, IZelWaterTerminal>();
  LogCapture log;
  Variant used;
  // Without a building nobody can be asked about use, so the answer is false with S_OK, and the
  // cause shows up in the log alone.
  ASSERT_EQ(lone->get_IsUsed(&used), S_OK);
  EXPECT_EQ(used.boolVal, VARIANT_FALSE);
  ASSERT_EQ(terminal->get_IsUsed(&used), S_OK);
  EXPECT_EQ(used.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CEnergySource::get_IsUsed - building not set",
                                                   "3 CWaterTerminal::get_IsUsed - building not set"}));
}

// ------------------------------------------------------------ water terminals
TEST(QuadrelWaterTerminal, EveryPutComparesTextsNotify) {
  World w;
  ComPtr<IZelWaterTerminal> t;
  ASSERT_EQ(w.site->NewWaterTerminal(Bstr("Wasser").get(), &t), S_OK);
  Variant portion;
  // A new terminal starts with a disposal portion of 1.0, so the 0.5 put below is a real change.
  ASSERT_EQ(t->get_DisposalPortion(&portion), S_OK);
  EXPECT_EQ(portion.dblVal, 1.0);
  qt::NoticeRecorder listener;
  // The listener stands for an object that depends on the terminal; it counts notices, which are
  // separate from the marks the sink collects.
  static_cast<CWaterTerminal*>(t.get())->addDependent(&listener);
  w.sink->seen.clear();
  ASSERT_EQ(t->put_BasicPrice(Variant(0.0)), S_OK);  // equal: nothing
  EXPECT_TRUE(w.sink->seen.empty());
  ASSERT_EQ(t->put_BasicPrice(Variant(3.0)), S_OK);
  ASSERT_EQ(t->put_DisposalPortion(Variant(0.5)), S_OK);
  // A changed price gives mark 1 and a changed disposal portion mark 2. Neither sends a notice to
  // dependents.
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 1", "mark 2"}));
  EXPECT_EQ(listener.notices, 0);
  ASSERT_EQ(t->put_Name(Bstr("Brunnen").get()), S_OK);
  ASSERT_EQ(t->put_Name(Bstr("Brunnen").get()), S_OK);
  // The first put changes the name and sends one notice; the second finds the same text and sends
  // none.
  EXPECT_EQ(listener.notices, 1);
  ComPtr<IZelWaterTerminalCollection> list;
  ASSERT_EQ(w.site->get_WaterTerminals(&list), S_OK);
  LogCapture log;
  ComPtr<IZelWaterTerminal> none;
  // With one terminal the index 1 is out of range, and here that is an error with a log line,
  // unlike in the energy source collection.
  EXPECT_EQ(list->GetAt(Variant(LONG{1}), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CWaterTerminalCollection::GetAt - index out of bound!"});
  // The listener is declared after the terminal and therefore ends first, so it is taken off
  // before the terminal could be left with a pointer to it.
  static_cast<CWaterTerminal*>(t.get())->removeDependent(&listener);
}

// ------------------------------------------------------------ weather data
TEST(QuadrelWeatherData, MeasurementSwitchAndParameters) {
  World w;
  ComPtr<IZelWeatherData> weather;
  ASSERT_EQ(w.site->get_WeatherData(&weather), S_OK);
  w.sink->seen.clear();
  ASSERT_EQ(weather->put_IsUseMeasurement(Variant(true)), S_OK);
  ASSERT_EQ(weather->put_IsUseMeasurement(Variant(true)), S_OK);
  // The two equal puts give a single mark: the second finds the value already set and reports
  // nothing.
  EXPECT_EQ(w.sink->seen, std::vector<std::string>{"mark 2"});
  // The values mark the building too.
  ComPtr<IZelDataSourceSet> temperature;
  ASSERT_EQ(weather->get_Temperature(&temperature), S_OK);
  ASSERT_EQ(temperature->put_SingleValue(Variant(-12.0)), S_OK);
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2", "mark 2"}));

  ComPtr<IZelParameter> p;
  ASSERT_EQ(weather->NewComputationParameter(Bstr("Albedo").get(), &p), S_OK);
  Variant deleted;
  ASSERT_EQ(weather->DeleteComputationParameter(p.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  LogCapture log;
  // The test still holds the parameter, so the pointer is valid, but the weather data no longer
  // lists it. That makes the second delete an error rather than a VARIANT_FALSE. The log text ends
  // in an exclamation mark, the error description does not.
  EXPECT_EQ(weather->DeleteComputationParameter(p.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CWeatherData::DeleteComputationParameter - unknown pointer!"});
  EXPECT_EQ(qt::TakeErrorDescription(), "CWeatherData::DeleteComputationParameter - unknown pointer");
}

// A site read from a file: the weather values, consumptions and tariffs
// mark the building (they all get the site's building).
TEST(QuadrelWeatherData, ValuesReadFromAFileMarkTheBuilding) {
  World w;
  // The text is the inside of a site without the site's own tag. The objects are fetched after the
  // read, so the puts below act on what the file produced.
  ASSERT_TRUE(qt::ReadInto(w.s(),
                           "<WEATHERDATA ID=\"W\"><TEMPERATURE CHANNELID=\"c\" SINGLEVALUE=\"2\" TYPE=\"t\"/>"
                           "</WEATHERDATA><ENERGYSOURCE ID=\"E\"><CONSUMPTION SINGLEVALUE=\"1\"/></ENERGYSOURCE>"));
  w.sink->seen.clear();
  ComPtr<IZelDataSourceSet> temperature;
  ASSERT_EQ(w.s()->weatherData()->get_Temperature(&temperature), S_OK);
  ASSERT_EQ(temperature->put_SingleValue(Variant(5.0)), S_OK);
  ComPtr<IZelDataSourceSet> consumption;
  ASSERT_EQ(static_cast<CEnergySource*>(w.s()->energySources()->front())->get_Consumption(&consumption), S_OK);
  ASSERT_EQ(consumption->put_ChannelId(Bstr("k").get()), S_OK);
  // One mark comes from the weather temperature and one from the source's consumption, so both
  // sets reach the building after a read.
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2", "mark 2"}));
}

// ------------------------------------------------------------ relationships
TEST(QuadrelRelationship, NamesTheSiteSourceAndRefusesForeignOnes) {
  World w;
  auto gas = w.source("GAS");
  auto meter = w.newConsumer("CMeter");
  auto r = w.relate(meter.get(), gas.get());
  ComPtr<IZelEnergySource> named;
  ASSERT_EQ(r->get_EnergySource(&named), S_OK);
  EXPECT_EQ(named.get(), gas.get());

  World other;
  // It has the same name as the first source but belongs to another building's site. The refusal
  // below shows that the source itself is compared and not its name.
  auto foreign = other.source("GAS");
  LogCapture log;
  ComPtr<IZelEnergySourceConsumptionRelationship> none;
  EXPECT_EQ(meter->NewEnergySourceConsumptionRelationship(foreign.get(), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(meter->NewEnergySourceConsumptionRelationship(nullptr, &none), DISP_E_EXCEPTION);
  // Both calls return the same error code; the log text tells a foreign source ("unknown") from a
  // null one ("invalid").
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"3 CMeter::NewEnergySourceConsumptionRelationship - unknown energy source pointer!",
                                      "3 CMeter::NewEnergySourceConsumptionRelationship - invalid energy source pointer!"}));
  // The refused calls leave no half-made relationship behind, just the one from relate.
  EXPECT_EQ(World::consumer(meter)->relationships()->size(), 1U);
}

TEST(QuadrelRelationship, MainSourceAndEdges) {
  struct Case {
    std::vector<const char*> names;
    const char* main;
  };
  // POWER gives way to another source: of POWER, GAS and OIL the main one is GAS, although POWER
  // was related first. With nothing but POWER it is POWER, and without relationships the name is
  // empty.
  const Case cases[] = {{{"POWER", "GAS", "OIL"}, "GAS"}, {{"POWER", "POWER"}, "POWER"}, {{}, ""}};
  for (const Case& c : cases) {
    // A new World for each case, so no source or consumer of the case before takes part.
    World w;
    auto consumer = w.newConsumer("CHeatPump");
    // The ComPtr from source() ends with this statement; the site holds the source from then on.
    for (const char* name : c.names) w.relate(consumer.get(), w.source(name).get());
    ComPtr<IZelEnergySourceConsumptionRelationshipCollection> list;
    ASSERT_EQ(consumer->get_EnergySourceConsumptionRelationships(&list), S_OK);
    BSTR main = nullptr;
    ASSERT_EQ(list->get_MainSource(&main), S_OK);
    EXPECT_EQ(Text(main), c.main);
    Variant index;
    ASSERT_EQ(list->FindFirst(Bstr("POWER").get(), &index), S_OK);
    // A name that is not found gives -1 with S_OK, and a name that occurs twice gives the first
    // position, 0.
    EXPECT_EQ(index.lVal, c.names.empty() ? -1 : 0);  // by the source's Name
    LogCapture log;
    ComPtr<IZelEnergySourceConsumptionRelationship> none;
    // The number of relationships is the first index past the end: 3, 2 and 0 for the three cases.
    EXPECT_EQ(list->GetAt(Variant(static_cast<LONG>(c.names.size())), &none), DISP_E_EXCEPTION);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "3 CEnergySourceConsumptionRelationshipCollection::GetAt - index out of bound!"});
  }
}

TEST(QuadrelRelationship, AnEndedSourceIsNamedByNobody) {
  World w;
  auto consumer = w.newConsumer("CTiledStove");
  {
    auto gas = w.source("GAS");
    // A related stove shows that count and delete follow different rules: the count passes it
    // over, yet the relationship blocks the delete.
    w.relate(consumer.get(), gas.get());
    // The tiled stove is not counted but keeps the source.
    EXPECT_EQ(w.count(gas.get()), 0);
    EXPECT_FALSE(w.deleteSource(gas.get()));
    // Taken out of the site by hand (what no caller does): the relationship
    // no longer names it once it has ended.
    auto* list = w.s()->energySources();
    auto* impl = list->front();
    list->remove(impl);
    // Gives back the reference that went with the place in the list. The gas pointer then still
    // holds the source until the block closes, and after that the relationship points to nothing.
    quadrel::ReleaseItem<CEnergySource>(impl);
  }
  ComPtr<IZelEnergySourceConsumptionRelationshipCollection> list;
  ASSERT_EQ(consumer->get_EnergySourceConsumptionRelationships(&list), S_OK);
  LogCapture log;
  BSTR main = nullptr;
  // The ended source is no failure for the caller: S_OK with an empty name, and the log carries
  // the error.
  ASSERT_EQ(list->get_MainSource(&main), S_OK);
  EXPECT_EQ(Text(main), "");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CEnergySourceConsumptionRelationshipCollection::get_MainSource - unexpected error"});
}

TEST(QuadrelRelationship, WrittenAndReadAgainstTheSite) {
  World w;
  auto gas = w.source("GAS");
  auto meter = w.newConsumer("CMeter");
  auto r = w.relate(meter.get(), gas.get());
  ComPtr<IZelDataSourceSet> consumption;
  ASSERT_EQ(r->get_Consumption(&consumption), S_OK);
  // A third has no exact decimal form. It is written with 16 digits, and the reread value must be
  // equal to it bit for bit.
  ASSERT_EQ(consumption->put_SingleValue(Variant(1.0 / 3.0)), S_OK);
  // Monthly values are not part of the written relationship: the expected text has no attribute
  // for them, and the reread set has them empty.
  ASSERT_EQ(consumption->put_MonthlyValues(Bstr("1;2").get()), S_OK);
  // The less-than sign has to be escaped in the attribute, or the text could not be read back as
  // XML.
  ASSERT_EQ(consumption->put_Type(Bstr("a<b").get()), S_OK);
  const std::string id = static_cast<CEnergySource*>(gas.get())->get_GlobalId().get();
  const std::string written = qt::Written(*World::consumer(meter), "METER");
  EXPECT_EQ(written, "\t<ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"" + id +
                         "\" CHANNELID=\"\" SINGLEVALUE=\"0.3333333333333333\" TYPE=\"a&lt;b\">"
                         "</ENERGYSOURCECONSUMPTIONRELATIONSHIP>\n");
  // Belongs to the same building, so the id in REFERENCE can be resolved against the site that
  // holds the source.
  auto again = w.newConsumer("CMeter");
  ASSERT_TRUE(qt::ReadInto(World::consumer(again), written +
                                                   "<ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"nowhere\" "
                                                   "SINGLEVALUE=\"3\"/>"));
  auto* read = World::consumer(again)->relationships();
  ASSERT_EQ(read->size(), 1U);  // the unknown reference is dropped
  // The interface pointer is first cast to the class that implements it and then up to the base
  // that energySource() returns, so that both sides have the same type and address.
  EXPECT_EQ(read->front()->energySource(), static_cast<quadrel::CEnergySourceImpl*>(
                                               static_cast<CEnergySource*>(gas.get())));
  EXPECT_EQ(read->front()->consumption()->singleValue(), 1.0 / 3.0);
  EXPECT_EQ(read->front()->consumption()->monthlyValues(), "");
  // Writing the reread consumer gives the same text again, so nothing that is written gets lost on
  // the way.
  EXPECT_EQ(qt::Written(*World::consumer(again), "METER"), written);
}

// ------------------------------------------------------------ site
TEST(QuadrelSite, DeleteAndCountFollowTheConsumerKinds) {
  World w;
  auto gas = w.source("GAS");
  auto pump = w.newConsumer("CHeatPump");
  auto r1 = w.relate(pump.get(), gas.get());
  w.relate(pump.get(), gas.get());
  auto stove = w.newConsumer("CTiledStove");
  w.relate(stove.get(), gas.get());
  EXPECT_EQ(w.count(gas.get()), 2);  // twice by the pump, the stove never
  {
    // The capture ends with the block, so it holds just the refusal and does not mix with the
    // second capture below.
    LogCapture log;
    EXPECT_FALSE(w.deleteSource(gas.get()));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CSite::DeleteEnergySource - energy source is in use!"});
  }
  Variant used;
  ASSERT_EQ(gas->get_IsUsed(&used), S_OK);
  EXPECT_EQ(used.boolVal, VARIANT_TRUE);
  Variant deleted;
  // Removes the one relationship it is given, not all those to the same source, so the pump goes
  // on using the gas.
  ASSERT_EQ(pump->DeleteEnergySourceConsumptionRelationship(r1.get(), &deleted), S_OK);
  EXPECT_EQ(World::consumer(pump)->relationships()->size(), 1U);  // the other stays
  LogCapture log;
  // The test's own reference keeps r1 alive, but the pump no longer lists it, so the repeated
  // delete is an error.
  EXPECT_EQ(pump->DeleteEnergySourceConsumptionRelationship(r1.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CMeter::DeleteEnergySourceConsumptionRelationship - unknown "
                                                  "energy source consumption relationship pointer!"});
}

TEST(QuadrelSite, DeleteRefusalsAndTwoSourcesOfOneName) {
  World w;
  auto a = w.source("GAS");
  auto b = w.source("GAS");
  EXPECT_NE(a.get(), b.get());
  // A source that no consumer names can be deleted, and its namesake does not stand in the way.
  EXPECT_TRUE(w.deleteSource(a.get()));
  LogCapture log;
  Variant deleted;
  // The pointer is still valid through the test's reference, but the site no longer knows the
  // source, which is an error and not a refusal.
  EXPECT_EQ(w.site->DeleteEnergySource(a.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(w.site->DeleteEnergySource(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(w.site->DeleteWaterTerminal(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(w.site->CountProductsForEnergySource(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CSite::DeleteEnergySource - unknown energy source pointer!",
                                                   "3 CSite::DeleteEnergySource - invalid energy source pointer!",
                                                   "3 CSite::DeleteWaterTerminal - invalid pointer!",
                                                   "3 CSite::CountProductsForEnergySource - invalid energy source "
                                                   "pointer!"}));
}

// Element stand-ins of a given kind with an azimuth.
class Element : public quadrel::CBuildingElementImpl {
 public:
  explicit Element(const char* kind, int azimuth) : kind_(kind) { m_Azimuth = azimuth; }
  const char* elementKind() const override { return kind_; }
  IUnknown* unknown() override { return nullptr; }
  int azimuth() const { return m_Azimuth.get(); }

 private:
  const char* kind_;
};

TEST(QuadrelSite, TrueNorthTurnsWallsWindowsDoorsAndRoofs) {
  struct Case {
    int from, to;
    const char* kind;
    int azimuth, turned;
  };
  // The expected azimuth is the old one less the change of north, brought into 0 to 359. From 0 to
  // 30 a wall at 10 gives -20, so 340; from 350 to 0 a door at 20 gives 370, so 10; from 0 to -400
  // a roof at 350 gives 750, so 30. Slab floors and coverings keep theirs.
  const Case cases[] = {
      {0, 30, "Wall", 10, 340},      {0, 30, "Window", 200, 170}, {0, 30, "SlabFloor", 10, 10},
      {350, 0, "Door", 20, 10},      {0, -400, "Roof", 350, 30},  {0, 30, "Covering", 100, 100},
      {0, 720, "Wall", 5, 5},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_EQ(w.site->put_TrueNorth(Variant(LONG{c.from})), S_OK);
    Element element(c.kind, c.azimuth);
    // Added after the first put, so that just the change from c.from to c.to turns it.
    w.b()->buildingElements().push_back(&element);
    w.sink->seen.clear();
    ASSERT_EQ(w.site->put_TrueNorth(Variant(LONG{c.to})), S_OK);
    EXPECT_EQ(element.azimuth(), c.turned) << c.kind << " " << c.from << " -> " << c.to;
    // The mark comes before the north event, and both come even if no azimuth changes, as with a
    // slab floor or a full turn of 720.
    EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2", "north"}));
    // Putting the same north again is no change: the list stays at its two entries.
    ASSERT_EQ(w.site->put_TrueNorth(Variant(LONG{c.to})), S_OK);
    EXPECT_EQ(w.sink->seen.size(), 2U);
    // The building's list holds a plain pointer to this local element, which ends before the World
    // does, so it has to come out first.
    w.b()->buildingElements().remove(&element);
  }
}

TEST(QuadrelSite, TerminalsOnlyAndClone) {
  World w;
  ASSERT_EQ(w.site->put_Town(Bstr("Ulm").get()), S_OK);
  ASSERT_EQ(w.site->put_CoolingloadZone(Variant(LONG{3})), S_OK);
  ASSERT_EQ(w.site->put_StandardOutsideTemperature(Variant(-14.0)), S_OK);
  w.source("GAS", "G");
  ComPtr<IZelWaterTerminal> t;
  ASSERT_EQ(w.site->NewWaterTerminal(Bstr("W").get(), &t), S_OK);
  // The switch stays on the site until it is reset, so it is turned off again right after the text
  // is written.
  w.s()->setTerminalsOnly(true);
  const std::string only = qt::Written(*w.s(), "TERMINALCFG");
  w.s()->setTerminalsOnly(false);
  for (const char* absent : {"<TOWN>", "<TRY>", "<WEATHERDATA", "<COOLINGLOADZONE>"})
    EXPECT_EQ(only.find(absent), std::string::npos) << absent;
  EXPECT_NE(only.find("<ENERGYSOURCE"), std::string::npos);
  // The order in the text is fixed too: energy sources come before water terminals.
  EXPECT_LT(only.find("<ENERGYSOURCE"), only.find("<WATERTERMINAL"));

  // Read into a fresh site: the 25 values stay at their defaults.
  auto fresh = qt::Make<CSite, IZelSite>();
  auto* f = static_cast<CSite*>(fresh.get());
  // Cuts off the outer tag, since ReadInto is given the inside of an element. For "<A><B/></A>"
  // open is 3 and the last "</" is at 7, which leaves the four characters "<B/>".
  const std::size_t open = only.find('>') + 1;
  ASSERT_TRUE(qt::ReadInto(f, only.substr(open, only.rfind("</") - open)));
  EXPECT_EQ(f->m_Town.get(), "");
  EXPECT_EQ(f->energySources()->size(), 1U);

  // The copy takes the site's values and its water terminals, the latter under new ids, but no
  // energy sources. Its weather data is an object of its own, owned by the building passed here.
  CSite* copy = CSite::clone(*w.s(), w.b());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_Town.get(), "Ulm");
  EXPECT_EQ(copy->m_CoolingloadZone.get(), 3);
  EXPECT_EQ(copy->m_StandardOutsideTemperature.get(), -14.0);
  EXPECT_EQ(copy->energySources()->size(), 0U);
  ASSERT_EQ(copy->waterTerminals()->size(), 1U);
  EXPECT_NE(copy->waterTerminals()->front()->get_GlobalId().get(), static_cast<CWaterTerminal*>(t.get())->get_GlobalId().get());
  EXPECT_NE(copy->weatherData(), w.s()->weatherData());
  EXPECT_EQ(copy->weatherData()->get_Owner(), w.b());
  // The clone comes back as a plain pointer, and the test gives up its reference itself.
  static_cast<IZelSite*>(copy)->Release();
}

// ------------------------------------------------------------ terminal files
TEST(QuadrelSite, TerminalFilesMatchByShortDescription) {
  const std::string path = testsupport::CurrentTestDir() + "/terminals.xml";
  World from;
  // The short description GAS is what the import matches on; name and heat value differ from the
  // receiving site's, so an overwrite can be seen.
  ASSERT_EQ(from.source("Erdgas neu", "GAS")->put_HeatValue(Variant(11.0)), S_OK);
  ASSERT_EQ(from.source("Pellets", "PELLET")->put_HeatValue(Variant(4.8)), S_OK);
  ComPtr<IZelWaterTerminal> water;
  ASSERT_EQ(from.site->NewWaterTerminal(Bstr("Wasser").get(), &water), S_OK);
  ASSERT_EQ(water->put_ShortDescription(Bstr("H2O").get()), S_OK);
  ComPtr<IZelWeatherData> weather;
  Variant done;
  ASSERT_EQ(from.building->ExportTerminals(Bstr(path).get(), &done), S_OK);
  ASSERT_EQ(done.boolVal, VARIANT_TRUE);
  const std::string file = testsupport::ReadFile(path);
  EXPECT_EQ(file.find("WEATHERDATA"), std::string::npos);
  EXPECT_NE(file.find("<TERMINALCFG ID="), std::string::npos);
  // The file holds copies: none of the site's GlobalIds.
  EXPECT_EQ(file.find(static_cast<CEnergySource*>(from.s()->energySources()->front())->get_GlobalId().get()),
            std::string::npos);

  struct Case {
    bool overwrite;
    double gasHeatValue;
  };
  // Without overwrite the existing source keeps its name and its 10.0; with it, both come from the
  // file, giving "Erdgas neu" and 11.0.
  for (const Case c : {Case{false, 10.0}, Case{true, 11.0}}) {
    World to;
    auto gas = to.source("Erdgas", "GAS");
    ASSERT_EQ(gas->put_HeatValue(Variant(10.0)), S_OK);
    to.sink->seen.clear();
    ASSERT_EQ(to.building->ImportTerminals(Bstr(path).get(), Variant(c.overwrite), &done), S_OK);
    EXPECT_EQ(done.boolVal, VARIANT_TRUE);
    auto* sources = to.s()->energySources();
    // GAS matches the source already there and PELLET is new, so one source becomes two and not
    // three.
    ASSERT_EQ(sources->size(), 2U) << c.overwrite;
    // An overwrite fills the existing object instead of replacing it, so pointers to the source
    // stay good.
    EXPECT_EQ(sources->front(), static_cast<quadrel::CEnergySourceImpl*>(static_cast<CEnergySource*>(gas.get())));
    EXPECT_EQ(sources->front()->m_HeatValue.get(), c.gasHeatValue);
    EXPECT_EQ(sources->front()->get_Name().get(), c.overwrite ? "Erdgas neu" : "Erdgas");
    EXPECT_EQ(sources->back()->get_Name().get(), "Pellets");
    EXPECT_EQ(to.s()->waterTerminals()->size(), 1U);
    // The whole import gives a single mark, however many sources and terminals it touches.
    EXPECT_EQ(to.sink->seen, std::vector<std::string>{"mark 2"});
  }
  World none;
  // A file that does not exist is no error code: S_OK with VARIANT_FALSE, and the building is not
  // marked.
  ASSERT_EQ(none.building->ImportTerminals(Bstr(path + ".missing").get(), Variant(), &done), S_OK);
  EXPECT_EQ(done.boolVal, VARIANT_FALSE);
  EXPECT_TRUE(none.sink->seen.empty());
}

// ------------------------------------------------------------ lookups
TEST(QuadrelSite, ProjectAndBuildingFindSourcesAndTerminals) {
  World w;
  ComPtr<IZelBuilding> second;
  ASSERT_EQ(w.project->NewBuilding(Bstr("B2").get(), &second), S_OK);
  ComPtr<IZelSite> site2;
  ASSERT_EQ(second->get_Site(&site2), S_OK);
  ComPtr<IZelEnergySource> e;
  // Made in the second building's site, so that a lookup has to go beyond the first building to
  // find it.
  ASSERT_EQ(site2->NewEnergySource(Bstr("E").get(), &e), S_OK);
  ComPtr<IZelWaterTerminal> t;
  ASSERT_EQ(site2->NewWaterTerminal(Bstr("T").get(), &t), S_OK);
  auto* project = static_cast<quadrel::CProject*>(w.project.get());
  const std::string eid = static_cast<CEnergySource*>(e.get())->get_GlobalId().get();
  const std::string tid = static_cast<CWaterTerminal*>(t.get())->get_GlobalId().get();
  // The project searches the sites of its buildings, while a building answers for its own site
  // alone.
  EXPECT_EQ(project->getEnergySource(eid), static_cast<CEnergySource*>(e.get()));
  EXPECT_EQ(project->getWaterTerminal(tid), static_cast<CWaterTerminal*>(t.get()));
  EXPECT_EQ(w.b()->getEnergySource(eid), nullptr);  // another building's
  // The id exists but belongs to a water terminal; each lookup stays with its own kind.
  EXPECT_EQ(project->getEnergySource(tid), nullptr);
  EXPECT_EQ(project->getEnergySource(""), nullptr);
}

}  // namespace
