// Invoke and GetIDsOfNames over the generated dispatch tables.
#include <charconv>
#include <cstring>
#include <new>

#include "com/dispatch.h"

namespace com {

// Gives the VARTYPE under which a declared type travels in a VARIANT. Several types share one:
// WinBool goes as VT_BOOL and Color as VT_UI4, so the way back needs the ArgType and not just the
// vt.
VARTYPE WireType(ArgType t) {
  switch (t) {
    case ArgType::Void: return VT_EMPTY;
    case ArgType::I2: return VT_I2;
    case ArgType::I4: return VT_I4;
    case ArgType::R4: return VT_R4;
    case ArgType::R8: return VT_R8;
    case ArgType::Cy: return VT_CY;
    case ArgType::Date: return VT_DATE;
    case ArgType::Bstr: return VT_BSTR;
    case ArgType::Bool: return VT_BOOL;
    case ArgType::WinBool: return VT_BOOL;
    case ArgType::Variant: return VT_VARIANT;
    case ArgType::Dispatch: return VT_DISPATCH;
    case ArgType::Unknown: return VT_UNKNOWN;
    case ArgType::ItfDispatch: return VT_DISPATCH;
    case ArgType::ItfUnknown: return VT_UNKNOWN;
    case ArgType::UI1: return VT_UI1;
    case ArgType::Int: return VT_INT;
    case ArgType::UInt: return VT_UINT;
    case ArgType::UI4: return VT_UI4;
    case ArgType::UI2: return VT_UI2;
    case ArgType::Color: return VT_UI4;
    case ArgType::Handle: return VT_I4;
    case ArgType::Array: return VT_ARRAY | VT_VARIANT;
  }
  return VT_EMPTY;
}

// VT_ERROR with DISP_E_PARAMNOTFOUND is Automation's mark for an optional argument that was left
// out.
VARIANT Missing() {
  VARIANT v;
  std::memset(&v, 0, sizeof v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_EMPTY || v.vt == VT_ERROR; }

namespace detail {

void Zero(VARIANT& v) { std::memset(&v, 0, sizeof v); }

// Bytes of the value of a type inside the VARIANT union.
std::size_t ValueSize(ArgType t) {
  switch (t) {
    case ArgType::UI1: return 1;
    case ArgType::I2:
    case ArgType::UI2:
    case ArgType::Bool:
    case ArgType::WinBool: return 2;  // VT_BOOL on the wire
    case ArgType::I4:
    case ArgType::R4:
    case ArgType::Int:
    case ArgType::UInt:
    case ArgType::UI4:
    case ArgType::Color:
    case ArgType::Handle: return 4;
    case ArgType::R8:
    case ArgType::Date:
    case ArgType::Cy: return 8;
    // A text, an interface and an array are each a single pointer in the union.
    default: return sizeof(void*);
  }
}

bool IsInterface(ArgType t) {
  return t == ArgType::Dispatch || t == ArgType::Unknown || t == ArgType::ItfDispatch ||
         t == ArgType::ItfUnknown;
}

// Dispatch and Unknown ignore iid; the two Itf types use it and fall back to IUnknown when it is
// null.
const IID& InterfaceIid(ArgType t, const IID* iid) {
  if (t == ArgType::Dispatch) return IID_IDispatch;
  if (t == ArgType::Unknown || iid == nullptr) return IID_IUnknown;
  return *iid;
}

// The interface pointer a VARIANT holds (not referenced); false when it
// holds something else. VT_EMPTY and VT_NULL give null.
bool InterfaceOf(const VARIANT& v, IUnknown** out) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: *out = nullptr; return true;
    case VT_DISPATCH: *out = v.pdispVal; return true;
    case VT_UNKNOWN: *out = v.punkVal; return true;
    case VT_BYREF | VT_DISPATCH: *out = v.ppdispVal ? *v.ppdispVal : nullptr; return true;
    case VT_BYREF | VT_UNKNOWN: *out = v.ppunkVal ? *v.ppunkVal : nullptr; return true;
    default: return false;
  }
}

// Keeps an overflow apart from the other failures: 70000 converted to VT_I2 gives DISP_E_OVERFLOW,
// while the text "abc" converted to VT_I4 gives DISP_E_TYPEMISMATCH.
HRESULT Mismatch(HRESULT conversion) {
  return conversion == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
}

// Converts v to the type t into slot (initially empty). Sets *owned when
// the slot holds a value of its own that must be cleared after the call.
HRESULT ConvertIn(ArgType t, const IID* iid, const VARIANT& src, VARIANT& slot, bool copyAlways,
                  bool* owned) {
  const VARIANT* v = &src;
  // One level of VARIANT reference is removed first, so the tests below see the inner value.
  if (v->vt == (VT_BYREF | VT_VARIANT)) {
    if (v->pvarVal == nullptr) return DISP_E_TYPEMISMATCH;
    v = v->pvarVal;
  }
  *owned = false;
  if (t == ArgType::Variant) {
    // An in-only VARIANT can be lent as a shallow copy, as the caller's value outlives the call. A
    // reference is resolved into a copy, and copyAlways asks for one because the callee may
    // replace the value.
    if ((v->vt & VT_BYREF) || copyAlways) {
      HRESULT h = VariantCopyInd(&slot, v);
      if (FAILED(h)) return h;
      *owned = true;
    } else {
      slot = *v;
    }
    return S_OK;
  }
  if (IsInterface(t)) {
    IUnknown* p = nullptr;
    if (!InterfaceOf(*v, &p)) return DISP_E_TYPEMISMATCH;
    slot.vt = VT_EMPTY;
    slot.byref = nullptr;
    if (p == nullptr) return S_OK;
    void* q = nullptr;
    // The callee uses the slot as a pointer to the declared interface, so the argument's own
    // pointer is not enough. The reference gained here is dropped when the slot is cleared.
    if (FAILED(p->QueryInterface(InterfaceIid(t, iid), &q)) || q == nullptr) return DISP_E_TYPEMISMATCH;
    slot.vt = VT_UNKNOWN;  // the queried pointer is also its own IUnknown
    slot.byref = q;
    *owned = true;
    return S_OK;
  }
  if (t == ArgType::Array) {
    // Accepts arrays of VARIANT, directly or by reference; VT_EMPTY and VT_NULL give a null array.
    // Without copyAlways the array is lent and owned stays false, so the caller's array is not
    // destroyed after the call.
    SAFEARRAY* a = nullptr;
    if (v->vt == (VT_ARRAY | VT_VARIANT))
      a = v->parray;
    else if (v->vt == (VT_BYREF | VT_ARRAY | VT_VARIANT))
      a = v->pparray ? *v->pparray : nullptr;
    else if (v->vt != VT_EMPTY && v->vt != VT_NULL)
      return DISP_E_TYPEMISMATCH;
    if (copyAlways && a != nullptr) {
      SAFEARRAY* c = nullptr;
      HRESULT h = SafeArrayCopy(a, &c);
      if (FAILED(h)) return h;
      a = c;
      slot.vt = VT_ARRAY | VT_VARIANT;
      *owned = true;
    }
    slot.parray = a;
    return S_OK;
  }
  VARTYPE wt = WireType(t);
  // A value that already has the wire type is lent as it is; a BSTR, for example, stays the
  // caller's.
  if (v->vt == wt && !copyAlways) {
    slot = *v;
  } else {
    VARIANT deref;
    Zero(deref);
    // v now points at the local copy, so deref may be cleared only after the conversion has read
    // it.
    if (v->vt & VT_BYREF) {
      HRESULT h = VariantCopyInd(&deref, v);
      if (FAILED(h)) return Mismatch(h);
      v = &deref;
    }
    HRESULT h = VariantChangeType(&slot, v, 0, wt);
    VariantClear(&deref);
    if (FAILED(h)) {
      Zero(slot);
      return Mismatch(h);
    }
    *owned = true;
  }
  // The callee reads a 4-byte BOOL, not the 2-byte VARIANT_BOOL: VARIANT_TRUE (-1) becomes 1 in
  // lVal. A number needs no clearing, hence owned is false.
  if (t == ArgType::WinBool) {
    LONG b = slot.boolVal != 0 ? TRUE : FALSE;
    Zero(slot);
    slot.vt = VT_I4;
    slot.lVal = b;
    *owned = false;
  }
  return S_OK;
}

// Turns a slot the callee filled (out value or return value) into a proper
// VARIANT of the wire type.
void Finish(ArgType t, VARIANT& slot) {
  // The callee writes just the value, so the vt is set here; without it VariantClear would not
  // know what to free. A VARIANT slot brings its own vt.
  switch (t) {
    case ArgType::Variant: return;
    case ArgType::WinBool: {
      // Read before the slot is zeroed. Any nonzero BOOL, such as 1, becomes VARIANT_TRUE (-1).
      LONG b = slot.lVal;
      Zero(slot);
      slot.vt = VT_BOOL;
      slot.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    }
    case ArgType::Array:
      slot.vt = slot.parray ? VT_ARRAY | VT_VARIANT : VT_EMPTY;
      return;
    default:
      slot.vt = WireType(t);
  }
}

// A missing optional argument: its default value, VT_ERROR with
// DISP_E_PARAMNOTFOUND for a VARIANT without one, else the type's zero.
HRESULT MissingValue(const ParamInfo& p, VARIANT& slot, bool* owned) {
  *owned = false;
  if (p.defaultValue == nullptr) {
    if (p.type == ArgType::Variant) {
      slot = Missing();
    } else {
      Zero(slot);
      // A null BSTR counts as an empty text.
      if (p.type == ArgType::Bstr) slot.vt = VT_BSTR;
    }
    return S_OK;
  }
  VARIANT d;
  Zero(d);
  const char* text = p.defaultValue;
  // A leading quote marks a text default, and everything after that quote is taken as the text.
  if (text[0] == '"') {
    d.vt = VT_BSTR;
    d.bstrVal = AllocBstr(text + 1);
  } else {
    std::size_t n = std::strlen(text);
    bool isReal = std::strpbrk(text, ".eE") != nullptr && std::strpbrk(text, "xX") == nullptr;
    // A decimal point or an exponent makes the default a double: "2.5" is read as VT_R8 and "12"
    // as VT_I4. ConvertIn then brings either to the parameter's type.
    if (isReal) {
      d.vt = VT_R8;
      std::from_chars(text, text + n, d.dblVal);
    } else {
      long long value = 0;
      std::from_chars(text, text + n, value);
      d.vt = VT_I4;
      d.lVal = static_cast<LONG>(value);
    }
  }
  // copyAlways is true because d is cleared on the next line; a lent BSTR would be left dangling
  // in the slot.
  HRESULT h = ConvertIn(p.type, p.iid, d, slot, true, owned);
  VariantClear(&d);
  return h;
}

// Whether an argument given for an optional parameter stands for "not
// given": DISP_E_PARAMNOTFOUND for any parameter, and for an in-only
// VARIANT also VT_EMPTY or any VT_ERROR (directly or through VT_BYREF).
bool NotGiven(const ParamInfo& p, const VARIANT& a) {
  if (a.vt == VT_ERROR && a.scode == DISP_E_PARAMNOTFOUND) return true;
  // An out VARIANT is often empty before the call; taking that for "not given" would lose the
  // value meant for it.
  if (p.type != ArgType::Variant || (p.flags & kParamOut)) return false;
  const VARIANT* v = &a;
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) v = v->pvarVal;
  return v->vt == VT_EMPTY || v->vt == VT_ERROR;
}

// Releases what an out target held before it gets its new value.
void FreeTarget(VARTYPE vt, void* target) {
  switch (vt) {
    case VT_BSTR: SysFreeString(*static_cast<BSTR*>(target)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (auto* p = *static_cast<IUnknown**>(target)) p->Release();
      break;
    case VT_ARRAY | VT_VARIANT:
      if (auto* a = *static_cast<SAFEARRAY**>(target)) SafeArrayDestroy(a);
      break;
    default: break;
  }
}

// Hands a finished out value to the caller's VT_BYREF argument; the slot
// is emptied (its value moved).
void WriteBack(const ParamInfo& p, VARIANT& arg, VARIANT& slot) {
  bool inOut = (p.flags & kParamIn) != 0;
  // The VARIANT behind a reference is cleared in either case and must therefore be initialized. A
  // typed target is freed only for an in-out parameter, since by COM's rule an out-only one may
  // hold anything before the call.
  if (arg.vt == (VT_BYREF | VT_VARIANT)) {
    VariantClear(arg.pvarVal);
    *arg.pvarVal = slot;
  } else {
    VARTYPE vt = static_cast<VARTYPE>(arg.vt & ~VT_BYREF);
    if (inOut) FreeTarget(vt, arg.byref);
    // Copies no more than the declared type's size, as the caller's variable may be that small: 2
    // bytes for an I2.
    std::memcpy(arg.byref, &slot.llVal, ValueSize(p.type));
  }
  Zero(slot);
}

// The EXCEPINFO of a DISP_E_EXCEPTION, from the thread's error information
// (which is handed over and cleared).
void FillExcepInfo(HRESULT hr, EXCEPINFO* ei) {
  std::memset(ei, 0, sizeof *ei);
  ei->scode = hr;
  IErrorInfo* info = nullptr;
  // Without error information just scode is set and the texts stay null. The texts fetched here
  // belong to whoever receives the EXCEPINFO.
  if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
    info->GetSource(&ei->bstrSource);
    info->GetDescription(&ei->bstrDescription);
    info->GetHelpFile(&ei->bstrHelpFile);
    info->GetHelpContext(&ei->dwHelpContext);
    info->Release();
  }
}

// Ignores case for ASCII letters only, so "Value" matches "VALUE"; other characters must be equal.
// A null name matches nothing.
bool NameEquals(const char* ascii, const OLECHAR* name) {
  if (ascii == nullptr || name == nullptr) return false;
  for (;; ++ascii, ++name) {
    char16_t a = static_cast<unsigned char>(*ascii);
    char16_t b = *name;
    if (a >= 'A' && a <= 'Z') a = static_cast<char16_t>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
    if (a == 0) return true;
  }
}

}  // namespace detail

// Binary search for the first member with this DISPID, then a scan of its neighbours for the
// wanted kind, so the table must be sorted by dispid. With ids 1, 3, 3, 5 and id 3, lo ends at 1
// and entries 1 and 2 are tested. Kind 0 accepts the first one.
const MemberInfo* FindMember(const DispTable& table, DISPID id, WORD kind) noexcept {
  std::size_t lo = 0, hi = table.count;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (table.members[mid].dispid < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (std::size_t i = lo; i < table.count && table.members[i].dispid == id; ++i)
    if (kind == 0 || (table.members[i].kind & kind)) return &table.members[i];
  return nullptr;
}

// Works in stages: find the member, match the arguments to its parameters, convert them into the
// frame's slots, call, hand out values back, clear what is left. Failures before the call leave
// the caller's arguments unchanged. Exceptions of the callee are turned into an HRESULT, as none
// may cross a COM call.
HRESULT TableInvoke(const DispTable& table, void* object, DISPID id, REFIID riid, WORD flags,
                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                    UINT* argErr) noexcept {
  using namespace detail;
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  WORD kinds = flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT |
                        DISPATCH_PROPERTYPUTREF);
  // A caller may combine flags, such as method and property get; the first member of the DISPID
  // that has one of the kinds is taken.
  const MemberInfo* m = FindMember(table, id, kinds);
  if (m == nullptr) return DISP_E_MEMBERNOTFOUND;

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const DISPPARAMS& dp = params ? *params : none;
  if (dp.cNamedArgs > dp.cArgs || (dp.cArgs && !dp.rgvarg) || (dp.cNamedArgs && !dp.rgdispidNamedArgs))
    return E_INVALIDARG;

  const unsigned n = m->paramCount;
  // A return value is declared as the last parameter but is not an argument: it goes to result and
  // is left out of nIn.
  const bool hasRet = n > 0 && (m->params[n - 1].flags & kParamRetval);
  const unsigned nIn = hasRet ? n - 1 : n;
  if (dp.cArgs > nIn) return DISP_E_BADPARAMCOUNT;
  const bool isPut = (m->kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;

  // Where each declared parameter comes from: positional arguments are
  // stored last-first, named ones carry their parameter's index.
  VARIANT* src[kMaxParams];
  UINT srcIndex[kMaxParams];
  for (unsigned j = 0; j < nIn; ++j) src[j] = nullptr;
  // For a put P(i) = v, rgvarg[0] is v, named DISPID_PROPERTYPUT, and rgvarg[1] is i. nPos is 1,
  // so parameter 0 takes index 2 - 1 - 0 = 1, which is i, and the loop over the names gives v to
  // the last parameter.
  const UINT nPos = dp.cArgs - dp.cNamedArgs;
  for (UINT j = 0; j < nPos; ++j) {
    srcIndex[j] = dp.cArgs - 1 - j;
    src[j] = &dp.rgvarg[srcIndex[j]];
  }
  for (UINT k = 0; k < dp.cNamedArgs; ++k) {
    DISPID named = dp.rgdispidNamedArgs[k];
    UINT j;
    // nIn is at least 1 here: there is a named argument, and cArgs does not exceed nIn.
    if (named == DISPID_PROPERTYPUT && isPut)
      j = nIn - 1;
    else if (named >= 0 && static_cast<UINT>(named) < nIn)
      j = static_cast<UINT>(named);
    else
      j = kMaxParams;
    // Refuses an unknown name and a parameter that already has an argument, positional or named.
    if (j >= nIn || src[j] != nullptr) {
      if (argErr) *argErr = k;
      return DISP_E_PARAMNOTFOUND;
    }
    src[j] = &dp.rgvarg[k];
    srcIndex[j] = k;
  }

  CallFrame f;
  // Bit j stands for slot j, so kMaxParams must not exceed 32.
  std::uint32_t owned = 0;  // slots whose values are cleared at the end
  HRESULT hr = S_OK;
  unsigned ready = 0;
  for (; ready < nIn; ++ready) {
    const unsigned j = ready;
    const ParamInfo& p = m->params[j];
    VARIANT& slot = f.slot[j];
    Zero(slot);
    VARIANT* a = src[j];
    if (a != nullptr && (p.flags & kParamOptional) && NotGiven(p, *a)) a = nullptr;
    bool own = false;
    if (a == nullptr) {
      if (!(p.flags & kParamOptional)) {
        // The new value of a put is always named, so it does not count as a use of named arguments
        // when the error is chosen.
        hr = dp.cNamedArgs > (isPut ? 1u : 0u) ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
        break;
      }
      hr = MissingValue(p, slot, &own);
      // Whatever the callee leaves in a left-out out parameter is freed here.
      if (p.flags & kParamOut) own = true;
    } else if (p.flags & kParamOut) {
      // By reference: VT_BYREF with the declared type, or a VARIANT.
      VARTYPE wt = WireType(p.type);
      bool byVariant = a->vt == (VT_BYREF | VT_VARIANT) && a->pvarVal != nullptr;
      bool byType = p.type != ArgType::Variant && a->vt == (VT_BYREF | wt) && a->byref != nullptr;
      // An out parameter needs a place to write to, so a plain value is refused.
      if (!byVariant && !byType) {
        hr = DISP_E_TYPEMISMATCH;
      } else if (p.flags & kParamIn) {
        // An in-out value is always copied: the callee may free or replace it, and the caller's
        // own value stays whole if the call fails.
        hr = ConvertIn(p.type, p.iid, *a, slot, true, &own);
        // Set even if ConvertIn stored nothing to free, such as a null interface, because the
        // callee may put a value there.
        own = true;
      } else {
        own = true;
      }
    } else {
      hr = ConvertIn(p.type, p.iid, *a, slot, false, &own);
    }
    // Noted before the failure check, so this slot is also cleared when the loop stops here.
    if (own) owned |= 1u << j;
    if (FAILED(hr)) {
      if (a != nullptr && argErr) *argErr = srcIndex[j];
      break;
    }
  }

  if (SUCCEEDED(hr)) {
    if (hasRet) {
      // Starts empty, so nothing is freed if the callee fails before it writes a result.
      Zero(f.slot[n - 1]);
      owned |= 1u << (n - 1);
    }
    try {
      hr = m->call(object, f);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    } catch (...) {
      hr = E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) {
      for (unsigned j = 0; j < nIn; ++j) {
        const ParamInfo& p = m->params[j];
        if (!(p.flags & kParamOut)) continue;
        // Also done for a left-out argument: the vt lets the loop at the end free what the callee
        // stored.
        Finish(p.type, f.slot[j]);
        VARIANT* a = src[j];
        if (a != nullptr && !(a->vt == VT_ERROR && a->scode == DISP_E_PARAMNOTFOUND)) WriteBack(p, *a, f.slot[j]);
      }
      if (hasRet) {
        const ParamInfo& p = m->params[n - 1];
        Finish(p.type, f.slot[n - 1]);
        // The old content of *result is overwritten, not cleared. If the caller wants no result,
        // the value stays in its slot and is freed at the end.
        if (result != nullptr) {
          *result = f.slot[n - 1];
          Zero(f.slot[n - 1]);
        }
      } else if (result != nullptr) {
        Zero(*result);
      }
    } else {
      // After a failure nothing is written back, but values already placed in out slots get their
      // vt so that they are freed below.
      for (unsigned j = 0; j < n; ++j)
        if ((m->params[j].flags & kParamOut) && (owned & (1u << j))) Finish(m->params[j].type, f.slot[j]);
      if (hr == DISP_E_EXCEPTION && excepInfo != nullptr) FillExcepInfo(hr, excepInfo);
    }
  }
  // Looks only at slots marked in owned, since a failed conversion leaves the later ones
  // unprepared.
  for (unsigned j = 0; j < n && j < kMaxParams; ++j) {
    if (!(owned & (1u << j))) continue;
    // Moved values left empty slots behind.
    if (f.slot[j].vt != VT_EMPTY) VariantClear(&f.slot[j]);
  }
  return hr;
}

// names[0] is the member and the others are its parameters, whose ids are their indexes, the same
// numbers TableInvoke accepts for named arguments. A name not found gets DISPID_UNKNOWN and makes
// the result DISP_E_UNKNOWNNAME, but the rest are still looked up. With an unknown member, all ids
// are DISPID_UNKNOWN.
HRESULT TableGetIDsOfNames(const DispTable& table, REFIID riid, LPOLESTR* names, UINT count,
                           DISPID* ids) noexcept {
  using detail::NameEquals;
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  const MemberInfo* found = nullptr;
  for (std::size_t i = 0; i < table.count && !found; ++i)
    if (NameEquals(table.members[i].name, names[0])) found = &table.members[i];
  HRESULT hr = S_OK;
  ids[0] = found ? found->dispid : DISPID_UNKNOWN;
  if (!found) hr = DISP_E_UNKNOWNNAME;
  for (UINT k = 1; k < count; ++k) {
    ids[k] = DISPID_UNKNOWN;
    if (found) {
      // Parameter names of any member of that DISPID (get, put, method).
      for (std::size_t i = 0; i < table.count && ids[k] == DISPID_UNKNOWN; ++i) {
        const MemberInfo& m = table.members[i];
        if (m.dispid != found->dispid) continue;
        for (unsigned j = 0; j < m.paramCount; ++j)
          if (!(m.params[j].flags & kParamRetval) && NameEquals(m.params[j].name, names[k])) {
            ids[k] = static_cast<DISPID>(j);
            break;
          }
      }
    }
    if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

}  // namespace com
