// The building's copies (Clone, Copy, CopyLevel, the deep copy), its
// costs, CloneSpace, the real estates and the building files (export,
// import, merge).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "CEnvelopeElement.h"
#include "CHeatingSystem.h"
#include "CSystems.h"
#include "CSpaceDevice.h"
#include "SpaceSupport.h"
#include "TestClasses.h"
#include "testsupport/Environment.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CBuilding;

using qt::IsTrue;
// The static_cast does no run-time check, so b must really be a CBuilding. The tests pass only
// buildings that came from CBuilding::CreateInstance or from a project's own calls.
CBuilding* Impl(IZelBuilding* b) { return static_cast<CBuilding*>(b); }

// Streams the building alone, starting at depth 0. The tests take this text before and after a
// call and compare the two to show that the source did not change.
std::string Xml(IZelBuilding* b) {
  std::ostringstream out;
  EXPECT_TRUE(Impl(b)->streamElement(out, "BUILDING", 0));
  return out.str();
}
using qt::Saved;
std::string Text(BSTR b) { return qt::TakeText(b); }
std::string NameOf(IZelBuilding* b) {
  BSTR n = nullptr;
  EXPECT_EQ(b->get_Name(&n), S_OK);
  return Text(n);
}
// Works for whatever interface has get_GlobalId; the tests use it for buildings, costs and energy
// sources alike.
template <class I>
std::string IdOf(I* p) {
  BSTR n = nullptr;
  EXPECT_EQ(p->get_GlobalId(&n), S_OK);
  return Text(n);
}
// Every value of an ID, REFERENCE, FROM or TO attribute in the text.
std::set<std::string> Ids(const std::string& xml, const char* attribute = "(ID|REFERENCE|FROM|TO)") {
  // A set, so an id that is defined once and referenced five times counts once.
  std::set<std::string> ids;
  // The leading space keeps the name whole: " ID=" does not match the tail of a longer attribute
  // name that ends in ID.
  const std::regex pattern(std::string(" ") + attribute + "=\"([^\"]*)\"");
  // The value is the last group, whatever the attribute argument looks like. The default brings
  // its own parentheses, so size() is 3 and the value is group 2; with plain "ID" size() is 2 and
  // the value is group 1. An attribute argument must therefore not add groups behind the value.
  for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it)
    ids.insert((*it)[(*it).size() - 1].str());
  return ids;
}
// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path, so a test must be done with a file before it reuses the name.
std::string TempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("quadrel_copy_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Records the project's events as short words in the order they arrive, so that a test can compare
// the whole sequence at once.
class ProjectSink : public _IZelProjectEventsSink {
 public:
  std::vector<std::string> seen;
  HRESULT OnNewBuilding(IZelProject*, IZelBuilding*) override { return note("new"); }
  HRESULT OnCloneBuilding(IZelProject*, IZelBuilding*) override { return note("clone"); }
  HRESULT OnCopyBuilding(IZelProject*, IZelBuilding*, IZelBuilding*) override { return note("copy"); }
  HRESULT OnImportBuilding(IZelProject*, IZelBuilding*) override { return note("import"); }

 private:
  HRESULT note(const char* s) {
    seen.push_back(s);
    return S_OK;
  }
};

// A project whose building "Haus" has two storeys, spaces A and B on the
// first and C on the second, an external wall of A with a window, an
// adjacent wall between A and B, a part with A, an electrical system with
// a fixture in A and one without space, and a thermal model with two zones
// and a connection between them.
struct House {
  // The member is initialised before the constructor body runs, so the body can already create the
  // building in it.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelSpace> a, b, c;
  ComPtr<IZelWall> wall, adjacent;
  ComPtr<IZelWindow> window;
  ComPtr<IZelElectricalSystem> electrical;
  ComPtr<IZelThermalModel> model;
  // A raw pointer: the fixture takes its own reference at the end of the constructor and gives it
  // back in the destructor.
  ProjectSink* sink = new ProjectSink;

  // Uses EXPECT throughout, because the ASSERT macros return from the function and do not compile
  // in a constructor. A failed step is reported, but the set-up carries on. The order of the calls
  // matters, since the tests find the copied objects by their index.
  House() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    ComPtr<IZelBuildingStorey> ground, upper;
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(0), &ground), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("OG").get(), Variant(1), &upper), S_OK);
    // Created in the order A, B, C, which the tests rely on as spaces 0, 1 and 2 of the copy.
    EXPECT_EQ(building->NewSpace(Bstr("A").get(), ground.get(), &a), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("B").get(), ground.get(), &b), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("C").get(), upper.get(), &c), S_OK);
    ComPtr<IZelBuildingCfg> cfg;
    EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    ComPtr<IZelWallCfg> wallCfg;
    // The configurations come before the wall and window calls below, which name them as "AW1" and
    // "F1".
    EXPECT_EQ(cfg->NewWallCfg(Bstr("AW1").get(), &wallCfg), S_OK);
    ComPtr<IZelWindowCfg> windowCfg;
    EXPECT_EQ(cfg->NewWindowCfg(Bstr("F1").get(), &windowCfg), S_OK);
    // The next three calls fix the order of the building elements: wall 0, adjacent wall 1, window
    // 2. DeepCopyNamesOnlyItsOwnObjects reads them back by these numbers.
    EXPECT_EQ(building->NewExternalWall(Bstr("W").get(), Bstr("AW1").get(), a.get(), &wall), S_OK);
    EXPECT_EQ(building->NewAdjacentWall(Bstr("N").get(), Bstr("AW1").get(), a.get(), b.get(), &adjacent), S_OK);
    // The window is given its wall as a dispatch pointer inside a Variant; this is the link that
    // the copy must turn towards the copied wall.
    EXPECT_EQ(building->NewExternalWindow(Bstr("F").get(), Bstr("F1").get(), a.get(),
                                          Variant(static_cast<IDispatch*>(wall.get())), &window),
              S_OK);
    ComPtr<IZelBuildingPart> part;
    EXPECT_EQ(building->NewBuildingPart(Bstr("Teil").get(), &part), S_OK);
    VARIANT added;
    // A plain VARIANT starts with undefined content, so it is initialised before a method gets it
    // as an out parameter.
    VariantInit(&added);
    EXPECT_EQ(part->AddSpace(a.get(), &added), S_OK);
    EXPECT_EQ(building->NewElectricalSystem(Bstr("E").get(), &electrical), S_OK);
    auto* system = static_cast<quadrel::CElectricalSystem*>(electrical.get());
    // The fixture in A becomes product 0 of the system and the one without space product 1. The
    // zone below takes product 0, and the copy test expects the same order.
    AddFixture(system, Impl(a.get()), "in A");
    AddFixture(system, nullptr, "nowhere");
    EXPECT_EQ(building->NewThermalModel(Bstr("M").get(), &model), S_OK);
    ComPtr<IZelThermalZone> z1, z2;
    EXPECT_EQ(model->NewThermalZone(Bstr("Z1").get(), &z1), S_OK);
    EXPECT_EQ(model->NewThermalZone(Bstr("Z2").get(), &z2), S_OK);
    VARIANT ok;
    VariantInit(&ok);
    EXPECT_EQ(z1->AddSpace(a.get(), &ok), S_OK);
    EXPECT_EQ(z2->AddSpace(c.get(), &ok), S_OK);
    // A device in the zone (the zone's own AddProduct takes heating devices
    // only; the copy maps any product).
    auto* device = dynamic_cast<quadrel::CProductImpl*>(system->products()[0]);
    EXPECT_NE(device, nullptr);
    // Puts the same object into the zone that the system already holds. The copy therefore has to
    // recognise it and must not make a second fixture.
    static_cast<quadrel::CThermalZone*>(z1.get())->products()->push_back(device);
    ComPtr<IZelThermalZoneConnection> connection;
    EXPECT_EQ(model->NewThermalZoneConnection(z1.get(), z2.get(), &connection), S_OK);
    sink->AddRef();
    // Advised last, after "Haus" exists, so seen is still empty when a test starts and holds no
    // "new" for the set-up.
    EXPECT_EQ(sink->Advise(project.get()), S_OK);
  }
  ~House() {
    // Unadvise comes before Release, so the project no longer has the sink as a listener when the
    // fixture gives up its reference.
    sink->Unadvise();
    sink->Release();
  }
  // Inside House this hides the Impl for buildings from the namespace, so Impl(a.get()) in the
  // constructor means this one. Tests outside write House::Impl.
  static quadrel::CSpace* Impl(IZelSpace* s) { return static_cast<quadrel::CSpace*>(s); }
  // A fixture of the system standing in space (none: null).
  static void AddFixture(quadrel::CSystemImpl* system, quadrel::CSpace* space, const std::string& name) {
    auto* electrical = dynamic_cast<quadrel::CElectricalSystem*>(system);
    // ASSERT is possible here because the function returns void. It leaves only this helper; the
    // constructor that called it goes on.
    ASSERT_NE(electrical, nullptr);
    ComPtr<IZelElectricalFixture> fixture;
    EXPECT_EQ(electrical->NewElectricalFixture(Bstr(name).get(), space ? static_cast<IZelSpace*>(space) : nullptr,
                                               &fixture),
              S_OK);
  }
};

// ------------------------------------------------------------ Clone, Copy
TEST(QuadrelBuildingCopy, CloneAndCopyNameLinkAndCount) {
  House h;
  // Taken before the first copy, so the last check covers Clone and Copy together.
  const std::string before = Xml(h.building.get());
  ComPtr<IZelBuilding> variant, copy, second;
  ASSERT_EQ(h.building->Clone(&variant), S_OK);
  ASSERT_EQ(h.building->Copy(&copy), S_OK);
  // Clones the clone, to get a chain of two steps: second leads to variant and variant leads to
  // "Haus".
  ASSERT_EQ(variant->Clone(&second), S_OK);
  EXPECT_EQ(NameOf(variant.get()), "Variante von Haus");
  EXPECT_EQ(NameOf(copy.get()), "Kopie von Haus");
  EXPECT_EQ(NameOf(second.get()), "Variante von Variante von Haus");
  // Copy fires its own event and not also "clone", and none of the three calls reports a new
  // building.
  EXPECT_EQ(h.sink->seen, (std::vector<std::string>{"clone", "copy", "clone"}));
  // The level counts the CopyOf steps up to a building that names none: "Haus" 0, variant 1,
  // second 2. Copy leaves no such link, so copy is at level 0 and does not make "Haus" its source.
  // hasCopy looks one step down, so variant has one through second. variantOfSource looks one step
  // up, so it is false for second, whose CopyOf names variant and not "Haus".
  struct Case {
    IZelBuilding* building;
    int level;
    bool hasCopy;
    bool variantOfSource;
  } cases[] = {{h.building.get(), 0, true, false},
               {variant.get(), 1, true, true},
               {second.get(), 2, false, false},
               {copy.get(), 0, false, false}};
  for (const Case& c : cases) {
    Variant level, has, modified;
    // ASSERT on the call and EXPECT on the value: a failed call would leave nothing to compare,
    // while a wrong value should not hide the other cases.
    ASSERT_EQ(c.building->get_CopyLevel(&level), S_OK);
    EXPECT_EQ(level.lVal, c.level) << NameOf(c.building);
    ASSERT_EQ(c.building->get_HasCopy(&has), S_OK);
    EXPECT_EQ(IsTrue(has), c.hasCopy) << NameOf(c.building);
    BSTR of = nullptr;
    ASSERT_EQ(c.building->get_CopyOf(&of), S_OK);
    EXPECT_EQ(Text(of) == IdOf(h.building.get()), c.variantOfSource) << NameOf(c.building);
    // The flag is checked on the three new buildings only: each is expected to be marked as
    // modified although nobody has edited it since it was made.
    if (c.building != h.building.get()) {
      ASSERT_EQ(c.building->get_IsModified(&modified), S_OK);
      EXPECT_EQ(modified.lVal, 1);
    }
  }
  ComPtr<IZelBuildingCollection> list;
  ASSERT_EQ(h.project->get_Buildings(&list), S_OK);
  Variant count;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  // "Haus", its variant, its copy and the variant of the variant.
  EXPECT_EQ(count.lVal, 4);
  // The source is untouched.
  EXPECT_EQ(Xml(h.building.get()), before);
}

// Shows that the copy stands alone. First the written text is searched for ids that belong to the
// source or to nobody, then the links between the copied objects are followed one by one.
TEST(QuadrelBuildingCopy, DeepCopyNamesOnlyItsOwnObjects) {
  House h;
  const std::string source = Xml(h.building.get());
  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(h.building->Copy(&copy), S_OK);
  const std::string made = Xml(copy.get());
  CBuilding* n = Impl(copy.get());
  CBuilding* o = Impl(h.building.get());
  // Takes the references as well as the ids, so the copy may not even mention something that the
  // source merely points to.
  std::set<std::string> sourceIds = Ids(source);
  // Takes the ID attributes only, that is the objects the copy itself defines. Collecting the
  // references too would make the check below prove itself.
  std::set<std::string> copyIds = Ids(made, "ID");
  // The elements (named by the spaces) are the building's own objects too.
  for (quadrel::CRootImpl* e : o->buildingElements().items()) sourceIds.insert(e->get_GlobalId().get());
  for (quadrel::CRootImpl* e : n->buildingElements().items()) copyIds.insert(e->get_GlobalId().get());
  for (const std::string& id : Ids(made)) {
    if (id.empty()) continue;  // an empty reference names nothing
    // Two different mistakes are caught here: an id of the source means that a link was carried
    // over unchanged, and an id missing from the copy means that a link leads nowhere.
    EXPECT_EQ(sourceIds.count(id), 0u) << id;
    EXPECT_EQ(copyIds.count(id), 1u) << id;
  }
  // Storeys, spaces, parts and elements, each with a new id.
  EXPECT_EQ(n->storeys().size(), 2u);
  // ASSERT on the sizes, because the lines below index into these lists and would read past the
  // end of a shorter one.
  ASSERT_EQ(n->spaces()->size(), 3u);
  ASSERT_EQ(n->buildingElements().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Compares by position, so this also proves that the elements keep their order: same name, new
    // id.
    EXPECT_NE(n->buildingElements()[i]->get_GlobalId().get(), o->buildingElements()[i]->get_GlobalId().get());
    EXPECT_EQ(n->buildingElements()[i]->get_Name().get(), o->buildingElements()[i]->get_Name().get());
  }
  // Index 0 is A and index 1 is B, in the order in which House created them.
  auto* spaceA = dynamic_cast<quadrel::CSpace*>((*n->spaces())[0]);
  auto* spaceB = dynamic_cast<quadrel::CSpace*>((*n->spaces())[1]);
  // The adjacent wall lies between the copies of A and B, listed once each.
  auto* adjacent = dynamic_cast<quadrel::CBuildingElementImpl*>(n->buildingElements()[1]);
  EXPECT_EQ(adjacent->get_Space(), spaceA);
  EXPECT_EQ(adjacent->get_OtherSpace(), spaceB);
  // B touches nothing but the adjacent wall. A count of 2 would mean that the wall was entered
  // once for each of its sides.
  EXPECT_EQ(spaceB->relationships()->size(), 1u);
  // The window sits in the copied wall.
  auto* window = dynamic_cast<quadrel::CBuildingElementImpl*>(n->buildingElements()[2]);
  EXPECT_EQ(window->get_RelatedElement(), n->buildingElements()[0]);
  EXPECT_EQ(window->get_Space(), spaceA);
  // Part, storey and configuration links lead into the copy.
  EXPECT_EQ(spaceA->get_BuildingPart(), (*n->buildingParts())[0]);
  EXPECT_EQ(spaceA->get_Storey(), n->storeys()[0]);
  // The cast reaches the record part of the element, which holds the link to its configuration.
  // The link must lead to the copy's configuration object, not to the source's.
  EXPECT_EQ(dynamic_cast<quadrel::CEnvelopeRecord*>(n->buildingElements()[0])->get_BuildingCfg(), n->buildingCfg());
  // The system: the fixture of A stands in A's copy, the one without space
  // in the copied system's own space.
  ASSERT_EQ(n->systemRelationships()->size(), 1u);
  quadrel::CSystemImpl* system = (*n->systemRelationships())[0]->system();
  ASSERT_EQ(system->products().size(), 2u);
  EXPECT_EQ(static_cast<quadrel::CElementImpl*>(system->products()[0])->get_Space(), spaceA);
  // The fixture was created with a null space but reads back the system's private space. The copy
  // must give it the private space of the new system, not that of the old one.
  EXPECT_EQ(static_cast<quadrel::CElementImpl*>(system->products()[1])->get_Space(), system->privateSpace());
  // The model: zones and connection point into the copy.
  ASSERT_EQ(n->thermalModels()->size(), 1u);
  auto* model = dynamic_cast<quadrel::CThermalModel*>((*n->thermalModels())[0]);
  ASSERT_EQ(model->zones()->size(), 2u);
  auto* zone1 = dynamic_cast<quadrel::CThermalZone*>((*model->zones())[0]);
  auto* zone2 = dynamic_cast<quadrel::CThermalZone*>((*model->zones())[1]);
  ASSERT_TRUE(zone1 && zone2);
  EXPECT_EQ((*zone1->spaces())[0], spaceA);
  // The second zone holds C, which is space 2.
  EXPECT_EQ((*zone2->spaces())[0], (*n->spaces())[2]);
  ASSERT_EQ(zone1->products()->size(), 1u);
  // Compares the pointers: the zone must list the very fixture that the copied system holds, not
  // another copy of it.
  EXPECT_EQ(static_cast<quadrel::CRootImpl*>((*zone1->products())[0]), system->products()[0]);
  ASSERT_EQ(model->connections()->size(), 1u);
  const auto* link = (*model->connections())[0];
  // The connection knows its zones by id and not by pointer, so the new zone ids have to be
  // written into it when it is copied.
  EXPECT_EQ(link->fromId(), zone1->get_GlobalId().get());
  EXPECT_EQ(link->toId(), zone2->get_GlobalId().get());
  EXPECT_EQ(Xml(h.building.get()), source);
}

// A heating system's devices are copied in order with their links: the
// boiler in A's copy, burning the copy of the site's energy source; the
// building writes its systems in relationship order.
TEST(QuadrelBuildingCopy, HeatingDevicesKeepSpacesAndEnergySources) {
  House h;
  ComPtr<IZelSite> site;
  ASSERT_EQ(h.building->get_Site(&site), S_OK);
  ComPtr<IZelEnergySource> gas;
  // The energy source belongs to the site and not to the heating system, so the site's copy and
  // the system's copy have to be joined up again through the boiler's relationship.
  ASSERT_EQ(site->NewEnergySource(Bstr("Gas").get(), &gas), S_OK);
  ComPtr<IZelHeatingSystem> heating;
  // Created after the electrical system of House, so it is system relationship 1.
  ASSERT_EQ(h.building->NewHeatingSystem(Bstr("H").get(), &heating), S_OK);
  ComPtr<IZelSolidFuelBoiler> boiler, spare;
  ASSERT_EQ(heating->NewSolidFuelBoiler(Bstr("K").get(), h.a.get(), &boiler), S_OK);
  // A second boiler without space and without energy source, to show that missing links stay
  // missing in the copy.
  ASSERT_EQ(heating->NewSolidFuelBoiler(Bstr("R").get(), nullptr, &spare), S_OK);
  ComPtr<IZelEnergySourceConsumptionRelationship> burns;
  ASSERT_EQ(boiler->NewEnergySourceConsumptionRelationship(gas.get(), &burns), S_OK);
  const std::string source = Xml(h.building.get());
  // Compares the positions of the first matches. The electrical system was created first and so is
  // written first, and both systems come before the thermal model.
  EXPECT_LT(source.find("<ELECTRICALSYSTEM"), source.find("<HEATINGSYSTEM"));
  EXPECT_LT(source.find("<HEATINGSYSTEM"), source.find("<THERMALMODEL"));

  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(h.building->Copy(&copy), S_OK);
  CBuilding* n = Impl(copy.get());
  ASSERT_EQ(n->systemRelationships()->size(), 2u);
  auto* system = dynamic_cast<quadrel::CHeatingSystem*>((*n->systemRelationships())[1]->system());
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->products().size(), 2u);
  auto* k = dynamic_cast<quadrel::CSolidFuelBoiler*>(system->products()[0]);
  auto* r = dynamic_cast<quadrel::CSolidFuelBoiler*>(system->products()[1]);
  ASSERT_TRUE(k && r);
  EXPECT_EQ(k->get_Name().get(), "K");
  EXPECT_EQ(k->get_Space(), (*n->spaces())[0]);
  // Unlike the electrical fixture without space, which stands in its system's private space, a
  // boiler without space keeps a null space.
  EXPECT_EQ(r->get_Space(), nullptr);
  ASSERT_EQ(k->relationships()->size(), 1u);
  // Goes from the boiler's relationship to the energy source it burns. The same name with another
  // id shows a copy of "Gas" and not the source's own object.
  quadrel::CEnergySourceImpl* copiedSource = (*k->relationships())[0]->energySource();
  ASSERT_NE(copiedSource, nullptr);
  EXPECT_EQ(copiedSource->get_Name().get(), "Gas");
  EXPECT_NE(copiedSource->get_GlobalId().get(), IdOf(gas.get()));
  EXPECT_EQ(r->relationships()->size(), 0u);
  EXPECT_EQ(Xml(h.building.get()), source);
}

// Three separate blocks, each with its own project or none, share one log capture. The messages of
// all of them are looked up at the end.
TEST(QuadrelBuildingCopy, FailuresLeaveTheProjectAsItWas) {
  qt::LogCapture log;
  {
    // An electrical product of no known kind.
    House h;
    auto* system = static_cast<quadrel::CElectricalSystem*>(h.electrical.get());
    // Furniture put straight into the electrical system, a kind of product the system's clone does
    // not handle. The copy thus fails in the middle of the work, not at the start.
    system->adoptProduct(quadrel::NewHeld<quadrel::CFurniture>());
    // The whole project is saved and not just the building, so a half-made copy left in the
    // project's list would show. The text is taken after the furniture went in, as that belongs to
    // the state to be kept.
    const std::string before = Saved(h.project.get());
    // Emptied so that the check below sees only what Clone itself fires.
    h.sink->seen.clear();
    ComPtr<IZelBuilding> copy;
    EXPECT_EQ(h.building->Clone(&copy), DISP_E_EXCEPTION);
    EXPECT_EQ(copy.get(), nullptr);
    // The caller gets the general message; the detail, that a device was unknown, goes to the log
    // only.
    EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::Clone - error cloning building");
    EXPECT_EQ(Saved(h.project.get()), before);
    EXPECT_TRUE(h.sink->seen.empty());
  }
  {
    // A building of no project.
    ComPtr<IZelBuilding> lone;
    // CreateInstance makes the building without a project, so there is no list that a copy could
    // join.
    ASSERT_EQ(CBuilding::CreateInstance(&lone), S_OK);
    ComPtr<IZelBuilding> copy;
    EXPECT_EQ(lone->Copy(&copy), DISP_E_EXCEPTION);
    EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::Copy - no project");
    Variant level;
    // The level needs no project as long as CopyOf is not set: there is no step to follow, so it
    // is 0.
    EXPECT_EQ(lone->get_CopyLevel(&level), S_OK);
    EXPECT_EQ(level.lVal, 0);
  }
  {
    // CopyOf chains: a loop ends, an unknown id fails.
    ComPtr<IZelProject> p = qt::NewProject();
    ComPtr<IZelBuilding> x, y;
    ASSERT_EQ(p->NewBuilding(Bstr("X").get(), &x), S_OK);
    ASSERT_EQ(p->NewBuilding(Bstr("Y").get(), &y), S_OK);
    // X names Y and Y names X, which a plain walk along the chain would follow for ever.
    ASSERT_EQ(x->put_CopyOf(Bstr(IdOf(y.get())).get()), S_OK);
    ASSERT_EQ(y->put_CopyOf(Bstr(IdOf(x.get())).get()), S_OK);
    Variant level;
    EXPECT_EQ(x->get_CopyLevel(&level), S_OK);
    // The step from X to Y counts; the step back to X closes the loop and does not, so the level
    // is 1. The call still succeeds and the loop is only logged.
    EXPECT_EQ(level.lVal, 1);
    // Y now names an id that no building has. In contrast to the loop this is an error, because
    // the chain cannot be followed to its end.
    ASSERT_EQ(y->put_CopyOf(Bstr("gone").get()), S_OK);
    EXPECT_EQ(y->get_CopyLevel(&level), DISP_E_EXCEPTION);
    EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::get_CopyLevel - unknown CopyOf id");
  }
  // Read after all three blocks. Each wanted line must match a logged line in full, including the
  // number in front; other lines do not matter.
  const auto lines = log.lines();
  for (const char* wanted : {"3 CBuilding::clone - clone ElectricalSystem: unknown device",
                             "3 CBuilding::Clone - error cloning building!", "3 CBuilding::Copy - no project!",
                             "3 CBuilding::get_CopyLevel - CopyOf loops!"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
}

// ------------------------------------------------------------ costs
TEST(QuadrelBuildingCopy, CostsMarkTravelAndCopy) {
  qt::SpaceFixture f;
  ComPtr<IZelCosts> costs;
  ASSERT_EQ(f.building->get_Costs(&costs), S_OK);
  ASSERT_NE(costs.get(), nullptr);
  // The same value is put twice on purpose. One "mark 1" for two calls shows that putting an
  // unchanged value marks nothing.
  ASSERT_EQ(costs->put_Investments(Variant(100.0)), S_OK);
  ASSERT_EQ(costs->put_Investments(Variant(100.0)), S_OK);
  EXPECT_EQ(f.marks->seen, (std::vector<std::string>{"mark 1"}));
  const std::string xml = Xml(f.building.get());
  // One tab: the building is streamed at depth 0 and the costs are its direct child.
  EXPECT_NE(xml.find("\t<COSTS ID="), std::string::npos);
  // Fixes the order in the text: the costs come after the end of the site.
  EXPECT_LT(xml.find("</SITE>"), xml.find("<COSTS "));
  EXPECT_NE(xml.find("<INVESTMENTS>"), std::string::npos);
  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(f.building->Copy(&copy), S_OK);
  ComPtr<IZelCosts> copied;
  ASSERT_EQ(copy->get_Costs(&copied), S_OK);
  Variant v;
  ASSERT_EQ(copied->get_Investments(&v), S_OK);
  EXPECT_EQ(v.dblVal, 100.0);
  // The costs are an object of their own in the copy: the value is equal, the id is new.
  EXPECT_NE(IdOf(copied.get()), IdOf(costs.get()));
}

// ------------------------------------------------------------ CloneSpace
TEST(QuadrelBuildingCopy, CloneSpaceModes) {
  // Three devices stand in the original space. CLONE leaves them and makes three more (3 and 3),
  // NONE makes an empty space (0 and 3), and MOVE shifts the fixture and the furniture but leaves
  // the appliance (2 and 1, together still 3). An empty mode means CLONE.
  struct Case {
    Variant mode;
    HRESULT result;
    std::size_t newRelations;  // devices standing in the new space
    std::size_t orgRelations;  // what stays in OrgSpace
  } cases[] = {
      {Variant(), S_OK, 3, 3},          // CLONE: fixture, appliance, furniture copied
      {Variant(0), S_OK, 0, 3},         // NONE
      {Variant(2), S_OK, 2, 1},         // MOVE: the appliance stays
      {Variant(3), E_FAIL, 0, 3},       // refused before anything
  };
  for (const Case& c : cases) {
    // A new building for each case, because CLONE and MOVE change the devices that the next case
    // would count.
    qt::SpaceFixture f;
    ComPtr<IZelBuildingStorey> storey;
    ASSERT_EQ(f.building->NewBuildingStorey(Bstr("EG").get(), Variant(0), &storey), S_OK);
    ComPtr<IZelSpace> org;
    ASSERT_EQ(f.building->NewSpace(Bstr("Org").get(), storey.get(), &org), S_OK);
    ComPtr<IZelElectricalSystem> electrical;
    ASSERT_EQ(f.building->NewElectricalSystem(Bstr("E").get(), &electrical), S_OK);
    ComPtr<IZelFurnitureCollection> furniture;
    ASSERT_EQ(f.building->NewFurnitureCollection(Bstr("M").get(), &furniture), S_OK);
    auto* space = House::Impl(org.get());
    ComPtr<IZelElectricalFixture> fixture;
    ASSERT_EQ(electrical->NewElectricalFixture(Bstr("F").get(), org.get(), &fixture), S_OK);
    ComPtr<IZelElectricalAppliance> appliance;
    ASSERT_EQ(electrical->NewElectricalAppliance(Bstr("A").get(), org.get(), &appliance), S_OK);
    ComPtr<IZelFurniture> piece;
    ASSERT_EQ(furniture->NewFurniture(Bstr("M").get(), org.get(), &piece), S_OK);
    ComPtr<IZelSpace> made;
    EXPECT_EQ(f.building->CloneSpace(Bstr("Neu").get(), org.get(), storey.get(), c.mode, &made), c.result);
    // Checked before the branch for failures, so it also proves that the refused mode left the
    // original space alone.
    EXPECT_EQ(space->relationships()->size(), c.orgRelations);
    if (FAILED(c.result)) {
      EXPECT_EQ(made.get(), nullptr);
      // Only "Org" is there: the unknown mode is refused before a space is made.
      EXPECT_EQ(f.impl()->spaces()->size(), 1u);
      continue;
    }
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(House::Impl(made.get())->get_Name().get(), "Neu");
    EXPECT_EQ(House::Impl(made.get())->relationships()->size(), c.newRelations);
    // Looks at the last mark only, so the marks left by setting up the building do not count.
    EXPECT_EQ(f.marks->seen.back(), "mark 3");
  }
}

// The inventory copied by CloneSpace is made by each device's own clone:
// the fixture's values and the link to its system come along.
TEST(QuadrelBuildingCopy, CloneSpaceCopiesDevicesWhole) {
  qt::SpaceFixture f;
  ComPtr<IZelBuildingStorey> storey;
  ASSERT_EQ(f.building->NewBuildingStorey(Bstr("EG").get(), Variant(0), &storey), S_OK);
  ComPtr<IZelSpace> org;
  ASSERT_EQ(f.building->NewSpace(Bstr("Org").get(), storey.get(), &org), S_OK);
  ComPtr<IZelElectricalSystem> electrical;
  ASSERT_EQ(f.building->NewElectricalSystem(Bstr("E").get(), &electrical), S_OK);
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(electrical->NewElectricalFixture(Bstr("F").get(), org.get(), &fixture), S_OK);
  // Two values set on the original, to be found again on the copy.
  ASSERT_EQ(fixture->put_RatedPower(Variant(60.0)), S_OK);
  ASSERT_EQ(fixture->put_SensibleLoadToRadiative(Variant(0.4)), S_OK);
  ComPtr<IZelSpace> made;
  // The empty Variant picks CLONE, as in the table of CloneSpaceModes.
  ASSERT_EQ(f.building->CloneSpace(Bstr("Neu").get(), org.get(), storey.get(), Variant(), &made), S_OK);
  auto* system = static_cast<quadrel::CElectricalSystem*>(electrical.get());
  // The space is cloned within the same building, so the copy joins the system of the original:
  // product 0 is the original, product 1 the copy.
  ASSERT_EQ(system->products().size(), 2u);
  auto* copy = dynamic_cast<quadrel::CElectricalFixture*>(system->products()[1]);
  ASSERT_NE(copy, nullptr);
  // The space is cast to the common base so that both sides of the comparison have the same
  // pointer type.
  EXPECT_EQ(copy->get_Space(), static_cast<quadrel::CRootImpl*>(House::Impl(made.get())));
  EXPECT_EQ(copy->get_Name().get(), "F");
  EXPECT_EQ(copy->getSystem(), static_cast<quadrel::CRootImpl*>(system));
  Variant power, radiative;
  ASSERT_EQ(copy->get_RatedPower(&power), S_OK);
  ASSERT_EQ(copy->get_SensibleLoadToRadiative(&radiative), S_OK);
  // Exact comparison is right here, because the number is copied and not calculated.
  EXPECT_EQ(power.dblVal, 60.0);
  EXPECT_EQ(radiative.dblVal, 0.4);
  EXPECT_NE(copy->profile(), nullptr);
}

// ------------------------------------------------------------ real estates
class EstateSink : public _IZelRealEstateEventsSink {
 public:
  std::vector<std::string> seen;
  HRESULT OnAddBuilding(IZelRealEstate*, IZelBuilding*) override { return note("add"); }
  HRESULT OnRemoveBuilding(IZelRealEstate*, IZelBuilding*) override { return note("remove"); }

 private:
  HRESULT note(const char* s) {
    seen.push_back(s);
    return S_OK;
  }
};

// Three real estates in a chain, Top over Child over Grandchild. The buildings of 100 and 250
// stand directly under Top, the one of 50 under Grandchild, and Child has none of its own.
struct Estates {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelRealEstate> top, child, grandchild;
  ComPtr<IZelBuilding> b100, b250, b50;
  Estates() {
    EXPECT_EQ(project->NewRealEstate(Bstr("Top").get(), &top), S_OK);
    EXPECT_EQ(top->NewRealEstate(Bstr("Child").get(), &child), S_OK);
    EXPECT_EQ(child->NewRealEstate(Bstr("Grandchild").get(), &grandchild), S_OK);
    // std::addressof gives the address of the ComPtr itself. Its own & operator gives the address
    // of the interface pointer inside, which is what the out parameter of NewBuilding in the loop
    // needs.
    struct {
      ComPtr<IZelBuilding>* building;
      double area;
      IZelRealEstate* estate;
    } rows[] = {{std::addressof(b100), 100, top.get()},
                {std::addressof(b250), 250, top.get()},
                {std::addressof(b50), 50, grandchild.get()}};
    for (auto& r : rows) {
      EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &*r.building), S_OK);
      EXPECT_EQ((*r.building)->put_GrossArea(Variant(r.area)), S_OK);
      Variant added;
      EXPECT_EQ(r.estate->AddBuilding(r.building->get(), &added), S_OK);
      EXPECT_TRUE(IsTrue(added));
    }
  }
};

TEST(QuadrelRealEstate, ManagesCalcAndMoves) {
  qt::LogCapture log;
  Estates e;
  // The answer tells how the building is held: 1 directly, 2 through a real estate further down, 0
  // not at all. The building "O" below is the case for 0.
  struct {
    IZelBuilding* building;
    int managed;
  } cases[] = {{e.b100.get(), 1}, {e.b50.get(), 2}};
  for (auto& c : cases) {
    Variant m;
    ASSERT_EQ(e.top->ManagesBuilding(c.building, &m), S_OK);
    EXPECT_EQ(m.lVal, c.managed);
  }
  ComPtr<IZelBuilding> other;
  ASSERT_EQ(e.project->NewBuilding(Bstr("O").get(), &other), S_OK);
  Variant m;
  ASSERT_EQ(e.top->ManagesBuilding(other.get(), &m), S_OK);
  EXPECT_EQ(m.lVal, 0);
  Variant sum;
  // Adds up the gross areas over all levels: 100 + 250 from Top itself and 50 from Grandchild make
  // 400.
  ASSERT_EQ(e.top->Calc(CALC_PARAM_BGF, &sum), S_OK);
  EXPECT_DOUBLE_EQ(sum.dblVal, 400.0);
  // The building's real estate.
  ComPtr<IZelRealEstate> of;
  ASSERT_EQ(e.b50->get_RealEstate(&of), S_OK);
  EXPECT_EQ(of.get(), e.grandchild.get());
  // Adding a building a grandchild holds moves it; both fire.
  auto* topSink = new EstateSink;
  // Each real estate has its own sink, so the test can tell which of the two fired.
  auto* lowSink = new EstateSink;
  topSink->AddRef();
  lowSink->AddRef();
  ASSERT_EQ(topSink->Advise(e.top.get()), S_OK);
  ASSERT_EQ(lowSink->Advise(e.grandchild.get()), S_OK);
  Variant added;
  ASSERT_EQ(e.top->AddBuilding(e.b50.get(), &added), S_OK);
  EXPECT_EQ(topSink->seen, (std::vector<std::string>{"add"}));
  EXPECT_EQ(lowSink->seen, (std::vector<std::string>{"remove"}));
  ASSERT_EQ(e.top->ManagesBuilding(e.b50.get(), &m), S_OK);
  // Was 2 before the move; now Top holds the building itself.
  EXPECT_EQ(m.lVal, 1);
  topSink->Unadvise();
  lowSink->Unadvise();
  topSink->Release();
  lowSink->Release();
  // Moves that would make a cycle are refused.
  for (IZelRealEstate* parent : {e.grandchild.get(), e.top.get()}) {
    Variant set;
    // The two refused parents are Grandchild, which lies below Top, and Top itself. A refusal is
    // not an error: the call returns S_OK and reports false.
    ASSERT_EQ(e.top->SetParentRealEstate(parent, &set), S_OK);
    EXPECT_FALSE(IsTrue(set));
  }
  // A move to the top level and back under the top.
  Variant set;
  // A null parent means the top level of the project.
  ASSERT_EQ(e.grandchild->SetParentRealEstate(nullptr, &set), S_OK);
  EXPECT_TRUE(IsTrue(set));
  ComPtr<IZelRealEstateCollection> topLevel;
  ASSERT_EQ(e.project->get_RealEstates(&topLevel), S_OK);
  Variant count;
  ASSERT_EQ(topLevel->get_Count(&count), S_OK);
  // Top and Grandchild. Child still hangs under Top and is not counted.
  EXPECT_EQ(count.lVal, 2);
  // Deleting a building drops its link.
  Variant deleted;
  ASSERT_EQ(e.project->DeleteBuilding(e.b100.get(), &deleted), S_OK);
  // The ComPtr in the fixture keeps the deleted building's object alive, so it can still be asked
  // about.
  ASSERT_EQ(e.top->ManagesBuilding(e.b100.get(), &m), S_OK);
  EXPECT_EQ(m.lVal, 0);
  const auto lines = log.lines();
  // Exactly two lines, one for each refused parent; the allowed move to the top level logs none.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "4 CRealEstate::SetParentRealEstate - moving to child not allowed"),
            2);
}

TEST(QuadrelRealEstate, RoundTripAndUnknownBuilding) {
  qt::LogCapture log;
  Estates e;
  // Sets a value on a nested real estate, so that the saved text has more to carry than names and
  // links.
  ASSERT_EQ(e.child->put_Icon(Variant(7)), S_OK);
  const std::string saved = Saved(e.project.get());
  ComPtr<IZelProject> again = qt::NewProject();
  Variant opened;
  ASSERT_EQ(again->OpenFromString(Bstr(saved).get(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  EXPECT_EQ(Saved(again.get()), saved);
  // A link to a building the file does not hold.
  const std::string id = IdOf(e.b100.get());
  std::string broken = saved;
  // The 21 is the length of <BUILDING REFERENCE=" with its opening quote. Together with the id it
  // covers all up to the closing quote, which stays in place, so the text remains well formed.
  broken.replace(broken.find("<BUILDING REFERENCE=\"" + id), 21 + id.size(), "<BUILDING REFERENCE=\"nowhere");
  ComPtr<IZelProject> third = qt::NewProject();
  // The link to the unknown building is logged, but opening the file still returns S_OK.
  ASSERT_EQ(third->OpenFromString(Bstr(broken).get(), &opened), S_OK);
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 CRealEstate::startElement - building not found"), lines.end());
}

// ------------------------------------------------------------ building files
// A project whose building "Haus" has a storey with a space in a part.
struct Plain {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  // Much smaller than House, but with a link in each direction that matters for a file: the space
  // to its storey and the part to the space.
  Plain() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    ComPtr<IZelBuildingStorey> storey;
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(0), &storey), S_OK);
    ComPtr<IZelSpace> space;
    EXPECT_EQ(building->NewSpace(Bstr("A").get(), storey.get(), &space), S_OK);
    ComPtr<IZelBuildingPart> part;
    EXPECT_EQ(building->NewBuildingPart(Bstr("Teil").get(), &part), S_OK);
    Variant added;
    EXPECT_EQ(part->AddSpace(space.get(), &added), S_OK);
  }
};

// One exported file goes through all the ways of importing: into its own project without and with
// vNew, into another project, and there once more with force replace.
TEST(QuadrelBuildingFiles, ExportAndImport) {
  qt::LogCapture log;
  Plain h;
  const std::string file = TempFile("export.xml");
  Variant done;
  ASSERT_EQ(h.project->ExportBuilding(h.building.get(), Bstr(file).get(), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  const std::string before = Saved(h.project.get());
  // The same project: refused without vNew, a copy with it.
  ASSERT_EQ(h.project->ImportBuilding(Bstr(file).get(), Variant(), &done), S_OK);
  // The project already holds a building with the id in the file. The refusal is reported through
  // the flag, while the call itself returns S_OK.
  EXPECT_FALSE(IsTrue(done));
  EXPECT_EQ(Saved(h.project.get()), before);
  ComPtr<IZelBuildingCollection> list;
  ASSERT_EQ(h.project->get_Buildings(&list), S_OK);
  ASSERT_EQ(h.project->ImportBuilding(Bstr(file).get(), Variant(true), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  ComPtr<IZelBuilding> imported;
  ASSERT_EQ(list->GetAt(Variant(1), &imported), S_OK);
  // The import puts its mark behind the name, unlike Copy, which puts "Kopie von" in front.
  EXPECT_EQ(NameOf(imported.get()), "Haus (Kopie)");
  EXPECT_NE(IdOf(imported.get()), IdOf(h.building.get()));
  // Another project takes the file as it is and writes it back the same.
  ComPtr<IZelProject> other = qt::NewProject();
  // This project has no building with that id, so no flag is needed and the ids of the file are
  // kept.
  ASSERT_EQ(other->ImportBuilding(Bstr(file).get(), Variant(), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  ComPtr<IZelBuildingCollection> otherList;
  ASSERT_EQ(other->get_Buildings(&otherList), S_OK);
  ComPtr<IZelBuilding> same;
  ASSERT_EQ(otherList->GetAt(Variant(0), &same), S_OK);
  EXPECT_EQ(IdOf(same.get()), IdOf(h.building.get()));
  const std::string again = TempFile("again.xml");
  ASSERT_EQ(other->ExportBuilding(same.get(), Bstr(again).get(), &done), S_OK);
  // Compares the two files as a whole, so a changed id, order or value would show.
  EXPECT_EQ(testsupport::ReadFile(again), testsupport::ReadFile(file));
  // Force replace: the count stays, the new one is last, real estates follow.
  ComPtr<IZelRealEstate> estate;
  ASSERT_EQ(other->NewRealEstate(Bstr("R").get(), &estate), S_OK);
  Variant added;
  ASSERT_EQ(estate->AddBuilding(same.get(), &added), S_OK);
  ComPtr<IZelBuilding> filler;
  // A second building, so that the place can be checked: the list is first "Haus", "F" and after
  // the replacement "F", "Haus".
  ASSERT_EQ(other->NewBuilding(Bstr("F").get(), &filler), S_OK);
  log.lines();
  // The second Variant is the one that forces the replacement; all the others keep their defaults.
  ASSERT_EQ(other->ImportBuildingEx(Bstr(file).get(), Variant(), Variant(true), Variant(), Variant(), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  Variant count;
  ASSERT_EQ(otherList->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  ComPtr<IZelBuilding> last;
  ASSERT_EQ(otherList->GetAt(Variant(1), &last), S_OK);
  EXPECT_EQ(IdOf(last.get()), IdOf(h.building.get()));
  // The same id but another object. The test still holds the old one, so the new one cannot have
  // got its address.
  EXPECT_NE(last.get(), same.get());
  Variant managed;
  // The real estate was given the old object and must now manage the new one, or the replacement
  // would have cost the building its place.
  ASSERT_EQ(estate->ManagesBuilding(last.get(), &managed), S_OK);
  EXPECT_EQ(managed.lVal, 1);
  std::vector<std::string> reconnects;
  // Keeps only the lines about reconnecting, in the order logged, so the comparison fixes both
  // their number and their sequence.
  for (const std::string& line : log.lines())
    if (line.find("reconnect") != std::string::npos) reconnects.push_back(line);
  EXPECT_EQ(reconnects, (std::vector<std::string>{
                            "6 CProject::ImportBuildingEx - reconnect administrationentities ok",
                            "6 CProject::ImportBuildingEx - reconnect realestates ok",
                            "6 CProject::ImportBuildingEx - reconnect datasourceinfos ok",
                            "6 CProject::ImportBuildingEx - reconnect analysersheetinfos ok"}));
  std::filesystem::remove(file);
  std::filesystem::remove(again);
}

TEST(QuadrelBuildingFiles, RefusedFiles) {
  qt::LogCapture log;
  const std::string file = TempFile("refused.xml");
  // The two reasons for a refusal: a file of another major version, and a building without an id.
  // Each must give its own log line.
  struct Case {
    const char* content;
    const char* line;
  } cases[] = {
      {"<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"9.0\"?>\n<BUILDING ID=\"x\">\n</BUILDING>\n",
       "4 CProject::ImportBuilding - the model versions are not compatible."},
      {"<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n<BUILDING>\n</BUILDING>\n",
       "4 CProject::ImportBuilding - building id not found."},
  };
  ComPtr<IZelProject> p = qt::NewProject();
  BSTR version = nullptr;
  ASSERT_EQ(p->get_Version(&version), S_OK);
  // Takes the first character only, so it fits versions whose major number has one digit.
  const std::string major = Text(version).substr(0, 1);
  for (const Case& c : cases) {
    std::string content = c.content;
    // Gives the second file the current major version, so that it passes the version check and
    // gets as far as the missing id. The search text includes the closing ?> and so does not hit
    // the 1.0 of the XML declaration.
    if (content.find("9.0") == std::string::npos) content.replace(content.find("1.0\"?>"), 3, major + ".0");
    if (major == "9") content.replace(content.find("9.0"), 3, "8.0");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the import reads it. Binary mode keeps the line ends as written.
    std::ofstream(file, std::ios::binary) << content;
    const std::string before = Saved(p.get());
    Variant done;
    ASSERT_EQ(p->ImportBuilding(Bstr(file).get(), Variant(), &done), S_OK);
    EXPECT_FALSE(IsTrue(done));
    EXPECT_EQ(Saved(p.get()), before);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
  }
  std::filesystem::remove(file);
}

// A building file of storeys of these names and levels, with a space on
// each.
std::string StoreyFile(const std::vector<std::pair<std::string, int>>& storeys) {
  // Builds the file in a project of its own, which is gone when the function returns. The caller
  // gets the path and has to remove the file.
  ComPtr<IZelProject> p = qt::NewProject();
  ComPtr<IZelBuilding> b;
  EXPECT_EQ(p->NewBuilding(Bstr("Anbau").get(), &b), S_OK);
  for (auto& [name, level] : storeys) {
    ComPtr<IZelBuildingStorey> s;
    EXPECT_EQ(b->NewOvergroundBuildingStorey(Bstr(name).get(), &s), S_OK);
    // Sets the level straight on the implementation, so that the file holds the level from the
    // table, including -1 and pairs that do not fit the master.
    static_cast<quadrel::CBuildingStorey*>(s.get())->set_Level(level);
    ComPtr<IZelSpace> space;
    EXPECT_EQ(b->NewSpace(Bstr("R " + name).get(), s.get(), &space), S_OK);
  }
  // The list must not be empty, since front() is used. The name depends on the first storey only,
  // so two cases that start with "OG" share a path and must not overlap.
  const std::string file = TempFile("merge_" + storeys.front().first + ".xml");
  Variant done;
  EXPECT_EQ(p->ExportBuilding(b.get(), Bstr(file).get(), &done), S_OK);
  return file;
}

TEST(QuadrelBuildingFiles, MergeBelowOnTopAndRefusals) {
  qt::LogCapture log;
  // The master always has EG at 0 and OG at 1. The named storey is the one both buildings share.
  // For a merge on top it must be the master's topmost and the import's bottommost (OG, so DG is
  // added), for a merge below the other way round (EG, so KG is added). In the last case OG is at
  // level 1 in both, but it is the topmost in both, so neither way fits.
  struct Case {
    std::vector<std::pair<std::string, int>> import;
    const char* storey;
    bool merged;
    std::vector<int> levels;  // the master's storey levels after the merge
  } cases[] = {
      {{{"OG", 1}, {"DG", 2}}, "OG", true, {0, 1, 2}},              // on top
      {{{"KG", -1}, {"EG", 0}}, "EG", true, {0, 1, -1}},            // below
      {{{"EG", 0}, {"OG", 1}}, "XX", false, {0, 1}},                // in neither place
      {{{"OG", 0}, {"DG", 1}}, "OG", false, {0, 1}},                // levels differ
      {{{"KG", 0}, {"OG", 1}}, "OG", false, {0, 1}},                // not bottommost in the import
  };
  for (const Case& c : cases) {
    ComPtr<IZelProject> p = qt::NewProject();
    ComPtr<IZelBuilding> master;
    ASSERT_EQ(p->NewBuilding(Bstr("Haus").get(), &master), S_OK);
    for (auto [name, level] : std::vector<std::pair<const char*, int>>{{"EG", 0}, {"OG", 1}}) {
      ComPtr<IZelBuildingStorey> s;
      ASSERT_EQ(master->NewBuildingStorey(Bstr(name).get(), Variant(level), &s), S_OK);
      ComPtr<IZelSpace> space;
      // The "M " in front keeps the master's spaces apart from those of the file, which start with
      // "R ".
      ASSERT_EQ(master->NewSpace(Bstr(std::string("M ") + name).get(), s.get(), &space), S_OK);
    }
    const std::string file = StoreyFile(c.import);
    const std::string before = Saved(p.get());
    Variant merged;
    // The master is named by its id, and the storey by its name.
    ASSERT_EQ(p->MergeBuilding(Bstr(file).get(), Bstr(IdOf(master.get())).get(), Variant(c.storey), Variant(),
                               Variant(), &merged),
              S_OK);
    EXPECT_EQ(IsTrue(merged), c.merged) << c.storey;
    // A refused merge must leave the whole project as it was, not just the storeys.
    if (!c.merged) {
      EXPECT_EQ(Saved(p.get()), before);
    }
    // The levels are read in list order and not sorted: the cellar merged below is added at the
    // end, which gives 0, 1, -1.
    std::vector<int> levels;
    for (quadrel::CBuildingStoreyImpl* s : Impl(master.get())->storeys().items()) levels.push_back(s->get_Level());
    EXPECT_EQ(levels, c.levels) << c.storey;
    // The master saves and opens with what joined it.
    ComPtr<IZelProject> reopened = qt::NewProject();
    Variant opened;
    // Done for the refused cases too. Saving, opening and saving again must give the same text,
    // which would show merged objects whose links do not survive in a file.
    ASSERT_EQ(reopened->OpenFromString(Bstr(Saved(p.get())).get(), &opened), S_OK);
    EXPECT_TRUE(IsTrue(opened));
    EXPECT_EQ(Saved(reopened.get()), Saved(p.get()));
    // Removed within the loop, before a later case writes a file of the same name.
    std::filesystem::remove(file);
  }
}

}  // namespace
