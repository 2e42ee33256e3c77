// The object templates on classes of this test program: reference counts,
// the interface map, FinalConstruct/FinalRelease, aggregation, the class
// factory and the module's lock count.
#include <gtest/gtest.h>

#include "com/module.h"
#include "com/object.h"

namespace {

// Checks the COM object templates with small classes defined here, whose methods return fixed
// numbers that reveal which object answered. Two globals connect the classes to the tests: one
// dictates the result of CSquare's FinalConstruct, the other counts its FinalRelease calls. The
// fixture resets both and remembers the module's lock count, so tests compare changes in that
// count instead of absolute values. Most tests create an object, follow its reference and lock
// counts through queries and releases, and end by checking that no lock is left.
struct IShape : IUnknown {
  COM_IID(0x5A1D0001, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
  virtual int Corners() = 0;
};
// Derives from IShape, so a class implementing it inherits IShape without naming it. That is why
// CSquare's map reaches IShape by way of ISquare.
struct ISquare : IShape {
  COM_IID(0x5A1D0002, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02);
  virtual int Side() = 0;
};
// Independent of IShape, which gives CSquare a second IUnknown base and makes the identity checks
// meaningful.
struct IColour : IUnknown {
  COM_IID(0x5A1D0003, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03);
  virtual int Rgb() = 0;
};
// No class here implements it, so asking for it must end in E_NOINTERFACE.
struct IMissing : IUnknown {
  COM_IID(0x5A1D0004, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04);
};
// A dispatch interface whose IDispatch methods are never called here.
struct IScripted : IDispatch {
  COM_IID(0x5A1D0005, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05);
};

// Class ids for use inside this program; the tests create the objects through the templates
// directly.
inline constexpr CLSID CLSID_Square{0x5A1D1001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr CLSID CLSID_Solid{0x5A1D1002, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr CLSID CLSID_Scripted{0x5A1D1003, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

int g_finalReleases = 0;
// Set to a failure code by a test that wants creation to break off. SetUp puts it back to S_OK.
HRESULT g_finalConstructResult = S_OK;

// The interface listed first is the default one. It derives from IShape and not from IDispatch, so
// a request for IDispatch is refused.
class CSquare : public com::ComObjectRoot,
                public com::ComCoClass<CSquare, CLSID_Square>,
                public ISquare,
                public IColour {
 public:
  using Interfaces = com::InterfaceMap<ISquare, com::Via<IShape, ISquare>, IColour>;
  HRESULT FinalConstruct() { return g_finalConstructResult; }
  void FinalRelease() { ++g_finalReleases; }
  int Corners() override { return 4; }
  int Side() override { return 2; }
  int Rgb() override { return 0xFF0000; }
};

// Not aggregatable.
class CSolid : public com::ComObjectRoot,
               public com::ComCoClass<CSolid, CLSID_Solid>,
               public IShape {
 public:
  using Interfaces = com::InterfaceMap<IShape>;
  // Makes creation with an outer object fail with CLASS_E_NOAGGREGATION, even when IUnknown is
  // asked for.
  static constexpr bool Aggregatable = false;
  int Corners() override { return 0; }
};

// IScripted comes first in the map, so IDispatch and IUnknown must resolve to it even when asked
// through IColour.
class CScripted : public com::ComObjectRoot,
                  public com::ComCoClass<CScripted, CLSID_Scripted>,
                  public IScripted,
                  public IColour {
 public:
  using Interfaces = com::InterfaceMap<IScripted, IColour>;
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  int Rgb() override { return 1; }
};

// A controlling object that aggregates a CSquare and answers its
// interfaces through the inner unknown.
class COuter : public com::ComObjectRoot, public IColour {
 public:
  using Interfaces = com::InterfaceMap<IColour>;
  // Hands its own controlling unknown to the inner object, which then sends its interfaces'
  // reference counts and queries here. inner_ is an IUnknown pointer because aggregation allows no
  // other interface at creation.
  HRESULT FinalConstruct() { return CSquare::CreateInstance(GetControllingUnknown(), &inner_); }
  void FinalRelease() {
    // inner_ is still null if creating the inner object failed, and FinalRelease also runs after a
    // failed FinalConstruct.
    if (inner_) inner_->Release();
  }
  // Tries its own map first, so IColour comes from this class although the inner object has it
  // too. Just E_NOINTERFACE is passed on to the inner object; other results are returned as they
  // are.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    HRESULT h = Interfaces::Query(this, riid, ppv);
    if (h == E_NOINTERFACE && inner_) h = inner_->QueryInterface(riid, ppv);
    return h;
  }
  int Rgb() override { return 7; }
  // A raw pointer that owns one reference, given back in FinalRelease.
  IUnknown* inner_ = nullptr;
};

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_finalReleases = 0;
    g_finalConstructResult = S_OK;
    // The lock count belongs to the whole module, so the tests measure from the value found at
    // their start.
    baseLocks_ = com::ModuleLockCount();
  }
  long Locks() const { return com::ModuleLockCount() - baseLocks_; }
  long baseLocks_ = 0;
};

TEST_F(ObjectTest, NewObjectHasCountZeroAndHoldsOneModuleLock) {
  com::ComObject<CSquare>* p = nullptr;
  ASSERT_EQ(com::ComObject<CSquare>::CreateInstance(&p), S_OK);
  // The object locks the module as soon as it exists, before anyone has called AddRef.
  EXPECT_EQ(Locks(), 1);
  EXPECT_EQ(p->AddRef(), 1u);
  EXPECT_EQ(p->AddRef(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  // One reference remains, so FinalRelease must not have run yet.
  EXPECT_EQ(g_finalReleases, 0);
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(g_finalReleases, 1);
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, CreateInstanceRejectsNullOut) {
  EXPECT_EQ(com::ComObject<CSquare>::CreateInstance(nullptr), E_POINTER);
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, FailedFinalConstructLeavesNothing) {
  g_finalConstructResult = E_OUTOFMEMORY;
  // A non-null start value, so that the null check proves the failed call cleared it.
  com::ComObject<CSquare>* p = reinterpret_cast<com::ComObject<CSquare>*>(this);
  EXPECT_EQ(com::ComObject<CSquare>::CreateInstance(&p), E_OUTOFMEMORY);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Locks(), 0);
  // FinalRelease runs once even though FinalConstruct failed, so it has to cope with a half-built
  // object.
  EXPECT_EQ(g_finalReleases, 1);
}

TEST_F(ObjectTest, QueryInterfaceAnswersTheMapWithOneIdentity) {
  ISquare* square = nullptr;
  ASSERT_EQ(CSquare::CreateInstance(&square), S_OK);
  IShape* shape = nullptr;
  IColour* colour = nullptr;
  ASSERT_EQ(square->QueryInterface(&shape), S_OK);
  // Asks through IShape rather than ISquare, so the query has to cross from one inheritance branch
  // to the other.
  ASSERT_EQ(shape->QueryInterface(&colour), S_OK);
  EXPECT_EQ(shape->Corners(), 4);
  EXPECT_EQ(colour->Rgb(), 0xFF0000);

  IUnknown* u1 = nullptr;
  IUnknown* u2 = nullptr;
  ASSERT_EQ(colour->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1)), S_OK);
  ASSERT_EQ(square->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2)), S_OK);
  // The queries start from different branches and must still meet in one IUnknown pointer, or
  // clients could not compare objects.
  EXPECT_EQ(u1, u2);

  IMissing* missing = reinterpret_cast<IMissing*>(square);
  EXPECT_EQ(colour->QueryInterface(&missing), E_NOINTERFACE);
  EXPECT_EQ(missing, nullptr);
  // Without IDispatch in the default interface, IDispatch is not answered.
  void* disp = square;
  EXPECT_EQ(square->QueryInterface(IID_IDispatch, &disp), E_NOINTERFACE);
  EXPECT_EQ(disp, nullptr);
  EXPECT_EQ(square->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  for (IUnknown* p : {static_cast<IUnknown*>(shape), static_cast<IUnknown*>(colour), u1, u2})
    p->Release();
  // Four references are gone and the one from creation is left. The lock stands for the object and
  // not for its references, so it was 1 throughout.
  EXPECT_EQ(Locks(), 1);
  EXPECT_EQ(square->Release(), 0u);
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, IDispatchAndIUnknownResolveToTheDefaultInterface) {
  IScripted* scripted = nullptr;
  ASSERT_EQ(CScripted::CreateInstance(&scripted), S_OK);
  IColour* colour = nullptr;
  ASSERT_EQ(scripted->QueryInterface(&colour), S_OK);
  void* disp = nullptr;
  void* unk = nullptr;
  // Asked through the second interface, so the answer cannot simply be the pointer the query came
  // in on.
  ASSERT_EQ(colour->QueryInterface(IID_IDispatch, &disp), S_OK);
  ASSERT_EQ(colour->QueryInterface(IID_IUnknown, &unk), S_OK);
  EXPECT_EQ(disp, static_cast<void*>(scripted));
  EXPECT_EQ(unk, static_cast<void*>(scripted));
  // The cast from void* is valid because the pointer was delivered as IDispatch, which derives
  // from IUnknown.
  static_cast<IUnknown*>(disp)->Release();
  static_cast<IUnknown*>(unk)->Release();
  colour->Release();
  EXPECT_EQ(scripted->Release(), 0u);
}

// Construction succeeds and just the requested interface is unknown. The new object must then be
// destroyed, with one FinalRelease and no lock left.
TEST_F(ObjectTest, InterfaceRefusedAtCreationDestroysTheObject) {
  IMissing* missing = reinterpret_cast<IMissing*>(this);
  EXPECT_EQ(com::Creator<CSquare>::CreateInstance(nullptr, IMissing::iid,
                                                  reinterpret_cast<void**>(&missing)),
            E_NOINTERFACE);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(g_finalReleases, 1);
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, AggregateAnswersInnerInterfacesWithTheOuterIdentity) {
  com::ComObject<COuter>* outer = nullptr;
  ASSERT_EQ(com::ComObject<COuter>::CreateInstance(&outer), S_OK);
  outer->AddRef();
  EXPECT_EQ(Locks(), 2);  // the outer object and the aggregated one

  ISquare* square = nullptr;
  ASSERT_EQ(outer->QueryInterface(&square), S_OK);
  EXPECT_EQ(square->Side(), 2);
  // The first AddRef made 1 and the query for square made 2, so this one returns 3. Had the inner
  // object counted its own reference, the result would be 2.
  EXPECT_EQ(outer->AddRef(), 3u);  // the inner interface's reference went to the outer object
  outer->Release();

  IUnknown* viaInner = nullptr;
  ASSERT_EQ(square->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaInner)), S_OK);
  EXPECT_EQ(viaInner, outer->GetControllingUnknown());
  // The outer object's own interface wins over the inner one's.
  IColour* colour = nullptr;
  ASSERT_EQ(square->QueryInterface(&colour), S_OK);
  // 7 is COuter's colour; the inner CSquare would have answered 0xFF0000.
  EXPECT_EQ(colour->Rgb(), 7);

  colour->Release();
  viaInner->Release();
  square->Release();
  // Outer, square, viaInner and colour made four references on the outer object. The last release
  // reaches zero and takes the inner object along.
  EXPECT_EQ(outer->Release(), 0u);
  EXPECT_EQ(g_finalReleases, 1);  // the inner CSquare
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, AggregationRules) {
  // Serves just as the outer object for the attempts below. That its own class cannot be
  // aggregated does not matter in this role.
  com::ComObject<CSolid>* holder = nullptr;
  ASSERT_EQ(com::ComObject<CSolid>::CreateInstance(&holder), S_OK);
  holder->AddRef();
  IUnknown* outer = holder->GetControllingUnknown();
  // Refused are an interface other than IUnknown and a class that forbids aggregation. The last
  // case meets both conditions and succeeds.
  struct Case {
    com::InstanceCreator create;
    const IID* iid;
    HRESULT expected;
  } cases[] = {
      {&com::Creator<CSquare>::CreateInstance, &IShape::iid, CLASS_E_NOAGGREGATION},
      {&com::Creator<CSolid>::CreateInstance, &IID_IUnknown, CLASS_E_NOAGGREGATION},
      {&com::Creator<CSquare>::CreateInstance, &IID_IUnknown, S_OK},
  };
  for (const Case& c : cases) {
    void* out = this;
    EXPECT_EQ(c.create(outer, *c.iid, &out), c.expected);
    // The pointer must be null exactly when failure is expected, which also covers the clearing of
    // the preset value.
    EXPECT_EQ(out == nullptr, FAILED(c.expected));
    if (out) static_cast<IUnknown*>(out)->Release();
  }
  // Reaching zero shows that the aggregated object left no reference on its outer object.
  EXPECT_EQ(holder->Release(), 0u);
  EXPECT_EQ(Locks(), 0);
}

TEST_F(ObjectTest, ClassFactoryCountsClientsAndServerLocks) {
  auto* factory = new com::ClassFactory(&com::Creator<CSquare>::CreateInstance);  // the cache's reference
  // The factory starts with one reference that takes no module lock, so a cached factory does not
  // keep the server loaded.
  EXPECT_EQ(Locks(), 0);
  IClassFactory* client = nullptr;
  ASSERT_EQ(factory->QueryInterface(&client), S_OK);
  // The first client reference beyond the cache's own adds the lock.
  EXPECT_EQ(Locks(), 1);
  EXPECT_EQ(client->LockServer(TRUE), S_OK);
  EXPECT_EQ(Locks(), 2);
  EXPECT_EQ(client->LockServer(FALSE), S_OK);

  EXPECT_EQ(client->CreateInstance(nullptr, IShape::iid, nullptr), E_POINTER);
  void* out = this;
  // An outer object combined with an interface other than IUnknown is refused here too, whatever
  // the outer object is.
  EXPECT_EQ(client->CreateInstance(client, IShape::iid, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(client->CreateInstance(nullptr, IShape::iid, &out), S_OK);
  EXPECT_EQ(static_cast<IShape*>(out)->Corners(), 4);
  // One lock for the client's hold on the factory and one for the object it created.
  EXPECT_EQ(Locks(), 2);
  static_cast<IShape*>(out)->Release();

  client->Release();
  // The factory still exists, but just the cache's reference is left and that does not count.
  EXPECT_EQ(Locks(), 0);
  factory->Release();
}

}  // namespace
