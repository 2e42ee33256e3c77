// The classes of the catalogue server: what every one holds at birth, the
// collection classes' tags and switches, failures while an owner is made,
// and the server module loaded through the registry (registration, class
// objects, aggregation, unloading).
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "com/coapi.h"
#include "com/module.h"
#include "corelet/CXmlTreeBuilder.h"
#include "envelope/EnvelopeFamilies.h"
#include "framework/ConfigManager.h"
#include "registry/registry.h"

using namespace presetto;
using namespace ptest;

namespace {

// ------------------------------------------------------------ in-process
template <class C>
void ExpectCollection(const char* rootTag, const char* itemTag, bool withDefault) {
  // A fresh object for each call, so the zero count and the empty file name below describe the
  // state at birth and not something left by an earlier check.
  Made<C> c;
  // The template keyword is required because the type of c depends on C; without it the compiler
  // would read the < after Base as a less-than sign.
  const CZelCollectionImpl& impl = c.template Base<CZelCollectionImpl>();
  EXPECT_STREQ(impl.tags().rootTag, rootTag);
  // The calls of this helper report failures from the same source lines, so the root tag is
  // streamed out to tell which collection failed.
  EXPECT_STREQ(impl.tags().itemTag, itemTag) << rootTag;
  EXPECT_EQ(impl.withDefault(), withDefault) << rootTag;
  EXPECT_EQ(impl.Count(), 0);
  EXPECT_EQ(impl.fileName(), "");
}

}  // namespace

// Each call names the root tag, the item tag and the start value of withDefault() that a new
// collection must show. The tags are literals here, so a change to a collection's own tags fails
// this test even if the collection still reads back what it writes.
TEST(PresettoClasses, CollectionTagsAndStartSwitches) {
  // The generic parts of the root.
  ExpectCollection<CDocTypeCollection>("DOCTYPES", "DOCTYPE", true);
  ExpectCollection<CGeoLocationCollection>("GEOLOCATIONS", "GEOLOCATION", true);
  ExpectCollection<CStoreyWizardCollection>("STOREYWIZARDS", "STOREYWIZARD", true);
  ExpectCollection<CSpaceWizardCollection>("SPACEWIZARDS", "SPACEWIZARD", true);
  ExpectCollection<CProjectWizardCollection>("PROJECTWIZARDS", "PROJECTWIZARD", true);
  ExpectCollection<CWorkspaceWizardCollection>("WORKSPACEWIZARDS", "WORKSPACEWIZARD", true);
  ExpectCollection<CReferenceLocationCollection>("REFERENCELOCATIONS", "REFERENCELOCATION", true);
  ExpectCollection<CUserBehaviourCollection>("USERBEHAVIOURS", "USERBEHAVIOUR", true);
  ExpectCollection<CBuildingConstructionCollection>("BUILDINGCONSTRUCTIONS", "BUILDINGCONSTRUCTION", true);
  // False is the exception in this first group. The two collections that start with it, wall
  // materials and furniture, are also the two whose interfaces offer SaveWithDefault in the dispid
  // test further down.
  ExpectCollection<CWallMaterialCollection>("WALLMATERIALS", "WALLMATERIAL", false);
  ExpectCollection<CBasementTypeCollection>("BASEMENTTYPES", "BASEMENTTYPE", true);
  ExpectCollection<CWindowStateCollection>("WINDOWSTATES", "WINDOWSTATE", true);
  ExpectCollection<CBuildingStateCollection>("BUILDINGSTATES", "BUILDINGSTATE", true);
  ExpectCollection<CTotalEmittanceCollection>("TOTALEMITTANCES", "TOTALEMITTANCE", true);
  ExpectCollection<CRadiatorConfigCollection>("RADIATORCONFIGS", "RADIATORCONFIG", true);
  ExpectCollection<CLightFixtureConfigCollection>("LIGHTFIXTURECONFIGS", "LIGHTFIXTURECONFIG", true);
  ExpectCollection<CElectricalFixtureConfigCollection>("ELECTRICALFIXTURECONFIGS",
                                                       "ELECTRICALFIXTURECONFIG", true);
  ExpectCollection<CSystemConfigCollection>("SYSTEMCONFIGS", "SYSTEMCONFIG", true);
  ExpectCollection<CSunprotectionCollection>("SUNPROTECTIONS", "SUNPROTECTION", true);
  ExpectCollection<CWatersystemConfigCollection>("WATERSYSTEMCONFIGS", "WATERSYSTEMCONFIG", true);
  ExpectCollection<CSoilMaterialCollection>("SOILMATERIALS", "SOILMATERIAL", true);
  ExpectCollection<CConversiontermConfigCollection>("CONVERSIONTERMCONFIGS", "CONVERSIONTERMCONFIG", true);
  ExpectCollection<CMBusManufacturerCollection>("MBUSMANUFACTURERS", "MBUSMANUFACTURER", true);
  ExpectCollection<CFurnitureCfgCollection>("FURNITURECFGS", "FURNITURECFG", false);
  // The parts with classes of their own.
  ExpectCollection<CBuildingUtilizationCollection>("BUILDINGUTILIZATIONS", "BUILDINGUTILIZATION", false);
  ExpectCollection<CWindowTypeCollection>("WINDOWTYPES", "WINDOWTYPE", false);
  ExpectCollection<CWallStructureCollection>("WALLSTRUCTURES", "WALLSTRUCTURE", false);
  ExpectCollection<CEnergySourceConfigCollection>("ENERGYSOURCECONFIGS", "ENERGYSOURCECONFIG", false);
  ExpectCollection<CBoilerConfigCollection>("BOILERCONFIGS", "BOILERCONFIG", true);
  ExpectCollection<CDoorTypeCollection>("DOORTYPES", "DOORTYPE", false);
  ExpectCollection<CCostParameterCollection>("COSTPARAMETERS", "COSTPARAMETER", false);
  // The item tag cannot be worked out from the root tag: entries under NAMES are SIMPLENAME
  // elements, which is why both tags are spelled out for each collection.
  ExpectCollection<CNameCollection>("NAMES", "SIMPLENAME", true);
  // Sub-collections with a start switch of their own.
  ExpectCollection<CRoomConfigCollection>("ROOMCONFIGS", "ROOMCONFIG", false);
  ExpectCollection<CWallPartCollection>("WALLPARTS", "WALLPART", false);
  ExpectCollection<CWallLayerCollection>("WALLLAYERS", "WALLLAYER", true);
}

// Looks at owners straight after creation, before any other call on them: the sub-objects must
// already exist, because the getters used here are expected to return a pointer and not null. The
// last part then writes one owner out, to show where its sub-collections land in the text.
TEST(PresettoClasses, OwnersCreateTheirSubObjects) {
  {
    Made<CWallStructure> e;
    ASSERT_NE(e->wallLayers(), nullptr);
    ASSERT_NE(e->wallSublayers(), nullptr);
    EXPECT_EQ(e->wallLayers()->Count(), 0);
    EXPECT_EQ(e->name(), "");
    EXPECT_FALSE(e->isDefault());
    // An entry made on its own, outside any collection, reports position -1 and a null collection.
    // Position 0 could not serve as that mark if positions count from zero, so the two values are
    // checked together.
    EXPECT_EQ(e->position(), -1);
    EXPECT_EQ(e->collection(), nullptr);
  }
  {
    Made<CWallStructureCollection> c;
    EXPECT_NE(c->groups(), nullptr);
    EXPECT_NE(c->usages(), nullptr);
    EXPECT_NE(c->parts(), nullptr);
  }
  // The temporary owner lives until the end of the full expression, so the pointer it returns is
  // compared while the owner still exists. Keeping such a pointer in a variable for a later line
  // would leave it without its owner.
  EXPECT_NE(Made<CWallSublayer>()->wallLayers(), nullptr);
  EXPECT_NE(Made<CWallPart>()->wallLayers(), nullptr);
  EXPECT_NE(Made<CWallMaterial>()->acousticProperties(), nullptr);
  EXPECT_NE(Made<CWallLayer>()->acousticProperties(), nullptr);
  EXPECT_NE(Made<CWindowType>()->acousticProperties(), nullptr);
  EXPECT_NE(Made<CDoorType>()->acousticProperties(), nullptr);
  EXPECT_NE(Made<CFurnitureCfg>()->acousticProperties(), nullptr);
  EXPECT_NE(Made<CWindowTypeCollection>()->usages(), nullptr);
  EXPECT_NE(Made<CDoorTypeCollection>()->usages(), nullptr);
  EXPECT_NE(Made<CReferenceLocation>()->GeoLocationObject(), nullptr);
  EXPECT_NE(Made<CEnergySourceConfigCollection>()->groups(), nullptr);
  EXPECT_NE(Made<CBoilerConfigCollection>()->burners(), nullptr);
  EXPECT_NE(Made<CRoomConfig>()->UsageDefaultsObject(), nullptr);
  EXPECT_NE(Made<CMBusManufacturer>()->MBusDevicesObject(), nullptr);
  EXPECT_NE(Made<CMBusDevice>()->MBusTelegramsObject(), nullptr);
  EXPECT_NE(Made<CMBusTelegram>()->MBusValuesObject(), nullptr);
  {
    Made<CSystemConfig> e;
    EXPECT_NE(e->effortConfigs(), nullptr);
    EXPECT_NE(e->characteristics(), nullptr);
  }
  {
    Made<CBuildingUtilization> e;
    EXPECT_NE(e->RoomConfigsObject(), nullptr);
    EXPECT_NE(e->ConfigParametersObject(), nullptr);
  }
  {
    Made<CBuildingUtilizationCollection> c;
    EXPECT_NE(c->groups(), nullptr);
    EXPECT_NE(c->roomConfigs(), nullptr);
  }
  // Sub-collections are written inside their owner's element.
  Made<CSystemConfigCollection> systems;
  // s is a reference into the object held by systems, so systems has to stay in scope until the
  // text has been written.
  CZelCollectionImpl& s = systems.Base<CZelCollectionImpl>();
  // The static_cast is unchecked. It holds because the items of this collection are CSystemConfig
  // objects; the same line copied for another collection needs that collection's own entry class.
  static_cast<CSystemConfig*>(s.CreateItem("S", false))->effortConfigs()->CreateItem("E", false);
  std::string text;
  zel::CXmlTreeBuilder(&s, "1.0").WriteDataString(text, "SYSTEMCONFIGS");
  // One tab is added per level: SYSTEMCONFIG has one, its fields and EFFORTCONFIGS two,
  // EFFORTCONFIG three and its fields four. The empty CHARACTERISTICS collection is still written
  // as an opening and a closing tag. Fields nobody set show their start values, empty text or 0,
  // except BUILDINGTYPE, which starts at 3. The comparison is exact, so field order and white
  // space count as well.
  EXPECT_EQ(text, Part("SYSTEMCONFIGS",
                       "\t<SYSTEMCONFIG NAME=\"S\">\n\t\t<TEXT></TEXT>\n\t\t<TYPE></TYPE>\n"
                       "\t\t<MANUFACTOR></MANUFACTOR>\n\t\t<DESCRIPTION></DESCRIPTION>\n"
                       "\t\t<ENERGYSOURCEGROUP></ENERGYSOURCEGROUP>\n\t\t<CLASSIFICATION></CLASSIFICATION>\n"
                       "\t\t<SYSTEMTYPE></SYSTEMTYPE>\n\t\t<BUILDINGTYPE>3</BUILDINGTYPE>\n"
                       "\t\t<DEFAULT>0</DEFAULT>\n\t\t<EFFORTCONFIGS>\n"
                       "\t\t\t<EFFORTCONFIG NAME=\"E\">\n\t\t\t\t<PROCESS></PROCESS>\n"
                       "\t\t\t\t<PLACEMENT></PLACEMENT>\n\t\t\t\t<AREA>0</AREA>\n\t\t\t\t<EFFORT>0</EFFORT>\n"
                       "\t\t\t\t<ENERGY>0</ENERGY>\n\t\t\t\t<HELPENERGY>0</HELPENERGY>\n"
                       "\t\t\t\t<THERMALCREDIT>0</THERMALCREDIT>\n\t\t\t</EFFORTCONFIG>\n\t\t</EFFORTCONFIGS>\n"
                       "\t\t<CHARACTERISTICS>\n\t\t</CHARACTERISTICS>\n\t</SYSTEMCONFIG>\n"));
}

// Forces a creation inside an owner's own creation to fail and checks three results: the caller
// gets E_OUTOFMEMORY, the out pointer is null, and the module lock count is back where it was, so
// parts made before the failing one have been released too.
TEST(PresettoClasses, AnOwnerWhosePartCannotBeMadeIsNotMade) {
  struct Case {
    const char* what;
    // The number of creations let through before one fails. For a wall structure, 0 fails its
    // layers and 1 lets the layers through and fails its sublayers. The numbers therefore depend
    // on the order in which an owner makes its parts, and a new or moved part can shift them.
    int failAfter;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a
    // lambda with a capture would not convert to it.
    HRESULT (*create)(IUnknown**);
  };
  const Case cases[] = {
      {"wall structure, its sublayers", 1, [](IUnknown** p) { return CWallStructure::CreateInstance(nullptr, p); }},
      {"wall structure, its layers", 0, [](IUnknown** p) { return CWallStructure::CreateInstance(nullptr, p); }},
      {"wall-structure collection, its parts", 2,
       [](IUnknown** p) { return CWallStructureCollection::CreateInstance(nullptr, p); }},
      {"system configuration", 1, [](IUnknown** p) { return CSystemConfig::CreateInstance(nullptr, p); }},
      {"wall material, its acoustic record", 0, [](IUnknown** p) { return CWallMaterial::CreateInstance(nullptr, p); }},
      {"root, its first part", 0, [](IUnknown** p) { return CConfigManager::CreateInstance(nullptr, p); }},
      {"root, a later part", 20, [](IUnknown** p) { return CConfigManager::CreateInstance(nullptr, p); }},
  };
  for (const Case& c : cases) {
    // Taken afresh for each case, so a leak in one case is reported under that case and does not
    // spoil the comparison for those after it.
    const long locks = com::ModuleLockCount();
    FailCreationAfter(c.failAfter);
    int sentinel = 0;
    // The out pointer starts as a non-null address that is not dereferenced. If it started as
    // null, the check for null below would pass even when the failing call left the pointer
    // untouched.
    IUnknown* object = reinterpret_cast<IUnknown*>(&sentinel);
    EXPECT_EQ(c.create(&object), E_OUTOFMEMORY) << c.what;
    // Turns the forced failure off before anything else is created. The setting is not tied to a
    // scope, so leaving it on would carry over into the next case and into later tests.
    FailCreationAfter(-1);
    EXPECT_EQ(object, nullptr) << c.what;
    // Objects hold a module lock while they live, as the next test shows, so an unchanged count
    // means that neither the owner nor a part made earlier was left behind.
    EXPECT_EQ(com::ModuleLockCount(), locks) << c.what;
  }
  // A collection that cannot make an entry reads the element as refused.
  Made<CBasementTypeCollection> c;
  // Set only after the collection exists, so the creation that fails is that of the entry. The
  // count of 0 afterwards shows that no half-made entry stayed in the list.
  FailCreationAfter(0);
  EXPECT_EQ(c.Base<CZelCollectionImpl>().CreateItem("A", false), nullptr);
  FailCreationAfter(-1);
  EXPECT_EQ(c.Base<CZelCollectionImpl>().Count(), 0);
}

// The braces matter: the ComPtr objects release in reverse order of declaration at the closing
// brace, entry first and root last, and only then is the count compared with the starting value.
TEST(PresettoClasses, EveryObjectHoldsAModuleLockWhileItLives) {
  const long before = com::ModuleLockCount();
  {
    ComPtr<IZelConfigManager> root;
    ASSERT_EQ(CConfigManager::CreateInstance(&root), S_OK);
    // Creating the root alone must raise the count by at least 37, because the root makes its
    // parts during its own creation and these hold locks as well. The bound is a minimum, so
    // adding parts does not break it.
    EXPECT_GT(com::ModuleLockCount(), before + 36);
    ComPtr<IZelWallStructureCollection> structures;
    ASSERT_EQ(root->get_WallStructures(&structures), S_OK);
    ComPtr<IZelWallStructure> entry;
    ASSERT_EQ(structures->NewItem(Bstr("S"), &entry), S_OK);
  }
  EXPECT_EQ(com::ModuleLockCount(), before);
}

// ------------------------------------------------------------ the server
namespace {

// The single list of class names for the server tests. X is applied to each name, so one list
// yields a text, a CLSID and an interface id per class. A class added here also changes the row
// count asserted in RegistersEveryClassUnderItsProgIds.
#define PRESETTO_ALL_CLASSES(X)                                                                     \
  X(ConfigManager) X(NameCollection) X(BuildingUtilization) X(BuildingUtilizationCollection)        \
  X(GeoLocation) X(GeoLocationCollection) X(StoreyWizard) X(StoreyWizardCollection) X(SpaceWizard)  \
  X(SpaceWizardCollection) X(DocType) X(DocTypeCollection) X(SimpleName) X(ProjectWizard)           \
  X(ProjectWizardCollection) X(WorkspaceWizard) X(WorkspaceWizardCollection) X(ReferenceLocation)   \
  X(ReferenceLocationCollection) X(UserBehaviour) X(UserBehaviourCollection)                        \
  X(BuildingConstruction) X(BuildingConstructionCollection) X(WindowType) X(WindowTypeCollection)   \
  X(WallMaterial) X(WallMaterialCollection) X(BasementType) X(BasementTypeCollection)               \
  X(BuildingState) X(BuildingStateCollection) X(WindowState) X(WindowStateCollection)               \
  X(WallStructure) X(WallStructureCollection) X(WallLayer) X(WallLayerCollection)                   \
  X(WallStructureGroup) X(WallStructureGroupCollection) X(BuildingUtilizationGroup)                 \
  X(BuildingUtilizationGroupCollection) X(WallUsage) X(WallUsageCollection)                         \
  X(EnergySourceConfigCollection) X(EnergySourceConfig) X(EnergySourceGroup)                        \
  X(EnergySourceGroupCollection) X(BoilerConfigCollection) X(BoilerConfig) X(TotalEmittance)        \
  X(TotalEmittanceCollection) X(BurnerConfig) X(BurnerConfigCollection) X(RadiatorConfig)           \
  X(RadiatorConfigCollection) X(DoorType) X(DoorTypeCollection) X(WindowUsage)                      \
  X(WindowUsageCollection) X(DoorUsage) X(DoorUsageCollection) X(LightFixtureConfig)                \
  X(LightFixtureConfigCollection) X(ElectricalFixtureConfig) X(ElectricalFixtureConfigCollection)   \
  X(RoomConfig) X(RoomConfigCollection) X(ReferenceCollection) X(UsageDefault)                      \
  X(UsageDefaultCollection) X(SystemConfig) X(SystemConfigCollection) X(EffortConfig)               \
  X(EffortConfigCollection) X(Plz2TryCollection) X(SunprotectionCollection) X(Sunprotection)        \
  X(WatersystemConfigCollection) X(WatersystemConfig) X(SoilMaterial) X(SoilMaterialCollection)     \
  X(WallSublayer) X(WallSublayerCollection) X(ConversiontermConfig)                                 \
  X(ConversiontermConfigCollection) X(Characteristic) X(CharacteristicCollection)                   \
  X(WallPartCollection) X(WallPart) X(ConfigParameter) X(ConfigParameterCollection)                 \
  X(CostParameter) X(CostParameterCollection) X(MBusManufacturerCollection) X(MBusManufacturer)     \
  X(MBusDeviceCollection) X(MBusDevice) X(MBusTelegramCollection) X(MBusTelegram)                   \
  X(MBusValueCollection) X(MBusValue) X(SMSCommunicationChannel)                                    \
  X(SMSCommunicationChannelCollection) X(EMailCommunicationChannel)                                 \
  X(EMailCommunicationChannelCollection) X(ReportCommunicationChannel)                              \
  X(ReportCommunicationChannelCollection) X(AcousticProps) X(FurnitureCfgCollection) X(FurnitureCfg)

// One class of the server. The name does double duty: it labels failures and is also the middle
// part of the ProgID that the registration test looks up.
struct ClassRow {
  const char* name;
  CLSID clsid;
  IID iid;
};
// For DocType the row macro yields {"DocType", DocType::clsid, IZelDocType::iid}. It works only
// while a class and its interface share the name apart from the IZel prefix.
const ClassRow kClasses[] = {
#define PRESETTO_CLASS_ROW(Name) {#Name, Name::clsid, IZel##Name::iid},
    PRESETTO_ALL_CLASSES(PRESETTO_CLASS_ROW)
#undef PRESETTO_CLASS_ROW
};

// {0F1E2D3C-...}: an interface no class answers.
constexpr IID kForeignIid{0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

// The path comes from the build as a macro. The same string goes to the registration tool and to
// dlopen, and it is compared with the path stored in the registry, so all of these must use this
// one spelling.
std::string ServerPath() { return HM_PRESETTO_PATH; }

// Runs the registration tool in a child process and returns its exit code, or -1 if the child did
// not end by exiting, for example when a signal killed it. Using a separate process also means
// that registering does not load the server into the test process, which matters to the tests that
// check unloading.
int Regsvr(const std::vector<std::string>& args) {
  std::string binary = testsupport::BinaryDir();
  // The directory compiled in serves as a fallback when none is found at run time.
  if (binary.empty()) binary = HM_TEST_BINARY_DIR;
  std::vector<std::string> all{binary + "/stage/regsvr"};
  all.insert(all.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // The pointers refer to the strings held by all, so that vector must not change or go out of
    // scope before execv. Its first element, the tool's path, is both the program to run and
    // argv[0].
    for (std::string& a : all) argv.push_back(a.data());
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed, since it does not return on success. _exit ends the child
    // without running the exit handlers and stream flushes copied from the test process; 127 is
    // the shell's usual code for a command that could not be run.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks whether the server is in this process without loading it: RTLD_NOLOAD gives a handle only
// for a library that is already there.
bool ServerLoaded() {
  void* h = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // A successful probe adds a reference to the library. Without this dlclose the question itself
  // would keep the server loaded, and the unloading test could not see it go.
  if (h) dlclose(h);
  return h != nullptr;
}

// An outer object that aggregates one inner object and counts its own
// references.
class Outer : public IUnknown {
 public:
  // Plays the outer side of COM aggregation: it answers IUnknown with itself, so the pair has one
  // identity, and passes other ids to the inner object's own IUnknown. Until inner is set, only
  // IUnknown is answered.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IUnknown::iid) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  // Counts without deleting at zero, because the test keeps this object on the stack. The count
  // starts at 1 for that owner.
  ULONG Release() override { return --count; }
  // A plain pointer that holds no reference. The test keeps the inner object alive through its own
  // ComPtr and clears this field before that pointer goes.
  IUnknown* inner = nullptr;
  ULONG count = 1;
};

class PresettoServer : public ::testing::Test {
 protected:
  // Runs before each test of this fixture, so each can stand alone and finds the server
  // registered. A failed ASSERT in SetUp makes the framework skip the test body, so a registration
  // problem shows up here and not as a string of creation errors.
  void SetUp() override { ASSERT_EQ(Regsvr({"-s", ServerPath()}), 0); }
};

}  // namespace

TEST_F(PresettoServer, RegistersEveryClassUnderItsProgIds) {
  // Guards the list itself: a class dropped from the macro would otherwise just go unchecked, with
  // the loop still passing.
  ASSERT_EQ(std::size(kClasses), 110u);
  auto& reg = registry::Registry::Default();
  for (const ClassRow& row : kClasses) {
    CLSID versioned{}, independent{};
    ASSERT_EQ(com::ClsidFromProgId(std::string("Presetto.") + row.name + ".1", versioned), S_OK) << row.name;
    ASSERT_EQ(com::ClsidFromProgId(std::string("Presetto.") + row.name, independent), S_OK) << row.name;
    EXPECT_EQ(versioned, row.clsid) << row.name;
    EXPECT_EQ(independent, row.clsid) << row.name;
    // Declared inside the loop so that it starts empty for each class; text read for the previous
    // class cannot stand in for a value that was not found.
    std::string text;
    reg.GetString(registry::Hive::ClassesRoot, std::string("Presetto.") + row.name + ".1", "", text);
    EXPECT_EQ(text, std::string(row.name) + " Class");
  }
  std::string path, model, lib;
  const std::string key = "CLSID\\{A35BD7C7-A585-47E8-96E7-310B94BDACC7}";
  reg.GetString(registry::Hive::ClassesRoot, key + "\\InprocServer32", "", path);
  reg.GetString(registry::Hive::ClassesRoot, key + "\\InprocServer32", "ThreadingModel", model);
  reg.GetString(registry::Hive::ClassesRoot, key + "\\TypeLib", "", lib);
  // The stored path has to be the one given to the registration tool, because creation through the
  // registry loads the module from it.
  EXPECT_EQ(path, ServerPath());
  EXPECT_EQ(model, "Apartment");
  EXPECT_EQ(lib, "{C8BC8BDC-C0FF-4EED-8731-519E2A358B81}");
}

// Creates each class through the registry and asks for three interfaces that it must answer,
// IUnknown, IDispatch and its own, and two that it must refuse. The pointers are declared inside
// the loop, so one object is released before the next is made.
TEST_F(PresettoServer, CreatesEveryClassAnsweringItsThreeInterfacesOnly) {
  for (const ClassRow& row : kClasses) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(row.clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               reinterpret_cast<void**>(&object)),
              S_OK)
        << row.name;
    ComPtr<IUnknown> own, dispatch, foreign;
    EXPECT_EQ(object->QueryInterface(row.iid, reinterpret_cast<void**>(&own)), S_OK) << row.name;
    EXPECT_EQ(object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&dispatch)), S_OK);
    // The same address for both means that the class's own interface is a dual one: it extends
    // IDispatch, and one vtable serves both vtable callers and automation callers.
    EXPECT_EQ(own.get(), dispatch.get());
    EXPECT_EQ(object->QueryInterface(kForeignIid, reinterpret_cast<void**>(&foreign)), E_NOINTERFACE);
    // The class factory is a separate object from the instances it makes, so an instance must not
    // answer for it.
    EXPECT_EQ(object->QueryInterface(IClassFactory::iid, reinterpret_cast<void**>(&foreign)), E_NOINTERFACE);
  }
}

// A full client path: ProgID to CLSID, root to part, a new entry, then a save through the root.
// The entry is added through the part's pointer and saved through the root's, so finding it in the
// file shows that get_WallMaterials hands out the root's own part.
TEST_F(PresettoServer, RootByProgIdOpensAndSavesParts) {
  CLSID clsid{};
  ASSERT_EQ(com::ClsidFromProgId("Presetto.ConfigManager.1", clsid), S_OK);
  EXPECT_EQ(clsid, ConfigManager::clsid);
  ComPtr<IZelConfigManager> root;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                             reinterpret_cast<void**>(&root)),
            S_OK);
  ComPtr<IZelWallMaterialCollection> materials;
  ASSERT_EQ(root->get_WallMaterials(&materials), S_OK);
  ComPtr<IZelWallMaterial> entry;
  ASSERT_EQ(materials->NewItem(Bstr("Brick"), &entry), S_OK);
  const std::string dir = TestDir();
  Variant saved;
  // The second argument chooses the part and also matches the file name: WallMaterials ends up in
  // WallMaterials.cfg in the given directory. Success is reported twice, by the HRESULT and by the
  // value in saved, so both are checked.
  ASSERT_EQ(root->Save(Bstr(dir), Bstr("WallMaterials"), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  EXPECT_NE(ReadFile(dir + "/WallMaterials.cfg").find("NAME=\"Brick\""), std::string::npos);
}

// Makes a wall structure as the inner half of an aggregate. The inner object's own IUnknown stays
// private to the outer one, while its other interfaces must count on, and identify themselves as,
// the outer object.
TEST_F(PresettoServer, Aggregation) {
  Outer outer;
  // Declared after outer, so it is released first at the end of the test, while the outer object
  // that the inner one refers to still exists.
  ComPtr<IUnknown> inner;
  ASSERT_EQ(CoCreateInstance(WallStructure::clsid, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid,
                             reinterpret_cast<void**>(&inner)),
            S_OK);
  // Has to be set before interfaces other than IUnknown are asked for through the outer object,
  // which forwards those requests to this pointer.
  outer.inner = inner.get();
  IZelWallStructure* face = nullptr;
  ASSERT_EQ(inner->QueryInterface(IZelWallStructure::iid, reinterpret_cast<void**>(&face)), S_OK);
  // Read after the QueryInterface above, whose reference also counts on the outer object, so that
  // the comparison measures the single AddRef that follows.
  const ULONG before = outer.count;
  face->AddRef();  // counts on the outer object
  EXPECT_EQ(outer.count, before + 1);
  ComPtr<IUnknown> identity;
  ASSERT_EQ(face->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&identity)), S_OK);
  // COM compares objects by their IUnknown pointer. Asking the inner interface for it must
  // therefore give the outer object, or a client would see two objects where there is one.
  EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer));
  identity = nullptr;
  // Two releases for two references: the one from QueryInterface and the one from the explicit
  // AddRef. face is a raw pointer, so nothing else gives them back.
  face->Release();
  face->Release();
  outer.inner = nullptr;

  void* refused = &outer;
  // When an outer object is passed, the first interface asked for must be IUnknown, since only
  // that gives the outer object the inner one's private IUnknown. Any other id is refused, and the
  // out pointer, non-null on entry, must come back null.
  EXPECT_EQ(CoCreateInstance(WallStructure::clsid, &outer, CLSCTX_INPROC_SERVER,
                             IZelWallStructure::iid, &refused),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);
}

// Follows the module's answer to DllCanUnloadNow through the things that can hold it: a class
// object, a living object, a part that outlives its root, and a server lock. The module is first
// driven directly through its exports, then once more through the registry.
TEST_F(PresettoServer, ClassObjectsAndUnloading) {
  // Class objects that the runtime cached for earlier creations in this
  // process would hold the module; let them go first.
  CoFreeUnusedLibraries();
  // An explicit handle keeps the code mapped for the whole direct part. Without it, a call through
  // a function pointer obtained below could land in an unloaded module.
  void* lib = dlopen(ServerPath().c_str(), RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto getClassObject = reinterpret_cast<com::DllGetClassObjectFunc>(dlsym(lib, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<com::DllCanUnloadNowFunc>(dlsym(lib, "DllCanUnloadNow"));
  ASSERT_TRUE(getClassObject && canUnload);

  // Points at something non-null so that the null check after the failing call proves that the
  // call cleared it.
  void* none = &lib;
  EXPECT_EQ(getClassObject(kForeignIid, IClassFactory::iid, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(getClassObject(ConfigManager::clsid, IClassFactory::iid, nullptr), E_POINTER);
  // The baseline: neither of the refused requests may have left a lock behind. The S_FALSE answers
  // below can then be put down to the object that is alive at that moment.
  EXPECT_EQ(canUnload(), S_OK);

  ComPtr<IClassFactory> factory, again;
  ASSERT_EQ(getClassObject(ConfigManager::clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
  ASSERT_EQ(getClassObject(ConfigManager::clsid, IClassFactory::iid, reinterpret_cast<void**>(&again)), S_OK);
  // Both requests give the same pointer, so the module keeps one class object per class and does
  // not make one per request.
  EXPECT_EQ(factory.get(), again.get());
  EXPECT_EQ(canUnload(), S_FALSE);  // a client holds the class object
  ComPtr<IZelConfigManager> root;
  ASSERT_EQ(factory->CreateInstance(nullptr, IZelConfigManager::iid, reinterpret_cast<void**>(&root)), S_OK);
  void* refused = &lib;
  // The factory makes an object before it can be asked for an unknown interface, so a refused
  // request must also let that object go. A leak here would show at the later check that expects
  // S_OK.
  EXPECT_EQ(factory->CreateInstance(nullptr, kForeignIid, &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);
  // Both references to the class object have to go before the next check. Only then does S_FALSE
  // show that the root and its parts hold the module by themselves.
  factory = nullptr;
  again = nullptr;
  EXPECT_EQ(canUnload(), S_FALSE);  // the root and its parts live
  ComPtr<IZelWallMaterialCollection> materials;
  ASSERT_EQ(root->get_WallMaterials(&materials), S_OK);
  root = nullptr;
  EXPECT_EQ(canUnload(), S_FALSE);  // a part outlives the root
  // The last reference to anything the module made. Only after this may the answer turn back to
  // S_OK.
  materials = nullptr;
  EXPECT_EQ(canUnload(), S_OK);

  ASSERT_EQ(getClassObject(WallMaterial::clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
  // Holds the module without holding any object. The factory pointer is dropped right after it, so
  // the S_FALSE that follows comes from the lock alone.
  factory->LockServer(TRUE);
  factory = nullptr;
  EXPECT_EQ(canUnload(), S_FALSE);
  // The lock is undone through a newly fetched class object, which shows that it belongs to the
  // module and not to the pointer on which it was taken. Each LockServer(TRUE) needs one
  // LockServer(FALSE).
  ASSERT_EQ(getClassObject(WallMaterial::clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
  factory->LockServer(FALSE);
  factory = nullptr;
  EXPECT_EQ(canUnload(), S_OK);
  // Gives up the handle from dlopen. While it was held the library would stay mapped whatever the
  // runtime did, and the last check, that the server is gone, would fail.
  dlclose(lib);

  // Through the registry: unloaded after the last object goes.
  ComPtr<IZelConfigManager> viaRegistry;
  ASSERT_EQ(CoCreateInstance(ConfigManager::clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                             reinterpret_cast<void**>(&viaRegistry)),
            S_OK);
  // Called while the root is alive, so it must leave the server in place. The same call two lines
  // further on, after the root has gone, must remove it.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
  viaRegistry = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(ServerLoaded());
}

// Automation clients may store these ids when they are compiled, so a member that changes its
// number breaks them without any compile error on this side. The table fixes the ids per
// collection, along with members that must not be there.
TEST(PresettoClasses, CollectionInterfacesAndTheirDispids) {
  using Members = std::vector<std::pair<const char*, DISPID>>;
  // The ids shared by most of the collections. The gaps, such as 8 and 10 to 12, are where single
  // collections place members of their own, with different meanings: 8 is Remove for wall
  // materials but HasItem for soil materials.
  const Members common = {{"Count", 1},        {"GetAt", 2},    {"GetWithName", 3}, {"Open", 4},
                          {"Save", 5},         {"NewItem", 6},  {"RemoveAll", 7},   {"FindWithName", 9},
                          {"Restore", 13},     {"Flush", 14},   {"Import", 15}};
  // Builds a collection's list from the common one. An entry of extra replaces the common entry of
  // the same name, and the others are added, so a moved member is expected under its new id only.
  const auto with = [&](Members extra) {
    Members all;
    for (const auto& m : common) {
      bool replaced = false;
      // Compared through std::string because both names are const char*; a plain == would compare
      // addresses and could miss equal names.
      for (const auto& e : extra) replaced = replaced || std::string(e.first) == m.first;
      if (!replaced) all.push_back(m);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  // FindWithName moves from 9 to 16 because Remove takes 9. The 11 common entries lose the old
  // FindWithName and gain three, which makes 13.
  const Members hasRemoveFind = with({{"HasItem", 8}, {"Remove", 9}, {"FindWithName", 16}});
  struct Row {
    const char* cls;
    // Keeps the object alive as long as the table, since the ids are looked up only after all rows
    // have been built.
    ComPtr<IDispatch> object;
    Members members;
  };
  // DISPID_UNKNOWN as the expected id means that the name must not be found. The M-Bus
  // manufacturer row uses it for Open, Save and Import and lists its ids in full, because its
  // numbering departs from the common one after 3.
  const Row rows[] = {
      {"DocTypeCollection", NewDispatch<CDocTypeCollection>(), common},
      {"GeoLocationCollection", NewDispatch<CGeoLocationCollection>(), common},
      {"StoreyWizardCollection", NewDispatch<CStoreyWizardCollection>(), common},
      {"SpaceWizardCollection", NewDispatch<CSpaceWizardCollection>(), common},
      {"ProjectWizardCollection", NewDispatch<CProjectWizardCollection>(), common},
      {"WorkspaceWizardCollection", NewDispatch<CWorkspaceWizardCollection>(), common},
      {"ReferenceLocationCollection", NewDispatch<CReferenceLocationCollection>(),
       with({{"Remove", 11}, {"HasItem", 12}, {"FindWithName", 16}})},
      {"UserBehaviourCollection", NewDispatch<CUserBehaviourCollection>(), with({{"Remove", 11}, {"HasItem", 12}})},
      {"BuildingConstructionCollection", NewDispatch<CBuildingConstructionCollection>(), common},
      {"WallMaterialCollection", NewDispatch<CWallMaterialCollection>(),
       with({{"Remove", 8}, {"CountDisplayType", 10}, {"SaveWithDefault", 16}})},
      {"BasementTypeCollection", NewDispatch<CBasementTypeCollection>(), common},
      {"WindowStateCollection", NewDispatch<CWindowStateCollection>(), common},
      {"BuildingStateCollection", NewDispatch<CBuildingStateCollection>(), common},
      {"TotalEmittanceCollection", NewDispatch<CTotalEmittanceCollection>(), common},
      {"RadiatorConfigCollection", NewDispatch<CRadiatorConfigCollection>(), common},
      {"LightFixtureConfigCollection", NewDispatch<CLightFixtureConfigCollection>(), with({{"Remove", 8}})},
      {"ElectricalFixtureConfigCollection", NewDispatch<CElectricalFixtureConfigCollection>(),
       with({{"Remove", 8}})},
      {"SystemConfigCollection", NewDispatch<CSystemConfigCollection>(), hasRemoveFind},
      {"SunprotectionCollection", NewDispatch<CSunprotectionCollection>(), hasRemoveFind},
      {"WatersystemConfigCollection", NewDispatch<CWatersystemConfigCollection>(), hasRemoveFind},
      {"SoilMaterialCollection", NewDispatch<CSoilMaterialCollection>(), hasRemoveFind},
      {"ConversiontermConfigCollection", NewDispatch<CConversiontermConfigCollection>(), hasRemoveFind},
      {"MBusManufacturerCollection", NewDispatch<CMBusManufacturerCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5},
        {"FindWithName", 6}, {"Remove", 7}, {"Restore", 8}, {"Flush", 9},
        {"Open", DISPID_UNKNOWN}, {"Save", DISPID_UNKNOWN}, {"Import", DISPID_UNKNOWN}}},
      {"FurnitureCfgCollection", NewDispatch<CFurnitureCfgCollection>(),
       with({{"Remove", 8}, {"SaveWithDefault", 16}})},
  };
  EXPECT_EQ(std::size(rows), 24u);
  for (const Row& row : rows) {
    // Checked first because the lookup below works on the raw pointer. An ASSERT ends the whole
    // test here, not just this row.
    ASSERT_TRUE(row.object) << row.cls;
    for (const auto& [member, dispid] : row.members)
      EXPECT_EQ(DispidOf(row.object.get(), member), dispid) << row.cls << "." << member;
    // These two rows list SaveWithDefault with id 16. For the others the name must be unknown,
    // which the row lists do not say by themselves, since they check only the names they hold.
    if (std::string(row.cls) != "WallMaterialCollection" && std::string(row.cls) != "FurnitureCfgCollection") {
      EXPECT_EQ(DispidOf(row.object.get(), "SaveWithDefault"), DISPID_UNKNOWN) << row.cls;
    }
  }
}

// A sample of entry classes: Name has id 1 throughout, while the id of Default differs from class
// to class, so it cannot be assumed from one to the next.
TEST(PresettoClasses, EntryInterfacesOfferNameAndWhereListedDefault) {
  struct Row {
    const char* cls;
    ComPtr<IDispatch> object;
    DISPID defaultId;  // DISPID_UNKNOWN: no Default property
  };
  const Row rows[] = {
      {"DocType", NewDispatch<CDocType>(), DISPID_UNKNOWN},
      {"BasementType", NewDispatch<CBasementType>(), DISPID_UNKNOWN},
      {"ReferenceLocation", NewDispatch<CReferenceLocation>(), 2},
      {"WallMaterial", NewDispatch<CWallMaterial>(), 4},
      {"SystemConfig", NewDispatch<CSystemConfig>(), 12},
      {"MBusManufacturer", NewDispatch<CMBusManufacturer>(), 4},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DispidOf(row.object.get(), "Name"), 1) << row.cls;
    EXPECT_EQ(DispidOf(row.object.get(), "Default"), row.defaultId) << row.cls;
  }
  // A DocType takes its name through the automation interface.
  Variant name("Plan");
  // Automation passes the new value of a property as a named argument with this special id. That
  // is why the parameters below carry one argument and also one named argument.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{&name, &put, 1, 1};
  ComPtr<IDispatch> docType = NewDispatch<CDocType>();
  // The 1 is the id of Name, as confirmed for DocType in the loop above.
  ASSERT_EQ(docType->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
  // Steps down from the automation interface to the implementing class and reads the stored name
  // there, so the check does not depend on the property's getter. The unchecked casts hold because
  // the object was made as a CDocType.
  EXPECT_EQ(static_cast<CDocType*>(static_cast<IZelDocType*>(static_cast<IDispatch*>(docType.get())))->name(),
            "Plan");
}

// ------------------------------------------------------------ window, door, soil, sun
namespace {

// The published ids of the window, door, soil-material and sun-protection
// classes and their interfaces.
struct PublishedIds {
  // Holds the ids twice: as text written out in this table, and as the constants that the server
  // code is built with. The test compares them, so the text must not be generated from the
  // constants.
  const char* cls;
  const char* clsid;
  const char* iid;
  CLSID built;
  IID builtIid;
};
const PublishedIds kPublished[] = {
#define PUBLISHED(Name, c, i) {#Name, c, i, Name::clsid, IZel##Name::iid}
    PUBLISHED(WindowType, "0B403944-06B2-4759-AB10-442FAD948F44", "7BAE68A1-135F-4BA9-8242-2B99ECEB1F37"),
    PUBLISHED(WindowTypeCollection, "14D01ED7-45C7-44AB-8EC7-D582665A33EA",
              "788D2386-368F-4ED5-A1DE-57BFE1ECE88A"),
    PUBLISHED(WindowUsage, "1FEC4E12-AD61-411F-AF59-A58672B6DAF8", "1C69C2D3-CCC0-405A-AE5F-261A449C7B97"),
    PUBLISHED(WindowUsageCollection, "DD18DCE9-05A2-4057-9720-065669DDB836",
              "EF1FFFCD-6DBB-48AE-A8FF-72B788572CDB"),
    PUBLISHED(WindowState, "620B142F-ECE0-4A5A-81EB-E944BDA655DB", "876B56EA-9886-493A-BF9E-6A1DE68AE99A"),
    PUBLISHED(WindowStateCollection, "99C5DEAB-3A45-4E66-8FE1-16992EC12C3B",
              "8DC095FB-F8C1-4868-99DB-54269B5E5566"),
    PUBLISHED(DoorType, "4EDEE7FE-3E91-49AC-9B13-B8F69200E9A0", "89764760-24C6-4925-9E41-8B55DD6AE032"),
    PUBLISHED(DoorTypeCollection, "0B68744F-CB5E-4648-8F51-C0454AB4B25F", "D4E512F4-E626-43EE-88F8-F5AF8A3C62B4"),
    PUBLISHED(DoorUsage, "6D5A9ED8-D479-46A8-84AD-284DB637A1FC", "96E821A2-9AC4-470F-8132-8A83D5EEEA26"),
    PUBLISHED(DoorUsageCollection, "AFD8C1DA-5187-4209-B287-54CC169AB3DE",
              "A239904F-4DDC-4113-9F74-1017F390217E"),
    PUBLISHED(SoilMaterial, "1D9BAB7F-D84E-4363-93BE-36F1E1D8F22C", "28FAA9E8-4144-4346-BE2D-8AAA3F65363D"),
    PUBLISHED(SoilMaterialCollection, "B783117D-0C98-438A-82D3-0FE643B1266C",
              "31968791-F3CA-4AD6-AB55-1AADF0156543"),
    PUBLISHED(Sunprotection, "F970E6C4-59E7-40B4-96C1-BE70BD3628B5", "E9749F3E-D087-4606-A46B-A2E4EBE37826"),
    PUBLISHED(SunprotectionCollection, "6741F49D-4ED7-45B0-A153-F2C427622CCD",
              "E89C0A63-61F4-4ACC-95C4-6A449FB2D5B1"),
#undef PUBLISHED
};

}  // namespace

// Existing clients and registrations find classes by these ids, so the ids must stay as they are.
// Each row is checked in three places: the constants in the code, the registry entry under the
// versioned ProgID, and an object created by CLSID that must answer the listed interface.
TEST_F(PresettoServer, WindowDoorSoilAndSunClassesAreRegisteredWithTheirPublishedIds) {
  ASSERT_EQ(std::size(kPublished), 14u);
  auto& reg = registry::Registry::Default();
  for (const PublishedIds& row : kPublished) {
    // Adds the class name to any failure in this round, which saves streaming it into each check.
    SCOPED_TRACE(row.cls);
    const std::string clsid = std::string("{") + row.clsid + "}";
    EXPECT_EQ(com::GuidToString(row.built), clsid);
    EXPECT_EQ(com::GuidToString(row.builtIid), std::string("{") + row.iid + "}");
    std::string text;
    // An ASSERT, because the comparison of the text means nothing if the key could not be read.
    ASSERT_EQ(reg.GetString(registry::Hive::ClassesRoot, std::string("Presetto.") + row.cls + ".1\\CLSID", "", text),
              registry::ERROR_SUCCESS);
    EXPECT_EQ(text, clsid);
    ComPtr<IUnknown> object, own;
    ASSERT_EQ(CoCreateInstance(row.built, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(object->QueryInterface(row.builtIid, reinterpret_cast<void**>(&own)), S_OK);
  }
}

// Fixes the ids of this family member by member, including names that must be unknown. After that
// it checks the order of three vtable slots, which the ids say nothing about.
TEST(PresettoClasses, WindowDoorSoilAndSunDispids) {
  using Members = std::vector<std::pair<const char*, DISPID>>;
  struct Row {
    const char* cls;
    ComPtr<IDispatch> object;
    Members members;
  };
  // Here Remove has id 16 and HasItem must not exist, unlike the soil and sun collections, where
  // HasItem is 8, Remove 9 and FindWithName 16.
  const Members typeCollection = {{"Count", 1},         {"GetAt", 2},    {"GetWithName", 3}, {"Open", 4},
                                  {"Save", 5},          {"NewItem", 6},  {"RemoveAll", 7},   {"FindWithName", 9},
                                  {"Restore", 13},      {"Flush", 14},   {"Import", 15},     {"Remove", 16},
                                  {"HasItem", DISPID_UNKNOWN}};
  const Members usage = {{"Name", 1}, {"Text", 2}, {"Prefix", 3}, {"Kmax", 4}, {"Default", DISPID_UNKNOWN}};
  const Members soilOrSun = {{"Count", 1},   {"GetAt", 2},   {"GetWithName", 3}, {"Open", 4},
                             {"Save", 5},    {"NewItem", 6}, {"RemoveAll", 7},   {"HasItem", 8},
                             {"Remove", 9},  {"Restore", 13}, {"Flush", 14},     {"Import", 15},
                             {"FindWithName", 16}};
  // Appends to a copy of the list, since m is taken by value. Unlike the with helper in the
  // earlier test it does not replace entries, so a name that is already in the list would be
  // checked against both ids.
  const auto plus = [](Members m, Members extra) {
    m.insert(m.end(), extra.begin(), extra.end());
    return m;
  };
  // Window and door types share most names but not their ids. Ro exists only on doors, with id 9,
  // so from ReportText on the door ids are one higher: 10 against 9, up to Default with 20 against
  // 19. Before that the order differs too; GlazingFraction is 8 for windows and 6 for doors. The
  // two usage collections also differ: Restore, Flush and Import are there for windows only.
  const Row rows[] = {
      {"WindowType", NewDispatch<CWindowType>(),
       {{"Name", 1}, {"Description", 2}, {"k_Value", 3}, {"e_Value", 4}, {"Image", 5}, {"Exponent", 6},
        {"GlazingTranslucence", 7}, {"GlazingFraction", 8}, {"ReportText", 9}, {"AcousticProps", 10},
        {"Categorie", 11}, {"ConvectiveFraction", 12}, {"InternalConvectiveSurfaceCoefficient", 13},
        {"InternalTotalSurfaceCoefficient", 14}, {"ExternalTotalSurfaceCoefficient", 15},
        {"InternalEmissivity", 16}, {"ExternalEmissivity", 17}, {"BeamRadiationTransmittanceD65", 18},
        {"Default", 19}, {"Ro", DISPID_UNKNOWN}}},
      {"DoorType", NewDispatch<CDoorType>(),
       {{"Name", 1}, {"Description", 2}, {"k_Value", 3}, {"e_Value", 4}, {"Image", 5}, {"GlazingFraction", 6},
        {"Exponent", 7}, {"GlazingTranslucence", 8}, {"Ro", 9}, {"ReportText", 10}, {"AcousticProps", 11},
        {"Categorie", 12}, {"ConvectiveFraction", 13}, {"InternalConvectiveSurfaceCoefficient", 14},
        {"InternalTotalSurfaceCoefficient", 15}, {"ExternalTotalSurfaceCoefficient", 16},
        {"InternalEmissivity", 17}, {"ExternalEmissivity", 18}, {"BeamRadiationTransmittanceD65", 19},
        {"Default", 20}}},
      {"WindowUsage", NewDispatch<CWindowUsage>(), usage},
      {"DoorUsage", NewDispatch<CDoorUsage>(), usage},
      {"WindowState", NewDispatch<CWindowState>(), {{"Name", 1}, {"Glasses", 2}, {"Default", DISPID_UNKNOWN}}},
      {"SoilMaterial", NewDispatch<CSoilMaterial>(),
       {{"Name", 1}, {"Description", 2}, {"Lambda", 3}, {"Density", 4}, {"SpecificHeat", 5},
        {"Default", DISPID_UNKNOWN}}},
      {"Sunprotection", NewDispatch<CSunprotection>(),
       {{"Name", 1}, {"Text", 2}, {"Type", 3}, {"Description", 4}, {"b_Value", 5}, {"Default", DISPID_UNKNOWN}}},
      {"WindowTypeCollection", NewDispatch<CWindowTypeCollection>(), plus(typeCollection, {{"WindowUsages", 8}})},
      {"DoorTypeCollection", NewDispatch<CDoorTypeCollection>(), plus(typeCollection, {{"DoorUsages", 8}})},
      {"WindowUsageCollection", NewDispatch<CWindowUsageCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 9},
        {"Restore", 13}, {"Flush", 14}, {"Import", 15}, {"Open", DISPID_UNKNOWN}, {"Save", DISPID_UNKNOWN},
        {"Remove", DISPID_UNKNOWN}}},
      {"DoorUsageCollection", NewDispatch<CDoorUsageCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 9},
        {"Restore", DISPID_UNKNOWN}, {"Flush", DISPID_UNKNOWN}, {"Import", DISPID_UNKNOWN},
        {"Open", DISPID_UNKNOWN}, {"Save", DISPID_UNKNOWN}, {"Remove", DISPID_UNKNOWN}}},
      {"WindowStateCollection", NewDispatch<CWindowStateCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"Open", 4}, {"Save", 5}, {"NewItem", 6},
        {"RemoveAll", 7}, {"FindWithName", 9}, {"Restore", 13}, {"Flush", 14}, {"Import", 15}}},
      {"SoilMaterialCollection", NewDispatch<CSoilMaterialCollection>(), soilOrSun},
      {"SunprotectionCollection", NewDispatch<CSunprotectionCollection>(), soilOrSun},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(row.object) << row.cls;
    for (const auto& [member, dispid] : row.members)
      EXPECT_EQ(DispidOf(row.object.get(), member), dispid) << row.cls << "." << member;
  }
  // The window-state collection keeps FindWithName before RemoveAll in its
  // vtable (clients calling through the vtable rely on the slots). A
  // pointer to a virtual member holds 1 + its vtable offset (Itanium ABI).
  using Itf = IZelWindowStateCollection;
  // Takes any member function pointer, and the type is deduced from the argument. That works only
  // while the named member has no overloads, as the compiler could not otherwise choose one.
  const auto slotOf = [](auto member) {
    // Mirrors the two words of such a pointer: the function part, which carries the vtable offset,
    // and the adjustment of the this pointer, which is not needed here.
    struct {
      std::uintptr_t ptr;
      std::ptrdiff_t adj;
    } raw{};
    // Stops the build on a platform whose member pointers have another size, where the bytes
    // copied below would not fit this layout.
    static_assert(sizeof(member) == sizeof(raw));
    // Copies the bytes because the language has no cast from a member pointer to an integer, and
    // reading it through another type would be undefined behaviour.
    std::memcpy(&raw, &member, sizeof(raw));
    return raw.ptr;
  };
  EXPECT_LT(slotOf(&Itf::NewItem), slotOf(&Itf::FindWithName));
  // The added 1 is in both values and cancels out, so they differ by exactly one pointer size for
  // neighbouring slots. With 8-byte pointers, slot 10 would read 81 and slot 11 would read 89.
  EXPECT_EQ(slotOf(&Itf::FindWithName) + sizeof(void*), slotOf(&Itf::RemoveAll));
  EXPECT_LT(slotOf(&Itf::RemoveAll), slotOf(&Itf::Restore));
}
