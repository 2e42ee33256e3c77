// IDispatch over the tables the interface compiler generates.
//
// For every interface over IDispatch (and every dispinterface server base)
// idlc emits a `static const com::DispTable dispTable`: one row per member
// with its DISPID, invoke kind, parameter types and a small call thunk that
// takes the converted arguments out of a CallFrame and calls the C++
// member. TableInvoke does the work every call shares: finding the member,
// taking the arguments out of DISPPARAMS (reverse order, the named
// DISPID_PROPERTYPUT value, named parameters, missing optionals),
// converting them with VariantChangeType, passing out parameters and the
// return value back.
#pragma once

#include <cstdint>
#include <type_traits>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/errorinfo.h"
#include "com/oleauto.h"
#include "com/typeinfo.h"
#include "com/unknown.h"

namespace com {

// The value types a parameter can have; each maps to one VARTYPE on the
// wire (see WireType) and one C++ type in the generated signatures.
enum class ArgType : std::uint8_t {
  Void,
  I2,           // short         VT_I2
  I4,           // long, enums   VT_I4
  R4,           // float         VT_R4
  R8,           // double        VT_R8
  Cy,           // CURRENCY      VT_CY
  Date,         // DATE          VT_DATE
  Bstr,         // BSTR          VT_BSTR
  Bool,         // VARIANT_BOOL  VT_BOOL
  WinBool,      // BOOL (0/1 in C++, VT_BOOL on the wire)
  Variant,      // VARIANT       any
  Dispatch,     // IDispatch*    VT_DISPATCH
  Unknown,      // IUnknown*     VT_UNKNOWN
  ItfDispatch,  // our interface over IDispatch, VT_DISPATCH, queried for its IID
  ItfUnknown,   // our interface over IUnknown, VT_UNKNOWN, queried for its IID
  UI1,          // BYTE          VT_UI1
  Int,          // int           VT_INT
  UInt,         // unsigned      VT_UINT
  UI4,          // unsigned long VT_UI4
  UI2,          // unsigned short VT_UI2
  Color,        // OLE_COLOR     VT_UI4
  Handle,       // OLE_HANDLE    VT_I4
  Array,        // SAFEARRAY(VARIANT)  VT_ARRAY|VT_VARIANT
};

VARTYPE WireType(ArgType t);

// Parameter flags.
constexpr std::uint8_t kParamIn = 0x1;
constexpr std::uint8_t kParamOut = 0x2;
constexpr std::uint8_t kParamRetval = 0x4;
constexpr std::uint8_t kParamOptional = 0x8;

struct ParamInfo {
  const char* name;
  ArgType type;
  std::uint8_t flags;
  const IID* iid;          // ItfDispatch/ItfUnknown: the interface asked for
  const char* defaultValue;  // [defaultvalue]: a number, or '"' followed by a text
};

class CallFrame;
using CallThunk = HRESULT (*)(void* object, CallFrame& frame);

struct MemberInfo {
  const char* name;
  DISPID dispid;
  WORD kind;  // DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT or _PROPERTYPUTREF
  std::uint8_t paramCount;  // including a trailing [retval]
  const ParamInfo* params;
  const char* help;
  CallThunk call;
};

// Members sorted by DISPID, then kind (method, get, put, putref).
struct DispTable {
  const char* name;
  const char* help;
  const MemberInfo* members;
  std::uint16_t count;
};

constexpr unsigned kMaxParams = 16;

// The converted arguments of one call, one VARIANT per declared parameter.
// Thunks read in-values with in<T>(i) and pass out<T>(i) for out-values;
// both only pick the union member matching the C++ type.
class CallFrame {
 public:
  VARIANT slot[kMaxParams];

  template <class T>
  T in(unsigned i) {
    VARIANT& v = slot[i];
    if constexpr (std::is_same_v<T, VARIANT>) {
      return v;
    } else if constexpr (std::is_same_v<T, BSTR>) {
      return v.bstrVal;
    } else if constexpr (std::is_same_v<T, SAFEARRAY*>) {
      return v.parray;
    } else if constexpr (std::is_same_v<T, CY>) {
      return v.cyVal;
    } else if constexpr (std::is_pointer_v<T>) {
      return static_cast<T>(v.byref);  // interface pointers
    } else if constexpr (std::is_enum_v<T>) {
      return static_cast<T>(v.lVal);
    } else {
      return *scalar<T>(v);
    }
  }

  template <class T>
  T* out(unsigned i) {
    VARIANT& v = slot[i];
    if constexpr (std::is_same_v<T, VARIANT>) {
      return &v;
    } else if constexpr (std::is_same_v<T, BSTR>) {
      return &v.bstrVal;
    } else if constexpr (std::is_same_v<T, SAFEARRAY*>) {
      return &v.parray;
    } else if constexpr (std::is_same_v<T, CY>) {
      return &v.cyVal;
    } else if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<T*>(&v.byref);  // interface pointers
    } else if constexpr (std::is_enum_v<T>) {
      static_assert(sizeof(T) == sizeof(LONG));
      return reinterpret_cast<T*>(&v.lVal);
    } else {
      return scalar<T>(v);
    }
  }

 private:
  template <class T>
  static T* scalar(VARIANT& v) {
    if constexpr (std::is_same_v<T, double>) return &v.dblVal;
    else if constexpr (std::is_same_v<T, float>) return &v.fltVal;
    else if constexpr (std::is_same_v<T, std::int16_t>) return &v.iVal;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return &v.uiVal;
    else if constexpr (std::is_same_v<T, std::int32_t>) return &v.lVal;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return &v.ulVal;
    else if constexpr (std::is_same_v<T, std::uint8_t>) return &v.bVal;
    else static_assert(sizeof(T) == 0, "type not supported in dispatch tables");
  }
};

// The shared implementation behind every generated table.
HRESULT TableInvoke(const DispTable& table, void* object, DISPID id, REFIID riid, WORD flags,
                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                    UINT* argErr) noexcept;
HRESULT TableGetIDsOfNames(const DispTable& table, REFIID riid, LPOLESTR* names, UINT count,
                           DISPID* ids) noexcept;
// The member of that DISPID and kind (0: any kind), or nullptr.
const MemberInfo* FindMember(const DispTable& table, DISPID id, WORD kind = 0) noexcept;

// IDispatch of an interface I that carries a generated `dispTable`: derive
// the object from DispatchImpl<IFoo> instead of IFoo.
template <class I>
class DispatchImpl : public I {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    return CreateTableTypeInfo(I::dispTable, iTInfo, ppTInfo);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                        DISPID* rgDispId) override {
    return TableGetIDsOfNames(I::dispTable, riid, rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return TableInvoke(I::dispTable, static_cast<I*>(this), dispIdMember, riid, wFlags,
                       pDispParams, pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  ~DispatchImpl() = default;
};

// A VARIANT meaning "argument not given": VT_ERROR with DISP_E_PARAMNOTFOUND.
VARIANT Missing();
// Whether an optional VARIANT argument was left out (VT_EMPTY or VT_ERROR).
bool IsMissing(const VARIANT& v);

// Arguments of one outgoing call (client wrappers, event firing): added in
// declared order, stored in reverse as DISPPARAMS wants them. add() takes
// the address of an in-value of the given type (the value is not copied:
// it must outlive the call).
//
// By reference, the callee owns what the argument points at for the call:
// for an in/out value it may free the value given and write another, for
// an out value it writes one without looking at the old. So a text or a
// VARIANT goes by reference only from a holder: addInOut() hands the
// holder's value over and the holder takes back whatever the callee left
// (freed exactly once, by the holder, later); addOut() empties the holder
// first. addRef() takes the address of a value nobody frees (numbers,
// BOOL and VARIANT_BOOL, enums, interface pointers, arrays); given a BSTR or
// VARIANT type it makes the call fail with E_INVALIDARG instead.
class ConnectionPoint;
class ArgList {
 public:
  explicit ArgList(unsigned count);
  ~ArgList();
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;

  void add(ArgType type, const void* value);
  void addRef(ArgType type, void* value);
  void addInOut(Bstr& value);
  void addInOut(Variant& value);
  void addOut(Bstr& value);
  void addOut(Variant& value);

  // Calls every sink of the point (see ConnectionPoint::Fire); in/out values
  // the sinks left are handed back. Returns the last sink's 32-bit result.
  HRESULT fire(ConnectionPoint& point, DISPID id);
  // Invoke on disp; on success the result converted to resultType is
  // stored at *result (when result is not null). A DISP_E_EXCEPTION's
  // EXCEPINFO becomes the thread's error information.
  HRESULT invoke(IDispatch* disp, DISPID id, WORD flags, ArgType resultType = ArgType::Void,
                 const IID* resultIid = nullptr, void* result = nullptr);

 private:
  void finish();

  unsigned count_;
  unsigned next_ = 0;
  bool finished_ = false;
  bool refused_ = false;     // a BSTR or VARIANT given to addRef()
  std::uint32_t held_ = 0;  // interface arguments referenced for the call
  VARIANT args_[kMaxParams];
  // BOOL in/out values travel as VARIANT_BOOL and are written back after.
  VARIANT_BOOL boolTemp_[kMaxParams];
  BOOL* boolTarget_[kMaxParams];
  // Texts by reference travel in a BSTR of the list's own; the holder
  // takes back what is there after the call.
  BSTR bstrTemp_[kMaxParams];
  Bstr* bstrTarget_[kMaxParams];
};

// Holder of an IDispatch* for the generated client wrappers.
class DispatchClient {
 public:
  DispatchClient() = default;
  explicit DispatchClient(IDispatch* disp) : disp_(disp) {
    if (disp_) disp_->AddRef();
  }
  DispatchClient(const DispatchClient& o) : DispatchClient(o.disp_) {}
  DispatchClient(DispatchClient&& o) noexcept : disp_(o.disp_) { o.disp_ = nullptr; }
  DispatchClient& operator=(const DispatchClient& o) {
    if (o.disp_) o.disp_->AddRef();
    reset();
    disp_ = o.disp_;
    return *this;
  }
  DispatchClient& operator=(DispatchClient&& o) noexcept {
    if (this != &o) {
      reset();
      disp_ = o.disp_;
      o.disp_ = nullptr;
    }
    return *this;
  }
  ~DispatchClient() { reset(); }

  // Takes the IDispatch of any object (QueryInterface).
  HRESULT Attach(IUnknown* object) {
    IDispatch* d = nullptr;
    HRESULT h = object ? object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)) : E_POINTER;
    if (FAILED(h)) return h;
    reset();
    disp_ = d;
    return S_OK;
  }
  void reset() {
    if (disp_) disp_->Release();
    disp_ = nullptr;
  }
  IDispatch* get() const { return disp_; }
  explicit operator bool() const { return disp_ != nullptr; }

 private:
  IDispatch* disp_ = nullptr;
};

}  // namespace com
