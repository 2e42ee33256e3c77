// Automation values: BSTR, VARIANT and SAFEARRAY handling, with the
// conversion rules of OLE Automation. Every conversion between numbers and
// text uses the C locale, whatever the process locale is.
#pragma once

#include <string>
#include <string_view>

#include "com/types.h"

// ------------------------------------------------------------------- BSTR
// A BSTR points at UTF-16 text preceded by its length in bytes (32 bits)
// and followed by a terminating zero. A null BSTR is the empty text.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
BSTR SysAllocStringByteLen(const char* psz, UINT len);
BOOL SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
BOOL SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

// Task memory (out-parameter strings such as ProgIDFromCLSID's).
void* CoTaskMemAlloc(std::size_t cb);
void CoTaskMemFree(void* pv);

namespace com {
// UTF-8 <-> UTF-16. Invalid UTF-8 sequences become U+FFFD; unpaired
// surrogates likewise.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// A new BSTR holding the UTF-8 text (null when out of memory).
BSTR AllocBstr(std::string_view utf8);
// The text of a BSTR, or of any zero-terminated OLE string, as UTF-8 up to
// its first zero (null is "").
std::string BstrToUtf8(const OLECHAR* bstr);
std::u16string_view BstrView(BSTR bstr);
}  // namespace com

// ---------------------------------------------------------------- VARIANT
void VariantInit(VARIANTARG* pvarg);
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Copies and dereferences VT_BYREF.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Converts *pvarSrc (read through VT_BYREF) to vt into *pvargDest, which
// may be the source itself. The destination is cleared before it is
// written and stays as it was when the conversion fails. Beyond OLE
// Automation's rules: numbers <-> text always in the C locale (shortest
// round-trip form out); fractional -> integer rounds half to even; DATE as
// text is "yyyy-mm-dd hh:mm:ss" ("yyyy-mm-dd" at midnight) and text is read
// as a plain number, "yyyy-mm-dd[ hh:mm[:ss]]" or "dd.mm.yyyy[ hh:mm[:ss]]";
// VT_DECIMAL is not supported (DISP_E_BADVARTYPE). The lcid of the Ex form
// is ignored.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid,
                            USHORT wFlags, VARTYPE vt);

// ------------------------------------------------------------- SAFEARRAY
// Element types: the integers, VT_R4/R8/CY/DATE, VT_BOOL, VT_ERROR, VT_BSTR,
// VT_UNKNOWN, VT_DISPATCH and VT_VARIANT. rgsabound holds the leftmost
// dimension first, and so do index vectors. The elements are stored
// column-major: the leftmost index varies fastest (for a 2 x 3 array,
// (0,0) (1,0) (0,1) (1,1) (0,2) (1,2)), which is what AccessData shows.
// Elements own their values: Get copies out (BSTR copied, VARIANT copied,
// interface AddRef'd, into uninitialised storage), Put copies in and frees
// the old value; for VT_BSTR, VT_UNKNOWN and VT_DISPATCH Put's pv is the
// BSTR or interface pointer itself, for every other type a pointer to the
// value. A locked array (Lock, AccessData) cannot be destroyed or redimmed:
// DISP_E_ARRAYISLOCKED.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// rgIndices holds one index per dimension, the leftmost dimension first.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Changes the bound (count and lower bound) of the LAST dimension only,
// the one that varies slowest: kept elements keep their indices, added ones
// are empty, dropped ones are freed.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew);
