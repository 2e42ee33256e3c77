// The server library as its clients see it: registration with regsvr into
// the test registry, creation by ProgID, the unload answer, and the
// process's monitor while the library is loaded.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "QuadrelClasses.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/coapi.h"
#include "com/oleauto.h"
#include "corelet/CMonitor.h"
#include "quadrel.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

namespace {

using registry::Hive;

// Prefers the directory that testsupport reports at run time and falls back to the compiled-in
// HM_TEST_BINARY_DIR when that string is empty.
std::string BinaryDir() {
  std::string dir = testsupport::BinaryDir();
  return dir.empty() ? HM_TEST_BINARY_DIR : dir;
}
// The same spelling is passed to regsvr, expected back as the InprocServer32 value and handed to
// dlopen. The registry comparison is textual, so a registered path that differs only in form would
// fail the test.
std::string ServerPath() { return HM_QUADREL_PATH; }

// Runs the staged regsvr on the server; its exit code.
int Regsvr(const std::vector<std::string>& args) { return testsupport::RunRegsvr(args, BinaryDir()); }

// Every key below HKEY_CLASSES_ROOT with its values, "name=text".
using Dump = std::map<std::string, std::vector<std::string>>;
// Walks depth first: records the key itself, then calls itself for each direct subkey. Start it
// with an empty key to dump the whole hive.
void DumpKey(registry::Registry& reg, const std::string& key, Dump& out) {
  std::vector<registry::NamedValue> values;
  reg.EnumValues(Hive::ClassesRoot, key, values);
  // Indexing creates the entry before any value is read, so a key without values still appears in
  // the dump, with an empty list.
  std::vector<std::string>& lines = out[key];
  // The default value has an empty name and so comes out as "=text", while a named one reads like
  // "ThreadingModel=text". Only the text is kept; the value's type is not part of the comparison.
  for (const registry::NamedValue& v : values) lines.push_back(v.name + "=" + v.value.text);
  std::vector<std::string> subkeys;
  reg.EnumSubkeys(Hive::ClassesRoot, key, subkeys);
  // Children of the root take their bare name. Joining them to the empty key would give "\CLSID"
  // instead of "CLSID", and no expected key would match.
  for (const std::string& sub : subkeys) DumpKey(reg, key.empty() ? sub : key + "\\" + sub, out);
}
// Each call reads the registry afresh into its own map, so the dumps taken before and after
// unregistering are independent of each other.
Dump ClassesRoot() {
  Dump out;
  DumpKey(registry::Registry::Default(), "", out);
  return out;
}

std::string Braced(const GUID& g) {
  // The result has 38 characters: two braces, 32 hex digits and four hyphens. With the terminator
  // that makes 39, which fits the buffer. The digits are upper case, and since the dumps are
  // compared as plain strings, the registered ids must be upper case too.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

// The keys one class writes, as Dump entries.
void ExpectClassKeys(Dump& expected, const quadrel::ClassRow& row, const std::string& path) {
  const com::ClassRegistration& r = row.registration;
  const std::string clsid = Braced(r.clsid);
  const std::string key = "CLSID\\" + clsid;
  // The leading "=" is the form DumpKey gives to a default value. Each list must be complete,
  // because the test compares whole lists and an additional value in the registry is a failure.
  expected[r.progId] = {std::string("=") + r.text};
  expected[std::string(r.progId) + "\\CLSID"] = {"=" + clsid};
  expected[r.viProgId] = {std::string("=") + r.viText};
  expected[std::string(r.viProgId) + "\\CLSID"] = {"=" + clsid};
  // Only the version-independent ProgID has CurVer, which leads from it to the versioned name.
  expected[std::string(r.viProgId) + "\\CurVer"] = {std::string("=") + r.progId};
  expected[key] = {std::string("=") + r.text};
  expected[key + "\\ProgID"] = {std::string("=") + r.progId};
  expected[key + "\\VersionIndependentProgID"] = {std::string("=") + r.viProgId};
  // An empty list means that the key must exist and hold no values.
  expected[key + "\\Programmable"] = {};
  // A class without a threading model must have the path as its only value here; a ThreadingModel
  // value, even an empty one, would make the lists differ.
  if (r.threadingModel)
    expected[key + "\\InprocServer32"] = {"=" + path, std::string("ThreadingModel=") + r.threadingModel};
  else
    expected[key + "\\InprocServer32"] = {"=" + path};
  expected[key + "\\TypeLib"] = {"=" + Braced(r.libid)};
}

// Registering writes exactly the keys of the built classes and the type
// library; unregistering leaves nothing of the server behind.
TEST(QuadrelServer, RegsvrWritesExactlyTheKeysOfTheBuiltClasses) {
  // Fatal on failure, because everything below reads what this registration wrote.
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  Dump dump = ClassesRoot();

  // The built classes so far.
  const char* const built[] = {"ZelRoot",          "ZelParameter",          "ZelParameterCollection",
                               "ZelIdent",         "ZelIdentCollection",    "ZelProjectPhase",
                               "ZelProjectPhaseCollection", "ZelProjectTeam", "ZelActor",
                               "ZelActorCollection", "ZelProject", "ZelBuilding", "ZelBuildingCollection",
                               "ZelDocument", "ZelDocumentCollection", "ZelDatasourceinfo",
                               "ZelDatasourceinfoCollection", "ZelChannelinfo", "ZelChannelinfoCollection",
                               "ZelAdministrationEntity", "ZelAdministrationEntityCollection",
                               "ZelAdministrationGroup", "ZelAdministrationGroupCollection", "RealEstate",
                               "RealEstateCollection", "ZelChannelFolder", "ZelChannelFolderCollection",
                               "Analysersheetinfo", "AnalysersheetinfoCollection", "ZelMeteringPointFolder",
                               "ZelMeteringPointFolderCollection", "ZelGeographicalLocation", "ZelSite",
                               // Metering: counters, metering points, channel groups.
                               "ZelCounter", "ZelCounterCollection", "ZelMeteringPoint", "ZelMeteringPointCollection",
                               "ZelChannelGroup", "ZelChannelGroupCollection", "ZelDateAndTime",
                               "ZelGeometricRepresentationItem", "ZelRepresentationItemCollection",
                               "ZelCartesianPoint", "ZelCartesianPointCollection", "ZelDirection",
                               "ZelBoundingBox", "ZelPolyline", "ZelExtrudedAreaSolid", "ZelSimpleSolid",
                               "ZelPlacement", "ZelProduct", "ZelProductCollection", "ZelElement",
                               "ZelAcousticProperties", "ZelShadingProperties", "ZelMaterial",
                               "ZelMaterialLayer", "ZelMaterialLayerCollection", "MaterialSublayer",
                               "MaterialSublayerCollection", "ZelMaterialLayerSet", "ZelGlazingProperties",
                               "ZelDoorCfg", "ZelCoveringCfg", "ZelConfigurationCollection", "ZelBuildingCfg",
                               "ZelWallCfg", "ZelSlabFloorCfg", "ZelRoofCfg", "ZelWindowCfg",
                               "ThermalBridgeCfg", "ZelDataSourceSet", "ZelBuildingElement", "ZelWall", "ZelRoof",
                               "ZelSlabFloor", "ZelWindow", "ThermalBridge",
                               // Site and supply data.
                               "Tariff", "TariffCollection", "ZelGeometricCriteria", "ZelLightDesignCriteria",
                               "ZelDomesticwaterDesignCriteria", "ZelEnergySource", "ZelEnergySourceCollection",
                               "ZelWaterTerminal", "ZelWaterTerminalCollection", "WeatherData",
                               "ZelEnergySourceConsumptionRelationship",
                               "ZelEnergySourceConsumptionRelationshipCollection", "ZelLoadDesignCriteria",
                               "ZelOccupancyNumber", "ZelOccupancyNumberCollection",
                               // Spaces.
                               "ZelSpatialElement", "ZelSpatialElementElementRelationship",
                               "ZelSpatialElementElementRelationshipCollection", "ZelSpace", "ZelSpaceCollection",
                               "ZelRegion", "ZelRegionCollection", "ZelBuildingStorey", "ZelBuildingPart",
                               "ZelDocumentType",
                               // Plant devices.
#define QUADREL_DEVICE(Class, Coclass, ...) #Coclass,
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
                               // Envelope elements and spaces.
                               "ZelElectricalAppliance", "ZelElectricalFixture", "ZelLightFixture",
                               "ZelFurniture",

                               // Building elements.
                               "ZelCovering", "ZelDoor",
                               "ZelBuildingSystemRelationship", "ZelBuildingSystemRelationshipCollection",
                               "ZelHeatingSystem", "ZelWaterSystem", "ZelElectricalSystem",
                               "ZelFurnitureCollection", "ZelThermalModel", "ZelThermalModelCollection",
                               "ZelAcousticModel", "ZelAcousticModelCollection",

                               // The building.
                               "ZelBuildingStoreyCollection", "ZelBuildingPartCollection",
                               "ZelCosts", "ZelCostItem", "ZelCostItemCollection", "ZelCostPart",

                               // Service systems and models.
                               "ZelThermalZoneUseCase", "ZelSimulation", "ZelSimulationCollection",
                               "ZelSimulationResultSet", "ZelSimulationResultSetCollection", "ZelSimulationResult",
                               "ZelSimulationResultCollection", "ZelThermalZone", "ZelThermalZoneCollection",
                               "ZelThermalZoneConnection", "ZelThermalZoneConnectionCollection",
                               "ZelMeter", "ZelAcousticZone", "ZelAcousticZoneCollection",
                               "ZelSystem", "ZelHeatingSystemThermalModel",
                               "ZelHeatingSystemThermalModelCollection", "DeviceThermalModel",
                               "ZelHeatBenefitTransferDeviceThermalModel", "ZelHeatDistributionDeviceThermalModel",
                               "ZelHeatDeviceThermalModelCollection", "ZelHeatTransferDeviceThermalModel",
                               "HeatStorageDeviceThermalModel",

                               // Administration and site data.

  };
  // The expectation is computed from the class table by coclass name, so the list above needs only
  // names, and ids and texts are not repeated in the test.
  Dump expected;
  std::vector<std::string> builtIds;
  for (const char* coclass : built) {
    // A name the table does not know gives null. The assertion then ends the test with that name
    // before the row is dereferenced.
    const quadrel::ClassRow* row = quadrel::FindClassRow(coclass);
    ASSERT_NE(row, nullptr) << coclass;
    ExpectClassKeys(expected, *row, ServerPath());
    // The ids are kept for two later checks: the exact set of subkeys below CLSID, and their
    // absence after unregistering.
    builtIds.push_back(Braced(row->registration.clsid));
  }
  // This loop proves one direction, that every expected key is present with exactly its values.
  // The loop over the dump further down proves the other, that nothing else was written. The
  // reference is not const because the lists are sorted in place.
  for (auto& [key, lines] : expected) {
    // Presence has to be checked before indexing. dump[key] would insert a missing key with an
    // empty list, and a missing "Programmable" key would then compare equal to its empty
    // expectation.
    ASSERT_TRUE(dump.count(key)) << key;
    std::vector<std::string> got = dump[key];
    // Both sides are sorted so that the order in which the registry enumerates values does not
    // matter. For InprocServer32 the path line comes first, as "=" sorts before "T".
    std::sort(got.begin(), got.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(got, lines) << key;
  }
  // Below CLSID only the built classes; no ProgID of an unbuilt class.
  std::vector<std::string> classKeys;
  // Only direct subkeys are listed, so the names are bare braced ids like those in builtIds.
  // Comparing sorted lists instead of sets also fails when two listed coclasses share one id,
  // since builtIds would then be longer.
  registry::Registry::Default().EnumSubkeys(Hive::ClassesRoot, "CLSID", classKeys);
  std::sort(classKeys.begin(), classKeys.end());
  std::sort(builtIds.begin(), builtIds.end());
  EXPECT_EQ(classKeys, builtIds);
  // A ProgID spelled out here, so that at least one device class is checked against a literal and
  // not only against the table that also supplies the expectation.
  EXPECT_TRUE(dump.count("QUADREL.HeatTransferDeviceThermalModel.1"));
  // Serves as the exact parent of the version key and, in the loop below, as the prefix that
  // admits everything under the type library's id.
  const std::string lib = "TypeLib\\" + Braced(LIBID_QUADRELLib);
  ASSERT_TRUE(dump.count(lib + "\\1.0"));
  EXPECT_EQ(dump[lib + "\\1.0"], std::vector<std::string>{"=Quadrel 1.0 Type Library"});
  // Nothing else: every key is a class key of a built class, the type
  // library's or one of the parents "CLSID" and "TypeLib".
  for (const auto& [key, lines] : dump) {
    // The empty key is the root, which DumpKey records as well. rfind with start position 0 can
    // match only at the beginning, so it is a prefix test: "TypeLib\{id}\1.0" passes, while the
    // same text further inside a key would not.
    const bool known = expected.count(key) || key.empty() || key == "CLSID" || key == "TypeLib" ||
                       key.rfind(lib, 0) == 0;
    EXPECT_TRUE(known) << "unexpected key " << key;
  }

  ASSERT_EQ(Regsvr({"-u", ServerPath()}), 0);
  Dump after = ClassesRoot();
  // Searches for the names anywhere in the key, so a leftover such as "CLSID\{id}\ProgID" is found
  // as well as the class key itself.
  for (const auto& [key, lines] : after) {
    EXPECT_EQ(key.find("QUADREL"), std::string::npos) << key;
    for (const std::string& id : builtIds) EXPECT_EQ(key.find(id), std::string::npos) << key;
    EXPECT_EQ(key.find(Braced(LIBID_QUADRELLib)), std::string::npos) << key;
  }
  // The parent key is shared with every other registered server, so unregistering may remove only
  // the server's own subkeys and not CLSID itself.
  EXPECT_TRUE(registry::Registry::Default().KeyExists(Hive::ClassesRoot, "CLSID"));
}

// DllCanUnloadNow of the loaded server (-1 when it is not loaded).
HRESULT CanUnloadNow() {
  // RTLD_NOLOAD yields a handle only if the library is already resident, so asking never loads it.
  // A successful call still adds a reference, which the dlclose below must give back; otherwise
  // the server could not unload and the callers' later checks would fail.
  void* lib = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (lib == nullptr) return -1;
  // A missing export also gives -1. That is neither S_OK (0) nor S_FALSE (1), so a test expecting
  // either one fails instead of mistaking an absent library for an answer.
  auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllCanUnloadNow"));
  HRESULT h = canUnload ? canUnload() : -1;
  dlclose(lib);
  return h;
}

// Created by its ProgID through the class registry; the library answers
// S_FALSE to DllCanUnloadNow while the object lives and S_OK after.
TEST(QuadrelServer, CreatedByProgIdAndUnloadableAfterTheLastRelease) {
  // The registry test ends by unregistering the server, so each test that creates objects
  // registers it again and does not depend on the order of the tests.
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  CLSID clsid{};
  ASSERT_EQ(com::ClsidFromProgId("QUADREL.Root.1", clsid), S_OK);
  EXPECT_EQ(clsid, ZelRoot::clsid);

  // A raw pointer, because the test must decide exactly when the last reference goes: CanUnloadNow
  // is asked immediately before and after that Release.
  IZelRoot* root = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1 /* in-process */, IZelRoot::iid,
                             reinterpret_cast<void**>(&root)),
            S_OK);
  ASSERT_NE(root, nullptr);
  BSTR id = nullptr;
  EXPECT_EQ(root->get_GlobalId(&id), S_OK);
  EXPECT_EQ(com::BstrToUtf8(id).size(), 38u);  // a braced unique id
  // The getter hands the string over to the caller, who has to free it.
  SysFreeString(id);

  // Only the live object holds the server; the factory the class registry
  // remembers does not count.
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  // With an object alive this call must leave the library in place. Had it been unloaded, the next
  // check would get -1 instead of S_FALSE.
  CoFreeUnusedLibraries();
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  root->Release();
  // Has to be asked before CoFreeUnusedLibraries. The release alone does not unload the library,
  // so it is still there to answer; after the call below CanUnloadNow could only return -1.
  EXPECT_EQ(CanUnloadNow(), S_OK);
  CoFreeUnusedLibraries();
  // A null handle from this probe shows that the library has really left the process, not merely
  // that it agreed to.
  EXPECT_EQ(dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "server stayed loaded";
}

// A project made by its ProgID with children of every kind: after its
// release nothing of the server is left and the library unloads.
TEST(QuadrelServer, AProjectWithEveryKindOfChildLeavesTheServerUnloadable) {
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  CLSID clsid{};
  // This name has no version suffix, unlike "QUADREL.Root.1" above, so the lookup goes through the
  // CLSID key of the version-independent ProgID.
  ASSERT_EQ(com::ClsidFromProgId("QUADREL.Project", clsid), S_OK);
  IZelProject* p = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1, IZelProject::iid, reinterpret_cast<void**>(&p)), S_OK);
  {
    // The children live in a block of their own so that their smart pointers let go before the
    // checks below. After it the test holds only p, and the S_FALSE there is owed to the project
    // alone.
    com::Bstr n("n");
    com::ComPtr<IZelBuilding> b;
    ASSERT_EQ(p->NewBuilding(n.get(), &b), S_OK);
    com::ComPtr<IZelParameter> parameter;
    ASSERT_EQ(b->NewAdditionalAttribute(n.get(), &parameter), S_OK);
    com::ComPtr<IZelActor> actor;
    ASSERT_EQ(p->NewTeamMember(n.get(), &actor), S_OK);
    ASSERT_EQ(actor->NewAdditionalAttribute(n.get(), &parameter), S_OK);
    com::ComPtr<IZelDocument> document;
    ASSERT_EQ(p->NewDocument(n.get(), &document), S_OK);
    com::ComPtr<IZelProjectPhase> phase;
    ASSERT_EQ(p->NewProjectPhase(n.get(), &phase), S_OK);
    com::ComPtr<IZelDatasourceinfo> info;
    // The data source info takes the building as an argument, so the building has to be created
    // first and still be held here.
    ASSERT_EQ(p->NewDatasourceinfo(n.get(), b.get(), &info), S_OK);
    com::ComPtr<IZelChannelinfo> channel;
    ASSERT_EQ(info->NewChannelinfo(n.get(), &channel), S_OK);
    com::ComPtr<IZelAdministrationEntity> entity;
    ASSERT_EQ(p->NewAdministrationEntity(n.get(), &entity), S_OK);
    com::ComPtr<IZelRealEstate> estate;
    ASSERT_EQ(p->NewRealEstate(n.get(), &estate), S_OK);
    com::ComPtr<IZelAdministrationGroup> group;
    ASSERT_EQ(p->NewAdministrationGroup(n.get(), &group), S_OK);
    com::ComPtr<IZelChannelFolder> folder;
    ASSERT_EQ(p->NewChannelFolder(n.get(), &folder), S_OK);
    com::ComPtr<IZelIdent> ident;
    ASSERT_EQ(folder->AddTemplate(n.get(), &ident), S_OK);
    com::ComPtr<IZelMeteringPointFolder> mpf;
    ASSERT_EQ(p->NewMeteringPointFolder(n.get(), &mpf), S_OK);
    ASSERT_EQ(p->NewConfigParameter(n.get(), &parameter), S_OK);
    ASSERT_EQ(p->NewDefaultParameter(n.get(), &parameter), S_OK);
    // The temporary Bstr lives until the end of the full expression, so its raw pointer stays
    // valid for the whole call.
    ASSERT_EQ(p->NewAdditionalAttributeConfig(com::Bstr("ZelBuilding").get(), n.get(), &parameter), S_OK);
    // The text itself is not examined. Saving is included so that anything it creates on the way
    // also has to be gone when the project is released.
    BSTR text = nullptr;
    ASSERT_EQ(p->SaveToString(&text), S_OK);
    SysFreeString(text);
  }
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  // This must drop the whole tree: a child that still held a reference to its project, or the
  // reverse, would keep the answer below at S_FALSE.
  p->Release();
  EXPECT_EQ(CanUnloadNow(), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_EQ(dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "server stayed loaded";
}

// Loading the server binds the process's one monitor to the server's key;
// unloading gives the host its own key back (a host without a key finds
// the monitor cleaned up).
TEST(QuadrelServer, UnloadGivesTheMonitorBackToTheHost) {
  // The pointer is taken once, before any load. That the server's key later shows through it
  // proves that the host and the library work on the same monitor object.
  zel::CMonitor* monitor = zel::CMonitor::getMonitor();
  monitor->initialize("SOFTWARE\\Halvemark\\Merulin");

  // Loads the library directly, without registration or an object, so the change of key comes from
  // loading alone. RTLD_LOCAL keeps the library's symbols out of the lookup of libraries loaded
  // later.
  void* lib = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_EQ(monitor->currentKey(), "SOFTWARE\\Draftlex\\Draftlex");
  ASSERT_EQ(dlclose(lib), 0);
  // dlclose returning 0 says only that a reference was dropped. The key is restored when the
  // library really goes, so its absence is confirmed before the key is compared.
  ASSERT_EQ(dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "library stayed loaded";
  EXPECT_EQ(monitor->currentKey(), "SOFTWARE\\Halvemark\\Merulin");

  // Second case: the host has no key of its own, and unloading must lead back to the empty key and
  // not to the earlier Merulin one.
  monitor->cleanup();
  lib = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(monitor->currentKey(), "SOFTWARE\\Draftlex\\Draftlex");
  ASSERT_EQ(dlclose(lib), 0);
  EXPECT_EQ(monitor->currentKey(), "");

  // A host that binds the monitor anew while the server is loaded keeps it.
  lib = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  // The monitor was unbound when the server loaded, so blindly restoring the earlier state would
  // give "". The expected "Other" shows that unloading leaves a key alone once the host has
  // replaced the server's.
  monitor->initialize("SOFTWARE\\Halvemark\\Other");
  ASSERT_EQ(dlclose(lib), 0);
  EXPECT_EQ(monitor->currentKey(), "SOFTWARE\\Halvemark\\Other");
  // The monitor outlives this test, so it is left unbound for whatever runs next in the process.
  monitor->cleanup();
}

// The classes of spaces, regions, relationships, documents and storage
// devices by their ProgIDs; none keeps the server after its release.
TEST(QuadrelServer, SpaceClassesAreCreatedByProgId) {
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  // The ProgIDs are written out because they follow no single pattern: some begin with "QUADREL.",
  // others with "Quadrel." or "Quadrel.Zel".
  for (const char* progId :
       {"QUADREL.SpatialElement.1", "QUADREL.SpatialElementElementRelationship.1",
        "QUADREL.SpatialElementElementRelationshipCollection.1", "QUADREL.Space.1", "QUADREL.SpaceCollection.1",
        "Quadrel.ZelRegion.1", "Quadrel.ZelRegionCollection.1", "QUADREL.OccupancyNumber.1",
        "QUADREL.OccupancyNumberCollection.1", "Quadrel.DomesticwaterDesignCriteria.1",
        "Quadrel.LightDesignCriteria.1", "QUADREL.BuildingStorey.1", "Quadrel.ZelBuildingPart.1",
        "QUADREL.Document.1", "QUADREL.DocumentType.1", "QUADREL.StorageDevice.1"}) {
    CLSID clsid{};
    ASSERT_EQ(com::ClsidFromProgId(progId, clsid), S_OK) << progId;
    // IDispatch is the one interface the loop asks of all these classes, so it needs no type per
    // class.
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK) << progId;
    ASSERT_NE(object, nullptr) << progId;
    object->Release();
  }
  // Asked once for the whole list: a single object left over from any pass would turn the answer
  // into S_FALSE. It comes before the libraries are freed, while the server can still answer.
  EXPECT_EQ(CanUnloadNow(), S_OK);
  CoFreeUnusedLibraries();
}

}  // namespace
