/*
 * Exercises the SAFEARRAY functions from creation to destruction: bounds, element access, copying,
 * locking and resizing. Elements go in through SafeArrayPutElement and come out through
 * SafeArrayGetElement; both copy, so a test frees its own values as well as the array. Numbers and
 * variants are put in by address, while BSTRs and interface pointers are passed as themselves.
 * CountedObject makes the references held by interface elements visible.
 */
#include <gtest/gtest.h>

#include "TestObject.h"
#include "com/oleauto.h"

namespace {

using valuestest::CountedObject;

// Dimensions are numbered from 1. If the call fails, the expectation is recorded and 0 comes back,
// so the test goes on.
LONG ubound(SAFEARRAY* psa, UINT dim) {
  LONG u = 0;
  EXPECT_EQ(SafeArrayGetUBound(psa, dim, &u), S_OK);
  return u;
}

TEST(SafeArray, VectorOfI4) {
  // Lower bound 1 and three elements make 1 to 3 the valid indices: the upper bound is 1 + 3 - 1 =
  // 3.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 1, 3);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);
  LONG lb = 0;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(ubound(psa, 1), 3);

  for (LONG i = 1; i <= 3; ++i) {
    LONG v = i * 100;
    ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  }
  for (LONG i = 1; i <= 3; ++i) {
    LONG v = 0;
    ASSERT_EQ(SafeArrayGetElement(psa, &i, &v), S_OK);
    EXPECT_EQ(v, i * 100);
  }
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, BadIndicesAndDimensions) {
  // Each bound is a count followed by a lower bound, so the first index runs from -1 to 0 and the
  // second from 5 to 7.
  const SAFEARRAYBOUND bounds[] = {{2, -1}, {3, 5}};
  SAFEARRAY* psa = SafeArrayCreate(VT_R8, 2, bounds);
  ASSERT_NE(psa, nullptr);
  double d = 1.5;
  // One step below and above each dimension in turn, then the largest LONG, whose distance from
  // the lower bound must not wrap back into range.
  for (const auto& idx : {std::pair<LONG, LONG>{-2, 5}, {1, 5}, {0, 4}, {0, 8}, {-1, 0x7FFFFFFF}}) {
    const LONG at[] = {idx.first, idx.second};
    EXPECT_EQ(SafeArrayPutElement(psa, at, &d), DISP_E_BADINDEX) << idx.first << "," << idx.second;
    EXPECT_EQ(SafeArrayGetElement(psa, at, &d), DISP_E_BADINDEX) << idx.first << "," << idx.second;
  }
  LONG b = 0;
  // Dimension 0 lies before the first and 3 after the second; both are reported as a bad index,
  // whereas a null array is an invalid argument.
  EXPECT_EQ(SafeArrayGetLBound(psa, 0, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 3, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(psa, 2, &b), S_OK);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(ubound(psa, 1), 0);
  EXPECT_EQ(ubound(psa, 2), 7);
  EXPECT_EQ(SafeArrayGetElement(nullptr, &b, &d), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, ThreeDimensionsAreStoredLeftmostIndexFastest) {
  // Gives 2 * 3 * 4 = 24 elements, with i from 0 to 1, j from 1 to 3 and k from -2 to 1.
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 1}, {4, -2}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 3, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 3u);
  for (LONG k = -2; k <= 1; ++k)
    for (LONG j = 1; j <= 3; ++j)
      for (LONG i = 0; i <= 1; ++i) {
        const LONG at[] = {i, j, k};
        // The value spells out its own indices, so a misplaced element shows where it came from:
        // (1, 3, 0) holds 100 + 30 + 2 = 132.
        LONG v = i * 100 + j * 10 + (k + 2);
        ASSERT_EQ(SafeArrayPutElement(psa, at, &v), S_OK);
      }
  const LONG at[] = {1, 3, 0};
  LONG v = 0;
  ASSERT_EQ(SafeArrayGetElement(psa, at, &v), S_OK);
  EXPECT_EQ(v, 132);

  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  // Offset of (i, j, k) = i + 2 * ((j - 1) + 3 * (k + 2)).
  EXPECT_EQ(data[0], 0 + 10 + 0);
  EXPECT_EQ(data[1], 100 + 10 + 0);
  // The third element is the first with a new j, because i has run through both its values.
  EXPECT_EQ(data[2], 0 + 20 + 0);
  // The offset is 1 + 2 * (2 + 3 * 2) = 17, the place of (1, 3, 0), so direct access and
  // SafeArrayGetElement must agree.
  EXPECT_EQ(data[1 + 2 * (2 + 3 * 2)], 132);
  EXPECT_EQ(data[23], 100 + 30 + 3);
  // Ends the lock taken by SafeArrayAccessData; a locked array refuses to be destroyed.
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, BstrElementsAreCopiedInAndOut) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetElemsize(psa), sizeof(BSTR));
  BSTR mine = com::AllocBstr("Kalksandstein");
  LONG i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, mine), S_OK);  // pv is the BSTR itself
  SysFreeString(mine);                                   // the array keeps its own copy
  i = 2;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, nullptr), S_OK);  // the null BSTR is the empty text
  BSTR out = nullptr;
  i = 1;
  // Reading takes the address of a BSTR, unlike writing, and the text returned is a new copy that
  // the caller frees.
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(com::BstrToUtf8(out), "Kalksandstein");
  SysFreeString(out);
  i = 0;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);  // never set: the empty text
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, VariantElementsAreCopiedInAndOut) {
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(psa, nullptr);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = com::AllocBstr("λ = 0,035");
  const LONG at[] = {1, 0};
  ASSERT_EQ(SafeArrayPutElement(psa, at, &v), S_OK);
  // The element keeps its own copy of the text, so the original can go.
  VariantClear(&v);
  v.vt = VT_R8;
  v.dblVal = 0.035;
  ASSERT_EQ(SafeArrayPutElement(psa, at, &v), S_OK);  // replaces (and frees) the text

  // Left uninitialised on purpose of the call: SafeArrayGetElement writes over it without
  // clearing. The double and the empty value read below own nothing, so out can be reused
  // directly.
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(psa, at, &out), S_OK);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, 0.035);
  const LONG other[] = {0, 1};
  ASSERT_EQ(SafeArrayGetElement(psa, other, &out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);

  // An array inside a variant element is owned and copied along.
  VARIANT nested;
  VariantInit(&nested);
  nested.vt = VT_ARRAY | VT_I4;
  nested.parray = SafeArrayCreateVector(VT_I4, 0, 4);
  ASSERT_EQ(SafeArrayPutElement(psa, other, &nested), S_OK);
  // Destroys the nested array held here; the element has its own.
  VariantClear(&nested);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  ASSERT_EQ(SafeArrayGetElement(copy, other, &out), S_OK);
  EXPECT_EQ(out.vt, VT_ARRAY | VT_I4);
  EXPECT_EQ(ubound(out.parray, 1), 3);
  // This is a third nested array, separate from those inside psa and copy, and has to be freed
  // separately.
  VariantClear(&out);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
  CountedObject obj;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
  LONG i = 0;
  // An interface pointer is passed as itself, like a BSTR, and each element that stores it adds
  // one reference, even for the same object.
  ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IDispatch*>(&obj)), S_OK);
  EXPECT_EQ(obj.refs(), 2u);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IDispatch*>(&obj)), S_OK);
  EXPECT_EQ(obj.refs(), 3u);
  IDispatch* out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out, &obj);
  EXPECT_EQ(obj.refs(), 4u);
  out->Release();
  ASSERT_EQ(SafeArrayPutElement(psa, &i, nullptr), S_OK);  // releases the old one
  EXPECT_EQ(obj.refs(), 2u);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  // Element 1 is null by now, so copying adds a reference for element 0 only: 2 becomes 3.
  EXPECT_EQ(obj.refs(), 3u);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  EXPECT_EQ(obj.refs(), 1u);
}

TEST(SafeArray, CopyIsDeepForEveryKind) {
  SAFEARRAY* r8 = SafeArrayCreateVector(VT_R8, 0, 2);
  LONG i = 1;
  double d = 0.04;
  SafeArrayPutElement(r8, &i, &d);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(r8, &copy), S_OK);
  // Changing the original after the copy shows that the two do not share their data.
  d = 9;
  SafeArrayPutElement(r8, &i, &d);
  ASSERT_EQ(SafeArrayGetElement(copy, &i, &d), S_OK);
  EXPECT_EQ(d, 0.04);
  SafeArrayDestroy(copy);
  SafeArrayDestroy(r8);

  // A pointer that is not null and is not followed; it shows that copying a null array succeeds
  // and writes null to the output.
  SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
  EXPECT_EQ(none, nullptr);
}

TEST(SafeArray, LockedArraysCannotBeDestroyedOrResized) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  EXPECT_EQ(data, psa->pvData);
  // Locks are counted: with the one from SafeArrayAccessData there are now two, and each needs its
  // own release.
  EXPECT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  const SAFEARRAYBOUND bigger{5, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &bigger), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);  // still accessed
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  // The count is already zero, and a further unlock is refused instead of going below it.
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);  // not locked any more
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, RedimChangesTheLastDimensionAndKeepsElements) {
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 2, bounds);
  for (LONG j = 0; j < 2; ++j)
    for (LONG i = 0; i < 2; ++i) {
      const LONG at[] = {i, j};
      BSTR b = com::AllocBstr(std::to_string(i) + "/" + std::to_string(j));
      ASSERT_EQ(SafeArrayPutElement(psa, at, b), S_OK);
      SysFreeString(b);
    }
  // Only the bound of the last dimension is passed. The leftmost index runs fastest, so the offset
  // i + 2 * j does not depend on that size, and (1, 1) stays at 3 as the array grows.
  const SAFEARRAYBOUND grown{4, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &grown), S_OK);
  EXPECT_EQ(ubound(psa, 1), 1);
  EXPECT_EQ(ubound(psa, 2), 3);
  BSTR out = nullptr;
  const LONG kept[] = {1, 1};
  ASSERT_EQ(SafeArrayGetElement(psa, kept, &out), S_OK);
  EXPECT_EQ(com::BstrToUtf8(out), "1/1");
  SysFreeString(out);
  const LONG added[] = {1, 3};
  ASSERT_EQ(SafeArrayGetElement(psa, added, &out), S_OK);
  // Added elements start as null BSTRs, which count as empty text.
  EXPECT_EQ(out, nullptr);

  const SAFEARRAYBOUND shrunk{1, 0};  // drops (and frees) the column j = 1
  ASSERT_EQ(SafeArrayRedim(psa, &shrunk), S_OK);
  EXPECT_EQ(SafeArrayGetElement(psa, kept, &out), DISP_E_BADINDEX);
  const LONG first[] = {1, 0};
  ASSERT_EQ(SafeArrayGetElement(psa, first, &out), S_OK);
  EXPECT_EQ(com::BstrToUtf8(out), "1/0");
  SysFreeString(out);

  const SAFEARRAYBOUND none{0, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &none), S_OK);
  // With no elements the upper bound is one below the lower: 0 + 0 - 1 = -1. The array itself
  // remains valid and still has to be destroyed.
  EXPECT_EQ(ubound(psa, 2), -1);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, CreateRefusesWhatItCannotHold) {
  const SAFEARRAYBOUND one{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_DECIMAL, 1, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  // The product of these counts is close to 2 to the power of 96, beyond 64 bits even before the
  // element size; creation has to notice this and not allocate a wrapped size.
  const SAFEARRAYBOUND huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, huge), nullptr);

  // A length of zero is allowed, unlike zero dimensions above; no index is valid in such an array.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ubound(empty, 1), -1);
  LONG i = 0;
  VARIANT v;
  EXPECT_EQ(SafeArrayGetElement(empty, &i, &v), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

TEST(SafeArray, SmallElementTypes) {
  struct Kind {
    VARTYPE vt;
    UINT size;
  };
  for (const Kind k : {Kind{VT_UI1, 1}, {VT_I2, 2}, {VT_BOOL, 2}, {VT_I4, 4}, {VT_R8, 8}, {VT_CY, 8},
                       {VT_DATE, 8}, {VT_UNKNOWN, sizeof(void*)}, {VT_VARIANT, sizeof(VARIANT)}}) {
    SAFEARRAY* psa = SafeArrayCreateVector(k.vt, 0, 1);
    ASSERT_NE(psa, nullptr) << k.vt;
    EXPECT_EQ(SafeArrayGetElemsize(psa), k.size) << k.vt;
    SafeArrayDestroy(psa);
  }
  SAFEARRAY* flags = SafeArrayCreateVector(VT_BOOL, 0, 2);
  VARIANT_BOOL t = VARIANT_TRUE;
  LONG i = 1;
  ASSERT_EQ(SafeArrayPutElement(flags, &i, &t), S_OK);
  VARIANT_BOOL back = 0;
  ASSERT_EQ(SafeArrayGetElement(flags, &i, &back), S_OK);
  EXPECT_EQ(back, VARIANT_TRUE);
  // A null pointer is refused for plain values, while for BSTR and interface elements it is itself
  // a value that can be stored.
  EXPECT_EQ(SafeArrayPutElement(flags, &i, nullptr), E_INVALIDARG);
  SafeArrayDestroy(flags);
}

}  // namespace
