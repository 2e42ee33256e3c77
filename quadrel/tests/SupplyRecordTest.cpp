// Every record of the site and supply data written and read again, the
// load design criteria's children and marks, and occupancy numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCriteria.h"
#include "CLoadDesignCriteria.h"
#include "COccupancyNumber.h"
#include "ConfigurationSupport.h"
#include "SiteSupport.h"
#include "Site.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// Returning IUnknown gives every class the same signature, so each instance fits the make field of
// a Row. A failed creation is reported, but p is still returned and may be null.
template <class Com>
ComPtr<IUnknown> New() {
  ComPtr<IUnknown> p;
  EXPECT_EQ(Com::CreateInstance(&p), S_OK);
  return p;
}

// One row per class: a fresh object, the element content with a
// non-default value in every field, and a getter that must come back.
struct Row {
  // The element name, used for writing and reading the object and to label failures.
  const char* tag;
  // Called twice for each row, so that the second reading starts from an object the first has not
  // touched.
  std::function<ComPtr<IUnknown>()> make;
  // The result is borrowed: it stays valid only while the ComPtr it was taken from is alive.
  std::function<quadrel::CRootImpl*(IUnknown*)> impl;
  // Only the content of the element, without the enclosing tag, and therefore without an id of its
  // own.
  std::string body;
  // Runs on both objects, after the first reading and again after the second, so what it looks at
  // must survive the writing too. Rows with an empty check rely on the comparison of the texts.
  std::function<void(IUnknown*)> check;
};

// Goes from IUnknown to the class's default interface, then to the class, and from there to its
// CRootImpl base. These casts are unchecked, so a row must pair New and ImplOf of the same class;
// a mismatch would compile and give a wrong pointer.
template <class Com>
quadrel::CRootImpl* ImplOf(IUnknown* p) {
  return static_cast<Com*>(static_cast<typename Com::Interfaces::DefaultInterface*>(p));
}

// The text goes in as it stands, without escaping, so it must already be valid XML content.
std::string Line(const char* tag, const char* text) { return std::string("<") + tag + ">" + text + "</" + tag + ">"; }

TEST(QuadrelSupplyRecords, EveryClassRoundTripsByteForByte) {
  // The channel id holds escaped characters and must decode to K&<". The number 0.1 has no exact
  // binary form, so getting it back unchanged also tries the formatting of numbers.
  const std::string value = "CHANNELID=\"K&amp;&lt;&quot;\" SINGLEVALUE=\"0.1\" TYPE=\"T\"";
  const Row rows[] = {
      {"TARIFF", New<quadrel::CTariff>, ImplOf<quadrel::CTariff>,
       Line("WORKPRICE", "0.1") + Line("DEMANDRATE", "2") + Line("DURATIONLIMITS", "0001") +
           Line("DISPOSALRATE", "3") + Line("UNITWORKPRICE", "a") + Line("UNITDEMANDRATE", "b") + Line("NAME", "N") +
           Line("EXTERNALID", "E") + Line("DESCRIPTION", "D"),
       [](IUnknown* p) {
         // The limits are kept as text. Held as a number, "0001" would lose its leading zeros.
         EXPECT_EQ(static_cast<quadrel::CTariff*>(static_cast<IZelTariff*>(p))->m_DurationLimits.get(), "0001");
       }},
      {"ENERGYSOURCE", New<quadrel::CEnergySource>, ImplOf<quadrel::CEnergySource>,
       Line("HEATVALUE", "1") + Line("UNITHEATVALUE", "u") + Line("PRIMARYENERGYCOEFFICIENT", "2") +
           Line("PRIMARYENERGYCOEFFICIENTTOTAL", "3") + Line("CO2POLLUTIONCOEFFICIENT", "4") +
           Line("SO2POLLUTIONCOEFFICIENT", "5") + Line("NOXPOLLUTIONCOEFFICIENT", "6") +
           Line("FRACTIONCALORIFIC", "7") + Line("ISRENEWABLE", "1") + Line("TYPE", "t") + Line("UNIT", "m") +
           Line("WORKPRICE", "8") + Line("MEASUREPRICE", "9") + Line("BASICPRICE", "10") +
           Line("VALUEADDEDTAX", "11") + Line("SHORTDESCRIPTION", "S") + Line("NAME", "N") +
           Line("EXTERNALID", "E") + Line("DESCRIPTION", "D") + "<CONSUMPTION " + value +
           "/><TARIFF ID=\"T1\">" + Line("WORKPRICE", "1") + "</TARIFF>",
       [](IUnknown* p) {
         auto* e = static_cast<quadrel::CEnergySource*>(static_cast<IZelEnergySource*>(p));
         // The getter gives the decoded text, while the writer has to escape it again for the
         // second reading to succeed.
         EXPECT_EQ(e->consumption()->channelId(), "K&<\"");
         // The nested tariff takes its id from its own ID attribute, independent of the ID-1 given
         // to the energy source.
         EXPECT_EQ(e->tariffs()->front()->get_GlobalId().get(), "T1");
       }},
      {"WATERTERMINAL", New<quadrel::CWaterTerminal>, ImplOf<quadrel::CWaterTerminal>,
       Line("DISPOSALPORTION", "0.5") + Line("TYPE", "t") + Line("UNIT", "m") + Line("WORKPRICE", "8") +
           Line("MEASUREPRICE", "9") + Line("BASICPRICE", "10") + Line("VALUEADDEDTAX", "11") +
           Line("SHORTDESCRIPTION", "S") + Line("NAME", "N") + Line("EXTERNALID", "E") + Line("DESCRIPTION", "D") +
           "<CONSUMPTION " + value + "/>",
       [](IUnknown* p) {
         EXPECT_EQ(static_cast<quadrel::CWaterTerminal*>(static_cast<IZelWaterTerminal*>(p))->m_DisposalPortion.get(),
                   0.5);
       }},
      {"WEATHERDATA", New<quadrel::CWeatherData>, ImplOf<quadrel::CWeatherData>,
       Line("ISUSEMEASUREMENT", "1") + Line("NAME", "N") + "<TEMPERATURE " + value + "/><HUMIDITY " + value +
           "/><DIRRADHOR " + value + "/><DIFFRADHOR " + value + "/><CLOUDCOVER " + value + "/><WINDDIRECTION " +
           value + "/><WINDSPEED " + value + "/><AIRPRESSURE " + value +
           "/><COMPUTATIONPARAMETER ID=\"P1\">" + Line("VALUE", "v") + "</COMPUTATIONPARAMETER>",
       [](IUnknown* p) {
         auto* w = static_cast<quadrel::CWeatherData*>(static_cast<IZelWeatherData*>(p));
         // The body has eight value elements, so index 7 is the last one counting from 0. All of
         // them carry the same attributes, so the expected 0.1 does not depend on their order.
         EXPECT_EQ(w->value(7)->singleValue(), 0.1);
         EXPECT_EQ(w->parameters()->size(), 1U);
       }},
      {"GEOMETRICCRITERIA", New<quadrel::CGeometricCriteria>, ImplOf<quadrel::CGeometricCriteria>,
       Line("EQUIVALENTLENGTH", "1.5") + Line("EQUIVALENTWIDE", "2") + Line("ISUSERDEFINED", "1") +
           Line("COMPUTATIONMETHOD", "M"),
       [](IUnknown*) {}},
      {"LIGHTDESIGNCRITERIA", New<quadrel::CLightDesignCriteria>, ImplOf<quadrel::CLightDesignCriteria>,
       Line("EN", "1") + Line("ETAB", "2") + Line("NORMPROFILE", "3") + Line("MODE", "m") +
           Line("USAGELEVELHEIGHT", "0.8") + Line("PRESENCECONTROL", "p") + Line("DAYLIGHTDEPENDINGCONTROL", "d") +
           Line("ARTIFICIALLIGHTNINGMODE", "a") + Line("DAYLIGHTMODE", "INTERN") + Line("DAYLIGHTRATIO", "4") +
           Line("REDUCTIONFACTOR", "5") + Line("RELATIVEABSENCECA", "6") + Line("SPACEINDEXK", "7") +
           Line("BUILDINGUSAGEFT", "8"),
       [](IUnknown*) {}},
      {"DOMESTICWATERDESIGNCRITERIA", New<quadrel::CDomesticwaterDesignCriteria>,
       ImplOf<quadrel::CDomesticwaterDesignCriteria>,
       Line("AVERAGEWARMWATERREQUIREMENTPERPERSON", "1") + Line("AVERAGECOLDWATERREQUIREMENTPERPERSON", "2") +
           Line("AVERAGEMAINTENANCEWATERREQUIREMENTPERAREA", "3") +
           Line("AVERAGECOLDMAINTENANCEWATERREQUIREMENTPERAREA", "4") + Line("WARMWATERTEMPERATURE", "60") +
           Line("COLDWATERTEMPERATURE", "10") + Line("MAINTENANCEWATERTEMPERATURE", "40") +
           Line("NORMPROFILE", "NODEMAND") + Line("EXTERNALDEMAND", "5") + Line("NORMBASEDON", "b") +
           Line("NORMMULTIPLIER", "6") + Line("NORMREFERENCEAREA", "7") + Line("DEMANDONAREA", "8") +
           Line("DEMANDONUSE", "9") + Line("PEAKTAPPINGS", "3"),
       [](IUnknown*) {}},
      {"LOADDESIGNCRITERIA", New<quadrel::CLoadDesignCriteria>, ImplOf<quadrel::CLoadDesignCriteria>,
       Line("OUTSIDEAIRPERPERSON", "1") + Line("ISSMOKINGALLOWED", "1") + Line("AIREXCHANGECONSTRAINT", "a") +
           Line("VENTILATIONTYPE", "v") + Line("ISMECHANOCALVENTILATIONSWITCHEDOFF", "1") +
           Line("OPERATINGMODEHEATINGNONOPERATINGTIMES", "o") + Line("OPERATINGDAYSPERYEAR", "250") +
           "<INCOMINGAIRFLOW " + value + " MONTHLYVALUES=\"1;2\"/><OUTGOINGAIRFLOW " + value +
           "/><HEATINGCATEGORYTEMPERATURE " + value + "/><COOLINGCATEGORYTEMPERATURE " + value +
           "/><INCOMINGAIRFLOWTEMPERATURE " + value + "/>",
       [](IUnknown* p) {
         auto* c = static_cast<quadrel::CLoadDesignCriteria*>(static_cast<IZelLoadDesignCriteria*>(p));
         // Monthly values of this child survive the writing, since the check also runs on the
         // second object. The profile of an occupancy number loses them, as MarksAndCopy shows.
         EXPECT_EQ(c->child(0)->monthlyValues(), "1;2");
         // The flag is set from the tag spelled ISMECHANOCALVENTILATIONSWITCHEDOFF in the body.
         // That spelling is part of the format, and correcting it in the body would leave the flag
         // false.
         EXPECT_TRUE(c->m_IsMechanicalVentilationSwitchedOff.get());
       }},
      {"OCCUPANCYNUMBER", New<quadrel::COccupancyNumber>, ImplOf<quadrel::COccupancyNumber>,
       Line("CONFIGTYPE", "c") + Line("ACTIVITYGRADE", "2") + Line("ACTUALOCCUPANCYNUMBER", "12") +
           Line("NAME", "N") + Line("EXTERNALID", "E") + Line("DESCRIPTION", "D") + "<PROFILE " + value + "/>",
       [](IUnknown* p) {
         auto* o = static_cast<quadrel::COccupancyNumber*>(static_cast<IZelOccupancyNumber*>(p));
         EXPECT_EQ(o->m_ActualOccupancyNumber.get(), 12);
         EXPECT_EQ(o->profile()->type(), "T");
       }},
      {"SITE", New<quadrel::CSite>, ImplOf<quadrel::CSite>,
       Line("TRY", "t") + Line("TRUENORTH", "30") + Line("COOLINGLOADZONE", "2") + Line("DENSITYSOIL", "2000") +
           "<WATERTERMINAL ID=\"W1\">" + Line("NAME", "w") + "</WATERTERMINAL><WEATHERDATA ID=\"WD\">" +
           Line("ISUSEMEASUREMENT", "1") + "</WEATHERDATA>",
       [](IUnknown* p) {
         auto* s = static_cast<quadrel::CSite*>(static_cast<IZelSite*>(p));
         EXPECT_EQ(s->trueNorth(), 30);
         // The site sorts its children by tag: the weather data that follows the terminal is not
         // counted among the water terminals.
         EXPECT_EQ(s->waterTerminals()->size(), 1U);
       }},
  };
  for (const Row& row : rows) {
    // Adds the tag to every failure message in this pass, as the assertions below are shared by
    // all rows.
    SCOPED_TRACE(row.tag);
    ComPtr<IUnknown> first = row.make();
    quadrel::CRootImpl* a = row.impl(first.get());
    // The body brings no id, so one is set by hand. The second object is not given any and has to
    // take it from the written text.
    a->set_GlobalId("ID-1");
    // A failed reading ends the whole test, so the rows after it are not tried.
    ASSERT_TRUE(qt::ReadInto(a, row.body));
    row.check(first.get());
    const std::string written = qt::Written(*a, row.tag);
    ComPtr<IUnknown> second = row.make();
    quadrel::CRootImpl* b = row.impl(second.get());
    // The comparison is between the first and the second writing, not with the body. The body may
    // therefore list its fields in another order than the writer does; the check is what ties the
    // values to the body.
    EXPECT_EQ(qt::ReadAndWrite(*b, row.tag, written), written);
    row.check(second.get());
  }
}

// ------------------------------------------------------------ load design criteria
TEST(QuadrelLoadDesignCriteria, ComparingAndPlainPuts) {
  // Declared before the criteria, so it is destroyed after them and the root they point to stays
  // valid throughout.
  qt::MarkRecorder owner;
  auto criteria = qt::Make<quadrel::CLoadDesignCriteria, IZelLoadDesignCriteria>();
  auto* c = static_cast<quadrel::CLoadDesignCriteria*>(criteria.get());
  c->setRoot(&owner);
  // A put of the value already held, here the default 0.0, leaves no mark.
  ASSERT_EQ(criteria->put_HeatingPowerMax(Variant(0.0)), S_OK);
  EXPECT_TRUE(owner.marks.empty());
  ASSERT_EQ(criteria->put_HeatingPowerMax(Variant(5000.0)), S_OK);
  ASSERT_EQ(criteria->put_TemperatureBandWidth(Variant(2.0)), S_OK);
  // Each of the two changed values leaves one mark, in the order of the puts.
  EXPECT_EQ(owner.marks, (std::vector<int>{2, 2}));
  ASSERT_EQ(criteria->put_VentilationType(Bstr("MECH").get()), S_OK);
  ASSERT_EQ(criteria->put_OperatingDaysPerYear(Variant(LONG{250})), S_OK);
  // 250 becomes 251, a real change, and still there is no mark: these two properties are stored
  // without telling the root, so the count stays at 2.
  ASSERT_EQ(criteria->put_OperatingDaysPerYear(Variant(LONG{251})), S_OK);
  EXPECT_EQ(owner.marks.size(), 2U);
  c->setRoot(nullptr);
}

TEST(QuadrelLoadDesignCriteria, ReadingSkipsTheMechanicalSpellingAndTakesTheLastChild) {
  auto criteria = qt::Make<quadrel::CLoadDesignCriteria, IZelLoadDesignCriteria>();
  auto* c = static_cast<quadrel::CLoadDesignCriteria*>(criteria.get());
  // The unknown spelling is skipped without failing the reading, so the flag keeps its default of
  // false. Of the two OUTGOINGAIRFLOW elements the later one wins, which gives 2.0 for child 1.
  ASSERT_TRUE(qt::ReadInto(c, "<ISMECHANICALVENTILATIONSWITCHEDOFF>1</ISMECHANICALVENTILATIONSWITCHEDOFF>"
                              "<OUTGOINGAIRFLOW SINGLEVALUE=\"1\"/><OUTGOINGAIRFLOW SINGLEVALUE=\"2\"/>"));
  EXPECT_FALSE(c->m_IsMechanicalVentilationSwitchedOff.get());
  EXPECT_EQ(c->child(1)->singleValue(), 2.0);
  EXPECT_EQ(c->child(0)->singleValue(), 0.0);  // absent: the default stays
  // The criteria listen to the read child.
  qt::NoticeRecorder listener;
  // The listener depends on the criteria and not on the child, so a notice can reach it only if
  // the child that was read in is connected to the criteria.
  c->addDependent(&listener);
  ComPtr<IZelDataSourceSet> outgoing;
  ASSERT_EQ(criteria->get_OutgoingAirflow(&outgoing), S_OK);
  ASSERT_EQ(outgoing->put_Type(Bstr("x").get()), S_OK);
  // Exactly one notice: none would mean the child read in was never connected, two that it was
  // connected twice.
  EXPECT_EQ(listener.notices, 1);
  // The listener is declared after the criteria and is destroyed first, so it must be taken out
  // before the scope ends.
  c->removeDependent(&listener);
}

TEST(QuadrelLoadDesignCriteria, ACopiedChildReachesTheCopysDependantsOnce) {
  auto criteria = qt::Make<quadrel::CLoadDesignCriteria, IZelLoadDesignCriteria>();
  auto* source = static_cast<quadrel::CLoadDesignCriteria*>(criteria.get());
  source->m_CoolingPowerMax = 7.0;
  qt::MarkRecorder owner;
  // The clone comes back as a raw pointer with a reference the test has to release at the end. An
  // ASSERT that fails before then leaves the copy unreleased.
  quadrel::CLoadDesignCriteria* copy = quadrel::CLoadDesignCriteria::clone(*source, &owner);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_CoolingPowerMax.get(), 7.0);
  qt::NoticeRecorder listener;
  copy->addDependent(&listener);
  // Each child of the copy must be a new object with the copy as its one dependant. If the source
  // were still listed, a change to the copy would notify the wrong criteria; if the copy were
  // listed twice, its listeners would hear each change twice.
  for (std::size_t i = 0; i < quadrel::CLoadDesignCriteria::kTags.size(); ++i) {
    EXPECT_NE(copy->child(i), source->child(i));
    EXPECT_EQ(copy->child(i)->dependents(), std::vector<quadrel::CRootImpl*>{copy});
  }
  ComPtr<IZelDataSourceSet> temperature;
  ASSERT_EQ(copy->get_IncomingAirflowTemperature(&temperature), S_OK);
  ASSERT_EQ(temperature->put_ChannelId(Bstr("k").get()), S_OK);
  // One put on a copied child passes through the copy and arrives once.
  EXPECT_EQ(listener.notices, 1);
  copy->removeDependent(&listener);
  // Gives up the reference from clone. The listener has to be removed before this, because copy
  // may no longer be used afterwards.
  static_cast<IZelLoadDesignCriteria*>(copy)->Release();
}

// ------------------------------------------------------------ occupancy numbers
TEST(QuadrelOccupancyNumber, MarksAndCopy) {
  qt::MarkRecorder owner;
  auto number = qt::Make<quadrel::COccupancyNumber, IZelOccupancyNumber>();
  auto* n = static_cast<quadrel::COccupancyNumber*>(number.get());
  n->setRoot(&owner);
  // Zero is already the value held, so nothing is marked. The name put next is a real change but
  // leaves no mark either.
  ASSERT_EQ(number->put_ActualOccupancyNumber(Variant(LONG{0})), S_OK);
  ASSERT_EQ(number->put_Name(Bstr("Büro").get()), S_OK);
  EXPECT_TRUE(owner.marks.empty());
  // The text "4" is converted to the number 4 and, being a change from 0, leaves the mark 2. The
  // external id then adds the mark 1, so the order of the puts shows in the list.
  ASSERT_EQ(number->put_ActualOccupancyNumber(Variant("4")), S_OK);
  ASSERT_EQ(number->put_ExternalId(Bstr("X").get()), S_OK);
  EXPECT_EQ(owner.marks, (std::vector<int>{2, 1}));
  ASSERT_EQ(number->put_ConfigType(Bstr("C").get()), S_OK);
  ComPtr<IZelDataSourceSet> profile;
  ASSERT_EQ(number->get_Profile(&profile), S_OK);
  ASSERT_EQ(profile->put_MonthlyValues(Bstr("1;2").get()), S_OK);

  qt::MarkRecorder other;
  // The second argument becomes the root of the copy, in place of the source's own root.
  quadrel::COccupancyNumber* copy = quadrel::COccupancyNumber::clone(*n, &other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_Name().get(), "Büro");
  EXPECT_EQ(copy->m_ActualOccupancyNumber.get(), 4);
  EXPECT_EQ(copy->m_ConfigType.get(), "C");
  // The external id is the one value set above that does not go over: the source has "X" and the
  // copy starts with an empty one.
  EXPECT_EQ(copy->get_ExternalId().get(), "");
  // The profile is copied as an object of its own, monthly values included, so later changes to
  // one do not show in the other.
  EXPECT_NE(copy->profile(), n->profile());
  EXPECT_EQ(copy->profile()->monthlyValues(), "1;2");
  EXPECT_EQ(copy->get_Building(), &other);
  static_cast<IZelOccupancyNumber*>(copy)->Release();
  // Written and read again, the profile keeps all but its monthly values.
  auto again = qt::Make<quadrel::COccupancyNumber, IZelOccupancyNumber>();
  auto* a = static_cast<quadrel::COccupancyNumber*>(again.get());
  // The returned text is ignored, as only the effect of reading on the new object matters here.
  qt::ReadAndWrite(*a, "OCCUPANCYNUMBER", qt::Written(*n, "OCCUPANCYNUMBER"));
  EXPECT_EQ(a->profile()->monthlyValues(), "");
  // The recorder is a local object, so the number is detached from it before the test ends.
  n->setRoot(nullptr);
}

TEST(QuadrelOccupancyNumber, ListLookups) {
  auto list = qt::Make<quadrel::COccupancyNumberCollection, IZelOccupancyNumberCollection>();
  auto* l = static_cast<quadrel::COccupancyNumberCollection*>(list.get());
  std::vector<ComPtr<IZelOccupancyNumber>> numbers;
  // The name A stands at 0 and 2 with B between them, so a repeated search has a second match to
  // find and an entry to pass over.
  for (const char* name : {"A", "B", "A"}) {
    numbers.push_back(qt::Make<quadrel::COccupancyNumber, IZelOccupancyNumber>());
    ASSERT_EQ(numbers.back()->put_Name(Bstr(name).get()), S_OK);
    l->push_back(static_cast<quadrel::COccupancyNumber*>(numbers.back().get()));
  }
  ASSERT_EQ(numbers[1]->put_ExternalId(Bstr("E2").get()), S_OK);
  struct Case {
    LONG current;
    const char* name;
    LONG found;
  };
  // The search starts after the current index: from -1 it finds 0, from 0 it passes over B and
  // finds 2, and from 2 nothing is left. Only -1 means the beginning; -2 is out of range and finds
  // nothing.
  for (const Case& c : {Case{-1, "A", 0}, Case{0, "A", 2}, Case{2, "A", -1}, Case{-2, "A", -1}}) {
    Variant index;
    ASSERT_EQ(list->FindNext(Variant(c.current), Bstr(c.name).get(), &index), S_OK);
    EXPECT_EQ(index.lVal, c.found) << c.current;
  }
  ComPtr<IZelOccupancyNumber> got;
  ASSERT_EQ(list->GetWithExternalId(Bstr("E2").get(), &got), S_OK);
  EXPECT_EQ(got.get(), numbers[1].get());
  // The case must match. As got still held the second number, the null also shows that a lookup
  // without a match clears the output.
  ASSERT_EQ(list->GetWithExternalId(Bstr("e2").get(), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  // With three entries, 3 is one past the last index; the call succeeds with a null result.
  ASSERT_EQ(list->GetAt(Variant(LONG{3}), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  Variant exists;
  EXPECT_EQ(list->Exists(nullptr, &exists), E_POINTER);
  // The vector of numbers is declared after the list and is destroyed before it, so the list is
  // emptied while its entries are still alive.
  l->clear();
}

}  // namespace
