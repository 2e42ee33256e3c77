/*
 * Checks who owns what after VariantClear, VariantCopy and VariantCopyInd. The tests build
 * variants on the stack by setting vt and the matching union member by hand, then compare the
 * status, the type left behind and the payload. Interface ownership shows in CountedObject's
 * reference count, string ownership in differing BSTR pointers.
 */
#include <gtest/gtest.h>

#include "TestObject.h"
#include "com/oleauto.h"

namespace {

using valuestest::CountedObject;

// The caller owns the BSTR in the returned variant and has to release it, by VariantClear or by
// using the variant as a VariantCopy destination.
VARIANT text(const char* utf8) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = com::AllocBstr(utf8);
  return v;
}

TEST(Variant, InitMakesEmpty) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = 7;
  // VariantInit only resets the type and frees nothing, so it also suits memory that was never
  // initialised.
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearReleasesWhatItOwns) {
  CountedObject obj;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = &obj;
  // The variant needs a reference of its own: the count goes from 1 to 2 here, and the Release
  // inside VariantClear brings it back to 1.
  obj.AddRef();
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(obj.refs(), 1u);

  VARIANT s = text("Mauerwerk");  // LeakSanitizer sees a BSTR left behind
  EXPECT_EQ(VariantClear(&s), S_OK);
  EXPECT_EQ(s.vt, VT_EMPTY);

  VARIANT a;
  VariantInit(&a);
  a.vt = VT_ARRAY | VT_BSTR;
  a.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG i = 1;
  BSTR b = com::AllocBstr("Putz");
  // For VT_BSTR the element is passed as the BSTR itself, not its address. The array stores its
  // own copy, so b still has to be freed here.
  SafeArrayPutElement(a.parray, &i, b);
  SysFreeString(b);
  EXPECT_EQ(VariantClear(&a), S_OK);
}

TEST(Variant, ClearLeavesReferencedValuesAlone) {
  BSTR owned = com::AllocBstr("bleibt");
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BSTR | VT_BYREF;
  // The variant only points at the caller's BSTR, so clearing resets vt and the string stays
  // readable until it is freed by hand.
  ref.pbstrVal = &owned;
  EXPECT_EQ(VariantClear(&ref), S_OK);
  EXPECT_EQ(ref.vt, VT_EMPTY);
  EXPECT_EQ(com::BstrToUtf8(owned), "bleibt");
  SysFreeString(owned);
}

TEST(Variant, ClearRefusesBadTypesAndLockedArrays) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  bad.vt = VT_VARIANT;  // only as a reference or array
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);

  VARIANT a;
  VariantInit(&a);
  a.vt = VT_ARRAY | VT_I4;
  a.parray = SafeArrayCreateVector(VT_I4, 0, 3);
  // While the lock count is above zero the array cannot be destroyed; the unlock below has to come
  // before the second clear.
  SafeArrayLock(a.parray);
  EXPECT_EQ(VariantClear(&a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(a.vt, VT_ARRAY | VT_I4);  // still holds its array
  SafeArrayUnlock(a.parray);
  EXPECT_EQ(VariantClear(&a), S_OK);
}

TEST(Variant, CopyIsDeep) {
  VARIANT src = text("Dämmstoff");
  VARIANT dst = text("alter Wert");  // freed by the copy
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.vt, VT_BSTR);
  // Distinct pointers mean two allocations, so both variants are cleared.
  EXPECT_NE(dst.bstrVal, src.bstrVal);
  EXPECT_EQ(com::BstrToUtf8(dst.bstrVal), "Dämmstoff");
  VariantClear(&src);
  VariantClear(&dst);

  CountedObject obj;
  VARIANT u;
  VariantInit(&u);
  u.vt = VT_UNKNOWN;
  u.punkVal = &obj;  // borrowed: u is not cleared below
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &u), S_OK);
  EXPECT_EQ(obj.refs(), 2u);
  VariantClear(&copy);
  EXPECT_EQ(obj.refs(), 1u);

  VARIANT arr;
  VariantInit(&arr);
  arr.vt = VT_ARRAY | VT_R8;
  // Lower bound 1 with two elements makes 1 and 2 the valid indexes; i = 2 is the last one.
  arr.parray = SafeArrayCreateVector(VT_R8, 1, 2);
  LONG i = 2;
  double d = 2.5;
  SafeArrayPutElement(arr.parray, &i, &d);
  ASSERT_EQ(VariantCopy(&copy, &arr), S_OK);
  EXPECT_NE(copy.parray, arr.parray);
  double back = 0;
  EXPECT_EQ(SafeArrayGetElement(copy.parray, &i, &back), S_OK);
  EXPECT_EQ(back, 2.5);
  VariantClear(&arr);
  VariantClear(&copy);
}

TEST(Variant, CopyOfBadTypeLeavesDestination) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x7FFF;
  VARIANT dst;
  VariantInit(&dst);
  dst.vt = VT_I4;
  dst.lVal = 11;
  // The failed copy must not clear the destination first, or the 11 would be lost.
  EXPECT_EQ(VariantCopy(&dst, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(dst.vt, VT_I4);
  EXPECT_EQ(dst.lVal, 11);
}

TEST(Variant, CopyKeepsReferencesCopyIndFollowsThem) {
  LONG n = 42;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &n;

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.vt, VT_I4 | VT_BYREF);
  // Both variants now point at n, which has to outlive them.
  EXPECT_EQ(copy.plVal, &n);

  ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 42);

  BSTR s = com::AllocBstr("Sparren");
  ref.vt = VT_BSTR | VT_BYREF;
  ref.pbstrVal = &s;
  ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, s);
  EXPECT_EQ(com::BstrToUtf8(copy.bstrVal), "Sparren");
  VariantClear(&copy);
  SysFreeString(s);

  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_R8;
  inner.dblVal = 0.035;
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner;
  // The reference is followed to inner, so copy becomes a plain VT_R8.
  ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
  EXPECT_EQ(copy.vt, VT_R8);
  EXPECT_EQ(copy.dblVal, 0.035);

  // In place: the reference is replaced by the value.
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &n;
  // plVal and lVal share the union's storage, so 42 must be read through the pointer before the
  // result overwrites it.
  ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
  EXPECT_EQ(ref.vt, VT_I4);
  EXPECT_EQ(ref.lVal, 42);

  // Only one level of reference through a VARIANT.
  VARIANT second;
  VariantInit(&second);
  second.vt = VT_I4 | VT_BYREF;
  second.plVal = &n;
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &second;
  EXPECT_EQ(VariantCopyInd(&copy, &ref), E_INVALIDARG);
}

}  // namespace
