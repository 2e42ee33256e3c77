// Basic types of the component model: the scalar types, HRESULT with its
// codes, GUIDs and the layouts of VARIANT, SAFEARRAY, DISPPARAMS and
// EXCEPINFO. Names and values are those the interfaces speak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using FLOAT = float;
using DOUBLE = double;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using DISPID = LONG;
using MEMBERID = DISPID;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using OLE_COLOR = DWORD;
using OLE_HANDLE = std::uint32_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// All 16 bits are set, so ~VARIANT_TRUE is VARIANT_FALSE and the reverse. TRUE is 1 and does not
// compare equal to it; test a boolVal against VARIANT_FALSE, not TRUE.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// ---------------------------------------------------------------- HRESULT
constexpr HRESULT hr(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
// Positive, so SUCCEEDED accepts it; code that must tell it from S_OK has to compare the value
// itself.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hr(0x80004001);
constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
constexpr HRESULT E_POINTER = hr(0x80004003);
constexpr HRESULT E_ABORT = hr(0x80004004);
constexpr HRESULT E_FAIL = hr(0x80004005);
constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = hr(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
constexpr HRESULT E_INVALIDARG = hr(0x80070057);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hr(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
// Also travels as data: by the Automation convention, an omitted optional argument is a VT_ERROR
// VARIANT whose scode holds this value.
constexpr HRESULT DISP_E_PARAMNOTFOUND = hr(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = hr(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = hr(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hr(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = hr(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = hr(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = hr(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hr(0x8002000F);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hr(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = hr(0x80029C4A);
constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = hr(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = hr(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
constexpr HRESULT REGDB_E_IIDNOTREG = hr(0x80040155);
constexpr HRESULT CO_E_NOTINITIALIZED = hr(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = hr(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = hr(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hr(0x800401F9);
// The two SELFREG_E codes share their numbers with CONNECT_E_NOCONNECTION and
// CONNECT_E_ADVISELIMIT. Only the call that returned the code tells them apart, and one switch
// cannot have a case for both names.
constexpr HRESULT SELFREG_E_TYPELIB = hr(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = hr(0x80040201);
constexpr HRESULT CONNECT_E_NOCONNECTION = hr(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = hr(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = hr(0x80040202);
constexpr HRESULT CTL_E_SETNOTSUPPORTED = hr(0x800A017F);

// The top bit marks failure, and in a signed 32-bit value that is the sign, so a comparison with
// zero is enough.
constexpr bool SUCCEEDED(HRESULT h) { return h >= 0; }
constexpr bool FAILED(HRESULT h) { return h < 0; }
constexpr HRESULT HRESULT_FROM_WIN32(LONG e) {
  // Zero stays S_OK and a negative value, already an HRESULT, passes unchanged, so converting
  // twice does no harm. Otherwise the low 16 bits go below 0x8007: 5 gives 0x80070005, which is
  // E_ACCESSDENIED, and 87 (0x57) gives E_INVALIDARG.
  return e <= 0 ? static_cast<HRESULT>(e) : hr((static_cast<std::uint32_t>(e) & 0xFFFFu) | 0x80070000u);
}

// The text of a code, the stand-in for the system's message table; codes
// without a text of their own give "Unknown error 0x%08X".
std::string HResultText(HRESULT h);

// ------------------------------------------------------------------- GUID
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  // Compared by field rather than with memcmp, which a constant expression cannot call.
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
bool operator<(const GUID& a, const GUID& b);
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_NULL = GUID_NULL;
constexpr CLSID CLSID_NULL = GUID_NULL;

namespace com {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& g);
// Parses the braced form (braces optional), hex digits in either case.
bool GuidFromString(std::string_view text, GUID& out);
// A new random (version 4) id.
GUID NewGuid();
// Passed explicitly as the hasher of an unordered container. GUIDs that are equal under operator==
// must hash alike, or lookups miss.
struct GuidHash {
  std::size_t operator()(const GUID& g) const noexcept;
};
}  // namespace com

// ---------------------------------------------------------------- VARTYPE
enum VARENUM : VARTYPE {
  // Zero, so a zero-filled VARIANT is a valid empty one.
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_SAFEARRAY = 27,
  VT_USERDEFINED = 29,
  // VT_ARRAY and VT_BYREF are bits added to a base type: an array of BSTR is 0x2000 | 8 = 0x2008,
  // and masking that with VT_TYPEMASK gives back 8.
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

// Currency: a 64-bit integer scaled by 10,000.
struct CY {
  // 1.5 is stored as 15000, so four decimal places are exact.
  LONGLONG int64;
};

// vt alone says which union member is valid, so the two must be set together. There is no
// constructor: a local VARIANT holds garbage until VariantInit. Plain assignment copies only the
// pointer of a BSTR, interface or array, leaving two VARIANTs that would both free it; VariantCopy
// makes an owned copy.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    // Read when vt has both VT_ARRAY and VT_BYREF; VT_ARRAY alone uses parray.
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    char cVal;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    // The widest member: with 64-bit pointers it makes the union 16 bytes and the VARIANT 24.
    struct {
      void* pvRecord;
      void* pRecInfo;
    } rec;
  };
};
using VARIANTARG = VARIANT;

struct SAFEARRAYBOUND {
  // The upper bound is lLbound + cElements - 1: 3 elements from 1 run to 3, and 0 elements put it
  // one below lLbound.
  ULONG cElements;
  LONG lLbound;
};

// Feature flags of a SAFEARRAY.
enum : USHORT {
  FADF_AUTO = 0x0001,
  FADF_STATIC = 0x0002,
  FADF_EMBEDDED = 0x0004,
  FADF_FIXEDSIZE = 0x0010,
  FADF_BSTR = 0x0100,
  FADF_UNKNOWN = 0x0200,
  FADF_DISPATCH = 0x0400,
  FADF_VARIANT = 0x0800,
  FADF_HAVEVARTYPE = 0x0080,
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  VARTYPE vt;  // element type (the platform keeps it before the header)
  // Declared with one entry, so a header for more dimensions needs room for cDims - 1 further
  // bounds behind it. In a 2 x 3 array with zero lower bounds, element (1,2) is at position 1 + 2
  // * 2 = 5, the last of six.
  SAFEARRAYBOUND rgsabound[1];  // cDims entries; the first dimension is the leftmost
};

// ---------------------------------------------------------------- dispatch
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// Names the new value in a property put: it stands in rgdispidNamedArgs[0], with the value in
// rgvarg[0].
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

// These are bits, and a caller may combine them: 0x3 asks for a method or a property read, so test
// with & rather than ==.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

struct DISPPARAMS {
  // For a call f(a, b, c) rgvarg[0] is c and rgvarg[2] is a; without named arguments, parameter i
  // is at cArgs - 1 - i. Named arguments come first, matching rgdispidNamedArgs index by index.
  VARIANTARG* rgvarg;  // arguments in reverse order
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Meaningful when Invoke returns DISP_E_EXCEPTION. The caller then owns the three BSTRs and frees
// them. If pfnDeferredFillIn is set, it is to be called before the texts are read. The error is in
// either wCode or scode, the other being zero.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// Class contexts of object creation.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
// Covers the three contexts above plus bit 0x10.
constexpr DWORD CLSCTX_ALL = 0x17;
