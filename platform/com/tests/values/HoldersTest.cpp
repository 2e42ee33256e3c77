// The RAII holders: reference counts come back to where they started, and
// the sanitizer build's LeakSanitizer sees every BSTR and array freed.
#include <gtest/gtest.h>

#include <vector>

#include "TestObject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using valuestest::CountedObject;

// An interface of our own, derived from IDispatch, to see that derived
// pointers find the right constructors.
struct IWall : IDispatch {
  // CountedObject does not answer to this id, so a query for IWall fails with E_NOINTERFACE.
  COM_IID(0x5B1C2D3E, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);
};

// Behaves like a COM getter: it overwrites *out without looking at the old value and gives the
// caller a reference to release.
HRESULT handOut(IDispatch* from, IDispatch** out) {
  *out = from;
  from->AddRef();
  return S_OK;
}

// CountedObject starts at 1 for its creator, and its Release only counts down, so the count can
// still be read after the last holder has gone.
TEST(ComPtr, CountsReferences) {
  CountedObject obj;
  {
    ComPtr<IDispatch> a(&obj);
    EXPECT_EQ(obj.refs(), 2u);
    ComPtr<IDispatch> b = a;
    EXPECT_EQ(obj.refs(), 3u);
    // A move hands over b's reference, so the count stays at 3 and b ends up empty.
    ComPtr<IDispatch> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(obj.refs(), 3u);
    c = a;  // same object: no net change
    EXPECT_EQ(obj.refs(), 3u);
    c = c;
    EXPECT_EQ(obj.refs(), 3u);
    c.reset();
    EXPECT_EQ(obj.refs(), 2u);
    // Three copies of a are made on top of the 2 references already there, which gives 5.
    std::vector<ComPtr<IDispatch>> many(3, a);
    EXPECT_EQ(obj.refs(), 5u);
  }
  // The three vector elements and a have released theirs: 5 - 4 = 1.
  EXPECT_EQ(obj.refs(), 1u);
}

TEST(ComPtr, AttachDetachAndOutParameters) {
  CountedObject obj;
  ComPtr<IDispatch> p;
  ASSERT_EQ(handOut(&obj, &p), S_OK);
  EXPECT_EQ(p.get(), &obj);
  EXPECT_EQ(obj.refs(), 2u);
  // The count goes 2, 1, 2; overwriting the pointer without a release would leave it at 3.
  ASSERT_EQ(handOut(&obj, &p), S_OK);  // & releases the one held first
  EXPECT_EQ(obj.refs(), 2u);

  // Detach gives up the pointer without a Release and Attach takes it without an AddRef, so the
  // count stays at 2 across both.
  IDispatch* raw = p.Detach();
  EXPECT_FALSE(p);
  EXPECT_EQ(obj.refs(), 2u);
  p.Attach(raw);
  EXPECT_EQ(obj.refs(), 2u);

  IDispatch* copy = nullptr;
  EXPECT_EQ(p.CopyTo(&copy), S_OK);
  EXPECT_EQ(obj.refs(), 3u);
  // CopyTo added a reference for the caller, which a raw pointer has to give back by hand.
  copy->Release();
  p = nullptr;
  EXPECT_EQ(obj.refs(), 1u);
}

TEST(ComPtr, AsAsksForOtherInterfaces) {
  CountedObject obj;
  ComPtr<IDispatch> d(&obj);
  ComPtr<IUnknown> u;
  ASSERT_EQ(d.As(&u), S_OK);
  EXPECT_EQ(u.get(), static_cast<IUnknown*>(&obj));
  // One reference each for the creator, d and u.
  EXPECT_EQ(obj.refs(), 3u);

  ComPtr<IWall> wall;
  EXPECT_EQ(u.As(wall), E_NOINTERFACE);
  EXPECT_FALSE(wall);

  ComPtr<IDispatch> empty;
  // A failed As also empties its target: u drops its reference here, so that d.reset() below
  // brings the count down to 1.
  EXPECT_EQ(empty.As(&u), E_POINTER);
  EXPECT_FALSE(u);
  d.reset();
  EXPECT_EQ(obj.refs(), 1u);
}

TEST(BstrHolder, OwnsItsText) {
  Bstr a("Holzfaserplatte ä 🏠");
  EXPECT_EQ(a.str(), "Holzfaserplatte ä 🏠");
  // Length counts UTF-16 units, not characters: the house sign takes two, which makes 20 here.
  EXPECT_EQ(a.length(), com::Utf8ToUtf16("Holzfaserplatte ä 🏠").size());

  Bstr b = a;  // deep
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(b.str(), a.str());
  b = Bstr(u"Gips");
  EXPECT_EQ(b.str(), "Gips");
  // Self-assignment must not free the text before copying it.
  b = b;
  EXPECT_EQ(b.str(), "Gips");

  Bstr moved = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(moved.str(), "Holzfaserplatte ä 🏠");

  // The cast selects the constructor for wide strings; a null pointer there gives a null BSTR,
  // which reads as empty text.
  Bstr none(static_cast<const OLECHAR*>(nullptr));
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_EQ(none.str(), "");
}

TEST(BstrHolder, OutParameterFreesTheOldText) {
  Bstr b("alt");
  // The lambda overwrites *out unseen, so the old text leaks unless taking the holder's address
  // frees it first.
  auto fill = [](BSTR* out) {
    *out = com::AllocBstr("neu");
    return S_OK;
  };
  ASSERT_EQ(fill(&b), S_OK);
  EXPECT_EQ(b.str(), "neu");
  BSTR raw = b.Detach();
  EXPECT_EQ(b.get(), nullptr);
  EXPECT_EQ(SysStringLen(raw), 3u);
  b.Attach(raw);
  EXPECT_EQ(SysStringLen(b), 3u);  // passes as an [in] BSTR
}

TEST(BstrHolder, KeepsEmbeddedZeros) {
  // The explicit length is needed because a plain C string would end after the a.
  Bstr b(std::string_view("a\0b", 3));
  EXPECT_EQ(b.length(), 3u);
  Bstr c = b;
  EXPECT_EQ(c.str(), std::string("a\0b", 3));
}

TEST(VariantHolder, ConstructorsPickTheType) {
  CountedObject obj;
  IWall* wall = reinterpret_cast<IWall*>(static_cast<IDispatch*>(&obj));  // same object, derived view
  {
    Variant i(42);
    Variant d(0.5);
    Variant t(true), f(false);
    Variant s("Beton");
    Variant str(std::string("Stahl"));
    Variant sv(std::string_view("Glas"));
    Variant disp(static_cast<IDispatch*>(&obj));
    Variant derived(wall);
    Variant unk(static_cast<IUnknown*>(&obj));
    EXPECT_EQ(i.vt, VT_I4);
    EXPECT_EQ(i.lVal, 42);
    EXPECT_EQ(d.vt, VT_R8);
    EXPECT_EQ(d.dblVal, 0.5);
    EXPECT_EQ(t.vt, VT_BOOL);
    EXPECT_EQ(t.boolVal, VARIANT_TRUE);
    EXPECT_EQ(f.boolVal, VARIANT_FALSE);
    EXPECT_EQ(s.vt, VT_BSTR);  // not VT_BOOL from the pointer
    EXPECT_EQ(s.str(), "Beton");
    EXPECT_EQ(str.str(), "Stahl");
    EXPECT_EQ(sv.str(), "Glas");
    EXPECT_EQ(disp.vt, VT_DISPATCH);
    EXPECT_EQ(derived.vt, VT_DISPATCH);
    EXPECT_EQ(unk.vt, VT_UNKNOWN);
    // The creator plus disp, derived and unk, each of which holds one reference.
    EXPECT_EQ(obj.refs(), 4u);
  }
  EXPECT_EQ(obj.refs(), 1u);
}

TEST(VariantHolder, CopiesAreDeepAndConversionsInPlace) {
  Variant a("12.5");
  Variant b = a;
  EXPECT_NE(b.bstrVal, a.bstrVal);
  ASSERT_EQ(b.ChangeType(VT_R8), S_OK);
  EXPECT_EQ(b.dblVal, 12.5);
  EXPECT_EQ(a.str(), "12.5");

  EXPECT_EQ(a.ChangeType(VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(a.str(), "12.5");  // unchanged on failure

  Variant c;
  // This form converts from another variant and leaves that one as it was; b still holds the
  // number 12.5.
  ASSERT_EQ(c.ChangeType(VT_BSTR, &b, 0), S_OK);
  EXPECT_EQ(c.str(), "12.5");
  Variant flag(true);
  ASSERT_EQ(flag.ChangeType(VT_BSTR, VARIANT_ALPHABOOL), S_OK);
  EXPECT_EQ(flag.str(), "True");

  b = a;
  EXPECT_EQ(b.str(), "12.5");
  b = b;
  EXPECT_EQ(b.str(), "12.5");
  Variant m = std::move(b);
  // The emptied source has nothing left to free, so the text is released once, by m.
  EXPECT_EQ(b.vt, VT_EMPTY);
  EXPECT_EQ(m.str(), "12.5");
  m = Variant(3);
  EXPECT_EQ(m.vt, VT_I4);
  EXPECT_EQ(m.Clear(), S_OK);
  EXPECT_EQ(m.vt, VT_EMPTY);
}

TEST(VariantHolder, DetachAndAttachMoveOwnership) {
  Variant v("Ziegel");
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_BSTR;
  out.bstrVal = com::AllocBstr("wird ersetzt");
  // Detach clears the target before moving the value in, so out must be a valid VARIANT; the text
  // it held is freed there.
  ASSERT_EQ(v.Detach(&out), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(com::BstrToUtf8(out.bstrVal), "Ziegel");

  Variant w;
  ASSERT_EQ(w.Attach(&out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
  EXPECT_EQ(w.str(), "Ziegel");

  const VARIANT& plain = w;
  Variant copy(plain);
  EXPECT_EQ(copy.str(), "Ziegel");
}

}  // namespace
