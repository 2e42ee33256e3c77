// What a space holds besides its elements: occupancy numbers (new, delete,
// move), regions (the space's members and the region's own), additional
// attributes, and the status queries.
#include <gtest/gtest.h>

#include "GeometrySupport.h"
#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::SpaceFixture;
using Strings = std::vector<std::string>;

// Returns the name of the number at a zero-based index: in a list of three, index 2 is the last.
// The checks are EXPECT because gtest's ASSERT macros return without a value and so do not compile
// in a function that returns a string.
std::string Name(IZelOccupancyNumberCollection* list, LONG index) {
  ComPtr<IZelOccupancyNumber> number;
  EXPECT_EQ(list->GetAt(Variant(index), &number), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(number->get_Name(&name), S_OK);
  return qt::TakeText(name);
}

// Follows three numbers through two spaces of one building. The sinks and the marks are compared
// as whole lists, so an extra notification fails the test just as a lacking one does.
TEST(QuadrelSpaceOccupancy, NewDeleteAndMove) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  // Two fixtures give two buildings: A and B share one, F stands in the other and serves as the
  // target that must be refused.
  SpaceFixture f, other;
  qt::SpaceSink *sa = nullptr, *sb = nullptr;
  ComPtr<IZelSpace> a = f.Add("A", &sa), b = f.Add("B", &sb), foreign = other.Add("F");
  ComPtr<IZelOccupancyNumber> n1, n2, n3;
  ASSERT_EQ(a->NewOccupancyNumber(Bstr("Buero").get(), &n1), S_OK);
  // The same name a second time is accepted, so names do not identify a number; the calls below
  // pass the object itself.
  ASSERT_EQ(a->NewOccupancyNumber(Bstr("Buero").get(), &n2), S_OK);
  ASSERT_EQ(a->NewOccupancyNumber(Bstr("Lager").get(), &n3), S_OK);
  EXPECT_EQ(sa->seen, Strings(3, "new number"));
  EXPECT_EQ(f.marks->seen, Strings(3, "mark 2"));
  ComPtr<IZelOccupancyNumberCollection> list;
  // Fetched once and asked again after each change: the collection follows the space's current
  // content and is not a snapshot. It counts 3 after the first move and 0 at the end.
  ASSERT_EQ(a->get_OccupancyNumbers(&list), S_OK);

  // Moving to a space of another building fails; to itself, to the end.
  Variant moved;
  // The three refusals differ in their log lines, not in their result, so the order of these calls
  // must match the order of the expected texts.
  EXPECT_EQ(a->MoveOccupancyNumber(n1.get(), foreign.get(), &moved), E_FAIL);
  EXPECT_EQ(a->MoveOccupancyNumber(n1.get(), nullptr, &moved), E_FAIL);
  EXPECT_EQ(a->MoveOccupancyNumber(nullptr, b.get(), &moved), E_FAIL);
  EXPECT_EQ(log.lines(), (Strings{"3 CSpace::MoveOccupancyNumber - space not in building",
                                  "3 CSpace::MoveOccupancyNumber - no valid space given",
                                  "3 CSpace::MoveOccupancyNumber - no valid OccupancyNumber given"}));
  // The order was n1, n2, n3 and becomes n2, n3, n1. The count stays 3, so the number is neither
  // lost nor doubled by moving within its own space.
  ASSERT_EQ(a->MoveOccupancyNumber(n1.get(), a.get(), &moved), S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_TRUE);
  Variant count;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 3);
  // Index 2 held "Lager" before the move and now holds n1, "Buero"; "Lager" has slid down to index
  // 1. As n1 and n2 share a name, it is the place of "Lager" that proves the shift.
  EXPECT_EQ(Name(list.get(), 2), "Buero");
  EXPECT_EQ(Name(list.get(), 1), "Lager");
  // Drops the entries of the creations and whatever the move within A left, so that the next check
  // sees the move to B alone.
  sa->seen.clear();
  ASSERT_EQ(a->MoveOccupancyNumber(n3.get(), b.get(), &moved), S_OK);
  // The space that gives the number away reports the move; the receiving space's sink stays
  // silent.
  EXPECT_EQ(sa->seen, Strings{"move number"});
  EXPECT_TRUE(sb->seen.empty());
  // A number the space no longer holds: not moved, not deleted, nothing fired.
  ASSERT_EQ(a->MoveOccupancyNumber(n3.get(), b.get(), &moved), S_OK);
  // Not holding the number is no error: the call returns S_OK and the answer is in the variant.
  // Callers have to look at both.
  EXPECT_EQ(moved.boolVal, VARIANT_FALSE);
  Variant deleted;
  ASSERT_EQ(a->DeleteOccupancyNumber(n3.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  // Still the one entry from the successful move, so the two calls without effect fired nothing.
  EXPECT_EQ(sa->seen.size(), 1u);
  // The same number that A did not know can be deleted from B, which shows that the move changed
  // its holder.
  ASSERT_EQ(b->DeleteOccupancyNumber(n3.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(sb->seen, Strings{"delete number"});

  // A null number is refused and changes nothing.
  Variant untouched(LONG{7});
  // Unlike the move, which answers null with E_FAIL and a log line, deletion raises an exception
  // with a description. The variant starts at 7 to show that a refused call does not write its
  // result.
  EXPECT_EQ(a->DeleteOccupancyNumber(nullptr, &untouched), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::OccupancyNumber - invalid pointer");
  EXPECT_EQ(untouched.lVal, 7);
  // Called on the implementation, past the interface. It clears the two numbers A still has, n1
  // and n2, as n3 went to B.
  EXPECT_TRUE(qt::Impl(a.get())->deleteOccupancyNumbers());
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
}

TEST(QuadrelSpaceRegions, NewAndDeleteWithTheirTexts) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  SpaceFixture f;
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> a = f.Add("A", &sink), b = f.Add("B");
  ComPtr<IZelRegion> r1, r2, foreign, none;
  // The second argument is the region the new one originates from. Null is allowed, and the sink
  // is told which case it was: "null" here, "org" for the next.
  ASSERT_EQ(a->NewRegion(Bstr("Zone").get(), nullptr, &r1), S_OK);
  ASSERT_EQ(a->NewRegion(Bstr("Zone 2").get(), r1.get(), &r2), S_OK);
  ASSERT_EQ(b->NewRegion(Bstr("Fremd").get(), nullptr, &foreign), S_OK);
  EXPECT_EQ(sink->seen, (Strings{"new region null", "new region org"}));
  // The foreign region belongs to B, in the same building as A. The origin must therefore lie in
  // the very space that makes the region; sharing the building is not enough.
  EXPECT_EQ(a->NewRegion(Bstr("X").get(), foreign.get(), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::NewRegion - OrgRegion not in Space");
  ComPtr<IZelSpace> owner;
  ASSERT_EQ(r1->get_Space(&owner), S_OK);
  EXPECT_EQ(owner.get(), a.get());
  ComPtr<IZelBuilding> building;
  ASSERT_EQ(r1->get_Building(&building), S_OK);
  EXPECT_EQ(building.get(), f.building.get());

  // Preset to 5, so that the check after the refused call can tell an untouched variant from one
  // set to false.
  Variant deleted(LONG{5});
  EXPECT_EQ(a->DeleteRegion(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::DeleteRegion - invalid pointer");
  EXPECT_EQ(deleted.lVal, 5);
  // A region of another space is answered with S_OK and false, whereas null is an error. It leaves
  // no log line either, as the full comparison at the end shows.
  ASSERT_EQ(a->DeleteRegion(foreign.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  // The creations have left marks of their own; cleared so that the deletion must account for
  // exactly one.
  f.marks->seen.clear();
  ASSERT_EQ(a->DeleteRegion(r1.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(sink->seen.back(), "delete region");
  EXPECT_EQ(f.marks->seen, Strings{"mark 2"});
  // The log texts end in an exclamation mark and the error descriptions checked above do not, so
  // the two are separate strings to keep.
  EXPECT_EQ(log.lines(), (Strings{"3 CSpace::NewRegion - OrgRegion not in Space!", "3 CSpace::DeleteRegion - invalid pointer!"}));
}

// Records each callback as one word in the order of arrival, so a test can compare the events of a
// region with a plain list.
class RegionSink : public _IZelRegionEventsSink {
 public:
  Strings seen;
  HRESULT OnNameChange(IZelRegion*) override { seen.push_back("name"); return S_OK; }
  HRESULT OnDescriptionChange(IZelRegion*) override { seen.push_back("description"); return S_OK; }
  HRESULT OnExternalIdChange(IZelRegion*) override { seen.push_back("externalid"); return S_OK; }
  HRESULT OnLabelChange(IZelRegion*) override { seen.push_back("label"); return S_OK; }
};

TEST(QuadrelRegion, PutsAttributesAndCollection) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  SpaceFixture f;
  ComPtr<IZelSpace> space = f.Add("A");
  ComPtr<IZelRegion> region;
  ASSERT_EQ(space->NewRegion(Bstr("Zone").get(), nullptr, &region), S_OK);
  // The test keeps a reference of its own, since it reads the sink's list between the calls. It is
  // given back after Unadvise, once the region no longer reports to the sink.
  auto* sink = new RegionSink;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(region.get()), S_OK);
  // Pairs a setter, as a pointer to member, with the event it should fire, so that the four text
  // properties run through the same checks.
  struct Row {
    HRESULT (IZelRegion::*put)(BSTR);
    const char* event;
  };
  for (const Row& row : {Row{&IZelRegion::put_Name, "name"}, Row{&IZelRegion::put_Description, "description"},
                         Row{&IZelRegion::put_Label, "label"}, Row{&IZelRegion::put_ExternalId, "externalid"}}) {
    sink->seen.clear();
    f.marks->seen.clear();
    // The same text is put twice, yet one event and one mark are expected: a put that changes
    // nothing must notify nobody.
    ASSERT_EQ((region.get()->*row.put)(Bstr("neu").get()), S_OK);
    ASSERT_EQ((region.get()->*row.put)(Bstr("neu").get()), S_OK);
    EXPECT_EQ(sink->seen, Strings{row.event});
    EXPECT_EQ(f.marks->seen, Strings{"mark 1"});
  }
  sink->seen.clear();
  f.marks->seen.clear();
  // The area also ignores the repeated value, but it leaves "mark 2" where the texts leave "mark
  // 1", and it fires no event at the sink.
  ASSERT_EQ(region->put_TotalArea(Variant(12.5)), S_OK);
  ASSERT_EQ(region->put_TotalArea(Variant(12.5)), S_OK);
  EXPECT_EQ(f.marks->seen, Strings{"mark 2"});
  EXPECT_TRUE(sink->seen.empty());
  sink->Unadvise();
  sink->Release();

  // Attributes: by flag, later ones first; TRUE also when none matched.
  ComPtr<IZelParameter> p1, p2, p3;
  // Two attributes of the same name may stand side by side. Only p2 gets a flag, so deletion by
  // flag can tell them apart where the name could not.
  ASSERT_EQ(region->NewAdditionalAttribute(Bstr("Same").get(), &p1), S_OK);
  ASSERT_EQ(region->NewAdditionalAttribute(Bstr("Same").get(), &p2), S_OK);
  ASSERT_EQ(p2->put_Flag(Variant(LONG{2})), S_OK);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(region->get_AdditionalAttributes(&attributes), S_OK);
  Variant deleted, count;
  ASSERT_EQ(region->DeleteAllAdditionalAttribute(Variant(LONG{4}), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // Flag 4 matched nothing and still gave true, so that result does not say whether something was
  // removed; the count does. Flag 2 takes p2 and leaves p1.
  ASSERT_EQ(region->DeleteAllAdditionalAttribute(Variant(LONG{2}), &deleted), S_OK);
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ASSERT_EQ(region->NewAdditionalAttribute(Bstr("Third").get(), &p3), S_OK);
  // Flag 0 removes p1 and p3, neither of which was given a flag here.
  ASSERT_EQ(region->DeleteAllAdditionalAttribute(Variant(LONG{0}), &deleted), S_OK);
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  // The flag has to arrive as a 32-bit integer variant; a string is refused, not converted.
  EXPECT_EQ(region->DeleteAllAdditionalAttribute(Variant("x"), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CRegion::DeleteAllAdditionalAttribute - unknown flag type (expected I4) !");
  EXPECT_FALSE(static_cast<quadrel::CRegion*>(region.get())->deleteParameter("none"));

  ComPtr<IZelRegionCollection> regions;
  ASSERT_EQ(space->get_Regions(&regions), S_OK);
  ComPtr<IZelRegion> found;
  // The space has one region, at index 0, so index 1 is already past the end and raises an error.
  // Looking up an unknown external id, by contrast, returns S_OK.
  EXPECT_EQ(regions->GetAt(Variant(LONG{1}), &found), DISP_E_EXCEPTION);
  EXPECT_EQ(regions->GetWithExternalId(Bstr("none").get(), &found), S_OK);
  // "neu" is the external id left by the loop over the setters above.
  ASSERT_EQ(regions->GetWithExternalId(Bstr("neu").get(), &found), S_OK);
  EXPECT_EQ(found.get(), region.get());
  EXPECT_EQ(log.lines(), (Strings{"3 CRegion::DeleteAllAdditionalAttribute - unknown flag type (expected I4) !",
                                  "3 CRegion::deleteParameter - unknown id!",
                                  "3 CRegionCollection::GetAt - index out of bound!"}));
}

TEST(QuadrelRegion, CloneAndElementOrder) {
  SpaceFixture f;
  ComPtr<IZelSpace> space = f.Add("A");
  ComPtr<IZelRegion> region;
  ASSERT_EQ(space->NewRegion(Bstr("Zone").get(), nullptr, &region), S_OK);
  auto* r = static_cast<quadrel::CRegion*>(region.get());
  ASSERT_EQ(region->put_TotalArea(Variant(12.5)), S_OK);
  ASSERT_EQ(region->put_Label(Bstr("L").get()), S_OK);
  ASSERT_EQ(region->put_ExternalId(Bstr("E").get()), S_OK);
  ComPtr<IZelParameter> p;
  ASSERT_EQ(region->NewAdditionalAttribute(Bstr("a").get(), &p), S_OK);
  ASSERT_EQ(region->NewAdditionalAttribute(Bstr("b").get(), &p), S_OK);
  ComPtr<IZelPlacement> placement;
  ASSERT_EQ(region->NewPlacement(&placement), S_OK);

  const std::string written = qt::Written(*r, "REGION");
  std::size_t at = 0;
  // Each search starts one past the previous hit, so the tags must appear in this order. It also
  // makes the second attribute tag match a second element: after a hit at 100 the search goes on
  // from 101.
  for (const char* tag : {"<TOTALAREA>", "<LABEL>", "<NAME>", "<EXTERNALID>", "<ADDITIONALATTRIBUTE", "<ADDITIONALATTRIBUTE",
                          "<PLACEMENT"}) {
    const std::size_t found = written.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << "\n" << written;
    at = found + 1;
  }

  ComPtr<IZelRegion> copy;
  // Attach takes over the reference that clone returns without adding another one.
  copy.Attach(r->clone(f.impl()));
  ASSERT_TRUE(copy);
  auto* c = static_cast<quadrel::CRegion*>(copy.get());
  // The copy is an object of its own with a new global id, while area, label, both attributes and
  // a placement come along. Its owner is the building handed to clone.
  EXPECT_NE(c->get_GlobalId().get(), r->get_GlobalId().get());
  EXPECT_EQ(c->get_ExternalId().get(), "");
  EXPECT_EQ(c->m_TotalArea.get(), 12.5);
  EXPECT_EQ(c->value_Label().get(), "L");
  EXPECT_EQ(c->attributes()->size(), 2u);
  EXPECT_NE(c->placement(), nullptr);
  EXPECT_EQ(c->get_Owner(), f.impl());
}

TEST(QuadrelSpace, AttributesAndStatusQueries) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  SpaceFixture f;
  ComPtr<IZelSpace> space = f.Add("A");
  Variant flag;
  ASSERT_EQ(space->IsDefined(Bstr("USAGE").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  // Part names are case-sensitive. The lower-case name still gives S_OK and false, and only the
  // log line checked below sets it apart from a known part that is not defined.
  ASSERT_EQ(space->IsDefined(Bstr("usage").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  // A light fixture alone defines the usage.
  qt::CQtElement* light;
  auto e = qt::NewElement("LightFixture", &light);
  ASSERT_EQ(qt::Relate(space.get(), light, false), S_OK);
  ASSERT_EQ(space->IsDefined(Bstr("USAGE").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  // So does an occupancy number.
  ComPtr<IZelSpace> other = f.Add("B");
  ComPtr<IZelOccupancyNumber> number;
  ASSERT_EQ(other->NewOccupancyNumber(Bstr("n").get(), &number), S_OK);
  ASSERT_EQ(other->IsDefined(Bstr("USAGE").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  // The two usages are independent: the number that defines USAGE leaves USAGE_DOM undefined until
  // a norm profile is put into the domestic water criteria.
  ASSERT_EQ(other->IsDefined(Bstr("USAGE_DOM").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  ComPtr<IZelDomesticwaterDesignCriteria> water;
  ASSERT_EQ(other->get_DomesticwaterDesignCriteria(&water), S_OK);
  ASSERT_EQ(water->put_NormProfile(Bstr("P").get()), S_OK);
  ASSERT_EQ(other->IsDefined(Bstr("USAGE_DOM").get(), &flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  EXPECT_EQ(log.lines(), Strings{"4 CSpace::IsDefined - undefined spacepart: usage"});

  // Attributes: the holder's texts.
  ComPtr<IZelParameter> p;
  ASSERT_EQ(space->NewAdditionalAttribute(Bstr("x").get(), &p), S_OK);
  Variant deleted;
  EXPECT_EQ(space->DeleteAdditionalAttribute(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::DeleteAdditionalAttribute - invalid pointer");
  ASSERT_EQ(space->DeleteAdditionalAttribute(p.get(), &deleted), S_OK);
  // Deleting an attribute twice is an error here, unlike numbers and regions, where an unknown
  // object gives S_OK and false.
  EXPECT_EQ(space->DeleteAdditionalAttribute(p.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::DeleteAdditionalAttribute - unknown pointer");

  // Building part, storey, administration entity.
  ASSERT_EQ(space->IsBuildingPart(&flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  ComPtr<IZelBuildingPart> part, handed;
  // Without a building part the getter succeeds and hands out null, so callers must test the
  // pointer, not just the result.
  ASSERT_EQ(space->get_BuildingPart(&handed), S_OK);
  EXPECT_EQ(handed.get(), nullptr);
  ASSERT_EQ(quadrel::CBuildingPart::CreateInstance(&part), S_OK);
  // The link is made from the part's side, and the space's queries follow it at once, both here
  // and after removeSpace.
  static_cast<quadrel::CBuildingPart*>(part.get())->addSpace(qt::Impl(space.get()));
  ASSERT_EQ(space->IsBuildingPart(&flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  ASSERT_EQ(space->get_BuildingPart(&handed), S_OK);
  EXPECT_EQ(handed.get(), part.get());
  static_cast<quadrel::CBuildingPart*>(part.get())->removeSpace(qt::Impl(space.get()));
  ASSERT_EQ(space->IsBuildingPart(&flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  ComPtr<IZelBuildingStorey> storey, onStorey;
  ASSERT_EQ(quadrel::CBuildingStorey::CreateInstance(&storey), S_OK);
  static_cast<quadrel::CBuildingStorey*>(storey.get())->addSpace(qt::Impl(space.get()));
  ASSERT_EQ(space->get_BuildingStorey(&onStorey), S_OK);
  EXPECT_EQ(onStorey.get(), storey.get());

  ASSERT_EQ(space->IsManaged(&flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  ComPtr<IZelAdministrationEntity> entity, manager;
  ASSERT_EQ(f.project->NewAdministrationEntity(Bstr("Verwaltung").get(), &entity), S_OK);
  // The hook is a global shared with other tests, so its old value is kept to be put back at the
  // end.
  const auto saved = quadrel::s_managesSpace;
  // Stands in for the decision whether an entity manages a space: it goes by the space's name
  // alone, so A is managed and B is not.
  quadrel::s_managesSpace = [](quadrel::CRootImpl*, quadrel::CRootImpl* s) { return s->get_Name().get() == "A"; };
  ASSERT_EQ(space->IsManaged(&flag), S_OK);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  ASSERT_EQ(space->get_AdministrationEntity(&manager), S_OK);
  EXPECT_EQ(manager.get(), entity.get());
  // The pointer still holds the entity found for A; the call must replace it with null for B.
  ASSERT_EQ(other->get_AdministrationEntity(&manager), S_OK);
  EXPECT_EQ(manager.get(), nullptr);
  quadrel::s_managesSpace = saved;
}

// The project's lookups walk each building's storeys, their spaces and
// the spaces' regions; the space kind of attribute configuration reaches
// every space of every building.
TEST(QuadrelSpaceLookup, StoreysSpacesAndRegionsAreFoundAndSynchronised) {
  SpaceFixture f;
  ComPtr<IZelBuildingStorey> storey;
  ASSERT_EQ(quadrel::CBuildingStorey::CreateInstance(&storey), S_OK);
  auto* st = static_cast<quadrel::CBuildingStorey*>(storey.get());
  st->set_Parent(f.impl());
  // A further reference for the raw pointer that goes into the building's storey list, besides the
  // one the ComPtr holds.
  storey->AddRef();
  f.impl()->storeys().push_back(st);
  ComPtr<IZelSpace> space = f.Add("A");
  // Places the space on the storey, which the walk through the storeys needs to reach the space
  // and its region.
  st->addSpace(qt::Impl(space.get()));
  ComPtr<IZelRegion> region;
  ASSERT_EQ(space->NewRegion(Bstr("Zone").get(), nullptr, &region), S_OK);
  ASSERT_EQ(region->put_ExternalId(Bstr("R-9").get()), S_OK);
  ASSERT_EQ(space->put_ExternalId(Bstr("S-1").get()), S_OK);

  struct Row {
    quadrel::CRootImpl* object;
    IUnknown* expected;
  };
  for (const Row& row : {Row{st, storey.get()}, Row{qt::Impl(space.get()), space.get()},
                         Row{static_cast<quadrel::CRegion*>(region.get()), region.get()}}) {
    ComPtr<IUnknown> found;
    ASSERT_EQ(f.project->GetWithGlobalId(Bstr(row.object->get_GlobalId().get()).get(), Variant(), &found), S_OK);
    ComPtr<IUnknown> expected;
    // COM guarantees a stable address for an object only through IUnknown, so the expected
    // interface is asked for it before the pointers are compared.
    ASSERT_EQ(row.expected->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&expected)), S_OK);
    EXPECT_EQ(found.get(), expected.get()) << row.object->get_GlobalId().get();
  }
  for (const char* external : {"R-9", "S-1"}) {
    ComPtr<IUnknown> found;
    ASSERT_EQ(f.project->GetWithExternalId(Bstr(external).get(), Variant(), &found), S_OK);
    EXPECT_NE(found.get(), nullptr) << external;
  }

  ComPtr<IZelParameter> config;
  ASSERT_EQ(f.project->NewAdditionalAttributeConfig(Bstr("ZelSpace").get(), Bstr("Nutzung").get(), &config), S_OK);
  ASSERT_EQ(config->put_Value(Bstr("Buero").get()), S_OK);
  Variant ok;
  // The space existed before the configuration did. Synchronising gives it the attribute "Nutzung"
  // with the configured value, which is why the value has to be put first.
  ASSERT_EQ(f.project->SyncAdditionalAttributeConfigs(Bstr("ZelSpace").get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(space->get_AdditionalAttributes(&attributes), S_OK);
  ComPtr<IZelParameter> made;
  ASSERT_EQ(attributes->GetFirst(Bstr("Nutzung").get(), &made), S_OK);
  ASSERT_NE(made.get(), nullptr);
  BSTR value = nullptr;
  ASSERT_EQ(made->get_Value(&value), S_OK);
  EXPECT_EQ(qt::TakeText(value), "Buero");
}

}  // namespace
