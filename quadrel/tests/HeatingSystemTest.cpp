// The heating system: the kinds table's New and Delete over its 34 rows,
// the refusals, the category lists and values, the file form with its
// thermal models, the copy into another building, and the device thermal
// models with their collection.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CHeatingSystem.h"
#include "CSpace.h"
#include "GeometrySupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/ComPtr.h"
#include "com/oleauto.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CategoryList;
using quadrel::CHeatingSystem;
using quadrel::CRootImpl;

// ------------------------------------------------------------ helpers
// The heating system's events, in order: the event and the name of the
// object it names (the device's or model's name).
class HeatingSink : public _IZelHeatingSystemEventsSink {
 public:
  // One text per event, such as "new device D1". Tests compare the whole vector, so a missing,
  // doubled or reordered event fails as surely as a wrong name.
  std::vector<std::string> seen;
  // The two value events pass no object, so just the fixed word is recorded for them.
  HRESULT OnNameChange(IDispatch*) override { return add("name", nullptr); }
  HRESULT OnDescriptionChange(IDispatch*) override { return add("description", nullptr); }
  HRESULT OnNewDevice(IDispatch*, IUnknown* device) override { return add("new device", device); }
  HRESULT OnDeleteDevice(IDispatch*, IUnknown* device) override { return add("delete device", device); }
  HRESULT OnNewThermalModel(IDispatch*, IDispatch* m) override { return add("new model", m); }
  HRESULT OnDeleteThermalModel(IDispatch*, IDispatch* m) override { return add("delete model", m); }
  HRESULT OnNewSimulation(IDispatch*, IZelSimulation* s) override { return add("new simulation", s); }
  HRESULT OnDeleteSimulation(IDispatch*, IZelSimulation* s) override { return add("delete simulation", s); }
  HRESULT OnNewSimulationResultSet(IDispatch*, IZelSimulationResultSet* r) override { return add("new set", r); }
  HRESULT OnDeleteSimulationResultSet(IDispatch*, IZelSimulationResultSet* r) override {
    return add("delete set", r);
  }

 private:
  // The object's name is read while the event is being delivered. For a delete event this means
  // that the object must still be able to answer when the event fires.
  HRESULT add(const char* what, IUnknown* object) {
    seen.push_back(std::string(what) + (object ? " " + NameOf(object) : ""));
    return S_OK;
  }
  // Reads the property Name by late binding, so one routine serves devices, thermal models,
  // simulations and result sets without knowing their interfaces. If a step fails it gives "?",
  // which then shows up in the compared text.
  static std::string NameOf(IUnknown* object) {
    ComPtr<IDispatch> d;
    if (FAILED(object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d)))) return "?";
    DISPID id = 0;
    // The name is a UTF-16 literal, cast to the character type that GetIDsOfNames expects.
    const char16_t* names[] = {u"Name"};
    if (FAILED(d->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(reinterpret_cast<const OLECHAR* const*>(names)), 1,
                                0, &id)))
      return "?";
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant v;
    if (FAILED(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return "?";
    return com::BstrToUtf8(v.bstrVal);
  }
};

// Calls a member by dispid with args (in call order).
HRESULT Invoke(IDispatch* d, DISPID id, std::vector<Variant> args, Variant* result) {
  // A dispatch call expects its arguments last to first: New with (name, space) has to travel as
  // [space, name]. The copies are plain VARIANT structures that own nothing; args keeps the
  // strings and pointers alive until the call returns.
  std::vector<VARIANT> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it);
  DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
}

// The argument holds a reference of its own. A null pointer still gives a VT_DISPATCH value with
// nothing in it, which is how the tests pass "no space" and a null device.
Variant DispatchArg(IDispatch* d) {
  Variant v;
  v.vt = VT_DISPATCH;
  v.pdispVal = d;
  if (d) d->AddRef();
  return v;
}

// Null gives an empty string, so a missing object shows as a failed comparison and not as a crash.
std::string RootId(const CRootImpl* object) { return object ? object->get_GlobalId().get() : std::string(); }

using qt::Id;

// A building with a storey, two spaces and a heating system whose events
// and the building's marks are recorded.
struct Plant {
  // The project is the first member and so is destroyed last, after the interfaces of the
  // building, the spaces and the heating system have been released.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelBuildingStorey> storey;
  ComPtr<IZelSpace> kitchen, hall;
  ComPtr<IZelHeatingSystem> heating;
  // Both recorders are held by raw pointer. The constructor takes a reference on each and the
  // destructor gives it back.
  HeatingSink* sink = new HeatingSink;
  qt::BuildingSink* marks = new qt::BuildingSink;

  // Each listener is connected after the objects it would report on exist, so a new Plant starts
  // with empty records. The checks are EXPECT because the ASSERT macros return from the function
  // and cannot be used in a constructor.
  Plant() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(0), &storey), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("Kueche").get(), storey.get(), &kitchen), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("Halle").get(), storey.get(), &hall), S_OK);
    EXPECT_EQ(building->NewHeatingSystem(Bstr("H").get(), &heating), S_OK);
    // This reference belongs to Plant and is independent of the connection, so the recorded events
    // stay readable for as long as the Plant lives.
    sink->AddRef();
    EXPECT_EQ(sink->Advise(heating.get()), S_OK);
    marks->AddRef();
    EXPECT_EQ(marks->Advise(building.get()), S_OK);
  }
  // The destructor body runs before the members are destroyed, so both listeners are disconnected
  // while the heating system and the building still exist.
  ~Plant() {
    sink->Unadvise();
    sink->Release();
    marks->Unadvise();
    marks->Release();
  }
  // Goes from the interface to the implementing class, for checks on members that the interface
  // does not offer.
  CHeatingSystem* system() { return static_cast<CHeatingSystem*>(heating.get()); }
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
  // Gives the base pointer that a device's get_Space() returns, so that the two can be compared
  // directly.
  static CRootImpl* Space(IZelSpace* s) { return static_cast<quadrel::CSpace*>(s); }
  // Forgets the events and marks seen so far.
  void clear() {
    sink->seen.clear();
    marks->seen.clear();
  }
  CRootImpl* product(const std::string& id) { return system()->products().withGlobalId(id); }
};

// ------------------------------------------------------------ the kinds table
struct KindRow {
  // The row is plain data taken from the device table at compile time, so that one parameterised
  // test can run over all classes.
  const char* className;
  // The part of the method name behind New and Delete: "HeatPump" stands for NewHeatPump and
  // DeleteHeatPump. The expected error texts are built from it.
  const char* stem;
  const char* tag;
  int newId;
  int deleteId;
  // Whether New takes a space as its second argument. A call must not pass one where this is
  // false.
  bool space;
  CategoryList listedBy;
  bool modelCheck;
  // The word the refusal texts of Delete use for the device, as in "unknown HeatGenerationDevice
  // pointer".
  const char* noun;
  // Checks the class of a created object. Being a function pointer, it lets rows of different
  // classes stand in one table.
  bool (*isExactly)(CRootImpl*);
};
// GoogleTest finds this overload by the argument's type and prints the class name for a failing
// row instead of the bytes of the structure.
void PrintTo(const KindRow& k, std::ostream* os) { *os << k.className; }

// A dynamic_cast that succeeds, which is also the case for a class derived from D.
template <class D>
bool IsExactly(CRootImpl* p) {
  return dynamic_cast<D*>(p) != nullptr;
}

// Builds one table row from the constants in DeviceRow<Class>. The macro's ending is pasted from
// the Space column of the device table, and the trailing comma makes the rows join up inside the
// initializer list.
#define QT_HEATING_ROW_Yes(Class)                                                                                \
  KindRow{#Class, quadrel::DeviceRow<quadrel::Class>::kStem, quadrel::DeviceRow<quadrel::Class>::kTag,           \
          quadrel::DeviceRow<quadrel::Class>::kNewDispid, quadrel::DeviceRow<quadrel::Class>::kDeleteDispid,     \
          quadrel::DeviceRow<quadrel::Class>::kSpaceArgument == quadrel::SpaceArgument::Yes,                     \
          quadrel::DeviceRow<quadrel::Class>::kListedBy, quadrel::DeviceRow<quadrel::Class>::kModelCheck,        \
          quadrel::DeviceRow<quadrel::Class>::kNoun, &IsExactly<quadrel::Class>},
// Yes and No share one body, since the row reads its space flag from the constant and not from the
// macro's name.
#define QT_HEATING_ROW_No QT_HEATING_ROW_Yes
// Classes whose Space column says None expand to nothing and so do not appear in the table.
#define QT_HEATING_ROW_None(Class)
// Includes the device table with a macro that turns each entry into a row, so a new device kind is
// tested without touching this code. The rows keep the table's order, on which the file test
// relies. As a static inside a function the vector is built on first use, in time for the test
// instantiation at start-up.
const std::vector<KindRow>& Rows() {
  static const std::vector<KindRow> rows = {
#define QUADREL_DEVICE(Class, Coclass, Itf, BaseItf, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone, Stem, NewId, DeleteId, Space, ...)                                     \
  QT_HEATING_ROW_##Space(Class)
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  };
  return rows;
}

// A new device of the row made through the system's dispatch interface.
ComPtr<IDispatch> NewOfRow(IZelHeatingSystem* system, const KindRow& row, const char* name, IZelSpace* space,
                           HRESULT expected = S_OK) {
  // The name goes first, and the space follows only where the row takes one; for other rows the
  // space argument is ignored. Callers can therefore pass a space for every row.
  std::vector<Variant> args{Variant(name)};
  if (row.space) args.push_back(DispatchArg(space));
  Variant result;
  EXPECT_EQ(Invoke(system, row.newId, args, &result), expected);
  // The ComPtr takes its own reference before result goes away. After a failed call the result
  // holds no object and the function returns null.
  ComPtr<IDispatch> device(result.vt == VT_DISPATCH ? result.pdispVal : nullptr);
  return device;
}

HRESULT DeleteOfRow(IZelHeatingSystem* system, const KindRow& row, IDispatch* device, Variant* deleted) {
  // A null device is allowed and reaches the method as an empty object argument, which the refusal
  // test needs.
  return Invoke(system, row.deleteId, {DispatchArg(device)}, deleted);
}

// The fixture has no state: each row builds its own Plant objects, so rows cannot influence one
// another.
class QuadrelHeatingKind : public ::testing::TestWithParam<KindRow> {};

// Takes one device kind through its whole life by dispatch id: created with a space, created
// without one, refused deletes, then the real delete. Events, marks and log lines are compared as
// complete lists, so side effects beyond the expected ones fail too.
TEST_P(QuadrelHeatingKind, NewAndDeleteFollowTheRow) {
  const KindRow& row = GetParam();
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Plant plant;
  Plant other;  // another building: its space is foreign, its devices unknown
  plant.clear();

  // New with a space of the building.
  ComPtr<IDispatch> device = NewOfRow(plant.heating.get(), row, "D1", plant.kitchen.get());
  ASSERT_NE(device.get(), nullptr);
  ASSERT_EQ(plant.system()->products().size(), 1u);
  CRootImpl* made = plant.system()->products()[0];
  // The dispatch id must lead to the right class. Two rows with swapped ids would still produce a
  // device, but this check would fail.
  EXPECT_TRUE(row.isExactly(made));
  auto* element = dynamic_cast<quadrel::CDistributionFlowElementImpl*>(made);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->get_Name().get(), "D1");
  EXPECT_EQ(element->getParentSystem(), static_cast<CRootImpl*>(plant.system()));
  // The kitchen was offered for every row; for kinds without a space argument NewOfRow leaves it
  // out and the device has no space.
  EXPECT_EQ(element->get_Space(), row.space ? Plant::Space(plant.kitchen.get()) : nullptr);
  // These three kinds get the building as their owner and the others get none. The condition is
  // written out by name, so a further kind that takes the building has to be added here.
  const bool takesBuilding = std::string(row.stem) == "FlowFitting" || std::string(row.stem) == "Tube" ||
                             std::string(row.stem) == "CirculatingFlowElement";
  EXPECT_EQ(element->get_Owner(), takesBuilding ? static_cast<CRootImpl*>(plant.impl()) : nullptr);
  // One event on the system and one mark on the building for one new device. Adding or removing a
  // device marks with 3, the value setters tested further down mark with 2.
  EXPECT_EQ(plant.sink->seen, std::vector<std::string>{"new device D1"});
  EXPECT_EQ(plant.marks->seen, std::vector<std::string>{"mark 3"});

  // A space of another building, or none: a device without space.
  if (row.space) {
    // A foreign space is no error: NewOfRow expects S_OK here, and the device is created but stays
    // without a space. The same holds for a null space.
    ComPtr<IDispatch> foreign = NewOfRow(plant.heating.get(), row, "D2", other.kitchen.get());
    ComPtr<IDispatch> none = NewOfRow(plant.heating.get(), row, "D3", nullptr);
    ASSERT_EQ(plant.system()->products().size(), 3u);
    // The later devices must not disturb the first one, which still stands in the kitchen.
    EXPECT_EQ(static_cast<quadrel::CElementImpl*>(element)->get_Space(), Plant::Space(plant.kitchen.get()));
    for (std::size_t i : {1u, 2u})
      EXPECT_EQ(dynamic_cast<quadrel::CElementImpl*>(plant.system()->products()[i])->get_Space(), nullptr);
  }

  // Delete: null, a device of another system, then the device itself.
  const std::string method = std::string("CHeatingSystem::Delete") + row.stem;
  plant.clear();
  // Reading the log also empties it, so the lines compared below are just those of the two refused
  // deletes.
  log.lines();
  Variant deleted;
  // Null and a device of another system are told apart: "invalid" for the one, "unknown" for the
  // other. Both fail with DISP_E_EXCEPTION, and the logged text is the error description with an
  // exclamation mark added.
  EXPECT_EQ(DeleteOfRow(plant.heating.get(), row, nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), method + " - invalid " + row.noun + " pointer");
  ComPtr<IDispatch> stranger = NewOfRow(other.heating.get(), row, "S", nullptr);
  EXPECT_EQ(DeleteOfRow(plant.heating.get(), row, stranger.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), method + " - unknown " + row.noun + " pointer");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 " + method + " - invalid " + row.noun + " pointer!",
                                                   "3 " + method + " - unknown " + row.noun + " pointer!"}));
  // There are 3 devices for a kind that takes a space and 1 for the others, so the size is
  // compared with its earlier value and not with a fixed number.
  const std::size_t before = plant.system()->products().size();
  ASSERT_EQ(DeleteOfRow(plant.heating.get(), row, device.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.vt, VT_BOOL);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(plant.system()->products().size(), before - 1);
  // Just the real delete is recorded: neither refusal fired an event or marked the building after
  // the clear above. The name D1 also shows that the device could still be asked while it was
  // being removed.
  EXPECT_EQ(plant.sink->seen, std::vector<std::string>{"delete device D1"});
  EXPECT_EQ(plant.marks->seen, std::vector<std::string>{"mark 3"});
}

// Adding 1 skips the leading C of the class name, so CHeatPump runs as the case HeatPump. The
// names must differ from each other and hold no characters that GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Kinds, QuadrelHeatingKind, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.className + 1); });

// New and Delete ids go into one map, so 34 rows need 68 different ids. emplace reports false for
// an id already present, and the message then names the row that came second.
TEST(QuadrelHeatingKinds, ThirtyFourRowsWithTheirOwnDispids) {
  EXPECT_EQ(Rows().size(), 34u);
  std::map<int, const char*> ids;
  for (const KindRow& r : Rows()) {
    EXPECT_TRUE(ids.emplace(r.newId, r.className).second) << r.className;
    EXPECT_TRUE(ids.emplace(r.deleteId, r.className).second) << r.className;
  }
}

// ------------------------------------------------------------ refusals
TEST(QuadrelHeatingSystem, DeleteTakesOnlyItsExactClass) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Plant plant;
  ComPtr<IZelHeatPump> pump;
  ASSERT_EQ(plant.heating->NewHeatPump(Bstr("P").get(), nullptr, &pump), S_OK);
  log.lines();
  Variant deleted;
  // The compiler accepts the heat pump for this parameter, so the refusal has to come from the
  // class comparison at run time. Delete methods are not interchangeable between a general kind
  // and a more special one.
  EXPECT_EQ(plant.heating->DeleteHeatGenerationDevice(pump.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CHeatingSystem::DeleteHeatGenerationDevice - unknown HeatGenerationDevice pointer!"});
  EXPECT_EQ(plant.system()->products().size(), 1u);
}

// Covers the deletes that are turned down although the device is known: an exchanger linked to a
// pump and a device used by a thermal model. It also shows the kind that is deleted all the same
// and how its model reacts.
TEST(QuadrelHeatingSystem, RefusesLinkedExchangerAndModelledDevice) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Plant plant;
  ComPtr<IZelHeatExchanger> exchanger;
  ComPtr<IZelHeatPump> pump;
  ASSERT_EQ(plant.heating->NewHeatExchanger(Bstr("X").get(), nullptr, &exchanger), S_OK);
  ASSERT_EQ(plant.heating->NewHeatPump(Bstr("P").get(), nullptr, &pump), S_OK);
  Variant added;
  // This link from the pump is what later protects the exchanger from being deleted.
  ASSERT_EQ(pump->AddHeatExchanger(exchanger.get(), &added), S_OK);
  ComPtr<IZelHeatBenefitTransferDevice> generic;
  ASSERT_EQ(plant.heating->NewHeatBenefitTransferDevice(Bstr("G").get(), &generic), S_OK);
  ComPtr<IZelRadiator> radiator;
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("R").get(), nullptr, &radiator), S_OK);
  ComPtr<IZelHeatingSystemThermalModel> model;
  ASSERT_EQ(plant.heating->NewHeatingSystemThermalModel(Bstr("M").get(), &model), S_OK);
  ComPtr<IZelHeatBenefitTransferDeviceThermalModel> onGeneric, onRadiator;
  // Both devices get a model, so the different outcomes below come from the kind of device and not
  // from the presence of a model.
  ASSERT_EQ(model->NewHeatBenefitTransferDeviceThermalModel(Bstr("m1").get(), generic.get(), &onGeneric), S_OK);
  ASSERT_EQ(model->NewHeatBenefitTransferDeviceThermalModel(Bstr("m2").get(), radiator.get(), &onRadiator), S_OK);
  plant.clear();
  log.lines();

  Variant deleted;
  // A device in use is refused gently: S_OK, false and a level 4 log line. An unknown pointer, in
  // contrast, gives DISP_E_EXCEPTION and a level 3 line. Callers must therefore read the returned
  // value as well as the result code.
  ASSERT_EQ(plant.heating->DeleteHeatExchanger(exchanger.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  ASSERT_EQ(plant.heating->DeleteHeatBenefitTransferDevice(generic.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"4 CHeatingSystem::DeleteHeatExchanger - HeatExchanger is associated with an "
                                      "other component and therfore can't be deleted!",
                                      "4 CHeatingSystem::DeleteHeatBenefitTransferDevice - HeatBenefitTransferDevice "
                                      "is used by a thermal model and therfore can't be deleted!"}));
  // A refusal leaves no trace: no event, no mark, and all four devices (X, P, G and R) are still
  // there.
  EXPECT_TRUE(plant.sink->seen.empty());
  EXPECT_TRUE(plant.marks->seen.empty());
  EXPECT_EQ(plant.system()->products().size(), 4u);

  // A radiator has no model check: it goes, and its model's link with it,
  // though the caller still holds the radiator.
  ASSERT_EQ(plant.heating->DeleteRadiator(radiator.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The model outlives its device. Its getter has to fail with a message instead of handing out
  // the device that left the system, even though the test's own reference keeps that device alive.
  ComPtr<IUnknown> linked;
  EXPECT_EQ(onRadiator->get_HeatBenefitTransferDevice(&linked), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CHeatBenefitTransferDeviceThermalModel::get_HeatBenefitTransferDevice - invalid heat transfer device "
            "pointer");
  std::ostringstream out;
  ASSERT_TRUE(static_cast<quadrel::CHeatBenefitTransferDeviceThermalModel*>(onRadiator.get())
                  ->streamElement(out, "HEATBENEFITTRANSFERDEVICETHERMALMODEL", 0));
  // The blank at the end of the search text matters: without it the search would also match the
  // model's own tag, which begins with the same letters.
  EXPECT_EQ(out.str().find("<HEATBENEFITTRANSFERDEVICE "), std::string::npos);

  // Without the thermal model the generic device can go.
  ASSERT_EQ(plant.heating->DeleteHeatingSystemThermalModel(model.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The check looks at the models present at the time of the call, so the device refused above can
  // be deleted now that its model is gone.
  ASSERT_EQ(plant.heating->DeleteHeatBenefitTransferDevice(generic.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
}

// ------------------------------------------------------------ lists and values
std::vector<std::string> IdsOf(IZelProductCollection* list) {
  // The ids come in list order, so a comparison with this vector checks both the contents and the
  // order.
  std::vector<std::string> ids;
  Variant count;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  for (LONG i = 0; i < count.lVal; ++i) {
    ComPtr<IUnknown> item;
    EXPECT_EQ(list->GetAt(Variant(i), &item), S_OK);
    ComPtr<IZelRoot> root;
    // The list hands out items as IUnknown; the id needs the root interface, which every listed
    // item is expected to answer.
    EXPECT_EQ(item->QueryInterface(IZelRoot::iid, reinterpret_cast<void**>(&root)), S_OK);
    ids.push_back(Id(root.get()));
  }
  return ids;
}

// Creates devices of several kinds and checks which list each one lands in. The lists divide them
// as 2 generators, 4 benefit devices and 1 storage device, together the 7 of the full list.
TEST(QuadrelHeatingSystem, CategoryListsFollowTheListedByColumn) {
  Plant plant;
  ComPtr<IZelLiquidOrGasFuelBoiler> boiler;
  ComPtr<IZelRadiator> radiator;
  ComPtr<IZelHeatPump> pump;
  ComPtr<IZelACSteamMoistener> steam;
  ComPtr<IZelACWaterMoistener> water;
  ComPtr<IZelColdGenerator> cold;
  ComPtr<IZelStorageDevice> storage;
  ASSERT_EQ(plant.heating->NewLiquidOrGasFuelBoiler(Bstr("B").get(), nullptr, &boiler), S_OK);
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("R").get(), nullptr, &radiator), S_OK);
  ASSERT_EQ(plant.heating->NewHeatPump(Bstr("P").get(), nullptr, &pump), S_OK);
  ASSERT_EQ(plant.heating->NewACSteamMoistener(Bstr("S").get(), nullptr, &steam), S_OK);
  ASSERT_EQ(plant.heating->NewACWaterMoistener(Bstr("W").get(), nullptr, &water), S_OK);
  ASSERT_EQ(plant.heating->NewColdGenerator(Bstr("C").get(), nullptr, &cold), S_OK);
  ASSERT_EQ(plant.heating->NewHeatStorageDevice(Bstr("T").get(), nullptr, &storage), S_OK);
  ComPtr<IZelProductCollection> generation, benefit, storageList, all;
  ASSERT_EQ(plant.heating->get_HeatGenerationProducts(&generation), S_OK);
  ASSERT_EQ(plant.heating->get_HeatBenefitTransferProducts(&benefit), S_OK);
  ASSERT_EQ(plant.heating->get_HeatStorageProducts(&storageList), S_OK);
  ASSERT_EQ(plant.heating->get_Products(&all), S_OK);
  // Within a list the order of creation is kept: the boiler was made before the pump, although a
  // radiator came in between.
  EXPECT_EQ(IdsOf(generation.get()), (std::vector<std::string>{Id(boiler.get()), Id(pump.get())}));
  EXPECT_EQ(IdsOf(benefit.get()), (std::vector<std::string>{Id(radiator.get()), Id(steam.get()),
                                                            Id(water.get()), Id(cold.get())}));
  EXPECT_EQ(IdsOf(storageList.get()), std::vector<std::string>{Id(storage.get())});
  EXPECT_EQ(IdsOf(all.get()).size(), 7u);
  // A list holds no device: one deleted and released leaves it.
  Variant deleted;
  ASSERT_EQ(plant.heating->DeleteHeatPump(pump.get(), &deleted), S_OK);
  // This drops the test's own reference to the pump. The list fetched before the delete is then
  // read again, so it must not run into a pointer to the deleted device.
  pump.reset();
  EXPECT_EQ(IdsOf(generation.get()), std::vector<std::string>{Id(boiler.get())});
}

TEST(QuadrelHeatingSystem, ValuesMarkAsTheirSettersSay) {
  Plant plant;
  plant.clear();
  // Setting 0 on a new system leaves no mark, while 0.5 below does.
  ASSERT_EQ(plant.heating->put_AirExchangeRate(Variant(0.0)), S_OK);
  // The scaling factor and the year of construction never mark the building here, not even when
  // the value really changes.
  ASSERT_EQ(plant.heating->put_ConsumptionScalingFactor(Variant(3.5)), S_OK);
  ASSERT_EQ(plant.heating->put_ConsumptionScalingFactor(Variant(3.5)), S_OK);
  ASSERT_EQ(plant.heating->put_YearOfConstruction(Variant("1998")), S_OK);
  EXPECT_TRUE(plant.marks->seen.empty());
  ASSERT_EQ(plant.heating->put_AirExchangeRate(Variant(0.5)), S_OK);
  ASSERT_EQ(plant.heating->put_VolumeDistribution(Variant(2.0)), S_OK);
  ASSERT_EQ(plant.heating->put_SystemTemperature(Bstr("70/55").get()), S_OK);
  ASSERT_EQ(plant.heating->put_SystemTemperature(Bstr("70/55").get()), S_OK);
  // Four setter calls but three marks: the second SystemTemperature repeats the text already
  // stored and counts as no change.
  EXPECT_EQ(plant.marks->seen, (std::vector<std::string>{"mark 2", "mark 2", "mark 2"}));
  EXPECT_EQ(plant.heating->put_AirExchangeRate(Variant("x")), DISP_E_TYPEMISMATCH);
  Variant v;
  ASSERT_EQ(plant.heating->get_ConsumptionScalingFactor(&v), S_OK);
  EXPECT_EQ(v.dblVal, 3.5);
  ASSERT_EQ(plant.heating->get_YearOfConstruction(&v), S_OK);
  // The year was set as the text "1998" and comes back as a whole number, so the setter converts
  // it before storing.
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 1998);
  // The system is already called "H", so this call fires nothing. The one "name" event below
  // belongs to the change to "H2".
  ASSERT_EQ(plant.heating->put_Name(Bstr("H").get()), S_OK);
  ASSERT_EQ(plant.heating->put_Name(Bstr("H2").get()), S_OK);
  ASSERT_EQ(plant.heating->put_Description(Bstr("d").get()), S_OK);
  EXPECT_EQ(plant.sink->seen, (std::vector<std::string>{"name", "description"}));
  // A new system has the scaling factor 1.
  ComPtr<IZelHeatingSystem> fresh;
  // A second system is needed for the start value, because the first one was set to 3.5 above.
  ASSERT_EQ(plant.building->NewHeatingSystem(Bstr("F").get(), &fresh), S_OK);
  ASSERT_EQ(fresh->get_ConsumptionScalingFactor(&v), S_OK);
  EXPECT_EQ(v.dblVal, 1.0);
}

// ------------------------------------------------------------ file form
// A heating system with one device of every kind in the kitchen where the
// kind takes a space, a heat pump linked to the exchanger, an assumption
// and a thermal model with two device models.
struct FullPlant : Plant {
  // These references keep every device alive and let tests pick one by the stem of its method,
  // such as "Radiator" or "Tube".
  std::map<std::string, ComPtr<IDispatch>> devices;  // by stem
  ComPtr<IZelHeatingSystemThermalModel> model;
  FullPlant() {
    // The devices are created in row order, which makes the product order equal to the table
    // order; the file test depends on this. Each device is named after its stem, so it can be
    // found again by name after reading.
    for (const KindRow& row : Rows()) devices[row.stem] = NewOfRow(heating.get(), row, row.stem, kitchen.get());
    ComPtr<IZelHeatPump> pump;
    // The map holds dispatch pointers, so the typed interface has to be asked for before a typed
    // method can be called.
    EXPECT_EQ(devices["HeatPump"]->QueryInterface(IZelHeatPump::iid, reinterpret_cast<void**>(&pump)), S_OK);
    ComPtr<IZelHeatExchanger> exchanger;
    EXPECT_EQ(devices["HeatExchanger"]->QueryInterface(IZelHeatExchanger::iid, reinterpret_cast<void**>(&exchanger)),
              S_OK);
    Variant added;
    // The link gives the file and copy tests a reference between two devices that they must
    // restore.
    EXPECT_EQ(pump->AddHeatExchanger(exchanger.get(), &added), S_OK);
    ComPtr<IZelParameter> assumption;
    EXPECT_EQ(heating->NewSimplifiedAssumption(Bstr("A").get(), &assumption), S_OK);
    EXPECT_EQ(heating->NewHeatingSystemThermalModel(Bstr("M").get(), &model), S_OK);
    // GetDeviceThermalModels is later asked for this process name, and for another one that no
    // model has.
    EXPECT_EQ(model->put_Process(Bstr("P1").get()), S_OK);
    ComPtr<IZelHeatBenefitTransferDeviceThermalModel> benefit;
    // The radiator's model is created first and the tube's second. The copy tests address them by
    // these positions, 0 and 1, so the order must stay.
    EXPECT_EQ(model->NewHeatBenefitTransferDeviceThermalModel(Bstr("mb").get(), devices["Radiator"].get(), &benefit),
              S_OK);
    EXPECT_EQ(benefit->put_TransferEfficiency(Variant(0.9)), S_OK);
    ComPtr<IZelHeatDistributionDeviceThermalModel> distribution;
    EXPECT_EQ(model->NewHeatDistributionDeviceThermalModel(Bstr("md").get(), devices["Tube"].get(), &distribution),
              S_OK);
    EXPECT_EQ(distribution->put_PercentageOfCoveredRequirement(Variant(0.25)), S_OK);
  }
};

// The building's element without its start line (the building's own id).
std::string BuildingBody(quadrel::CBuilding* building) {
  // Two buildings have different ids even when their contents agree. Cutting the text behind its
  // first line break removes the start tag with the id and makes the rest comparable byte for
  // byte.
  const std::string text = qt::Written(*building, "BUILDING");
  return text.substr(text.find('\n') + 1);
}
// ReadInto puts an element of its own around the text, so the closing building tag has to go or
// the tags would not match. The last occurrence is the building's own.
std::string Inner(const std::string& body) { return body.substr(0, body.rfind("</BUILDING>")); }

// Writes a building with all device kinds, reads the text into an empty building and writes that
// again. Equal text shows that ids, values and order survive; the checks after it show that links
// are real pointers again and not merely repeated text.
TEST(QuadrelHeatingSystemFile, RoundTripIsByteIdenticalAndRelinks) {
  FullPlant plant;
  const std::string first = BuildingBody(plant.impl());
  // Order: storage, exchanger, the others in product order, models last.
  const std::size_t storage = first.find("<STORAGEDEVICE ");
  const std::size_t exchanger = first.find("<HEATEXCHANGER ");
  const std::size_t boiler = first.find("<SOLIDFUELBOILER ");
  const std::size_t model = first.find("<HEATINGSYSTEMTHERMALMODEL ");
  ASSERT_NE(storage, std::string::npos);
  // The system's assumption is written as a PARAMETER, ahead of all devices.
  EXPECT_LT(first.find("<PARAMETER "), storage);
  EXPECT_LT(storage, exchanger);
  EXPECT_LT(exchanger, boiler);
  std::size_t previous = exchanger;
  // The remaining devices must follow each other in row order. Storage and exchanger are passed
  // over because they were written ahead of the rest.
  for (const KindRow& row : Rows()) {
    if (std::string(row.tag) == "STORAGEDEVICE" || std::string(row.tag) == "HEATEXCHANGER") continue;
    // The line break and two tabs fix the nesting depth, so a tag of the same name deeper down,
    // such as a reference inside a thermal model, is not taken for the device. The blank after the
    // tag keeps longer tags with the same beginning out.
    const std::size_t at = first.find(std::string("\n\t\t<") + row.tag + " ");  // the system's own
    EXPECT_LT(previous, at) << row.tag;
    previous = at;
  }
  EXPECT_LT(previous, model);
  ComPtr<IZelRoot> radiatorRoot;
  ASSERT_EQ(plant.devices["Radiator"]->QueryInterface(IZelRoot::iid, reinterpret_cast<void**>(&radiatorRoot)), S_OK);
  const std::string radiatorId = Id(radiatorRoot.get());
  // A model names its device by id in the REFERENCE attribute; the device itself is written once,
  // in the system's own list.
  EXPECT_NE(first.find("<HEATBENEFITTRANSFERDEVICE REFERENCE=\"" + radiatorId + "\"></HEATBENEFITTRANSFERDEVICE>"),
            std::string::npos);

  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> again;
  ASSERT_EQ(project->NewBuilding(Bstr("B").get(), &again), S_OK);
  auto* againImpl = static_cast<quadrel::CBuilding*>(again.get());
  // The listener is connected before the read, so the empty list further down shows that reading a
  // file does not mark the building as changed.
  auto* reading = new qt::BuildingSink;
  reading->AddRef();
  ASSERT_EQ(reading->Advise(again.get()), S_OK);
  ASSERT_TRUE(qt::ReadInto(againImpl, Inner(first)));
  reading->Unadvise();
  EXPECT_TRUE(reading->seen.empty());
  reading->Release();
  // The children's ids are part of the compared text, so reading must take them from the file and
  // not assign new ones.
  EXPECT_EQ(BuildingBody(againImpl), first);

  ComPtr<IZelHeatingSystem> read;
  ComPtr<IUnknown> any;
  // The system is fetched by type and name, as a client would do it, because the read created it
  // and the test holds no pointer to it.
  ASSERT_EQ(again->GetSystemAs(Bstr("HeatingSystem").get(), Bstr("H").get(), &any), S_OK);
  ASSERT_EQ(any->QueryInterface(IZelHeatingSystem::iid, reinterpret_cast<void**>(&read)), S_OK);
  auto* system = static_cast<CHeatingSystem*>(read.get());
  quadrel::CHeatPump* pump = nullptr;
  for (CRootImpl* p : system->products())
    if (auto* hp = dynamic_cast<quadrel::CHeatPump*>(p)) pump = hp;
  ASSERT_NE(pump, nullptr);
  // The exchanger must be linked to an object again; a pump that had kept just the id from the
  // file could still have written the same text.
  ASSERT_NE(pump->heatExchanger(), nullptr);
  EXPECT_TRUE(dynamic_cast<quadrel::CHeatExchanger*>(pump->heatExchanger()) != nullptr);
  EXPECT_EQ(pump->getParentSystem(), static_cast<CRootImpl*>(system));
  // Every read device stands in the read kitchen.
  for (CRootImpl* p : system->products())
    if (auto* e = dynamic_cast<quadrel::CElementImpl*>(p); e && e->get_Name().get() == "Radiator") {
      // The read kitchen is another object with the same id as the original, so ids are compared
      // here and not pointers.
      EXPECT_EQ(RootId(e->get_Space()), Id(plant.kitchen.get()));
    }

  // GetDeviceThermalModels: "" finds all, a process its model's, none.
  std::string radiator;
  // The lookup below wants the radiator's id. It is taken from the read system to show that the
  // models are found through the read devices.
  for (CRootImpl* p : system->products())
    if (dynamic_cast<quadrel::CRadiator*>(p)) radiator = RootId(p);
  for (auto [process, count] : std::vector<std::pair<const char*, LONG>>{{"", 1}, {"P1", 1}, {"P2", 0}}) {
    ComPtr<IZelHeatDeviceThermalModelCollection> found;
    // The system has two device models, but just one belongs to the radiator, so the count is 1
    // for the process P1 and 0 for P2.
    ASSERT_EQ(read->GetDeviceThermalModels(Bstr(radiator.c_str()).get(), Bstr(process).get(), &found), S_OK);
    Variant n;
    ASSERT_EQ(found->get_Count(&n), S_OK);
    EXPECT_EQ(n.lVal, count) << process;
  }
  ComPtr<IZelHeatDeviceThermalModelCollection> none;
  // An unknown device id is no error: the call succeeds and gives an empty collection, not a null
  // pointer.
  ASSERT_EQ(read->GetDeviceThermalModels(Bstr("nobody").get(), Bstr("").get(), &none), S_OK);
  Variant n;
  ASSERT_EQ(none->get_Count(&n), S_OK);
  EXPECT_EQ(n.lVal, 0);
}

TEST(QuadrelHeatingSystemFile, UnknownElementsAreSkippedAndReferencesKept) {
  Plant plant;
  // A hand-written system with three oddities: an unknown element with a known device inside it, a
  // benefit model that refers to a boiler, and a distribution model whose device does not exist.
  const std::string text =
      "<HEATINGSYSTEM ID=\"h1\"><FOO><RADIATOR ID=\"inner\"></RADIATOR></FOO>"
      "<SOLIDFUELBOILER ID=\"boiler\"><NAME>B</NAME></SOLIDFUELBOILER>"
      "<HEATINGSYSTEMTHERMALMODEL ID=\"m\"><HEATBENEFITTRANSFERDEVICETHERMALMODEL ID=\"dm\">"
      "<HEATBENEFITTRANSFERDEVICE REFERENCE=\"boiler\"></HEATBENEFITTRANSFERDEVICE>"
      "</HEATBENEFITTRANSFERDEVICETHERMALMODEL><HEATDISTRIBUTIONDEVICETHERMALMODEL ID=\"dd\">"
      "<HEATDISTRIBUTIONDEVICE REFERENCE=\"gone\"></HEATDISTRIBUTIONDEVICE>"
      "</HEATDISTRIBUTIONDEVICETHERMALMODEL></HEATINGSYSTEMTHERMALMODEL></HEATINGSYSTEM>";
  // The text is read into a building that already has the system H. The id h1 checked below
  // confirms that the lookup found the system just read.
  ASSERT_TRUE(qt::ReadInto(plant.impl(), text));
  ComPtr<IUnknown> any;
  ASSERT_EQ(plant.building->GetSystemAs(Bstr("HeatingSystem").get(), Bstr("").get(), &any), S_OK);
  ComPtr<IZelHeatingSystem> read;
  ASSERT_EQ(any->QueryInterface(IZelHeatingSystem::iid, reinterpret_cast<void**>(&read)), S_OK);
  auto* system = static_cast<CHeatingSystem*>(read.get());
  EXPECT_EQ(RootId(system), "h1");
  // The radiator inside FOO must not become a product: an unknown element is skipped together with
  // everything in it.
  ASSERT_EQ(system->products().size(), 1u);
  EXPECT_EQ(RootId(system->products()[0]), "boiler");
  // The benefit model holds the boiler, but its getter refuses it; the
  // unresolved reference is written back.
  auto* model = static_cast<quadrel::CHeatingSystemThermalModel*>((*system->thermalModels())[0]);
  auto& deviceModels = *model->deviceModels();
  ASSERT_EQ(deviceModels.size(), 2u);
  // The link was made by id alone, without regard to whether a boiler fits a benefit model. The
  // check of the kind comes later, in the getter.
  EXPECT_EQ(RootId(deviceModels[0]->device()), "boiler");
  ComPtr<IUnknown> device;
  auto* benefit = static_cast<quadrel::CHeatBenefitTransferDeviceThermalModel*>(deviceModels[0]);
  EXPECT_EQ(benefit->get_HeatBenefitTransferDevice(&device), DISP_E_EXCEPTION);
  // The missing device gives a null pointer and not a failed read; its id is still kept, as the
  // written text shows.
  EXPECT_EQ(deviceModels[1]->device(), nullptr);
  const std::string written = qt::Written(*system, "HEATINGSYSTEM");
  EXPECT_NE(written.find("<HEATDISTRIBUTIONDEVICE REFERENCE=\"gone\"></HEATDISTRIBUTIONDEVICE>"), std::string::npos);
  // The boiler is used by the model: it cannot be deleted.
  ComPtr<IZelSolidFuelBoiler> boiler;
  ASSERT_EQ(system->products()[0]->get_GlobalId().get(), "boiler");
  // Turns the implementing object into the interface pointer that the Delete method takes.
  ASSERT_EQ(quadrel::HandOut(dynamic_cast<quadrel::CSolidFuelBoiler*>(system->products()[0]), &boiler), S_OK);
  Variant deleted;
  ASSERT_EQ(read->DeleteSolidFuelBoiler(boiler.get(), &deleted), S_OK);
  // The model protects the boiler even though its own getter refuses to hand it out: what counts
  // is the link, not the fitting kind.
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
}

// ------------------------------------------------------------ copy
// Two devices of a system may share an id (a file can hold such): the copy
// links each pump and device model to the copy of its own device, not to
// the copy of another device of the same id.
TEST(QuadrelHeatingSystemCopy, RelinksToTheCopyOfTheSameDeviceWhenIdsRepeat) {
  FullPlant plant;
  auto& from = plant.system()->products();
  // The argument is a null pointer that carries nothing but a type: decltype(kind) is the class to
  // search for. The result is the position of the first device of that class, or size() when there
  // is none, which the ASSERT_LT checks catch.
  auto indexOfKind = [&](auto* kind) {
    for (std::size_t i = 0; i < from.size(); ++i)
      if (dynamic_cast<decltype(kind)>(from[i]) != nullptr) return i;
    return from.size();
  };
  const std::size_t firstExchanger = indexOfKind(static_cast<quadrel::CHeatExchanger*>(nullptr));
  const std::size_t firstRadiator = indexOfKind(static_cast<quadrel::CRadiator*>(nullptr));
  ASSERT_LT(firstExchanger, from.size());
  ASSERT_LT(firstRadiator, from.size());
  ComPtr<IZelHeatExchanger> exchanger;
  ASSERT_EQ(plant.heating->NewHeatExchanger(Bstr("X2").get(), nullptr, &exchanger), S_OK);
  ComPtr<IZelRadiator> radiator;
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("R2").get(), nullptr, &radiator), S_OK);
  // The positions are remembered now, because after the ids are made equal a search by id could no
  // longer tell the two devices apart.
  const long secondExchanger = from.indexOf(static_cast<quadrel::CHeatExchanger*>(exchanger.get()));
  const long secondRadiator = from.indexOf(static_cast<quadrel::CRadiator*>(radiator.get()));
  ASSERT_GE(secondExchanger, 0);
  ASSERT_GE(secondRadiator, 0);
  // Both exchangers now share one id, and so do both radiators. A copy that restored its links by
  // looking up the id could find the first device, whereas the links below are set to the second.
  from[static_cast<std::size_t>(secondExchanger)]->set_GlobalId(RootId(from[firstExchanger]));
  from[static_cast<std::size_t>(secondRadiator)]->set_GlobalId(RootId(from[firstRadiator]));
  // The pump and the benefit model move to the second devices.
  quadrel::CHeatPump* pump = nullptr;
  for (CRootImpl* p : from)
    if (auto* hp = dynamic_cast<quadrel::CHeatPump*>(p)) pump = hp;
  ASSERT_NE(pump, nullptr);
  // Links straight to the second exchanger by pointer, since its id is no longer unique.
  pump->linkExchanger(from[static_cast<std::size_t>(secondExchanger)]);
  auto* model = static_cast<quadrel::CHeatingSystemThermalModel*>((*plant.system()->thermalModels())[0]);
  ASSERT_EQ(model->deviceModels()->size(), 2u);
  (*model->deviceModels())[0]->setDevice(dynamic_cast<quadrel::CDistributionFlowElementImpl*>(from[static_cast<std::size_t>(secondRadiator)]));

  CHeatingSystem* copy = CHeatingSystem::clone(*plant.system(), plant.impl());
  ASSERT_NE(copy, nullptr);
  ComPtr<IZelHeatingSystem> held(static_cast<IZelHeatingSystem*>(copy));
  // The ComPtr added its own reference to the one clone returned. Dropping clone's leaves held as
  // the owner, so the copy goes away at the end of the test.
  static_cast<IZelHeatingSystem*>(copy)->Release();  // the clone's reference is held
  auto& to = copy->products();
  ASSERT_EQ(to.size(), from.size());
  quadrel::CHeatPump* copiedPump = nullptr;
  for (CRootImpl* p : to)
    if (auto* hp = dynamic_cast<quadrel::CHeatPump*>(p)) copiedPump = hp;
  ASSERT_NE(copiedPump, nullptr);
  // Devices keep their position in the copy, so an equal position means the copy of the same
  // device. Comparing ids would prove nothing here.
  EXPECT_EQ(to.indexOf(copiedPump->heatExchanger()), secondExchanger);
  auto* copiedModel = static_cast<quadrel::CHeatingSystemThermalModel*>((*copy->thermalModels())[0]);
  EXPECT_EQ(to.indexOf((*copiedModel->deviceModels())[0]->device()), secondRadiator);
}

// Copies a full system into a different building. The copy must be complete in itself: its pump,
// its exchanger and its device models may refer to the copied devices and not to the originals.
TEST(QuadrelHeatingSystemCopy, CopiesDevicesInPlaceAndRelinks) {
  FullPlant plant;
  Plant target;
  CHeatingSystem* copy = CHeatingSystem::clone(*plant.system(), target.impl());
  ASSERT_NE(copy, nullptr);
  ComPtr<IZelHeatingSystem> held(static_cast<IZelHeatingSystem*>(copy));
  static_cast<IZelHeatingSystem*>(copy)->Release();  // the clone's reference is held
  EXPECT_EQ(copy->get_Owner(), static_cast<CRootImpl*>(target.impl()));
  EXPECT_EQ(copy->get_Name().get(), "H");
  // The copy gets an id of its own, although its name is taken over unchanged.
  EXPECT_NE(RootId(copy), RootId(plant.system()));
  auto& from = plant.system()->products();
  auto& to = copy->products();
  ASSERT_EQ(from.size(), to.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    // Making one side a std::string compares the texts; two plain character pointers would be
    // compared by address.
    EXPECT_EQ(std::string(dynamic_cast<quadrel::CProductImpl*>(from[i])->productKind()),
              dynamic_cast<quadrel::CProductImpl*>(to[i])->productKind());
    EXPECT_EQ(dynamic_cast<quadrel::CDistributionFlowElementImpl*>(to[i])->getParentSystem(),
              static_cast<CRootImpl*>(copy));
    // The copy starts without spaces, because the original devices stand in rooms of the other
    // building. The call to copySpacesFrom further down fills them in.
    EXPECT_EQ(dynamic_cast<quadrel::CElementImpl*>(to[i])->get_Space(), nullptr);
  }
  quadrel::CHeatPump* pump = nullptr;
  for (CRootImpl* p : to)
    if (auto* hp = dynamic_cast<quadrel::CHeatPump*>(p)) pump = hp;
  ASSERT_NE(pump, nullptr);
  ASSERT_NE(pump->heatExchanger(), nullptr);
  // Finding the exchanger in the copy's own list shows that the pump was not left linked to the
  // original one.
  EXPECT_EQ(to.indexOf(pump->heatExchanger()) >= 0, true);
  // The device models point at the copies: the copied tube is in use.
  auto* model = static_cast<quadrel::CHeatingSystemThermalModel*>((*copy->thermalModels())[0]);
  // Position 1 is the model of the tube, the second one that FullPlant creates.
  ASSERT_EQ(model->deviceModels()->size(), 2u);
  EXPECT_GE(to.indexOf((*model->deviceModels())[1]->device()), 0);
  // The use check takes an id, so the id of the copied tube has to be known to the copied models
  // for the delete protection to work in the copy.
  EXPECT_TRUE(copy->isUsedByThermalModel(RootId((*model->deviceModels())[1]->device())));
  EXPECT_EQ(copy->assumptions()->size(), 1u);

  // The building's copy gives each copied device the copy of its space.
  copy->copySpacesFrom(*plant.system(), [&](CRootImpl* space) {
    // The function translates a room of the source into one of the target and gives null for a
    // room it does not know. The kitchen is mapped to the hall on purpose: a copy that kept the
    // old pointer or searched for a kitchen would fail.
    return space == Plant::Space(plant.kitchen.get()) ? Plant::Space(target.hall.get()) : nullptr;
  });
  for (std::size_t i = 0; i < to.size(); ++i) {
    // Devices without a room in the original must stay without one, so the expected value is
    // chosen device by device.
    const bool hadSpace = dynamic_cast<quadrel::CElementImpl*>(from[i])->get_Space() != nullptr;
    EXPECT_EQ(dynamic_cast<quadrel::CElementImpl*>(to[i])->get_Space(),
              hadSpace ? Plant::Space(target.hall.get()) : nullptr);
  }
}

// The radiator outlives its room. Deleting the room has to clear the pointer in the device, and
// the getter then answers S_OK with null.
TEST(QuadrelHeatingSystem, DeleteSpaceClearsTheDevicesSpace) {
  Plant plant;
  ComPtr<IZelRadiator> radiator;
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("R").get(), plant.kitchen.get(), &radiator), S_OK);
  Variant deleted;
  ASSERT_EQ(plant.building->DeleteSpace(plant.kitchen.get(), &deleted), S_OK);
  ASSERT_EQ(deleted.boolVal, VARIANT_TRUE);
  ComPtr<IZelSpace> space;
  ASSERT_EQ(radiator->get_Space(&space), S_OK);
  EXPECT_EQ(space.get(), nullptr);
}

TEST(QuadrelHeatingSystem, DevicesNameTheirSystemAndTheSiteCountsThem) {
  Plant plant;
  ComPtr<IZelSolidFuelBoiler> boiler;
  ComPtr<IZelRadiator> radiator;
  ComPtr<IZelTube> tube;
  ASSERT_EQ(plant.heating->NewSolidFuelBoiler(Bstr("B").get(), nullptr, &boiler), S_OK);
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("R").get(), nullptr, &radiator), S_OK);
  ASSERT_EQ(plant.heating->NewTube(Bstr("T").get(), nullptr, &tube), S_OK);
  ComPtr<IZelHeatingSystem> fromBoiler, fromRadiator, fromTube;
  // Three different device interfaces must lead to the same system, so the pointers are compared
  // with the one that created the devices.
  ASSERT_EQ(boiler->get_HeatingSystem(&fromBoiler), S_OK);
  ASSERT_EQ(radiator->get_HeatingSystem(&fromRadiator), S_OK);
  ASSERT_EQ(tube->get_HeatingSystem(&fromTube), S_OK);
  EXPECT_EQ(fromBoiler.get(), plant.heating.get());
  EXPECT_EQ(fromRadiator.get(), plant.heating.get());
  EXPECT_EQ(fromTube.get(), plant.heating.get());
  // A device made by its class has none.
  auto alone = qt::Make<quadrel::CRadiator, IZelRadiator>();
  ComPtr<IZelHeatingSystem> none;
  ASSERT_EQ(alone->get_HeatingSystem(&none), S_OK);
  EXPECT_EQ(none.get(), nullptr);

  // The site walks the heating system's devices.
  ComPtr<IZelSite> site;
  ASSERT_EQ(plant.building->get_Site(&site), S_OK);
  ComPtr<IZelEnergySource> gas;
  ASSERT_EQ(site->NewEnergySource(Bstr("GAS").get(), &gas), S_OK);
  ComPtr<IZelEnergySourceConsumptionRelationship> relationship;
  // This ties the boiler to the energy source. The radiator and the tube have no such link, so the
  // site counts 1 of the 3 devices.
  ASSERT_EQ(boiler->NewEnergySourceConsumptionRelationship(gas.get(), &relationship), S_OK);
  Variant count;
  ASSERT_EQ(site->CountProductsForEnergySource(gas.get(), &count), S_OK);
  EXPECT_EQ(count.lVal, 1);
}

// ------------------------------------------------------------ device models
TEST(QuadrelDeviceThermalModels, CollectionLookupsAndTheirTexts) {
  // Works on one list of three device models, on the radiators A and B and on the tube, and checks
  // each way of finding an entry along with its error texts. The positions 0, 1 and 2 follow from
  // the order of creation below.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Plant plant;
  ComPtr<IZelRadiator> a, b;
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("A").get(), nullptr, &a), S_OK);
  ASSERT_EQ(plant.heating->NewRadiator(Bstr("B").get(), nullptr, &b), S_OK);
  ComPtr<IZelTube> tube;
  ASSERT_EQ(plant.heating->NewTube(Bstr("T").get(), nullptr, &tube), S_OK);
  ComPtr<IZelHeatingSystemThermalModel> model;
  ASSERT_EQ(plant.heating->NewHeatingSystemThermalModel(Bstr("M").get(), &model), S_OK);
  ComPtr<IZelHeatBenefitTransferDeviceThermalModel> m0, m1, m2;
  ASSERT_EQ(model->NewHeatBenefitTransferDeviceThermalModel(Bstr("m0").get(), a.get(), &m0), S_OK);
  ASSERT_EQ(model->NewHeatBenefitTransferDeviceThermalModel(Bstr("m1").get(), b.get(), &m1), S_OK);
  ComPtr<IZelHeatDistributionDeviceThermalModel> m2d;
  ASSERT_EQ(model->NewHeatDistributionDeviceThermalModel(Bstr("m2").get(), tube.get(), &m2d), S_OK);
  ComPtr<IZelHeatDeviceThermalModelCollection> list;
  ASSERT_EQ(model->get_HeatDeviceThermalModels(&list), S_OK);
  // Empties the log, so that the comparison below sees just what the lookups write.
  log.lines();

  ComPtr<IUnknown> item;
  // The valid positions are 0 to 2; -1 and 3 are the nearest values outside and must both be
  // refused.
  for (LONG index : {-1L, 3L}) {
    EXPECT_EQ(list->GetAt(Variant(index), &item), DISP_E_EXCEPTION);
    EXPECT_EQ(qt::TakeErrorDescription(), "CHeatDeviceThermalModelCollection::GetAt - The collection is out of bound!");
  }
  ComPtr<IZelHeatDeviceThermalModelCollection> kind;
  // The filter wants the name of a model kind. "Radiator" names a device and is refused, with the
  // description ending in an exclamation mark and the log line not.
  EXPECT_EQ(list->GetHeatDeviceThermalModelAs(Bstr("Radiator").get(), &kind), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CHeatDeviceThermalModelCollection::GetElementAs - Invalid value for type!");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CHeatDeviceThermalModelCollection::GetElementAs - Invalid value for type"});
  ASSERT_EQ(list->GetHeatDeviceThermalModelAs(Bstr("HeatDistributionDeviceThermalModel").get(), &kind), S_OK);
  Variant n;
  ASSERT_EQ(kind->get_Count(&n), S_OK);
  // One of the three models is of the distribution kind, the one on the tube.
  EXPECT_EQ(n.lVal, 1);

  // The search goes by the id of the device that a model stands for, not by the model's own id:
  // the id of B leads to the model m1.
  ASSERT_EQ(list->GetWithDeviceId(Bstr(Id(b.get()).c_str()).get(), &item), S_OK);
  ComPtr<IUnknown> expected;
  // COM guarantees one fixed pointer per object for IUnknown alone. Both sides are therefore
  // compared as IUnknown, not through their other interfaces.
  ASSERT_EQ(m1->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&expected)), S_OK);
  EXPECT_EQ(item.get(), expected.get());
  Variant index;
  ASSERT_EQ(list->FindWithDeviceId(Bstr(Id(b.get()).c_str()).get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 1);
  ASSERT_EQ(list->IndexOf(m2d.get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 2);
  // A plain device model answers none of the four kinds.
  auto plain = qt::Make<quadrel::CHeatDeviceThermalModel, IZelHeatDeviceThermalModel>();
  // An object outside the list is no error for either search: IndexOf gives -1 and Exists gives
  // false.
  ASSERT_EQ(list->IndexOf(plain.get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  ASSERT_EQ(list->Exists(plain.get(), &index), S_OK);
  EXPECT_EQ(index.boolVal, VARIANT_FALSE);
  ComPtr<IZelHeatingSystemThermalModel> owner;
  // A device model made by its class has no thermal model above it. This getter then fails with a
  // description, unlike a device's get_HeatingSystem, which gives null.
  EXPECT_EQ(plain->get_HeatingSystemThermalModel(&owner), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CHeatDeviceThermalModel::get_HeatingSystemThermalModel - invalid thermal model pointer!");
  ASSERT_EQ(m0->get_HeatingSystemThermalModel(&owner), S_OK);
  EXPECT_EQ(owner.get(), model.get());
}


// ------------------------------------------------------------ heating-system thermal model
// A heating system with a boiler, a radiator, a storage device and a
// thermal model; a boiler of a second system.
struct ModelPlant : Plant {
  // Each kind of device model needs a device it accepts; these three cover transfer, benefit and
  // storage.
  ComPtr<IZelLiquidOrGasFuelBoiler> boiler;
  ComPtr<IZelRadiator> radiator;
  ComPtr<IZelStorageDevice> store;
  ComPtr<IZelHeatingSystemThermalModel> model;
  ComPtr<IZelHeatingSystem> other;
  ComPtr<IZelLiquidOrGasFuelBoiler> foreignBoiler;
  ModelPlant() {
    EXPECT_EQ(heating->NewLiquidOrGasFuelBoiler(Bstr("K").get(), kitchen.get(), &boiler), S_OK);
    EXPECT_EQ(heating->NewRadiator(Bstr("R").get(), kitchen.get(), &radiator), S_OK);
    EXPECT_EQ(heating->NewHeatStorageDevice(Bstr("S").get(), kitchen.get(), &store), S_OK);
    EXPECT_EQ(heating->NewHeatingSystemThermalModel(Bstr("M").get(), &model), S_OK);
    EXPECT_EQ(building->NewHeatingSystem(Bstr("H2").get(), &other), S_OK);
    // The second boiler stands in the same building and even in the same room. Its system is the
    // one difference, so a refusal can come from nothing else.
    EXPECT_EQ(other->NewLiquidOrGasFuelBoiler(Bstr("K2").get(), kitchen.get(), &foreignBoiler), S_OK);
    // The listeners of Plant were already connected while these objects were created, so the
    // records are emptied before a test starts.
    clear();
  }
};

// Follows the transfer and storage kinds from refused creation through values and lists to
// deletion, and pins down which refusals are logged and which are not.
TEST(QuadrelHeatingSystemThermalModel, TransferAndStorageKindsFollowTheirRows) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ModelPlant plant;
  log.lines();
  const std::string kNew = "CHeatingSystemThermalModel::NewHeatTransferDeviceThermalModel - ";
  ComPtr<IZelHeatTransferDeviceThermalModel> transfer;
  // A radiator answers none of the heat-transfer interfaces: no line.
  EXPECT_EQ(plant.model->NewHeatTransferDeviceThermalModel(Bstr("t").get(), plant.radiator.get(), &transfer),
            DISP_E_EXCEPTION);
  // A device of the wrong kind is "invalid" and is not logged, whereas a fitting device from
  // another system is "unknown" and is. The two messages must not be swapped.
  EXPECT_EQ(qt::TakeErrorDescription(), kNew + "invalid heat transfer device pointer");
  EXPECT_TRUE(log.lines().empty());
  // Another system's boiler: a level-4 line.
  EXPECT_EQ(plant.model->NewHeatTransferDeviceThermalModel(Bstr("t").get(), plant.foreignBoiler.get(), &transfer),
            DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), kNew + "unknown heat transfer device pointer");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 " + kNew + "unknown heat transfer device pointer!"});
  // A boiler is no storage device.
  ComPtr<IZelHeatStorageDeviceThermalModel> storage;
  // The storage method refuses the boiler with the wording "heat transfer device" too; the text is
  // compared exactly, so it must stay as it is.
  EXPECT_EQ(plant.model->NewHeatStorageDeviceThermalModel(Bstr("s").get(), plant.boiler.get(), &storage),
            DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CHeatingSystemThermalModel::NewHeatStorageDeviceThermalModel - invalid heat transfer device pointer");
  // None of the refused calls may mark the building; the two successful ones below mark it once
  // each.
  EXPECT_TRUE(plant.marks->seen.empty());

  ASSERT_EQ(plant.model->NewHeatTransferDeviceThermalModel(Bstr("t").get(), plant.boiler.get(), &transfer), S_OK);
  ASSERT_EQ(plant.model->NewHeatStorageDeviceThermalModel(Bstr("s").get(), plant.store.get(), &storage), S_OK);
  EXPECT_EQ(plant.marks->seen, (std::vector<std::string>{"mark 3", "mark 3"}));
  ComPtr<IUnknown> device, boilerUnknown, storeUnknown;
  ASSERT_EQ(transfer->get_HeatTransferDevice(&device), S_OK);
  // The getters hand out IUnknown, so the identity of the object is checked by asking the original
  // for its IUnknown as well.
  ASSERT_EQ(plant.boiler->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&boilerUnknown)), S_OK);
  EXPECT_EQ(device.get(), boilerUnknown.get());
  ASSERT_EQ(storage->get_HeatStorageDevice(&device), S_OK);
  ASSERT_EQ(plant.store->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&storeUnknown)), S_OK);
  EXPECT_EQ(device.get(), storeUnknown.get());
  // Values store without marks.
  plant.clear();
  ASSERT_EQ(transfer->put_MultiGeneratorSequence(Variant("3")), S_OK);
  Variant sequence;
  ASSERT_EQ(transfer->get_MultiGeneratorSequence(&sequence), S_OK);
  EXPECT_EQ(sequence.lVal, 3);
  // The text "x" cannot be converted. The call fails, and the 3 stored before must survive.
  EXPECT_NE(transfer->put_MultiGeneratorSequence(Variant("x")), S_OK);
  ASSERT_EQ(transfer->get_MultiGeneratorSequence(&sequence), S_OK);
  EXPECT_EQ(sequence.lVal, 3);
  EXPECT_TRUE(plant.marks->seen.empty());
  // Only the transfer kind in HeatTransferDeviceThermalModels.
  ComPtr<IZelHeatDeviceThermalModelCollection> transfers;
  ASSERT_EQ(plant.model->get_HeatTransferDeviceThermalModels(&transfers), S_OK);
  Variant count;
  ASSERT_EQ(transfers->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  // The boiler a model refers to cannot be deleted.
  Variant deleted;
  // The protection by a thermal model reaches this kind as well: S_OK with false, and the boiler
  // stays.
  ASSERT_EQ(plant.heating->DeleteLiquidOrGasFuelBoiler(plant.boiler.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  // A delete of the wrong kind finds nothing.
  log.lines();
  ComPtr<IZelHeatTransferDeviceThermalModel> storageAsTransfer;
  // The cast gets a storage model past the compiler's type check, so that the refusal at run time
  // can be tested. The method has to notice the wrong kind by itself, answers S_OK with false, and
  // writes the single log line compared below.
  ASSERT_EQ(plant.model->DeleteHeatTransferDeviceThermalModel(
                reinterpret_cast<IZelHeatTransferDeviceThermalModel*>(storage.get()), &deleted),
            S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  ASSERT_EQ(plant.model->DeleteHeatTransferDeviceThermalModel(transfer.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CHeatingSystemThermalModel::DeleteHeatTransferDeviceThermalModel - "
                                                  "unknown heat transfer device thermal model pointer!"});

  // The collection's GetAt names the thermal-model collection's class.
  ComPtr<IZelHeatingSystemThermalModelCollection> models;
  ASSERT_EQ(plant.heating->get_HeatingSystemThermalModels(&models), S_OK);
  ComPtr<IZelHeatingSystemThermalModel> none;
  // Reads the error's source as well as its text. The description names the class of the heating
  // system's collection, while the source must be the general thermal-model collection, without
  // "HeatingSystem" in it.
  EXPECT_EQ(models->GetAt(Variant(-1), &none), DISP_E_EXCEPTION);
  std::string source, description;
  ASSERT_TRUE(com::TakeErrorTexts(&source, &description));
  EXPECT_EQ(description, "CHeatingSystemThermalModelCollection::GetAt - index out of bound");
  EXPECT_TRUE(source.find("ThermalModelCollection") != std::string::npos ||
              source.find("4280220E") != std::string::npos)
      << source;
  EXPECT_EQ(source.find("HeatingSystem"), std::string::npos) << source;
}

// Follows simulations from creation through the file to deletion. The thermal model creates them,
// but their events are fired by the heating system, which is where the listener of Plant is
// connected.
TEST(QuadrelHeatingSystemThermalModel, SimulationsFireTheSystemsEventsAndRoundTrip) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ModelPlant plant;
  ComPtr<IZelHeatStorageDeviceThermalModel> storage;
  // The storage model is created before the transfer model. The file keeps this order, which is
  // checked further down.
  ASSERT_EQ(plant.model->NewHeatStorageDeviceThermalModel(Bstr("s").get(), plant.store.get(), &storage), S_OK);
  ComPtr<IZelHeatTransferDeviceThermalModel> transfer;
  ASSERT_EQ(plant.model->NewHeatTransferDeviceThermalModel(Bstr("t").get(), plant.boiler.get(), &transfer), S_OK);
  plant.clear();
  ComPtr<IZelSimulation> simulation;
  ASSERT_EQ(plant.model->NewSimulation(Bstr("Sim").get(), &simulation), S_OK);
  ComPtr<IZelSimulationResultSet> onStorage, onTransfer;
  // Each result set belongs to a simulation and to the device model it was computed for, so there
  // is one set on the storage model and one on the transfer model.
  ASSERT_EQ(plant.model->NewSimulationResultSet(Bstr("RS").get(), simulation.get(), storage.get(), &onStorage), S_OK);
  ASSERT_EQ(plant.model->NewSimulationResultSet(Bstr("RT").get(), simulation.get(), transfer.get(), &onTransfer),
            S_OK);
  EXPECT_EQ(plant.sink->seen, (std::vector<std::string>{"new simulation Sim", "new set RS", "new set RT"}));
  // Simulations and result sets do not mark the building, unlike new device models.
  EXPECT_TRUE(plant.marks->seen.empty());
  // A unit of no kind, none at all, a simulation of another model.
  ComPtr<IZelSimulationResultSet> refused;
  log.lines();
  // The radiator is a device and not a device model, so it is an unknown unit; a null pointer is
  // an invalid one. Both are logged at level 3.
  EXPECT_EQ(plant.model->NewSimulationResultSet(Bstr("X").get(), simulation.get(), plant.radiator.get(), &refused),
            DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CHeatingSystemThermalModel::NewSimulationResultSet - unknown simulating unit pointer");
  EXPECT_EQ(plant.model->NewSimulationResultSet(Bstr("X").get(), simulation.get(), nullptr, &refused),
            DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CHeatingSystemThermalModel::NewSimulationResultSet - invalid simulating unit pointer");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "3 CHeatingSystemThermalModel::NewSimulationResultSet - unknown simulating unit pointer!",
                             "3 CHeatingSystemThermalModel::NewSimulationResultSet - invalid simulating unit pointer!"}));
  // The unit is handed out as the device model.
  ComPtr<IUnknown> unit, transferUnknown;
  ASSERT_EQ(onTransfer->get_SimulatingUnit(&unit), S_OK);
  ASSERT_EQ(transfer->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&transferUnknown)), S_OK);
  EXPECT_EQ(unit.get(), transferUnknown.get());

  // The file: transfer kind written as HEATGENERATIONDEVICETHERMALMODEL,
  // simulations last; read and written again byte-identical.
  const std::string first = BuildingBody(plant.impl());
  const std::size_t generation = first.find("<HEATGENERATIONDEVICETHERMALMODEL ");
  const std::size_t storageAt = first.find("<HEATSTORAGEDEVICETHERMALMODEL ");
  const std::size_t simulationAt = first.find("<SIMULATION ");
  ASSERT_NE(generation, std::string::npos);
  ASSERT_NE(storageAt, std::string::npos);
  ASSERT_NE(simulationAt, std::string::npos);
  EXPECT_LT(storageAt, generation);
  EXPECT_LT(generation, simulationAt);
  EXPECT_NE(first.find("<HEATTRANSFERDEVICE REFERENCE=\"" + Id(plant.boiler.get()) + "\"></HEATTRANSFERDEVICE>"),
            std::string::npos);
  // The result set refers to its unit by the id of the device model, not by the id of the boiler
  // behind it.
  EXPECT_NE(first.find("<SIMULATINGUNIT REFERENCE=\"" + Id(transfer.get()) + "\""), std::string::npos);
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> again;
  ASSERT_EQ(project->NewBuilding(Bstr("B").get(), &again), S_OK);
  auto* againImpl = static_cast<quadrel::CBuilding*>(again.get());
  ASSERT_TRUE(qt::ReadInto(againImpl, Inner(first)));
  // The result sets contain references to device models of the same file, so equal text also needs
  // these links to be restored on reading.
  EXPECT_EQ(BuildingBody(againImpl), first);
  // The older element name is read as the transfer kind.
  std::string older = Inner(first);
  // Replaces the name in start and end tags alike. The loop ends because the new name does not
  // contain the old one.
  for (std::size_t at; (at = older.find("HEATGENERATIONDEVICETHERMALMODEL")) != std::string::npos;)
    older.replace(at, std::string("HEATGENERATIONDEVICETHERMALMODEL").size(), "HEATTRANSFERDEVICETHERMALMODEL");
  ComPtr<IZelBuilding> third;
  ASSERT_EQ(project->NewBuilding(Bstr("B").get(), &third), S_OK);
  ASSERT_TRUE(qt::ReadInto(static_cast<quadrel::CBuilding*>(third.get()), older));
  // The older name is accepted on reading but not written again: the output equals the first text,
  // with the present name.
  EXPECT_EQ(BuildingBody(static_cast<quadrel::CBuilding*>(third.get())), first);

  // Deleting the storage model drops its result sets without events.
  plant.clear();
  Variant deleted;
  // One of the two result sets belongs to this model and goes with it, which leaves 1 in the
  // simulation. Listeners hear nothing of the lost set; the building is marked once for the
  // deleted model.
  ASSERT_EQ(plant.model->DeleteHeatStorageDeviceThermalModel(storage.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  ComPtr<IZelSimulationResultSetCollection> sets;
  ASSERT_EQ(simulation->get_SimulationResultSets(&sets), S_OK);
  Variant count;
  ASSERT_EQ(sets->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  EXPECT_TRUE(plant.sink->seen.empty());
  EXPECT_EQ(plant.marks->seen, std::vector<std::string>{"mark 3"});
  // Result set and simulation deletes fire the system's events.
  ASSERT_EQ(plant.model->DeleteSimulationResultSet(onTransfer.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The remaining set was deleted just before, so each delete fires its own single event, the set
  // first and then the simulation.
  ASSERT_EQ(plant.model->DeleteSimulation(simulation.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(plant.sink->seen, (std::vector<std::string>{"delete set RT", "delete simulation Sim"}));
}

}  // namespace
