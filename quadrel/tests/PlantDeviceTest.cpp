// Plant devices: the kinds table against the registered server, the XML
// round trip, the clone and the members of every device class, the texts
// of their failures and the links they keep.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConfigurationSupport.h"
#include "Devices.h"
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
  void (*roundTrip)(const Kind&);
  void (*clone)(const Kind&);
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Write with every value put, two attributes and the owned child; read
// into a fresh device; write again: the same text, the same values.
template <class T>
void RoundTrip(const Kind& kind) {
  Held<T> a;
  PutEveryValue(a.itf.get());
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
  if constexpr (requires { a.device->consumption(); }) {
    a.device->consumption().channelId = "K<1>";
    a.device->consumption().singleValue = 0.1;
  }
  const std::string first = Written(*a.device, kind.tag);
  Held<T> b;
  EXPECT_EQ(qt::ReadAndWrite(*b.device, kind.tag, first), first) << kind.name;
  EXPECT_EQ(EveryValue(b.itf.get()), EveryValue(a.itf.get())) << kind.name;
  EXPECT_EQ(Id(b.itf.get()), Id(a.itf.get()));
  if (quadrel::HasAttributes(kind.family)) {
    EXPECT_NE(first.find("<ADDITIONALATTRIBUTE"), std::string::npos) << kind.name;
  }
}

// A clone: a new id, equal values, copies of the attributes with new ids,
// no parent system or space; the owner only for the owner-taking kinds;
// its own copy of the owned child.
template <class T>
void Clone(const Kind& kind) {
  Held<T> a;
  PutEveryValue(a.itf.get());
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
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
#define QUADREL_DEVICE(Class, Coclass, Itf, Base, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone)                                                                    \
  Kind{#Class, Tag, Coclass::clsid, Itf::iid, Base::iid, DeviceFamily::Family, Events, ErrorInfo, OwnerClone,  \
       &RoundTrip<quadrel::Class>, &Clone<quadrel::Class>},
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

}  // namespace
