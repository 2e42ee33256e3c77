// The catalogue families built from field tables: their published ids,
// dispids and help strings, every family's element written byte-exact and
// read back, initial values, case-sensitive elements, and each family's
// own behaviour (typed characteristic values, document-type renames,
// furniture, reference locations with their geographic location, wizards).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "com/coapi.h"
#include "com/typeinfo.h"
#include "corelet/CXmlTreeBuilder.h"
#include "registry/registry.h"
#include "testsupport/Locale.h"

using namespace presetto;
using namespace ptest;

namespace {

// Writes one property through late binding and hands back the HRESULT unchecked, so a caller can
// expect success as well as DISP_E_MEMBERNOTFOUND from a property that has no put.
HRESULT Put(IDispatch* object, DISPID dispid, const VARIANT& value) {
  // DISPPARAMS takes a pointer to non-const arguments, so the const value is copied into a local
  // that lives until Invoke returns.
  Variant arg(value);
  DISPID named = DISPID_PROPERTYPUT;
  // COM wants the new value of a property put passed as a named argument with the id
  // DISPID_PROPERTYPUT, hence one argument and one named argument.
  DISPPARAMS params{&arg, &named, 1, 1};
  return object->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// Reads one property through late binding. A failed call is recorded as a test failure but does
// not stop the test, and the caller still gets a Variant to compare.
Variant Get(IDispatch* object, DISPID dispid) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant result;
  EXPECT_EQ(object->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  return result;
}

// Goes from the implementation object of an entry to its IDispatch, so that tests use the same
// door as a script would. The entry must not be null, because it is used before anything is
// checked; the returned pointer holds the reference that QueryInterface added.
ComPtr<IDispatch> DispatchOf(CZelElementImpl* entry) {
  ComPtr<IDispatch> d;
  EXPECT_EQ(entry->EntryUnknown()->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d)), S_OK);
  return d;
}

// ------------------------------------------------------------ the tables as test rows
enum class K { String, Text, Secret, Double, Integer, Bool, Default, Owned, Acoustic };
// One field of a family as the tests see it. The kind selects both the value a test puts and the
// text it expects in the file, through ValueOf and TextOf.
struct Row {
  const char* tag;
  K kind;
  // The property name comes from the table's own token, turned into text by the macro, and is what
  // the dispid test looks up by name.
  const char* prop;
  DISPID dispid;
  const char* init;  // the initial value as the table writes it
};
// Turns one table line into a Row. The trailing comma lets a whole field table expand inside the
// braces of a vector initialiser. Because init is turned into text, a table value of "abc" arrives
// here with its quotes still on, while 0 arrives as the single character 0; InitialText and atol
// undo this later.
#define TEST_ROW(tag, kind, prop, dispid, init) Row{tag, K::kind, #prop, dispid, #init},
using Rows = std::vector<Row>;

// Ties an entry class to its field table. Members that are not fields, such as Copy, go into
// extra, because they have a dispid but no element in the file.
struct Family {
  const char* entry;           // coclass of the entry
  Rows rows;                   // the table, in file order
  std::vector<std::pair<const char*, DISPID>> extra;  // members beyond the table
};

// The position in this array is a key: the factories in EntryDispidsFollowTheFieldTables follow
// the same order, and the byte-exact test picks families by number. Inserting a family anywhere
// but at the end shifts those numbers, for example RoomConfig at 10. SpaceWizard and StoreyWizard
// share one field table and differ only in their class.
const Family kFamilies[] = {
    {"BuildingConstruction", {PRESETTO_BUILDINGCONSTRUCTION_FIELDS(TEST_ROW)}, {}},
    {"BuildingState", {PRESETTO_BUILDINGSTATE_FIELDS(TEST_ROW)}, {}},
    {"Characteristic", {PRESETTO_CHARACTERISTIC_FIELDS(TEST_ROW)}, {}},
    {"DocType", {PRESETTO_DOCTYPE_FIELDS(TEST_ROW)}, {}},
    {"FurnitureCfg", {PRESETTO_FURNITURECFG_FIELDS(TEST_ROW)}, {}},
    {"GeoLocation", {PRESETTO_GEOLOCATION_FIELDS(TEST_ROW)}, {}},
    {"BuildingUtilization", {PRESETTO_BUILDINGUTILIZATION_FIELDS(TEST_ROW)},
     {{"AddRoomConfig", 9}, {"RemoveRoomConfig", 10}}},
    {"BuildingUtilizationGroup", {PRESETTO_BUILDINGUTILIZATIONGROUP_FIELDS(TEST_ROW)}, {}},
    {"ConfigParameter", {PRESETTO_CONFIGPARAMETER_FIELDS(TEST_ROW)}, {}},
    {"ReferenceLocation", {PRESETTO_REFERENCELOCATION_FIELDS(TEST_ROW)}, {}},
    {"RoomConfig", {PRESETTO_ROOMCONFIG_FIELDS(TEST_ROW)}, {{"Copy", 29}}},
    {"UsageDefault", {PRESETTO_USAGEDEFAULT_FIELDS(TEST_ROW)}, {}},
    {"UserBehaviour", {PRESETTO_USERBEHAVIOUR_FIELDS(TEST_ROW)}, {}},
    {"SpaceWizard", {PRESETTO_IMAGEWIZARD_FIELDS(TEST_ROW)}, {}},
    {"StoreyWizard", {PRESETTO_IMAGEWIZARD_FIELDS(TEST_ROW)}, {}},
    {"WorkspaceWizard", {PRESETTO_WORKSPACEWIZARD_FIELDS(TEST_ROW)}, {}},
    {"ProjectWizard", {PRESETTO_PROJECTWIZARD_FIELDS(TEST_ROW)}, {}},
    {"RadiatorConfig", {PRESETTO_RADIATORCONFIG_FIELDS(TEST_ROW)}, {}},
    {"WatersystemConfig", {PRESETTO_WATERSYSTEMCONFIG_FIELDS(TEST_ROW)}, {}},
    {"LightFixtureConfig", {PRESETTO_LIGHTFIXTURECONFIG_FIELDS(TEST_ROW)}, {}},
    {"ElectricalFixtureConfig", {PRESETTO_ELECTRICALFIXTURECONFIG_FIELDS(TEST_ROW)}, {}},
    {"ConversiontermConfig", {PRESETTO_CONVERSIONTERMCONFIG_FIELDS(TEST_ROW)}, {}},
    {"TotalEmittance", {PRESETTO_TOTALEMITTANCE_FIELDS(TEST_ROW)}, {}},
    {"SystemConfig", {PRESETTO_SYSTEMCONFIG_FIELDS(TEST_ROW)}, {}},
    {"EffortConfig", {PRESETTO_EFFORTCONFIG_FIELDS(TEST_ROW)},
     {{"MiddleEffort", 9}, {"MiddleEnergy", 10}, {"MiddleHelpEnergy", 11}, {"MiddleThermalCredit", 12}}},
    {"BoilerConfig", {PRESETTO_BOILERCONFIG_FIELDS(TEST_ROW)}, {}},
    {"BurnerConfig", {PRESETTO_BURNERCONFIG_FIELDS(TEST_ROW)}, {}},
    {"EnergySourceConfig", {PRESETTO_ENERGYSOURCECONFIG_FIELDS(TEST_ROW)}, {{"Copy", 18}}},
    {"SimpleName", {PRESETTO_SIMPLENAME_FIELDS(TEST_ROW)}, {}},
    {"MBusManufacturer", {PRESETTO_MBUSMANUFACTURER_FIELDS(TEST_ROW)}, {}},
    {"MBusDevice", {PRESETTO_MBUSDEVICE_FIELDS(TEST_ROW)}, {{"MBusManufacturer", 8}, {"Copy", 9}}},
    {"MBusTelegram", {PRESETTO_MBUSTELEGRAM_FIELDS(TEST_ROW)}, {}},
    {"MBusValue", {PRESETTO_MBUSVALUE_FIELDS(TEST_ROW)}, {{"Position", 5}}},
    {"EMailCommunicationChannel", {PRESETTO_EMAILCOMMUNICATIONCHANNEL_FIELDS(TEST_ROW)}, {}},
    {"ReportCommunicationChannel", {PRESETTO_REPORTCOMMUNICATIONCHANNEL_FIELDS(TEST_ROW)}, {}},
    {"SMSCommunicationChannel", {PRESETTO_SMSCOMMUNICATIONCHANNEL_FIELDS(TEST_ROW)}, {}},
    {"CostParameter", {PRESETTO_COSTPARAMETER_FIELDS(TEST_ROW)}, {{"Collection", 8}}},
};

// The published class ids of the families of these catalogues.
struct Published {
  // The bare class name, from which the test builds the ProgID and the registered description.
  const char* cls;
  const char* clsid;
  // The id as compiled into the class, to be held against the typed text in clsid.
  CLSID built;
};
// Makes the row from one name, so the text used for the ProgID and the class whose id is read
// cannot drift apart.
#define PUBLISHED(Name, c) Published{#Name, c, Name::clsid}
// The ids are spelled out here instead of being derived, so a changed id in a class makes the
// registration test fail. Clients that stored an id depend on it staying the same. The list is
// wider than kFamilies: it also holds collections and classes without a field table of their own
// there, such as BasementType.
const Published kPublished[] = {
    PUBLISHED(BuildingConstruction, "A701C363-431F-4D32-BF3D-CB4B9F34646B"),
    PUBLISHED(BuildingConstructionCollection, "9CCB686E-4DAB-422F-A03E-3F14299758BC"),
    PUBLISHED(BuildingState, "E92919FE-6D73-4E53-8945-23FBCD635FEB"),
    PUBLISHED(BuildingStateCollection, "8FA30106-088D-4C49-8D7C-DDABFAF2DD61"),
    PUBLISHED(Characteristic, "DEC21BF3-5D5E-419C-975D-EFC996C6C14D"),
    PUBLISHED(CharacteristicCollection, "C6459AED-76CA-4DBE-B10F-EFB94DE1D9C4"),
    PUBLISHED(DocType, "7ECB3490-3C62-4F46-9D6C-E6360C053FC5"),
    PUBLISHED(DocTypeCollection, "1F297899-19A0-4EB2-95A3-BFD52949A647"),
    PUBLISHED(FurnitureCfg, "26DC92DE-BBA9-4816-AD94-A12428F32F73"),
    PUBLISHED(FurnitureCfgCollection, "9E545608-5143-409A-8D88-5B46E7FAB7D4"),
    PUBLISHED(GeoLocation, "60D1AE56-27B2-4214-A9F8-E86180C6969B"),
    PUBLISHED(GeoLocationCollection, "4F094875-0B78-436D-B0ED-C8886003E9C1"),
    PUBLISHED(ReferenceCollection, "1E5FF2C4-D60C-43CC-BF9B-C9F72EA01018"),
    PUBLISHED(BuildingUtilization, "924352CF-7A80-4F88-9616-A8AD4CD16169"),
    PUBLISHED(BuildingUtilizationCollection, "E47EFE6D-CA09-4306-90BF-4B997D53BE6A"),
    PUBLISHED(BuildingUtilizationGroup, "283190A0-548F-470D-BA8F-E46DDF550DD7"),
    PUBLISHED(BuildingUtilizationGroupCollection, "45E76598-E3E4-42F9-B6D1-B7D1C3FD15BC"),
    PUBLISHED(ConfigParameter, "D017248A-6BFD-4D84-8E58-98B82A72716B"),
    PUBLISHED(ConfigParameterCollection, "0D923741-BF55-4913-8896-2A40518CE019"),
    PUBLISHED(ReferenceLocation, "1DEC87E4-F425-4E87-A7DE-4A38FA6A7603"),
    PUBLISHED(ReferenceLocationCollection, "08E75FC4-DA86-418D-B93B-D30954D5D09A"),
    PUBLISHED(RoomConfig, "CEB92212-65D0-4032-BEF9-D757F8FE4EF6"),
    PUBLISHED(RoomConfigCollection, "966D94A2-FFB0-43DE-A555-8D69BBAD4C41"),
    PUBLISHED(UsageDefault, "CE4BEF96-A573-419F-829D-FD38BC27F2FD"),
    PUBLISHED(UsageDefaultCollection, "256302D4-4D18-4A16-A8E3-19CD67EBEFF5"),
    PUBLISHED(UserBehaviour, "E69D8608-8313-4CAC-92DF-A5359585F568"),
    PUBLISHED(UserBehaviourCollection, "0F43D4D8-6D1C-4F93-AF29-250848270C08"),
    PUBLISHED(SpaceWizard, "F0E5F3D4-52A2-4060-9F7D-6FBF4A3CBA1F"),
    PUBLISHED(SpaceWizardCollection, "237A192E-9874-46F5-806B-19D4D69E7C28"),
    PUBLISHED(StoreyWizard, "91B2E514-AB8B-470A-827D-990697B4837F"),
    PUBLISHED(StoreyWizardCollection, "AE0CC598-5DE4-46B8-AD7D-F74F88D5FE6A"),
    PUBLISHED(WorkspaceWizard, "3DB9A57A-E9F1-4E99-AA7B-A47AE8BC3324"),
    PUBLISHED(WorkspaceWizardCollection, "41C0CBDA-F3E8-4954-BA15-09DB498C504B"),
    PUBLISHED(BasementType, "7EAB373E-206A-4B7A-8609-FFE52970BC30"),
    PUBLISHED(BasementTypeCollection, "58B5EA2B-AA34-4683-9A98-70E721318FE7"),
    PUBLISHED(ProjectWizard, "ECA01C5A-E9B1-44E7-BEFC-F74AEB540795"),
    PUBLISHED(ProjectWizardCollection, "3DC1FD0D-D531-403D-B745-E87664EF170D"),
    PUBLISHED(RadiatorConfig, "219C6D46-2B35-483B-9D46-5525215757D0"),
    PUBLISHED(RadiatorConfigCollection, "270E8731-4605-4D28-B464-18715F4F0067"),
    PUBLISHED(WatersystemConfig, "FCA11BFB-DF5B-45F6-8D9F-3B3F76018354"),
    PUBLISHED(WatersystemConfigCollection, "FFBEF4F7-8F2D-4D08-802B-DE0B37F31402"),
    PUBLISHED(LightFixtureConfig, "4C06B4C6-1ADD-4035-AABB-0CE98D2A4A28"),
    PUBLISHED(LightFixtureConfigCollection, "4E98134D-AB57-4909-8096-D8F15D1D2AAF"),
    PUBLISHED(ElectricalFixtureConfig, "5F6604C6-9EF9-4EBB-9CD0-3BBE3C5DD8F2"),
    PUBLISHED(ElectricalFixtureConfigCollection, "CE1C3F70-3A48-408A-9FD5-C81DB977E64B"),
    PUBLISHED(ConversiontermConfig, "B2D6993A-306D-46DD-9073-BD73330B0242"),
    PUBLISHED(ConversiontermConfigCollection, "A98AAFAF-943A-42A1-B421-B7ED3627B5CC"),
    PUBLISHED(SystemConfig, "F6D81BD3-E035-42AD-ADA2-BCDAB5766968"),
    PUBLISHED(SystemConfigCollection, "78705B32-95D7-49D5-968C-62F8A45A86C8"),
    PUBLISHED(TotalEmittance, "77DF9938-84CA-4BCE-BC77-F17AB6F53B73"),
    PUBLISHED(TotalEmittanceCollection, "93B7D21A-7C6A-4DE8-A096-F35D640AAE93"),
    PUBLISHED(EffortConfig, "5C9BB620-2504-442A-BFBA-5F697A72ADF2"),
    PUBLISHED(EffortConfigCollection, "6003AAC6-7297-4821-90B9-05FF399DE235"),
    PUBLISHED(BoilerConfig, "A628F73E-B2FD-4D60-A972-3E3C0DCB3C00"),
    PUBLISHED(BoilerConfigCollection, "6657CFF8-8292-4654-81D1-99FC650D5239"),
    PUBLISHED(BurnerConfig, "D7651630-F4F6-4B38-BACE-7ABB3034EB85"),
    PUBLISHED(BurnerConfigCollection, "F39CE8A1-9127-4965-87A4-25A644DF9106"),
    PUBLISHED(EnergySourceConfig, "D7E8E667-DD85-4ACE-B9E8-FAE7037B04B5"),
    PUBLISHED(EnergySourceConfigCollection, "40AD1487-5085-46C8-B32C-673E4F0BCB83"),
    PUBLISHED(EnergySourceGroup, "C0774492-4627-481F-96D5-A13418EAF32C"),
    PUBLISHED(EnergySourceGroupCollection, "16E7F884-2B66-49DC-B832-B917D00A8A4D"),
    PUBLISHED(NameCollection, "967EAA07-9E18-474F-AF80-72610959BD29"),
    PUBLISHED(SimpleName, "E06C6ED0-1139-41CE-B8C8-CF08DD681B27"),
    PUBLISHED(Plz2TryCollection, "7717C2C2-3260-11D5-B2E4-000374890932"),
    PUBLISHED(MBusManufacturerCollection, "A293C2CC-3C89-4721-B41C-CAF53F2CDD43"),
    PUBLISHED(MBusManufacturer, "C2299DED-EAC7-4BFA-B1D5-26165147E1FC"),
    PUBLISHED(MBusDeviceCollection, "3662449D-6A42-43B9-8912-649130819F3B"),
    PUBLISHED(MBusDevice, "920BA574-EC90-472B-9A0E-312466CBFCCD"),
    PUBLISHED(MBusTelegramCollection, "88E3BA49-74A9-45C9-BBC7-71F0B6C66F09"),
    PUBLISHED(MBusTelegram, "F6033852-4C12-448B-9B26-41AA74CB9ACC"),
    PUBLISHED(MBusValueCollection, "82490537-9B4A-4483-87B7-616AF438DF67"),
    PUBLISHED(MBusValue, "1CA1C4BF-805B-4014-8C3E-1C7BE572161D"),
    PUBLISHED(EMailCommunicationChannel, "0B51E6D4-056C-42C6-886F-6CA5559DDF8C"),
    PUBLISHED(EMailCommunicationChannelCollection, "666E3973-7C38-427D-9F1B-9C6D85BDB703"),
    PUBLISHED(ReportCommunicationChannel, "4B2080E4-33B3-4AC6-8B10-3D1C0ABA75C0"),
    PUBLISHED(ReportCommunicationChannelCollection, "C3EC12FA-DEE0-4F59-BB7A-B578AC295C74"),
    PUBLISHED(SMSCommunicationChannel, "A0B83B86-58B0-453D-B1D9-720501737C01"),
    PUBLISHED(SMSCommunicationChannelCollection, "46C697FB-A16A-4A4E-8592-0B1E556D0DFA"),
    PUBLISHED(CostParameter, "C185D288-CF9B-4F45-9E20-790D728B0DDF"),
    PUBLISHED(CostParameterCollection, "3EB71302-8A5A-42EC-A65D-2CA09F10DA03"),
};

// Runs the staged registration tool through the shell and returns what std::system reports, where
// 0 means success. Each argument is wrapped in single quotes so that a path with spaces stays in
// one piece; an argument must therefore not contain a single quote itself.
int Regsvr(const std::vector<std::string>& args) {
  std::string binary = testsupport::BinaryDir();
  // When the test support gives no directory at run time, the one fixed at build time is used.
  if (binary.empty()) binary = HM_TEST_BINARY_DIR;
  std::string command = binary + "/stage/regsvr";
  for (const std::string& a : args) command += " '" + a + "'";
  return std::system(command.c_str());
}

}  // namespace

// ------------------------------------------------------------ registration, dispids, help strings
TEST(PresettoFamilies, ClassesAreRegisteredByBothProgIdsWithTheirPublishedIds) {
  // Registration happens in a separate process, so the lookups below see what it left in the
  // registry and not state held in memory by this test. Without it none of the later checks would
  // mean anything, hence the assertion that stops the test.
  ASSERT_EQ(Regsvr({"-s", HM_PRESETTO_PATH}), 0);
  auto& reg = registry::Registry::Default();
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.cls);
    const std::string clsid = std::string("{") + row.clsid + "}";
    // The two ids are compared as text, which also fixes the form GuidToString must give: braces
    // around upper-case hex digits, the same form the registry keys below are built with.
    EXPECT_EQ(com::GuidToString(row.built), clsid);
    const std::string progId = std::string("Presetto.") + row.cls;
    CLSID versioned{}, independent{};
    // For DocType the two lookups use Presetto.DocType.1 and Presetto.DocType. Both have to lead
    // to the same class, so clients may bind with or without the version.
    ASSERT_EQ(com::ClsidFromProgId(progId + ".1", versioned), S_OK);
    ASSERT_EQ(com::ClsidFromProgId(progId, independent), S_OK);
    EXPECT_EQ(versioned, row.built);
    EXPECT_EQ(independent, row.built);
    std::string text;
    // CurVer links the version-independent name to the current versioned one, here the name ending
    // in .1.
    reg.GetString(registry::Hive::ClassesRoot, progId + "\\CurVer", "", text);
    EXPECT_EQ(text, progId + ".1");
    const std::string key = "CLSID\\" + clsid;
    reg.GetString(registry::Hive::ClassesRoot, key, "", text);
    EXPECT_EQ(text, std::string(row.cls) + " Class");
    // These two values lead back from the class id to its names, the reverse of the ProgID lookups
    // above.
    reg.GetString(registry::Hive::ClassesRoot, key + "\\ProgID", "", text);
    EXPECT_EQ(text, progId + ".1");
    reg.GetString(registry::Hive::ClassesRoot, key + "\\VersionIndependentProgID", "", text);
    EXPECT_EQ(text, progId);
    // The threading model is a named value of InprocServer32, unlike the default values read
    // around it. Apartment tells COM to keep an object on the single-threaded apartment that
    // created it.
    reg.GetString(registry::Hive::ClassesRoot, key + "\\InprocServer32", "ThreadingModel", text);
    EXPECT_EQ(text, "Apartment");
    // The classes in the list are all expected to point to one shared type library.
    reg.GetString(registry::Hive::ClassesRoot, key + "\\TypeLib", "", text);
    EXPECT_EQ(text, "{C8BC8BDC-C0FF-4EED-8731-519E2A358B81}");
    // Programmable is a marker key, so only its existence is checked.
    EXPECT_TRUE(reg.KeyExists(registry::Hive::ClassesRoot, key + "\\Programmable"));
  }
}

// Compares the names and dispids that the objects answer with against the rows expanded from the
// field tables. Scripts and compiled clients may have dispids built in, so a renumbered row would
// break them.
TEST(PresettoFamilies, EntryDispidsFollowTheFieldTables) {
  // Factories in the order of kFamilies, paired with it by index alone. The size check below finds
  // a missing entry but not two swapped ones; a swap shows up only as wrong dispids, and not at
  // all between SpaceWizard and StoreyWizard, whose tables are the same.
  const std::function<ComPtr<IDispatch>()> make[] = {
      NewDispatch<CBuildingConstruction>, NewDispatch<CBuildingState>, NewDispatch<CCharacteristic>,
      NewDispatch<CDocType>,  NewDispatch<CFurnitureCfg>, NewDispatch<CGeoLocation>,
      NewDispatch<CBuildingUtilization>, NewDispatch<CBuildingUtilizationGroup>, NewDispatch<CConfigParameter>,
      NewDispatch<CReferenceLocation>, NewDispatch<CRoomConfig>, NewDispatch<CUsageDefault>,
      NewDispatch<CUserBehaviour>, NewDispatch<CSpaceWizard>, NewDispatch<CStoreyWizard>,
      NewDispatch<CWorkspaceWizard>, NewDispatch<CProjectWizard>, NewDispatch<CRadiatorConfig>,
      NewDispatch<CWatersystemConfig>, NewDispatch<CLightFixtureConfig>, NewDispatch<CElectricalFixtureConfig>,
      NewDispatch<CConversiontermConfig>, NewDispatch<CTotalEmittance>, NewDispatch<CSystemConfig>,
      NewDispatch<CEffortConfig>, NewDispatch<CBoilerConfig>, NewDispatch<CBurnerConfig>,
      NewDispatch<CEnergySourceConfig>, NewDispatch<CSimpleName>, NewDispatch<CMBusManufacturer>,
      NewDispatch<CMBusDevice>, NewDispatch<CMBusTelegram>, NewDispatch<CMBusValue>,
      NewDispatch<CEMailCommunicationChannel>, NewDispatch<CReportCommunicationChannel>,
      NewDispatch<CSMSCommunicationChannel>, NewDispatch<CCostParameter>,
  };
  // Stops before the loop, which would otherwise read past the end of the shorter array.
  ASSERT_EQ(std::size(make), std::size(kFamilies));
  for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
    const Family& f = kFamilies[i];
    ComPtr<IDispatch> object = make[i]();
    ASSERT_TRUE(object) << f.entry;
    // Name is checked apart from the rows because the tables do not carry it: it is written as the
    // NAME attribute of the entry and not as a child element.
    EXPECT_EQ(DispidOf(object.get(), "Name"), 1) << f.entry;
    for (const Row& row : f.rows) EXPECT_EQ(DispidOf(object.get(), row.prop), row.dispid) << f.entry << "." << row.prop;
    // The extra members fill numbers the fields leave free, as with Copy at 29 in the middle of
    // the room configuration's fields.
    for (const auto& [member, dispid] : f.extra) EXPECT_EQ(DispidOf(object.get(), member), dispid) << f.entry;
  }
  // The room configuration: 59 fields, dispids 2 to 61 with Copy at 29.
  EXPECT_EQ(kFamilies[10].rows.size(), 59u);
  // Members left out: no Default where the family keeps no DEFAULT, no
  // name put but on document types and parameters.
  EXPECT_EQ(DispidOf(NewDispatch<CUserBehaviour>().get(), "Default"), DISPID_UNKNOWN);
  EXPECT_EQ(DispidOf(NewDispatch<CSpaceWizard>().get(), "Default"), DISPID_UNKNOWN);
  EXPECT_EQ(DispidOf(NewDispatch<CFurnitureCfg>().get(), "Default"), DISPID_UNKNOWN);
  // The name can be looked up and has dispid 1, but that covers reading only; a put on the same
  // dispid must be refused.
  EXPECT_EQ(Put(NewDispatch<CGeoLocation>().get(), 1, Variant("x")), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Put(NewDispatch<CSMSCommunicationChannel>().get(), 1, Variant("x")), DISP_E_MEMBERNOTFOUND);
  // The list keeps a reference to each new entry until the loop ends.
  for (const auto& entry : {NewDispatch<CProjectWizard>(), NewDispatch<CSMSCommunicationChannel>(), NewDispatch<CRadiatorConfig>(),
                            NewDispatch<CLightFixtureConfig>(), NewDispatch<CConversiontermConfig>(),
                            NewDispatch<CEffortConfig>(), NewDispatch<CTotalEmittance>()})
    EXPECT_EQ(DispidOf(entry.get(), "Default"), DISPID_UNKNOWN);
  EXPECT_EQ(Put(NewDispatch<CConfigParameter>().get(), 1, Variant("x")), S_OK);
}

// Pins the dispids of the collections, which differ from one to the next and cannot be worked out
// by a rule: NewItem is 6 on many and 4 on others, and Remove is 6, 7, 8, 9, 11 or 16 depending on
// the class. A row lists only what it wants checked, so a member left out of a row is simply not
// tested.
TEST(PresettoFamilies, CollectionDispidsAndLeftOutMembers) {
  using Members = std::vector<std::pair<const char*, DISPID>>;
  // Marks a member that the collection must not have: looking up its name has to give
  // DISPID_UNKNOWN.
  constexpr DISPID none = DISPID_UNKNOWN;
  // The numbering shared by the plainer catalogues. Numbers 8, 10, 11 and 12 are left out on
  // purpose of the list's use, since Remove, HasItem and other members take them on some
  // collections only.
  const Members common = {{"Count", 1}, {"GetAt", 2},     {"GetWithName", 3}, {"Open", 4},
                          {"Save", 5},  {"NewItem", 6},   {"RemoveAll", 7},   {"FindWithName", 9},
                          {"Restore", 13}, {"Flush", 14}, {"Import", 15}};
  // The wizard catalogues are checked by a few known numbers and by the absence of the members for
  // removing, testing and saving with defaults.
  const Members wizards = {{"Count", 1},      {"FindWithName", 9}, {"Import", 15},
                           {"Remove", none},  {"HasItem", none},   {"SaveWithDefault", none}};
  // Hides the field Row of the enclosing namespace within this test. The object is created
  // together with its row and is kept alive by it.
  struct Row {
    const char* cls;
    ComPtr<IDispatch> object;
    Members members;
  };
  // The order matters in one place: the check after the loop takes BuildingUtilizationCollection
  // as element 11, so new rows belong after it or that index has to move too.
  const Row rows[] = {
      {"SpaceWizardCollection", NewDispatch<CSpaceWizardCollection>(), wizards},
      {"StoreyWizardCollection", NewDispatch<CStoreyWizardCollection>(), wizards},
      {"WorkspaceWizardCollection", NewDispatch<CWorkspaceWizardCollection>(), wizards},
      {"DocTypeCollection", NewDispatch<CDocTypeCollection>(), common},
      {"GeoLocationCollection", NewDispatch<CGeoLocationCollection>(), common},
      {"BuildingConstructionCollection", NewDispatch<CBuildingConstructionCollection>(), common},
      {"BuildingStateCollection", NewDispatch<CBuildingStateCollection>(), common},
      {"UserBehaviourCollection", NewDispatch<CUserBehaviourCollection>(), {{"Remove", 11}, {"HasItem", 12}}},
      {"CharacteristicCollection", NewDispatch<CCharacteristicCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5}, {"HasItem", 6},
        {"FindWithName", 9}, {"Restore", 13}, {"Flush", 14}, {"Import", 15}, {"Open", none}, {"Save", none},
        {"Remove", none}}},
      {"FurnitureCfgCollection", NewDispatch<CFurnitureCfgCollection>(), {{"Remove", 8}, {"SaveWithDefault", 16}}},
      {"ReferenceCollection", NewDispatch<CReferenceCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"FindWithName", 4}, {"NewItem", none},
        {"Open", none}}},
      {"BuildingUtilizationCollection", NewDispatch<CBuildingUtilizationCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"Open", 4}, {"Save", 5}, {"NewItem", 6},
        {"RemoveAll", 7}, {"BuildingUtilizationGroups", 8}, {"GetWithNameV", 9}, {"RoomConfigs", 10},
        {"Remove", 11}, {"HasItem", 12}, {"Restore", 13}, {"Flush", 14}, {"Import", 15}, {"FindWithName", 16},
        {"SaveWithDefault", 18}}},
      {"BuildingUtilizationGroupCollection", NewDispatch<CBuildingUtilizationGroupCollection>(),
       {{"Open", 4}, {"Remove", 11}, {"HasItem", 12}, {"Import", 15}}},
      {"ConfigParameterCollection", NewDispatch<CConfigParameterCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 6}, {"RemoveAll", 7}, {"Remove", 8},
        {"FindWithName", 9}, {"Open", none}, {"Save", none}, {"Restore", none}, {"Flush", none},
        {"Import", none}}},
      {"ReferenceLocationCollection", NewDispatch<CReferenceLocationCollection>(),
       {{"RemoveAll", 7}, {"CountDefault", 8}, {"GetDefaultAt", 9}, {"ResetDefault", 10}, {"Remove", 11},
        {"HasItem", 12}, {"FindWithName", 16}, {"SaveEx", 17}}},
      {"RoomConfigCollection", NewDispatch<CRoomConfigCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"FindWithName", 4}, {"NewItem", 6}, {"RemoveAll", 7},
        {"Remove", 11}, {"HasItem", 12}, {"Open", none}, {"Save", none}, {"Restore", none}, {"Flush", none},
        {"Import", none}}},
      {"ProjectWizardCollection", NewDispatch<CProjectWizardCollection>(), wizards},
      {"RadiatorConfigCollection", NewDispatch<CRadiatorConfigCollection>(),
       {{"Count", 1}, {"FindWithName", 9}, {"Remove", none}, {"HasItem", none}}},
      {"WatersystemConfigCollection", NewDispatch<CWatersystemConfigCollection>(),
       {{"HasItem", 8}, {"Remove", 9}, {"FindWithName", 16}, {"Import", 15}}},
      {"LightFixtureConfigCollection", NewDispatch<CLightFixtureConfigCollection>(),
       {{"Remove", 8}, {"FindWithName", 9}, {"HasItem", none}}},
      {"ElectricalFixtureConfigCollection", NewDispatch<CElectricalFixtureConfigCollection>(),
       {{"Remove", 8}, {"FindWithName", 9}, {"HasItem", none}}},
      {"ConversiontermConfigCollection", NewDispatch<CConversiontermConfigCollection>(),
       {{"HasItem", 8}, {"Remove", 9}, {"FindWithName", 16}}},
      {"SystemConfigCollection", NewDispatch<CSystemConfigCollection>(),
       {{"Open", 4}, {"Save", 5}, {"HasItem", 8}, {"Remove", 9}, {"FindWithName", 16}}},
      {"TotalEmittanceCollection", NewDispatch<CTotalEmittanceCollection>(), common},
      {"EffortConfigCollection", NewDispatch<CEffortConfigCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5}, {"HasItem", 6},
        {"FindWithName", 9}, {"FindWithParam", 10}, {"Restore", 13}, {"Flush", 14}, {"Import", 15},
        {"Open", none}, {"Save", none}, {"Remove", none}}},
      {"BoilerConfigCollection", NewDispatch<CBoilerConfigCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"Open", 4}, {"Save", 5}, {"NewItem", 6},
        {"RemoveAll", 7}, {"BurnerConfigs", 8}, {"FindWithName", 9}, {"Restore", 13}, {"Flush", 14},
        {"Import", 15}, {"HasItem", none}, {"Remove", none}}},
      {"BurnerConfigCollection", NewDispatch<CBurnerConfigCollection>(), common},
      {"EnergySourceConfigCollection", NewDispatch<CEnergySourceConfigCollection>(),
       {{"RemoveAll", 7}, {"EnergySourceGroups", 8}, {"FindWithName", 9}, {"Import", 15}, {"Remove", 16},
        {"SaveWithDefault", 18}, {"HasItem", none}}},
      {"EnergySourceGroupCollection", NewDispatch<CEnergySourceGroupCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 9},
        {"Open", none}, {"Save", none}, {"Remove", none}, {"Restore", none}}},
      {"NameCollection", NewDispatch<CNameCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"Open", 4}, {"Save", 5}, {"NewItem", 6},
        {"RemoveAll", 7}, {"HasItem", 8}, {"Restore", 9}, {"Flush", 10}, {"Import", 11}, {"FindWithName", 12},
        {"Remove", none}}},
      {"Plz2TryCollection", NewDispatch<CPlz2TryCollection>(),
       {{"GetWithPlz", 1}, {"Open", 2}, {"Save", 3}, {"Count", none}}},
      {"MBusManufacturerCollection", NewDispatch<CMBusManufacturerCollection>(),
       {{"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 6}, {"Remove", 7}, {"Restore", 8}, {"Flush", 9},
        {"Open", none}, {"Save", none}, {"Import", none}}},
      {"MBusDeviceCollection", NewDispatch<CMBusDeviceCollection>(),
       {{"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 6}, {"Remove", 7}, {"Open", none}, {"Restore", none}}},
      {"MBusTelegramCollection", NewDispatch<CMBusTelegramCollection>(),
       {{"NewItem", 4}, {"Remove", 7}, {"Flush", none}, {"Import", none}}},
      {"MBusValueCollection", NewDispatch<CMBusValueCollection>(),
       {{"FindWithName", 6}, {"Remove", 7}, {"FindWithType", 8}, {"Save", none}}},
      {"SMSCommunicationChannelCollection", NewDispatch<CSMSCommunicationChannelCollection>(),
       {{"NewItem", 4}, {"RemoveAll", 5}, {"FindWithName", 6}, {"Remove", 7}, {"Open", none}, {"Save", none},
        {"Restore", none}, {"Flush", none}, {"Import", none}}},
      {"EMailCommunicationChannelCollection", NewDispatch<CEMailCommunicationChannelCollection>(),
       {{"NewItem", 4}, {"Remove", 7}, {"Open", none}, {"Import", none}}},
      {"ReportCommunicationChannelCollection", NewDispatch<CReportCommunicationChannelCollection>(),
       {{"NewItem", 4}, {"Remove", 7}, {"Save", none}, {"Flush", none}}},
      {"CostParameterCollection", NewDispatch<CCostParameterCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 4}, {"HasItem", 5}, {"Remove", 6},
        {"RemoveAll", 7}, {"Name", 8}, {"CountCollection", 9}, {"GetCollectionAt", 10}, {"NewCollection", 11},
        {"RemoveCollection", 12}, {"GetCollectionWithName", 13}, {"FindCollectionWithName", 14}, {"Open", 15},
        {"Save", 16}, {"Restore", 17}, {"Flush", 18}, {"FindWithName", 19}, {"Import", none}}},
      {"UsageDefaultCollection", NewDispatch<CUsageDefaultCollection>(),
       {{"Count", 1}, {"GetAt", 2}, {"GetWithName", 3}, {"NewItem", 6}, {"RemoveAll", 7}, {"FindWithName", 9},
        {"Remove", 11}, {"HasItem", 12}, {"Open", none}, {"Save", none}, {"Restore", none}}},
  };
  // A class that could not be created stops the test here, because the lookups below use the
  // object directly.
  for (const Row& row : rows) {
    ASSERT_TRUE(row.object) << row.cls;
    for (const auto& [member, dispid] : row.members)
      EXPECT_EQ(DispidOf(row.object.get(), member), dispid) << row.cls << "." << member;
  }
  // No member answers to 17 on the usage catalogue.
  DISPPARAMS noArgs{nullptr, nullptr, 0, 0};
  // On this collection 17 is a gap between FindWithName at 16 and SaveWithDefault at 18, while
  // ReferenceLocationCollection has SaveEx there. Calling by number goes around the name lookup,
  // so this proves that Invoke itself turns the number down.
  Variant result;
  EXPECT_EQ(rows[11].object->Invoke(17, IID_NULL, 0, DISPATCH_METHOD, &noArgs, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

// Checks the help strings that object browsers show, read from the type information of live
// objects.
TEST(PresettoFamilies, HelpStringsOfEachKind) {
  // A member of MEMBERID_NIL asks for the help string of the interface itself, any other number
  // for that of the member.
  struct Case {
    ComPtr<IDispatch> object;
    MEMBERID member;
    const char* doc;
  };
  // The wording is mixed even inside one interface: on the room configuration 31 starts with
  // "Eigenschaft" and 32 with "property". The strings therefore have to be listed one by one and
  // cannot be built from the member name. The interface name may also differ from the class, as
  // with EnergySourceGroup, whose interface is IZelEnergySourceConfigGroup.
  const Case cases[] = {
      {NewDispatch<CRoomConfig>(), MEMBERID_NIL, "IZelRoomConfig-Schnittstelle"},
      {NewDispatch<CRoomConfig>(), 1, "Eigenschaft Name"},
      {NewDispatch<CRoomConfig>(), 31, "Eigenschaft StandardCoolingloadTemperature"},
      {NewDispatch<CRoomConfig>(), 32, "property NormConfigType"},
      {NewDispatch<CRoomConfig>(), 49, "property DeltaThetaI"},
      {NewDispatch<CRoomConfig>(), 50, "Eigenschaft SetpointCoolingTemperature"},
      {NewDispatch<CRoomConfig>(), 55, "property OccupancyDensity"},
      {NewDispatch<CRoomConfig>(), 29, "Methode Copy"},
      {NewDispatch<CFurnitureCfg>(), 4, "Eigenschaft GraphicRepresentation"},
      {NewDispatch<CFurnitureCfg>(), 5, "property VolumeQuantity"},
      {NewDispatch<CFurnitureCfg>(), 9, "property AcousticProps"},
      {NewDispatch<CReferenceLocation>(), 8, "Eigenschaft TRY"},
      {NewDispatch<CReferenceCollection>(), MEMBERID_NIL, "IZelReferenceCollection-Schnittstelle"},
      {NewDispatch<CReferenceCollection>(), 2, "Methode GetAt"},
      {NewDispatch<CBuildingUtilizationCollection>(), 9, "Methode GetWithNameV"},
      {NewDispatch<CEnergySourceGroup>(), MEMBERID_NIL, "IZelEnergySourceConfigGroup-Schnittstelle"},
      {NewDispatch<CEnergySourceConfig>(), 18, "Methode Copy"},
  };
  for (const Case& c : cases) {
    ComPtr<ITypeInfo> info;
    // Index 0 is the one type description a dispatch interface offers.
    ASSERT_EQ(c.object->GetTypeInfo(0, 0, &info), S_OK);
    BSTR doc = nullptr;
    // Only the help string is wanted, and GetDocumentation accepts null for the other results. The
    // string it returns belongs to the caller.
    ASSERT_EQ(info->GetDocumentation(c.member, nullptr, &doc, nullptr, nullptr), S_OK) << c.doc;
    EXPECT_EQ(Take(doc), c.doc);
  }
}

// ------------------------------------------------------------ every family byte-exact
namespace {

// The depth must not be negative, since the cast would turn it into a huge length.
std::string Tabs(int depth) { return std::string(static_cast<std::size_t>(depth), '\t'); }

// What a nested object writes when it holds only initial values.
std::string Nested(const Row& row, int depth) {
  // Nested objects are not filled by these tests, so this is their text in a filled entry as well
  // as in an initial one. The opening and closing lines are written even when nothing stands
  // between them.
  const std::string open = Tabs(depth) + "<" + row.tag + ">\n";
  const std::string close = Tabs(depth) + "</" + row.tag + ">\n";
  std::string inner;
  // Adds one child element with the value 0, one tab deeper than the object's own tags.
  const auto zero = [&](const char* tag) {
    inner += Tabs(depth + 1) + "<" + tag + ">0</" + tag + ">\n";
  };
  // The acoustic values follow in this fixed order, seven lines in total; a different order would
  // fail the byte comparison.
  if (row.kind == K::Acoustic)
    for (const char* tag : {"A125HZ", "A250HZ", "A500HZ", "A1000HZ", "A2000HZ", "A4000HZ", "AW"}) zero(tag);
  // The kind Owned does not say which object is nested, so this one is recognised by its tag. At
  // depth 2 the result is the GEOLOCATION line with two tabs, three zero lines with three tabs,
  // and the closing line with two. An owned object with another tag gives just its two tag lines.
  if (std::string(row.tag) == "GEOLOCATION")
    for (const char* tag : {"LONGITUDE", "LATITUDE", "ALTITUDE"}) zero(tag);
  return open + inner + close;
}

// The initial text of a text row (the table gives it quoted).
std::string InitialText(const Row& row) {
  // For "abc" the stored text has five characters, and substr(1, 3) leaves abc; for a pair of
  // quotes it has two, and substr(1, 0) leaves nothing. A value without quotes also counts as
  // empty. Only the outer quotes go, so an escape sequence would stay as spelled in the table.
  const std::string init = row.init;
  return init.size() >= 2 && init.front() == '"' ? init.substr(1, init.size() - 2) : "";
}

// The value a row is set to (or its initial value), and its text.
Variant ValueOf(const Row& row, bool set) {
  // The values are made from the dispid so that two fields of a family that got mixed up show
  // different contents. With dispid 5, text becomes s5 & <x>, a double 5.25 and an integer 50.
  // Yes/no fields cannot be told apart this way, as they are simply set to true.
  switch (row.kind) {
    case K::String:
    case K::Text:
    // A secret is handled like other text here, because its value can be read back from memory.
    // The characters & and < are there to force escaping in the file.
    case K::Secret: return Variant(set ? "s" + std::to_string(row.dispid) + " & <x>" : InitialText(row));
    // A quarter has an exact binary form, so the value survives the trip through text and can be
    // compared with ==.
    case K::Double: return Variant(set ? row.dispid + 0.25 : 0.0);
    // The initial number is parsed from the table text. The cast keeps the variant a 32-bit
    // integer, the only integer type that Same accepts.
    case K::Integer: return Variant(static_cast<LONG>(set ? row.dispid * 10 : std::atol(row.init)));
    case K::Bool:
    // The initial value of both kinds is taken to be false whatever the table text says.
    case K::Default: return Variant(set);
    // Nested objects have no plain value. The empty Variant would never compare equal in Same, so
    // callers filter these rows out with Settable first.
    default: return Variant();
  }
}
// The file form of what ValueOf puts, so the two functions must be changed together. With dispid 5
// the set texts are s5 &amp; &lt;x&gt; for strings, 5.25 for doubles, 50 for integers and 1 for
// yes/no fields.
std::string TextOf(const Row& row, bool set) {
  switch (row.kind) {
    case K::String:
    // The set value is given already escaped, but the initial text is used as it stands, which
    // fits only as long as no initial value contains markup characters.
    case K::Text: return set ? "s" + std::to_string(row.dispid) + " &amp; &lt;x&gt;" : InitialText(row);
    case K::Secret: return "";  // kept in memory, written empty
    // The text is joined from the whole number and .25, because std::to_string on a double would
    // give six decimals, 5.250000 instead of 5.25.
    case K::Double: return set ? std::to_string(row.dispid) + ".25" : "0";
    case K::Integer: return std::to_string(set ? row.dispid * 10 : std::atol(row.init));
    case K::Bool:
    case K::Default: return set ? "1" : "0";
    default: return "";
  }
}
// Whether the test sets a row through the interface (the groups of usages
// and energy sources are names set through a group object, tested on their
// own).
bool GroupLink(const Row& row) {
  // The links are recognised by property name. In the file they are ordinary elements holding a
  // name, and EntryText expects them with their initial text even when the other fields are set.
  return std::string(row.prop) == "BuildingUtilizationGroup" || std::string(row.prop) == "EnergySourceGroup";
}
// Nested objects are left out because ValueOf has no value for them, and group links because they
// take an object instead of a string.
bool Settable(const Row& row) { return row.kind != K::Owned && row.kind != K::Acoustic && !GroupLink(row); }

// Builds the expected element of one entry, with its children in table order and one tab deeper.
// The name goes in unchanged, so the caller has to pass it in the form the file shows, such as E
// ''1'' for a name entered with double quotes.
std::string EntryText(const Family& f, const char* item, const std::string& name, bool set, int depth) {
  std::string text = Tabs(depth) + "<" + item + " NAME=\"" + name + "\">\n";
  for (const Row& row : f.rows) {
    // What remains after taking out the group links are the owned and acoustic objects, which span
    // several lines.
    if (!Settable(row) && !GroupLink(row)) {
      text += Nested(row, depth + 1);
      continue;
    }
    // Combining the two conditions keeps a group link at its initial text while the rest of the
    // entry is expected with set values.
    const bool value = set && Settable(row);
    text += Tabs(depth + 1) + "<" + row.tag + ">" + TextOf(row, value) + "</" + row.tag + ">\n";
  }
  return text + Tabs(depth) + "</" + item + ">\n";
}

// Same type and value.
bool Same(const VARIANT& a, const VARIANT& b) {
  // The type has to match too, so an integer field that came back as the double 50.0 would fail
  // against the integer 50.
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    // The strings are compared by content, since two BSTRs with the same text are different
    // pointers.
    case VT_BSTR: return com::BstrToUtf8(a.bstrVal) == com::BstrToUtf8(b.bstrVal);
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_BOOL: return a.boolVal == b.boolVal;
    // Types outside these four count as different, and so do two empty variants. A read that
    // returned nothing can therefore not pass by accident.
    default: return false;
  }
}

// The flag is set before writing and is not put back, so the collection keeps it after the call.
std::string WriteAll(CZelCollectionImpl& c) {
  c.setWithDefault(true);
  return WritePart(c);
}

// One entry with every field set through the interface is written
// byte-exact and reads back to the same text; an element without children
// reads as the initial values and is written with every element.
template <class C>
void CheckFamily(const Family& f, const std::string& before = "") {
  SCOPED_TRACE(f.entry);
  // Owns the collection under test; the reference taken from it next is usable only while this
  // object lives.
  Made<C> made;
  CZelCollectionImpl& c = made.template Base<CZelCollectionImpl>();
  // The tags come from the collection itself, which is how families that share a field table, such
  // as the two wizards for spaces and storeys, still get their own expected text.
  const char* root = c.tags().rootTag;
  const char* item = c.tags().itemTag;
  // The name contains double quotes to exercise the quote rule along the way: each one is stored
  // as two apostrophes, so the file is expected to show E ''1''.
  ComPtr<IDispatch> entry = DispatchOf(c.CreateItem("E \"1\"", false));
  // An assertion leaves only this function, so the families after this one are still checked.
  ASSERT_TRUE(entry);
  for (const Row& row : f.rows) {
    if (!Settable(row)) continue;
    EXPECT_EQ(Put(entry.get(), row.dispid, ValueOf(row, true)), S_OK) << row.prop;
  }
  for (const Row& row : f.rows) {
    // Text rows are set above but not read back through the interface; the written text below
    // covers them. For secrets it is the other way round: the file holds them empty, so this loop
    // is the only place where their value is verified.
    if (!Settable(row) || row.kind == K::Text) continue;
    EXPECT_TRUE(Same(Get(entry.get(), row.dispid), ValueOf(row, true))) << row.prop;
  }
  // The optional text in before stands for elements that some collections write ahead of their
  // first entry.
  const std::string expected = Part(root, before + EntryText(f, item, "E ''1''", true, 1));
  EXPECT_EQ(WriteAll(c), expected);

  // A second, untouched collection reads the text, so nothing from the first can hide a field lost
  // in reading. Comparing the rewritten text covers the written fields together. Secrets make no
  // difference here, as both texts hold them empty.
  Made<C> again;
  CZelCollectionImpl& back = again.template Base<CZelCollectionImpl>();
  ASSERT_TRUE(zel::CXmlTreeBuilder(&back, "1.0").ReadDataString(expected));
  EXPECT_EQ(WriteAll(back), expected);

  Made<C> bare;
  CZelCollectionImpl& initial = bare.template Base<CZelCollectionImpl>();
  // The entry arrives with a name and no children, as a file lacking these fields would have it.
  // Reading must succeed and leave the fields at their initial values.
  ASSERT_TRUE(ReadPart(initial, std::string("<") + item + " NAME=\"E\"></" + item + ">\n"));
  ComPtr<IDispatch> fresh = DispatchOf(initial.ItemAt(0));
  for (const Row& row : f.rows) {
    // Text rows, nested objects and group links are skipped here as well; their initial state is
    // covered by the text comparison after the loop.
    if (!Settable(row) || row.kind == K::Text) continue;
    EXPECT_TRUE(Same(Get(fresh.get(), row.dispid), ValueOf(row, false))) << row.prop;
  }
  // Though nothing but the name was read, the output is expected to contain the full set of
  // elements, each with its initial value.
  EXPECT_EQ(WriteAll(initial), Part(root, before + EntryText(f, item, "E", false, 1)));
}

}  // namespace

TEST(PresettoFamilies, EveryFamilyWritesItsTableByteExactAndReadsItBack) {
  // The number must be the position in kFamilies of the family that the collection holds. The
  // trace set in CheckFamily names that family, which makes a wrong pairing visible in the failure
  // output.
  CheckFamily<CBuildingConstructionCollection>(kFamilies[0]);
  CheckFamily<CBuildingStateCollection>(kFamilies[1]);
  CheckFamily<CCharacteristicCollection>(kFamilies[2]);
  CheckFamily<CDocTypeCollection>(kFamilies[3]);
  CheckFamily<CFurnitureCfgCollection>(kFamilies[4]);
  CheckFamily<CGeoLocationCollection>(kFamilies[5]);
  // This collection writes its groups and room configurations before its own entries. Both are
  // empty here but still appear as an opening and a closing line.
  CheckFamily<CBuildingUtilizationCollection>(
      kFamilies[6], "\t<BUILDINGUTILIZATIONGROUPS>\n\t</BUILDINGUTILIZATIONGROUPS>\n\t<ROOMCONFIGS>\n\t</ROOMCONFIGS>\n");
  CheckFamily<CBuildingUtilizationGroupCollection>(kFamilies[7]);
  CheckFamily<CConfigParameterCollection>(kFamilies[8]);
  CheckFamily<CReferenceLocationCollection>(kFamilies[9]);
  CheckFamily<CRoomConfigCollection>(kFamilies[10]);
  CheckFamily<CUsageDefaultCollection>(kFamilies[11]);
  CheckFamily<CUserBehaviourCollection>(kFamilies[12]);
  CheckFamily<CSpaceWizardCollection>(kFamilies[13]);
  CheckFamily<CStoreyWizardCollection>(kFamilies[14]);
  CheckFamily<CWorkspaceWizardCollection>(kFamilies[15]);
  CheckFamily<CProjectWizardCollection>(kFamilies[16]);
  CheckFamily<CRadiatorConfigCollection>(kFamilies[17]);
  CheckFamily<CWatersystemConfigCollection>(kFamilies[18]);
  CheckFamily<CLightFixtureConfigCollection>(kFamilies[19]);
  CheckFamily<CElectricalFixtureConfigCollection>(kFamilies[20]);
  CheckFamily<CConversiontermConfigCollection>(kFamilies[21]);
  CheckFamily<CTotalEmittanceCollection>(kFamilies[22]);
  CheckFamily<CSystemConfigCollection>(kFamilies[23]);
  CheckFamily<CEffortConfigCollection>(kFamilies[24]);
  // Burner configurations are kept inside the boiler catalogue and come first in its text.
  CheckFamily<CBoilerConfigCollection>(kFamilies[25], "\t<BURNERCONFIGS>\n\t</BURNERCONFIGS>\n");
  CheckFamily<CBurnerConfigCollection>(kFamilies[26]);
  CheckFamily<CEnergySourceConfigCollection>(kFamilies[27], "\t<ENERGYSOURCEGROUPS>\n\t</ENERGYSOURCEGROUPS>\n");
  // The entries of the name catalogue are of the class SimpleName, so the names of the collection
  // and of its family differ here.
  CheckFamily<CNameCollection>(kFamilies[28]);
  CheckFamily<CMBusManufacturerCollection>(kFamilies[29]);
  CheckFamily<CMBusDeviceCollection>(kFamilies[30]);
  CheckFamily<CMBusTelegramCollection>(kFamilies[31]);
  CheckFamily<CMBusValueCollection>(kFamilies[32]);
  CheckFamily<CEMailCommunicationChannelCollection>(kFamilies[33]);
  CheckFamily<CReportCommunicationChannelCollection>(kFamilies[34]);
  CheckFamily<CSMSCommunicationChannelCollection>(kFamilies[35]);
  CheckFamily<CCostParameterCollection>(kFamilies[36]);
}

// A family without fields, and so not part of kFamilies. It is tested through its typed interface
// and a real file, where the other families are written to a string.
TEST(PresettoFamilies, WorkedExampleTwoBasementTypes) {
  Made<CBasementTypeCollection> made;
  ComPtr<IZelBasementTypeCollection> c = made.As<IZelBasementTypeCollection>();
  ComPtr<IZelBasementType> a, b;
  ASSERT_EQ(c->NewItem(Bstr("Keller"), &a), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("Teilkeller"), &b), S_OK);
  const std::string file = TestDir() + "/BasementTypes.cfg";
  Variant saved;
  // Success is reported twice, by the HRESULT and by the returned flag, and both are checked.
  ASSERT_EQ(c->Save(Bstr(file), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  // The entries keep the order in which they were added. An entry without children still gets its
  // closing tag on a line of its own and is not shortened to a single tag.
  EXPECT_EQ(ReadFile(file),
            kHeader + "<BASEMENTTYPES>\n\t<BASEMENTTYPE NAME=\"Keller\">\n\t</BASEMENTTYPE>\n"
                      "\t<BASEMENTTYPE NAME=\"Teilkeller\">\n\t</BASEMENTTYPE>\n</BASEMENTTYPES>\n");
}

// Checks that an element whose name differs from the table only in case, or is otherwise unknown,
// is passed over and leaves the field at its initial value.
TEST(PresettoFamilies, ElementNamesAreCaseSensitive) {
  struct Case {
    std::function<CZelCollectionImpl*()> make;
    // An empty body means that nothing is loaded and the entry left by an earlier case is read
    // again.
    std::string body;
    DISPID dispid;
    double expected;
  };
  // The collections live outside the cases because two cases share one of them, and because the
  // constructions are written out once more at the end.
  Made<CBuildingConstructionCollection> constructions;
  Made<CUserBehaviourCollection> behaviours;
  Made<CReferenceLocationCollection> locations;
  // The order counts: the last case has no body and reads field 3 of the location loaded just
  // before it, giving 3.5 from TA, while field 4 stayed at 0.0 as tam was not taken. For the user
  // behaviour both spellings are present, and only FNU counts, so the result is 2.5 and not 1.5.
  const Case cases[] = {
      {[&] { return &constructions.Base<CZelCollectionImpl>(); },
       "<BUILDINGCONSTRUCTION NAME=\"A\"><tau>1.5</tau></BUILDINGCONSTRUCTION>", 2, 0.0},
      {[&] { return &behaviours.Base<CZelCollectionImpl>(); },
       "<USERBEHAVIOUR NAME=\"A\"><fNU>1.5</fNU><FNU>2.5</FNU></USERBEHAVIOUR>", 2, 2.5},
      {[&] { return &locations.Base<CZelCollectionImpl>(); },
       "<REFERENCELOCATION NAME=\"A\"><tam>1.5</tam><TA>3.5</TA></REFERENCELOCATION>", 4, 0.0},
      {[&] { return &locations.Base<CZelCollectionImpl>(); }, "", 3, 3.5},
  };
  for (const Case& c : cases) {
    CZelCollectionImpl* collection = c.make();
    if (!c.body.empty()) {
      // The root element is called X here instead of the collection's own tag, and the read is
      // still expected to succeed.
      ASSERT_TRUE(zel::CXmlTreeBuilder(collection, "1.0").ReadDataString(Part("X", c.body + "\n")));
    }
    ComPtr<IDispatch> entry = DispatchOf(collection->ItemAt(0));
    // The dispids in the cases must belong to double fields, as the value is taken from dblVal
    // without looking at the type.
    Variant value = Get(entry.get(), c.dispid);
    EXPECT_EQ(value.dblVal, c.expected) << c.body;
  }
  // The skipped element is not written back.
  EXPECT_EQ(WriteAll(constructions.Base<CZelCollectionImpl>()).find("tau"), std::string::npos);
}

// A double quote in a name is stored as two apostrophes, and lookups apply the same change to the
// name they are given. Either spelling therefore means the same entry, both when searching and
// when testing for duplicates.
TEST(PresettoFamilies, TheQuoteRuleOnNewItemGetWithNameAndFindWithName) {
  Made<CDocTypeCollection> made;
  ComPtr<IZelDocTypeCollection> c = made.As<IZelDocTypeCollection>();
  ComPtr<IZelDocType> first, quoted, again, found;
  ASSERT_EQ(c->NewItem(Bstr("Plan"), &first), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("Plan \"A\""), &quoted), S_OK);
  BSTR name = nullptr;
  quoted->get_Name(&name);
  EXPECT_EQ(Take(name), "Plan ''A''");
  // The name is already in its stored form and equals that of the second entry, so it counts as a
  // duplicate and no entry is added.
  EXPECT_EQ(c->NewItem(Bstr("Plan ''A''"), &again), E_FAIL);
  EXPECT_EQ(c->GetWithName(Bstr("Plan \"A\""), &found), S_OK);
  // The lookup has to return the very object that NewItem gave out, not a copy of it.
  EXPECT_EQ(found.get(), quoted.get());
  Variant at;
  EXPECT_EQ(c->FindWithName(Bstr("Plan ''A''"), &at), S_OK);
  // Positions start at 0: Plan is at 0 and the quoted name at 1.
  EXPECT_EQ(at.lVal, 1);
  // Names are compared with regard to case, so plan does not match Plan. A name that is not found
  // is no error for FindWithName: the call succeeds and reports position -1.
  EXPECT_EQ(c->FindWithName(Bstr("plan"), &at), S_OK);
  EXPECT_EQ(at.lVal, -1);
}
