// Plant devices: the kinds table against the registered server, the XML
// round trip, the clone and the members of every device class, the texts
// of their failures and the links they keep.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CSpace.h"
#include "ConfigurationSupport.h"
#include "Devices.h"
#include "ProjectSupport.h"
#include "QuadrelClasses.h"
#include "TestClasses.h"
#include "com/coapi.h"
#include "testsupport/Regsvr.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;
using quadrel::CRootImpl;
using quadrel::DeviceFamily;

// ------------------------------------------------------------ helpers
// A stand-in for the building a device marks: it counts the marks.
class MarkCounter : public CRootImpl {
 public:
  void markModified(int n) override { marks.push_back(n); }
  std::vector<int> marks;
};

// A stand-in for the heating system: the products a device looks up.
class TestHost : public CRootImpl, public quadrel::CDeviceHost {
 public:
  CRootImpl* findProduct(std::string_view id) override {
    for (CRootImpl* p : products)
      if (p->get_GlobalId().get() == id) return p;
    return nullptr;
  }
  std::vector<CRootImpl*> products;
};

// A building of a project with two energy sources on its site and two
// spaces, and the system stand-in it owns: what a device links to.
struct Plant {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelSite> site;
  ComPtr<IZelEnergySource> gas, power;
  ComPtr<IZelSpace> kitchen, hall;
  TestHost system;

  Plant() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->get_Site(&site), S_OK);
    EXPECT_EQ(site->NewEnergySource(Bstr("GAS").get(), &gas), S_OK);
    EXPECT_EQ(site->NewEnergySource(Bstr("POWER").get(), &power), S_OK);
    kitchen = addSpace("Kueche");
    hall = addSpace("Halle");
    system.set_Owner(impl());
  }
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
  // A new space in the building's list (which holds a reference).
  ComPtr<IZelSpace> addSpace(const char* name) {
    ComPtr<IZelSpace> space;
    EXPECT_EQ(quadrel::CSpace::CreateInstance(&space), S_OK);
    quadrel::CSpace* s = Space(space.get());
    s->set_Name(name);
    s->set_Parent(impl());
    space->AddRef();
    impl()->spaces()->push_back(s);
    return space;
  }
  static quadrel::CSpace* Space(IZelSpace* space) { return static_cast<quadrel::CSpace*>(space); }
};

// The references of a COM object besides the caller's.
ULONG OtherReferences(IUnknown* object) {
  object->AddRef();
  return object->Release() - 1;
}

// A new device of class T held by its default interface.
template <class T>
struct Held {
  using Itf = typename quadrel::DeviceRow<T>::Itf;
  ComPtr<Itf> itf;
  T* device = nullptr;
  Held() {
    com::ComObject<T>* p = nullptr;
    EXPECT_EQ(com::ComObject<T>::CreateInstance(&p), S_OK);
    device = p;
    itf = static_cast<Itf*>(p);
  }
  // Takes over the one reference of a clone.
  explicit Held(T* adopted) : device(adopted) {
    itf = static_cast<Itf*>(adopted);
    if (adopted) static_cast<Itf*>(adopted)->Release();
  }
};

std::string Written(CRootImpl& device, const std::string& tag) {
  std::ostringstream out;
  EXPECT_TRUE(device.streamElement(out, tag, 0));
  return out.str();
}

// Calls a member of a dispatch interface by DISPID.
HRESULT Call(IDispatch* d, DISPID id, WORD kind, VARIANT* arg, VARIANT* result) {
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS dp{arg, kind == DISPATCH_PROPERTYPUT ? &named : nullptr, arg ? 1u : 0u,
                kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
  return d->Invoke(id, IID_NULL, 0, kind, &dp, result, nullptr, nullptr);
}

// The property members of a device interface whose get or put carries a
// text or a VARIANT (the values; not the objects it hands out).
template <class Itf>
std::vector<const com::MemberInfo*> ValueMembers(WORD kind) {
  std::vector<const com::MemberInfo*> out;
  const com::DispTable& t = Itf::dispTable;
  for (std::uint16_t i = 0; i < t.count; ++i) {
    const com::MemberInfo& m = t.members[i];
    if (m.kind != kind || m.paramCount != 1) continue;
    if (m.params[0].type == com::ArgType::Bstr || m.params[0].type == com::ArgType::Variant) out.push_back(&m);
  }
  return out;
}

// Puts a value that no new device has into every property: a text for a
// text, a whole number for a VARIANT (it converts to every value type).
template <class Itf>
void PutEveryValue(Itf* itf) {
  for (const com::MemberInfo* m : ValueMembers<Itf>(DISPATCH_PROPERTYPUT)) {
    Variant v = m->params[0].type == com::ArgType::Bstr ? Variant(("v" + std::to_string(m->dispid)).c_str())
                                                         : Variant(static_cast<int>(m->dispid) + 1);
    EXPECT_EQ(Call(itf, m->dispid, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK) << m->name;
  }
}

// Every value getter's result, as text (without the GlobalId when not
// withId).
template <class Itf>
std::vector<std::string> EveryValue(Itf* itf, bool withId = true) {
  std::vector<std::string> out;
  for (const com::MemberInfo* m : ValueMembers<Itf>(DISPATCH_PROPERTYGET)) {
    if (!withId && std::string_view(m->name) == "GlobalId") continue;
    Variant v;
    EXPECT_EQ(Call(itf, m->dispid, DISPATCH_PROPERTYGET, nullptr, &v), S_OK) << m->name;
    Variant text;
    EXPECT_EQ(VariantChangeType(&text, &v, 0, VT_BSTR), S_OK);
    out.push_back(std::string(m->name) + "=" + std::to_string(v.vt) + ":" + com::BstrToUtf8(text.bstrVal));
  }
  return out;
}

template <class Itf>
std::string Id(Itf* itf) {
  BSTR id = nullptr;
  EXPECT_EQ(itf->get_GlobalId(&id), S_OK);
  return qt::TakeText(id);
}

// ------------------------------------------------------------ the kinds table
struct Kind {
  const char* name;
  const char* tag;
  CLSID clsid;
  IID itf;
  IID base;
  DeviceFamily family;
  bool events;
  bool errorInfo;
  bool ownerClone;
  bool comparedDescription;
  ComPtr<IDispatch> (*make)();
  bool relationships;
  ComPtr<IDispatch> (*makeIn)(CRootImpl* system);
  void (*roundTrip)(const Kind&);
  void (*clone)(const Kind&);
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Write with every value put, two attributes and the owned child; read
// into a fresh device; write again: the same text, the same values.
template <class T>
void RoundTrip(const Kind& kind) {
  using Row = quadrel::DeviceRow<T>;
  Plant plant;
  Held<T> a;
  a.device->setParentSystem(&plant.system);
  PutEveryValue(a.itf.get());
  if constexpr (T::kSpace) a.device->set_Space(Plant::Space(plant.hall.get()));
  if constexpr (Row::kRelationships) {
    for (const char* channel : {"K&1", "K2"}) {
      ComPtr<IZelEnergySourceConsumptionRelationship> r;
      ASSERT_EQ(a.itf->NewEnergySourceConsumptionRelationship(plant.gas.get(), &r), S_OK);
      ComPtr<IZelDataSourceSet> consumption;
      ASSERT_EQ(r->get_Consumption(&consumption), S_OK);
      ASSERT_EQ(consumption->put_ChannelId(Bstr(channel).get()), S_OK);
      ASSERT_EQ(consumption->put_SingleValue(Variant(0.1)), S_OK);
      ASSERT_EQ(consumption->put_MonthlyValues(Bstr("1;2").get()), S_OK);  // not kept in a relationship line
    }
  }
  if constexpr (quadrel::DeviceRow<T>::kFamily != DeviceFamily::Burner &&
                quadrel::DeviceRow<T>::kFamily != DeviceFamily::Water &&
                quadrel::DeviceRow<T>::kFamily != DeviceFamily::Element) {
    for (const char* name : {"Hersteller", "Baujahr <alt> & \"neu\""}) {
      ComPtr<IZelParameter> p;
      ASSERT_EQ(a.itf->NewAdditionalAttribute(Bstr(name).get(), &p), S_OK);
      ASSERT_EQ(p->put_Value(Bstr("1,5").get()), S_OK);
    }
  }
  if constexpr (requires { a.device->child(); }) {
    ASSERT_EQ(a.device->child()->put_Name(Bstr("Kind").get()), S_OK);
  }
  quadrel::CDataSourceSet* value = nullptr;
  if constexpr (requires { a.device->profile(); }) value = a.device->profile();
  if constexpr (requires { a.device->consumption(); }) value = a.device->consumption();
  if (value != nullptr) {
    value->setType("Last & \"Profil\"");
    value->setChannelId("K<1>");
    value->setSingleValue(1.0 / 3.0);
    value->setMonthlyValues("1.5;2;3");
  }
  const std::string first = Written(*a.device, kind.tag);
  Held<T> b;
  b.device->setParentSystem(&plant.system);
  EXPECT_EQ(qt::ReadAndWrite(*b.device, kind.tag, first), first) << kind.name;
  EXPECT_EQ(EveryValue(b.itf.get()), EveryValue(a.itf.get())) << kind.name;
  EXPECT_EQ(Id(b.itf.get()), Id(a.itf.get()));
  EXPECT_EQ(b.device->get_Space(), a.device->get_Space()) << kind.name;
  if (quadrel::HasAttributes(kind.family)) {
    EXPECT_NE(first.find("<ADDITIONALATTRIBUTE"), std::string::npos) << kind.name;
  }
  if constexpr (T::kSpace) {
    EXPECT_NE(first.find("\t<SPACE REFERENCE=\"" + Plant::Space(plant.hall.get())->get_GlobalId().get() + "\">"),
              std::string::npos)
        << kind.name;
  }
  if constexpr (Row::kRelationships) {
    ASSERT_EQ(b.device->relationships()->size(), 2u);
    for (auto* r : b.device->relationships()->items())
      EXPECT_EQ(r->energySource(), static_cast<quadrel::CEnergySource*>(plant.gas.get()));
  }
  if (value != nullptr) {
    quadrel::CDataSourceSet* back = nullptr;
    if constexpr (requires { b.device->profile(); }) back = b.device->profile();
    if constexpr (requires { b.device->consumption(); }) back = b.device->consumption();
    EXPECT_EQ(back->monthlyValues(), "1.5;2;3");
    EXPECT_EQ(back->singleValue(), 1.0 / 3.0);
  }
}

// A clone: a new id, equal values, copies of the attributes with new ids,
// no parent system or space; the owner only for the owner-taking kinds;
// its own copy of the owned child.
template <class T>
void Clone(const Kind& kind) {
  Held<T> a;
  PutEveryValue(a.itf.get());
  if constexpr (requires { a.device->profile(); }) a.device->profile()->setType("Profil");
  if constexpr (requires { a.device->consumption(); }) a.device->consumption()->setType("Kaltwasser");
  MarkCounter owner, newOwner;
  TestHost system;
  a.device->set_Parent(&owner);
  a.device->setParentSystem(&system);
  a.device->set_Space(&owner);
  ComPtr<IZelParameter> attribute;
  if constexpr (quadrel::HasAttributes(quadrel::DeviceRow<T>::kFamily)) {
    ASSERT_EQ(a.itf->NewAdditionalAttribute(Bstr("Hersteller").get(), &attribute), S_OK);
  }

  Held<T> c(T::clone(*a.device, &newOwner));
  ASSERT_NE(c.device, nullptr) << kind.name;
  EXPECT_NE(Id(c.itf.get()), Id(a.itf.get()));
  EXPECT_EQ(EveryValue(c.itf.get(), false), EveryValue(a.itf.get(), false)) << kind.name;
  EXPECT_EQ(c.device->getParentSystem(), nullptr);
  EXPECT_EQ(c.device->get_Space(), nullptr);
  EXPECT_EQ(c.device->get_Owner(), kind.ownerClone ? &newOwner : nullptr) << kind.name;
  if constexpr (quadrel::HasAttributes(quadrel::DeviceRow<T>::kFamily)) {
    quadrel::CParameterCollection* copies = c.device->attributes();
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ((*copies)[0]->get_Name().get(), "Hersteller");
    EXPECT_NE((*copies)[0]->get_GlobalId().get(), Id(attribute.get()));
  }
  if constexpr (requires { a.device->child(); }) {
    ASSERT_NE(c.device->child(), nullptr);
    EXPECT_NE(c.device->child(), a.device->child());
    EXPECT_NE(c.device->child()->get_GlobalId().get(), a.device->child()->get_GlobalId().get());
  }
  if constexpr (quadrel::DeviceRow<T>::kRelationships) {
    EXPECT_EQ(c.device->relationships()->size(), 0u);
    EXPECT_NE(c.device->relationships(), a.device->relationships());
  }
  // The owned value with source: a separate set with equal values.
  quadrel::CDataSourceSet *from = nullptr, *to = nullptr;
  if constexpr (requires { a.device->profile(); }) from = a.device->profile(), to = c.device->profile();
  if constexpr (requires { a.device->consumption(); }) from = a.device->consumption(), to = c.device->consumption();
  if (from != nullptr) {
    ASSERT_NE(to, nullptr);
    EXPECT_NE(to, from);
    EXPECT_EQ(to->type(), from->type());
  }
}

template <class T>
ComPtr<IDispatch> MakeDispatch() {
  Held<T> held;
  return ComPtr<IDispatch>(held.itf.get());
}
// A new device of the given system.
template <class T>
ComPtr<IDispatch> MakeIn(CRootImpl* system) {
  Held<T> held;
  held.device->setParentSystem(system);
  return ComPtr<IDispatch>(held.itf.get());
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
#define QUADREL_DEVICE(Class, Coclass, Itf, Base, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone, ...)                                                               \
  Kind{#Class, Tag, Coclass::clsid, Itf::iid, Base::iid, DeviceFamily::Family, Events, ErrorInfo, OwnerClone,  \
       quadrel::DescriptionKind::Description == quadrel::DescriptionKind::Compared, &MakeDispatch<quadrel::Class>, \
       Relationships, &MakeIn<quadrel::Class>, &RoundTrip<quadrel::Class>, &Clone<quadrel::Class>},
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  };
  return kinds;
}

class QuadrelDeviceKind : public ::testing::TestWithParam<Kind> {};

TEST_P(QuadrelDeviceKind, WrittenAndReadBackTheSame) { GetParam().roundTrip(GetParam()); }
TEST_P(QuadrelDeviceKind, CloneCopiesValuesAndAttributesNotLinks) { GetParam().clone(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Devices, QuadrelDeviceKind, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuadrelDeviceKinds, ThirtyNineClasses) { EXPECT_EQ(Kinds().size(), 39u); }

// ------------------------------------------------------------ the registered server
std::string BinaryDir() {
  std::string dir = testsupport::BinaryDir();
  return dir.empty() ? HM_TEST_BINARY_DIR : dir;
}
int Regsvr(const std::vector<std::string>& args) { return testsupport::RunRegsvr(args, BinaryDir()); }

// Every ProgID creates its device, which answers its interface and every
// base through one pointer, and error information and events exactly as
// its row says.
TEST(QuadrelDeviceServer, EveryProgIdCreatesItsDeviceWithItsInterfaces) {
  ASSERT_EQ(Regsvr({HM_QUADREL_PATH}), 0);
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const quadrel::ClassRow* row = quadrel::FindClassRow(k.clsid);
    ASSERT_NE(row, nullptr);
    CLSID clsid{};
    ASSERT_EQ(com::ClsidFromProgId(row->registration.progId, clsid), S_OK);
    EXPECT_EQ(clsid, k.clsid);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1, IUnknown::iid, reinterpret_cast<void**>(&unknown)), S_OK);
    ComPtr<IUnknown> object;
    object.Attach(unknown);
    void* itf = nullptr;
    ASSERT_EQ(unknown->QueryInterface(k.itf, &itf), S_OK);
    static_cast<IUnknown*>(itf)->Release();
    std::vector<IID> bases = {IDispatch::iid};
    if (k.base != IDispatch::iid) bases.push_back(k.base);
    if (k.family == DeviceFamily::Central || k.family == DeviceFamily::Decentral)
      bases.push_back(IZelHeatGenerationDevice::iid);
    if (k.family != DeviceFamily::Burner && k.family != DeviceFamily::Water && k.family != DeviceFamily::Element)
      bases.push_back(IZelRoot::iid);
    for (const IID& base : bases) {
      void* p = nullptr;
      ASSERT_EQ(unknown->QueryInterface(base, &p), S_OK);
      EXPECT_EQ(p, itf);
      static_cast<IUnknown*>(p)->Release();
    }
    void* p = nullptr;
    EXPECT_EQ(SUCCEEDED(unknown->QueryInterface(ISupportErrorInfo::iid, &p)), k.errorInfo);
    if (p) static_cast<IUnknown*>(p)->Release();
    p = nullptr;
    EXPECT_EQ(SUCCEEDED(unknown->QueryInterface(IConnectionPointContainer::iid, &p)), k.events);
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  CLSID none{};
  EXPECT_NE(com::ClsidFromProgId("QUADREL.CombinedHeatPower.1", none), S_OK);
  EXPECT_EQ(Regsvr({"-u", HM_QUADREL_PATH}), 0);
}

// ------------------------------------------------------------ members
// Records the device events in order.
class DeviceSink : public _IZelHeatGenerationDeviceEventsSink {
 public:
  HRESULT OnNameChange(IZelHeatGenerationDevice*) override {
    events.push_back("name");
    return S_OK;
  }
  HRESULT OnDescriptionChange(IZelHeatGenerationDevice*) override {
    events.push_back("description");
    return S_OK;
  }
  std::vector<std::string> events;
};

HRESULT PutText(IDispatch* d, const char* member, const char* text) {
  Bstr name(member);
  OLECHAR* names[] = {name.get()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << member;
  Variant v(text);
  return Call(d, id, DISPATCH_PROPERTYPUT, &v, nullptr);
}

// Name compares and fires on a change in the heat generation classes;
// Description too unless the row stores it plainly; the other families
// store both and have no events.
TEST(QuadrelDeviceMembers, NameAndDescriptionEventsFollowTheRow) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    ComPtr<IDispatch> d = k.make();
    ComPtr<DeviceSink> sink(new DeviceSink);
    ASSERT_EQ(sink->Advise(d.get()) == S_OK, k.events);
    ASSERT_EQ(PutText(d.get(), "Name", "abc"), S_OK);
    ASSERT_EQ(PutText(d.get(), "Name", "abc"), S_OK);
    ASSERT_EQ(PutText(d.get(), "Name", "ABC"), S_OK);
    if (k.family != DeviceFamily::Burner && k.family != DeviceFamily::Element) {
      ASSERT_EQ(PutText(d.get(), "Description", "d"), S_OK);
      ASSERT_EQ(PutText(d.get(), "Description", "d"), S_OK);
    }
    std::vector<std::string> expected;
    if (k.events) expected = {"name", "name"};
    if (k.events && k.comparedDescription) expected.push_back("description");
    EXPECT_EQ(sink->events, expected);
    if (k.events) sink->Unadvise();
  }
}

// The value conversions: the automation conversion in the C locale,
// rounding half to even for whole numbers.
TEST(QuadrelDeviceMembers, ValuesConvertAndKeepTheOldValueOnFailure) {
  Held<quadrel::CHeatGenerationDevice> g;
  ASSERT_EQ(g.itf->put_YearOfConstruction(Variant("1998")), S_OK);
  EXPECT_EQ(g.device->m_YearOfConstruction.get(), 1998);
  EXPECT_EQ(g.itf->put_YearOfConstruction(Variant("x")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(g.device->m_YearOfConstruction.get(), 1998);
  ASSERT_EQ(g.itf->put_HeatOutput(Variant("12.5")), S_OK);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return g.itf->get_HeatOutput(v); }), 12.5);

  Held<quadrel::CSolarHeatingPlant> solar;
  ASSERT_EQ(solar.itf->put_OperatingHoursPerMonth(Variant(7.6)), S_OK);
  EXPECT_EQ(solar.device->m_OperatingHoursPerMonth.get(), 8);

  Held<quadrel::CTubeRegister> reg;
  for (auto [in, out] : {std::pair{2.5, 2}, {3.5, 4}}) {
    ASSERT_EQ(reg.itf->put_DesignTemperature(Variant(in)), S_OK);
    Variant v;
    ASSERT_EQ(reg.itf->get_DesignTemperature(&v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, out) << in;
  }

  Held<quadrel::CBurner> burner;
  ASSERT_EQ(burner.itf->put_HasRALMark(Variant(5)), S_OK);
  Variant mark;
  ASSERT_EQ(burner.itf->get_HasRALMark(&mark), S_OK);
  EXPECT_EQ(mark.vt, VT_BOOL);
  EXPECT_EQ(mark.boolVal, VARIANT_TRUE);
}

// The marking setters mark the owning building 2 on a change only; a
// device without owner marks nothing.
TEST(QuadrelDeviceMembers, MarkedSettersMarkTheOwnerOnAChangeOnly) {
  MarkCounter owner;
  Held<quadrel::CFlowFitting> fitting;
  fitting.device->set_Parent(&owner);
  ASSERT_EQ(fitting.itf->put_IsLockable(Variant(true)), S_OK);
  ASSERT_EQ(fitting.itf->put_IsLockable(Variant(true)), S_OK);
  EXPECT_EQ(owner.marks, std::vector<int>{2});

  Held<quadrel::CTube> tube;
  tube.device->set_Parent(&owner);
  owner.marks.clear();
  ASSERT_EQ(tube.itf->put_OutsideArea(Variant(0.0)), S_OK);
  EXPECT_TRUE(owner.marks.empty());
  ASSERT_EQ(tube.itf->put_ThermalRating(Variant(1.5)), S_OK);
  ASSERT_EQ(tube.itf->put_LengthQuantity(Variant(2.0)), S_OK);
  ASSERT_EQ(tube.itf->put_LengthQuantity(Variant(2.0)), S_OK);
  EXPECT_EQ(owner.marks, (std::vector<int>{2, 2}));

  Held<quadrel::CHeatDistributionDevice> loose;
  ASSERT_EQ(loose.itf->put_LengthQuantity(Variant(3.0)), S_OK);
  EXPECT_EQ(loose.device->m_LengthQuantity.get(), 3.0);

  // The fitting a hot-water device owns has no owner; the fitting of a
  // copy has the copy's owner.
  Held<quadrel::CLocalHotWaterSupplayDevice> device;
  owner.marks.clear();
  ComPtr<IZelFlowFitting> own;
  ASSERT_EQ(device.itf->get_FlowFitting(&own), S_OK);
  ASSERT_EQ(own->put_IsLockable(Variant(true)), S_OK);
  EXPECT_TRUE(owner.marks.empty());
  Held<quadrel::CLocalHotWaterSupplayDevice> copy(quadrel::CLocalHotWaterSupplayDevice::clone(*device.device, &owner));
  ComPtr<IZelFlowFitting> copied;
  ASSERT_EQ(copy.itf->get_FlowFitting(&copied), S_OK);
  EXPECT_NE(copied.get(), own.get());
  ASSERT_EQ(copied->put_IsLockable(Variant(false)), S_OK);
  EXPECT_EQ(owner.marks, std::vector<int>{2});
}

// ------------------------------------------------------------ texts
// DeleteAdditionalAttribute's two failures, without class name, for every
// class with attributes: a line with "!" at level 3, error information
// without, DISP_E_EXCEPTION; a same-named attribute of another device is
// not found.
TEST(QuadrelDeviceTexts, DeleteAdditionalAttributeFailures) {
  LogCapture log;
  Held<quadrel::CRadiator> other;
  ComPtr<IZelParameter> foreign;
  ASSERT_EQ(other.itf->NewAdditionalAttribute(Bstr("Hersteller").get(), &foreign), S_OK);
  for (const Kind& k : Kinds()) {
    if (!quadrel::HasAttributes(k.family)) continue;
    SCOPED_TRACE(k.name);
    ComPtr<IDispatch> d = k.make();
    ASSERT_EQ(PutText(d.get(), "Name", "x"), S_OK);
    Bstr name("DeleteAdditionalAttribute");
    OLECHAR* names[] = {name.get()};
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    Bstr attr("Hersteller");
    OLECHAR* newNames[] = {Bstr("NewAdditionalAttribute").get()};
    (void)newNames;
    for (auto [param, reason] : {std::pair<IDispatch*, const char*>{nullptr, "invalid"}, {foreign.get(), "unknown"}}) {
      Variant arg;
      arg.vt = VT_DISPATCH;
      arg.pdispVal = param;
      if (param) param->AddRef();
      Variant result;
      EXCEPINFO info{};
      DISPPARAMS dp{&arg, nullptr, 1, 0};
      EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, &info, nullptr), DISP_E_EXCEPTION);
      const std::string text = std::string("DeleteAdditionalAttribute - ") + reason + " pointer";
      EXPECT_EQ(com::BstrToUtf8(info.bstrDescription), text);
      SysFreeString(info.bstrDescription);
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrHelpFile);
      const auto lines = log.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "3 " + text + "!"), lines.end());
    }
  }
}

// The attribute events go to every sink of the device's list, in the order
// of connection, with the device and the parameter.
TEST(QuadrelDeviceTexts, AttributeEventsReachEverySinkInOrder) {
  struct ListSink : _IZelParameterCollectionEventsSink {
    ListSink(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
    HRESULT OnNewParameter(IUnknown* parent, IZelParameter* param) override { return note("new", parent, param); }
    HRESULT OnDeleteParameter(IUnknown* parent, IZelParameter* param) override { return note("delete", parent, param); }
    HRESULT note(const char* what, IUnknown* parent, IZelParameter* param) {
      log_.push_back(std::string(name_) + " " + what);
      parents.push_back(parent);
      params.push_back(param);
      return S_OK;
    }
    std::vector<std::string>& log_;
    const char* name_;
    std::vector<IUnknown*> parents;
    std::vector<IZelParameter*> params;
  };
  Held<quadrel::CHallHeating> h;
  ComPtr<IZelParameterCollection> list;
  ASSERT_EQ(h.itf->get_AdditionalAttributes(&list), S_OK);
  std::vector<std::string> order;
  ComPtr<ListSink> first(new ListSink(order, "a")), second(new ListSink(order, "b"));
  ASSERT_EQ(first->Advise(list.get()), S_OK);
  ASSERT_EQ(second->Advise(list.get()), S_OK);
  ComPtr<IZelParameter> p;
  ASSERT_EQ(h.itf->NewAdditionalAttribute(Bstr("n").get(), &p), S_OK);
  Variant deleted;
  ASSERT_EQ(h.itf->DeleteAdditionalAttribute(p.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(order, (std::vector<std::string>{"a new", "b new", "a delete", "b delete"}));
  IUnknown* device = static_cast<IZelHallHeating*>(h.device);
  for (ListSink* s : {first.get(), second.get()}) {
    EXPECT_EQ(s->parents, (std::vector<IUnknown*>{device, device}));
    EXPECT_EQ(s->params, (std::vector<IZelParameter*>{p.get(), p.get()}));
  }
  first->Unadvise();
  second->Unadvise();
}

// The heat pump's link to a heat exchanger of its heating system.
TEST(QuadrelDeviceTexts, HeatPumpLinksAnExchangerOfItsSystemOnly) {
  LogCapture log;
  TestHost system;
  Held<quadrel::CHeatPump> pump;
  Held<quadrel::CHeatExchanger> first, second, foreign;
  Held<quadrel::CRadiator> sameId;  // a product with an exchanger's id is no exchanger
  sameId.device->set_GlobalId(foreign.device->get_GlobalId().get());
  system.products = {pump.device, first.device, second.device, sameId.device};
  Variant r;
  // Without a system nothing is found.
  EXPECT_EQ(pump.itf->AddHeatExchanger(first.itf.get(), &r), DISP_E_EXCEPTION);
  pump.device->setParentSystem(&system);

  EXPECT_EQ(pump.itf->AddHeatExchanger(nullptr, &r), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CHeatPump::AddHeatExchanger - Invalid pointer of HeatExchanger");
  EXPECT_EQ(pump.itf->AddHeatExchanger(foreign.itf.get(), &r), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CHeatPump::AddHeatExchanger - HeatExchanger not found in heating system");
  EXPECT_EQ(pump.itf->RemoveHeatExchanger(&r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_FALSE);
  ComPtr<IZelHeatExchanger> linked;
  EXPECT_EQ(pump.itf->get_HeatExchanger(&linked), S_OK);
  EXPECT_EQ(linked.get(), nullptr);

  ASSERT_EQ(pump.itf->AddHeatExchanger(first.itf.get(), &r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  ASSERT_EQ(pump.itf->AddHeatExchanger(second.itf.get(), &r), S_OK);  // replaces
  ASSERT_EQ(pump.itf->get_HeatExchanger(&linked), S_OK);
  EXPECT_EQ(linked.get(), second.itf.get());
  ASSERT_EQ(pump.itf->HasHeatExchanger(&r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);

  // Written after the values, before the attributes; read back at once.
  ComPtr<IZelParameter> p;
  ASSERT_EQ(pump.itf->NewAdditionalAttribute(Bstr("a").get(), &p), S_OK);
  const std::string text = Written(*pump.device, "HEATPUMP");
  const std::string link = "\t<HEATEXCHANGER REFERENCE=\"" + Id(second.itf.get()) + "\"></HEATEXCHANGER>\n";
  ASSERT_NE(text.find(link), std::string::npos) << text;
  EXPECT_LT(text.find("</DESCRIPTION>"), text.find(link));
  EXPECT_LT(text.find(link), text.find("<ADDITIONALATTRIBUTE"));
  Held<quadrel::CHeatPump> back;
  back.device->setParentSystem(&system);
  EXPECT_EQ(qt::ReadAndWrite(*back.device, "HEATPUMP", text), text);
  EXPECT_EQ(back.device->heatExchanger(), second.device);

  ASSERT_EQ(pump.itf->RemoveHeatExchanger(&r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  // A reference to an exchanger not read yet is dropped with a line.
  Held<quadrel::CHeatPump> forward;
  forward.device->setParentSystem(&system);
  qt::ReadAndWrite(*forward.device, "HEATPUMP",
                   "<HEATPUMP ID=\"p\"><HEATEXCHANGER REFERENCE=\"later\"></HEATEXCHANGER></HEATPUMP>");
  EXPECT_EQ(forward.device->heatExchanger(), nullptr);
  const auto lines = log.lines();
  for (const char* line : {"3 CHeatPump::AddHeatExchanger - Invalid pointer of HeatExchanger",
                           "3 CHeatPump::AddHeatExchanger - HeatExchanger not found in heating system!",
                           "4 CHeatPump::RemoveHeatExchanger - no heat exchanger set!",
                           "4 CHeatPump::get_HeatExchanger - no heat exchanger associated!",
                           "3 CHeatPump::startElement - heatexchanger not found in product list!"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// ------------------------------------------------------------ file form
std::size_t At(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what << " in\n" << text;
  return at;
}

// Own values first, boiler values before heat-transfer values before the
// base values, then the attributes.
TEST(QuadrelDeviceFile, SolidFuelBoilerOrder) {
  Held<quadrel::CSolidFuelBoiler> b;
  ComPtr<IZelParameter> p;
  ASSERT_EQ(b.itf->NewAdditionalAttribute(Bstr("a").get(), &p), S_OK);
  const std::string text = Written(*b.device, "SOLIDFUELBOILER");
  const char* order[] = {"<FANTYPE>", "<TEMPERATUREHYSRERESIS>", "<INSTALLATIONAREA>", "<STANDBYEFFORT>",
                         "<TETA30>", "<RATEDPOWERSB>", "<HEATOUTPUT>", "<RATEDPOWER>", "<PLACEMENT>",
                         "<YEAROFCONSTRUCTION>", "<TYPE>", "<CATEGORIE>", "<NAME>", "<DESCRIPTION>",
                         "<ADDITIONALATTRIBUTE", "</SOLIDFUELBOILER>"};
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(At(text, order[i - 1]), At(text, order[i])) << order[i];
}

// The burner stands after the hall heating's values with its own id, and
// a read keeps that id; a second BURNER replaces the first, which is let
// go.
TEST(QuadrelDeviceFile, HallHeatingBurner) {
  Held<quadrel::CHallHeating> h;
  ComPtr<IZelBurner> own;
  ASSERT_EQ(h.itf->get_Burner(&own), S_OK);
  ASSERT_EQ(own->put_OperatingMode(Bstr("zweistufig").get()), S_OK);
  const std::string text = Written(*h.device, "HALLHEATING");
  const std::string burner = "\t<BURNER ID=\"" + Id(own.get()) + "\">\n\t\t<OPERATINGMODE>zweistufig</OPERATINGMODE>\n";
  EXPECT_LT(At(text, "\t<DESCRIPTION>"), At(text, burner));

  Held<quadrel::CHallHeating> back;
  ComPtr<IZelBurner> made;
  ASSERT_EQ(back.itf->get_Burner(&made), S_OK);
  qt::ReadAndWrite(*back.device, "HALLHEATING",
                   "<HALLHEATING ID=\"h\"><BURNER ID=\"b1\"><NAME>eins</NAME></BURNER>"
                   "<BURNER ID=\"b2\"><NAME>zwei</NAME></BURNER></HALLHEATING>");
  EXPECT_EQ(back.device->child()->get_GlobalId().get(), "b2");
  EXPECT_EQ(back.device->child()->get_Name().get(), "zwei");
  made->AddRef();
  EXPECT_EQ(made->Release(), 1u);  // only this test holds the burner made with the device
}

TEST(QuadrelDeviceFile, LocalHotWaterDeviceWritesOneFitting) {
  Held<quadrel::CLocalHotWaterSupplayDevice> d;
  const std::string text = Written(*d.device, "LOCALHOTWATERSUPPLAYDEVICE");
  const std::size_t first = At(text, "\t<FLOWFITTING ID=");
  EXPECT_EQ(text.find("<FLOWFITTING", first + 2), std::string::npos);
  EXPECT_LT(At(text, "\t<NUMDEVICES>"), first);
}

// Reading sets values without events or marks; links that find nothing
// are dropped.
TEST(QuadrelDeviceFile, ReadingFiresAndMarksNothing) {
  MarkCounter owner;
  Held<quadrel::CTubeRegister> reg;
  reg.device->set_Parent(&owner);
  ComPtr<DeviceSink> sink(new DeviceSink);
  ASSERT_EQ(sink->Advise(reg.itf.get()), S_OK);
  qt::ReadAndWrite(*reg.device, "TUBEREGISTER",
                   "<TUBEREGISTER ID=\"t\"><NAME>n</NAME><DESCRIPTION>d</DESCRIPTION>"
                   "<DESIGNTEMPERATURE>70</DESIGNTEMPERATURE><SPACE REFERENCE=\"s\"></SPACE>"
                   "<ADDITIONALATTRIBUTE ID=\"a\"><NAME>x</NAME></ADDITIONALATTRIBUTE></TUBEREGISTER>");
  EXPECT_EQ(reg.device->m_DesignTemperature.get(), 70);
  EXPECT_EQ(reg.device->get_Name().get(), "n");
  EXPECT_EQ(reg.device->get_Space(), nullptr);
  EXPECT_EQ(reg.device->attributes()->size(), 1u);
  EXPECT_TRUE(sink->events.empty());
  EXPECT_TRUE(owner.marks.empty());
  sink->Unadvise();

  Held<quadrel::CFlowFitting> fitting;
  fitting.device->set_Parent(&owner);
  qt::ReadAndWrite(*fitting.device, "FLOWFITTING",
                   "<FLOWFITTING ID=\"f\"><ISLOCKABLE>1</ISLOCKABLE><LENGTHQUANTITY>3</LENGTHQUANTITY></FLOWFITTING>");
  EXPECT_TRUE(fitting.device->m_IsLockable.get());
  EXPECT_TRUE(owner.marks.empty());
}

// The water transfer device's consumption line: written in every case,
// read with the leading number of SINGLEVALUE; attributes are skipped.
TEST(QuadrelDeviceFile, WaterTransferConsumption) {
  struct Case {
    const char* single;
    double value;
  };
  for (const Case& c : {Case{"12.5", 12.5}, Case{"", 0.0}, Case{"12x", 12.0}}) {
    Held<quadrel::CWaterTransferDevice> w;
    const std::string element = std::string("<WATERTRANSFERDEVICE ID=\"w\"><NAME>n</NAME>") +
                                "<CONSUMPTION CHANNELID=\"K1\" SINGLEVALUE=\"" + c.single +
                                "\" TYPE=\"Kaltwasser\"></CONSUMPTION>"
                                "<ADDITIONALATTRIBUTE ID=\"a\"><NAME>x</NAME></ADDITIONALATTRIBUTE>"
                                "</WATERTRANSFERDEVICE>";
    const std::string text = qt::ReadAndWrite(*w.device, "WATERTRANSFERDEVICE", element);
    EXPECT_EQ(w.device->consumption()->singleValue(), c.value) << c.single;
    std::ostringstream line;
    line << "\t<CONSUMPTION CHANNELID=\"K1\" SINGLEVALUE=\"" << c.value
         << "\" MONTHLYVALUES=\"\" TYPE=\"Kaltwasser\"></CONSUMPTION>\n";
    EXPECT_NE(text.find(line.str()), std::string::npos) << text;
    EXPECT_EQ(text.find("ADDITIONALATTRIBUTE"), std::string::npos);
  }
}

// The fluid-moving device's profile line stands after the values; a
// second PROFILE replaces the first.
TEST(QuadrelDeviceFile, FluidMovingDeviceProfile) {
  Held<quadrel::CFluidMovingDevice> f;
  const std::string text = qt::ReadAndWrite(
      *f.device, "FLUIDMOVINGDEVICE",
      "<FLUIDMOVINGDEVICE ID=\"f\"><PROFILE CHANNELID=\"a\" SINGLEVALUE=\"1\" TYPE=\"x\"></PROFILE>"
      "<RATEDPOWER>2</RATEDPOWER><PROFILE CHANNELID=\"b\" SINGLEVALUE=\"12x\" TYPE=\"y\"></PROFILE>"
      "</FLUIDMOVINGDEVICE>");
  const std::string line = "\t<PROFILE CHANNELID=\"b\" SINGLEVALUE=\"12\" MONTHLYVALUES=\"\" TYPE=\"y\"></PROFILE>\n";
  EXPECT_LT(At(text, "<DESCRIPTION>"), At(text, line));
  EXPECT_EQ(text.find("<PROFILE", At(text, line) + 2), std::string::npos);
  EXPECT_LT(At(text, "<RATEDPOWER>2</RATEDPOWER>"), At(text, "<PROPORTIONSINGLERESISTANCES>"));
}

// ------------------------------------------------------------ links
// Calls a method of a dispatch interface by name with one object argument;
// the error description (empty without) and the result.
struct Outcome {
  HRESULT hr;
  std::string error;
  Variant result;
};
Outcome CallWith(IDispatch* d, const char* method, IUnknown* arg) {
  Bstr name(method);
  OLECHAR* names[] = {name.get()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << method;
  Variant v;
  v.vt = VT_DISPATCH;
  v.pdispVal = nullptr;
  if (arg) {
    EXPECT_EQ(arg->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&v.pdispVal)), S_OK);
  }
  Outcome out;
  EXCEPINFO info{};
  DISPPARAMS dp{&v, nullptr, 1, 0};
  out.hr = d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &out.result, &info, nullptr);
  if (info.bstrDescription) out.error = com::BstrToUtf8(info.bstrDescription);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  return out;
}

// AddSpace, RemoveSpace and Space of every family that has them.
template <class T>
void SpaceMembers() {
  SCOPED_TRACE(quadrel::DeviceRow<T>::kClassName);
  LogCapture log;
  Plant plant, other;
  Held<T> d;
  Variant ok;
  // Without a system there is no building to find a space in.
  EXPECT_EQ(d.itf->AddSpace(plant.hall.get(), &ok), E_POINTER);
  d.device->setParentSystem(&plant.system);
  EXPECT_EQ(d.itf->AddSpace(nullptr, &ok), E_POINTER);
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 CBuilding::getSpace - no pointer submitted"), lines.end());
  ASSERT_EQ(d.itf->AddSpace(plant.hall.get(), &ok), S_OK);
  EXPECT_EQ(ok.vt, VT_BOOL);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  EXPECT_EQ(d.itf->AddSpace(other.kitchen.get(), &ok), E_POINTER);  // another building's: link kept
  ComPtr<IZelSpace> linked;
  ASSERT_EQ(d.itf->get_Space(&linked), S_OK);
  EXPECT_EQ(linked.get(), plant.hall.get());
  ASSERT_EQ(d.itf->AddSpace(plant.kitchen.get(), &ok), S_OK);  // replaces
  EXPECT_EQ(d.device->get_Space(), Plant::Space(plant.kitchen.get()));

  struct Case {
    IZelSpace* space;
    bool removed;
  };
  for (const Case& c : {Case{nullptr, false}, Case{plant.hall.get(), false}, Case{other.kitchen.get(), false},
                        Case{plant.kitchen.get(), true}, Case{plant.kitchen.get(), false}}) {
    Variant removed;
    ASSERT_EQ(d.itf->RemoveSpace(c.space, &removed), S_OK);
    EXPECT_EQ(removed.vt, VT_BOOL);
    EXPECT_EQ(removed.boolVal == VARIANT_TRUE, c.removed);
  }
  ASSERT_EQ(d.itf->get_Space(&linked), S_OK);
  EXPECT_EQ(linked.get(), nullptr);

  // The link ends with its space.
  ComPtr<IZelSpace> gone = plant.addSpace("weg");
  ASSERT_EQ(d.itf->AddSpace(gone.get(), &ok), S_OK);
  plant.impl()->spaces()->remove(Plant::Space(gone.get()));
  gone->Release();
  gone.reset();
  EXPECT_EQ(d.device->get_Space(), nullptr);
}

TEST(QuadrelDeviceLinks, SpaceMembersOfEveryFamily) {
  SpaceMembers<quadrel::CHallHeating>();
  SpaceMembers<quadrel::CRadiator>();
  SpaceMembers<quadrel::CTube>();
  SpaceMembers<quadrel::CWaterTransferDevice>();
}

// The relationship members of every class that has them: the four
// failures with the class name (line with "!" at level 3, error
// information without, DISP_E_EXCEPTION), then a relationship made and
// deleted, which lets it go.
TEST(QuadrelDeviceLinks, RelationshipMembersAndTheirTexts) {
  Plant plant, other;
  for (const Kind& k : Kinds()) {
    if (!k.relationships) continue;
    SCOPED_TRACE(k.name);
    LogCapture log;
    ComPtr<IDispatch> d = k.makeIn(&plant.system);
    ComPtr<IDispatch> neighbour = k.makeIn(&plant.system);
    Outcome foreign = CallWith(neighbour.get(), "NewEnergySourceConsumptionRelationship", plant.power.get());
    ASSERT_EQ(foreign.hr, S_OK);
    const std::string cls = k.name;
    struct Case {
      const char* method;
      IUnknown* arg;
      const char* reason;
    };
    for (const Case& c : {Case{"NewEnergySourceConsumptionRelationship", nullptr, "invalid energy source pointer"},
                          Case{"NewEnergySourceConsumptionRelationship", other.gas.get(), "unknown energy source pointer"},
                          Case{"DeleteEnergySourceConsumptionRelationship", nullptr,
                               "invalid energy source consumption relationship pointer"},
                          Case{"DeleteEnergySourceConsumptionRelationship", foreign.result.pdispVal,
                               "unknown energy source consumption relationship pointer"}}) {
      const Outcome o = CallWith(d.get(), c.method, c.arg);
      const std::string text = cls + "::" + c.method + " - " + c.reason;
      EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << text;
      EXPECT_EQ(o.error, text);
      const auto lines = log.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "3 " + text + "!"), lines.end()) << text;
    }
    Outcome made = CallWith(d.get(), "NewEnergySourceConsumptionRelationship", plant.gas.get());
    ASSERT_EQ(made.hr, S_OK);
    ComPtr<IZelEnergySourceConsumptionRelationship> r;
    ASSERT_EQ(made.result.pdispVal->QueryInterface(IZelEnergySourceConsumptionRelationship::iid,
                                                   reinterpret_cast<void**>(&r)),
              S_OK);
    made.result.Clear();
    ComPtr<IZelEnergySource> source;
    ASSERT_EQ(r->get_EnergySource(&source), S_OK);
    EXPECT_EQ(source.get(), plant.gas.get());
    EXPECT_EQ(OtherReferences(r.get()), 1u);  // the device's
    const Outcome deleted = CallWith(d.get(), "DeleteEnergySourceConsumptionRelationship", r.get());
    ASSERT_EQ(deleted.hr, S_OK);
    EXPECT_EQ(deleted.result.vt, VT_BOOL);
    EXPECT_EQ(deleted.result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(OtherReferences(r.get()), 0u);  // given up by the device
  }
}

// Reading: one relationship per source with the id (duplicate ids
// included), the consumption's number read with its leading figures;
// an unknown source, an unmatched space and every link of a device
// without a system are dropped without a word.
TEST(QuadrelDeviceLinks, ReadingResolvesRelationshipsAndSpace) {
  LogCapture log;
  Plant plant;
  const std::string gas = static_cast<quadrel::CEnergySource*>(plant.gas.get())->get_GlobalId().get();
  const std::string hall = Plant::Space(plant.hall.get())->get_GlobalId().get();
  auto element = [&](const std::string& single) {
    return "<HALLHEATING ID=\"h\"><ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"" + gas +
           "\" CHANNELID=\"c\" SINGLEVALUE=\"" + single +
           "\" TYPE=\"t\"></ENERGYSOURCECONSUMPTIONRELATIONSHIP>"
           "<ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"nirgends\"></ENERGYSOURCECONSUMPTIONRELATIONSHIP>"
           "<SPACE REFERENCE=\"nirgends\"></SPACE><SPACE REFERENCE=\"" +
           hall + "\"></SPACE></HALLHEATING>";
  };
  for (auto [single, value] : {std::pair<const char*, double>{"", 0.0}, {"12x", 12.0}, {"2.5", 2.5}}) {
    Held<quadrel::CHallHeating> h;
    h.device->setParentSystem(&plant.system);
    qt::ReadAndWrite(*h.device, "HALLHEATING", element(single));
    ASSERT_EQ(h.device->relationships()->size(), 1u);
    const auto* r = h.device->relationships()->items()[0];
    EXPECT_EQ(r->consumption()->singleValue(), value) << single;
    EXPECT_EQ(r->consumption()->channelId(), "c");
    EXPECT_EQ(h.device->get_Space(), Plant::Space(plant.hall.get()));
  }
  // Two sources with one id: a relationship to each.
  static_cast<quadrel::CEnergySource*>(plant.power.get())->set_GlobalId(gas);
  Held<quadrel::CHallHeating> twice;
  twice.device->setParentSystem(&plant.system);
  qt::ReadAndWrite(*twice.device, "HALLHEATING", element("1"));
  ASSERT_EQ(twice.device->relationships()->size(), 2u);
  EXPECT_EQ(twice.device->relationships()->items()[1]->energySource(),
            static_cast<quadrel::CEnergySource*>(plant.power.get()));

  // No system: nothing linked, and a write drops the lines.
  Held<quadrel::CHallHeating> loose;
  const std::string text = qt::ReadAndWrite(*loose.device, "HALLHEATING", element("1"));
  EXPECT_EQ(loose.device->relationships()->size(), 0u);
  EXPECT_EQ(loose.device->get_Space(), nullptr);
  EXPECT_EQ(text.find("SPACE"), std::string::npos);
  EXPECT_EQ(text.find("RELATIONSHIP"), std::string::npos);
  EXPECT_TRUE(log.lines().empty());
}

// The storage device keeps its space in the file.
TEST(QuadrelDeviceLinks, StorageDeviceKeepsItsSpace) {
  Plant plant;
  Held<quadrel::CStorageDevice> a, b;
  a.device->set_Space(Plant::Space(plant.kitchen.get()));
  b.device->setParentSystem(&plant.system);
  const std::string text = Written(*a.device, "STORAGEDEVICE");
  EXPECT_EQ(qt::ReadAndWrite(*b.device, "STORAGEDEVICE", text), text);
  EXPECT_EQ(b.device->get_Space(), Plant::Space(plant.kitchen.get()));
}

// The link order: the boilers write attributes, space, relationships; the
// others relationships, attributes, space; the heat pump's exchanger comes
// before the first relationship.
TEST(QuadrelDeviceLinks, LinksInTheRowsOrder) {
  Plant plant;
  auto links = [&](auto& held, const char* tag) {
    held.device->setParentSystem(&plant.system);
    ComPtr<IZelParameter> p;
    EXPECT_EQ(held.itf->NewAdditionalAttribute(Bstr("a").get(), &p), S_OK);
    ComPtr<IZelEnergySourceConsumptionRelationship> r;
    EXPECT_EQ(held.itf->NewEnergySourceConsumptionRelationship(plant.gas.get(), &r), S_OK);
    Variant ok;
    EXPECT_EQ(held.itf->AddSpace(plant.hall.get(), &ok), S_OK);
    return Written(*held.device, tag);
  };
  Held<quadrel::CSolidFuelBoiler> boiler;
  std::string text = links(boiler, "SOLIDFUELBOILER");
  EXPECT_LT(At(text, "\t<INSTALLATIONAREA>"), At(text, "\t<ADDITIONALATTRIBUTE"));
  EXPECT_LT(At(text, "\t<ADDITIONALATTRIBUTE"), At(text, "\t<SPACE "));
  EXPECT_LT(At(text, "\t<SPACE "), At(text, "\t<ENERGYSOURCECONSUMPTIONRELATIONSHIP "));
  EXPECT_LT(At(text, "\t<ENERGYSOURCECONSUMPTIONRELATIONSHIP "), At(text, "</SOLIDFUELBOILER>"));

  Held<quadrel::CHeatPump> pump;
  Held<quadrel::CHeatExchanger> exchanger;
  plant.system.products = {exchanger.device};
  Variant added;
  pump.device->setParentSystem(&plant.system);
  ASSERT_EQ(pump.itf->AddHeatExchanger(exchanger.itf.get(), &added), S_OK);
  text = links(pump, "HEATPUMP");
  const std::string gas = static_cast<quadrel::CEnergySource*>(plant.gas.get())->get_GlobalId().get();
  EXPECT_LT(At(text, "\t<DESCRIPTION>"), At(text, "\t<HEATEXCHANGER "));
  EXPECT_LT(At(text, "\t<HEATEXCHANGER "),
            At(text, "\t<ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"" + gas +
                         "\" CHANNELID=\"\" SINGLEVALUE=\"0\" TYPE=\"\"></ENERGYSOURCECONSUMPTIONRELATIONSHIP>\n"));
  EXPECT_LT(At(text, "\t<ENERGYSOURCECONSUMPTIONRELATIONSHIP "), At(text, "\t<ADDITIONALATTRIBUTE"));
  EXPECT_LT(At(text, "\t<ADDITIONALATTRIBUTE"), At(text, "\t<SPACE "));
}

// The water transfer device hands out its consumption; the fluid-moving
// device its profile, which a read replaces and lets go.
TEST(QuadrelDeviceLinks, ValuesWithSourceAreObjects) {
  Held<quadrel::CWaterTransferDevice> w;
  ComPtr<IZelDataSourceSet> consumption;
  ASSERT_EQ(w.itf->get_Consumption(&consumption), S_OK);
  ASSERT_EQ(consumption->put_Type(Bstr("Kaltwasser").get()), S_OK);
  EXPECT_EQ(w.device->consumption()->type(), "Kaltwasser");

  Held<quadrel::CFluidMovingDevice> f;
  ComPtr<IZelDataSourceSet> first;
  ASSERT_EQ(f.itf->get_Profile(&first), S_OK);
  EXPECT_EQ(OtherReferences(first.get()), 1u);
  qt::ReadAndWrite(*f.device, "FLUIDMOVINGDEVICE",
                   "<FLUIDMOVINGDEVICE ID=\"f\"><PROFILE CHANNELID=\"a\" SINGLEVALUE=\"1\" MONTHLYVALUES=\"1;2\" "
                   "TYPE=\"x\"></PROFILE></FLUIDMOVINGDEVICE>");
  EXPECT_EQ(OtherReferences(first.get()), 0u);
  ComPtr<IZelDataSourceSet> second;
  ASSERT_EQ(f.itf->get_Profile(&second), S_OK);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(f.device->profile()->monthlyValues(), "1;2");
}

}  // namespace
