// VARIANT life cycle: init, clear, copy, copy with dereference; and the
// per-type helpers shared with SAFEARRAY.
#include <cstring>

#include "ValueTypes.h"
#include "com/oleauto.h"
#include "com/unknown.h"

namespace com::values {

// The 0 for an unsupported type is also what the type checks and SafeArrayCreate test, so adding a
// type here makes it acceptable to them as well. A type that owns something then also needs its
// own case in ReleaseValues and CopyValues.
std::size_t ValueSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// VT_ARRAY | VT_I4 passes; VT_ARRAY alone fails, because its base is VT_EMPTY.
bool IsValidVariantType(VARTYPE vt) {
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  const VARTYPE base = vt & VT_TYPEMASK;
  const bool plain = (vt & (VT_ARRAY | VT_BYREF)) == 0;
  if (base == VT_EMPTY || base == VT_NULL) return plain;
  if (base == VT_VARIANT) return !plain;
  return ValueSize(base) != 0;
}

// Expects a base type without flags: with VT_ARRAY or VT_BYREF set, vt would reach the default
// case and release nothing. BSTR and interface slots keep their old pointers, so the caller must
// overwrite them or free the storage.
void ReleaseValues(VARTYPE vt, void* data, std::size_t count) {
  switch (vt) {
    case VT_BSTR: {
      auto* p = static_cast<BSTR*>(data);
      for (std::size_t i = 0; i < count; ++i) SysFreeString(p[i]);
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      auto* p = static_cast<IUnknown**>(data);
      for (std::size_t i = 0; i < count; ++i)
        if (p[i]) p[i]->Release();
      break;
    }
    case VT_VARIANT: {
      auto* p = static_cast<VARIANT*>(data);
      for (std::size_t i = 0; i < count; ++i) VariantClear(&p[i]);
      break;
    }
    default:
      break;
  }
}

// dst must be zeroed because null BSTRs are skipped, leaving their slot as it is, and because
// VariantCopy clears the old value of each VARIANT slot before filling it.
HRESULT CopyValues(VARTYPE vt, const void* src, void* dst, std::size_t count) {
  const std::size_t size = ValueSize(vt);
  switch (vt) {
    case VT_BSTR: {
      auto* from = static_cast<const BSTR*>(src);
      auto* to = static_cast<BSTR*>(dst);
      for (std::size_t i = 0; i < count; ++i) {
        if (!from[i]) continue;
        // Copying by byte length keeps embedded zeros and an odd last byte.
        to[i] = SysAllocStringByteLen(reinterpret_cast<const char*>(from[i]), SysStringByteLen(from[i]));
        if (!to[i]) {
          ReleaseValues(vt, dst, i);
          // Without this the slots would still hold freed pointers, and SafeArrayCopy, which
          // destroys its partial copy on failure, would free them twice.
          std::memset(dst, 0, size * count);
          return E_OUTOFMEMORY;
        }
      }
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      auto* from = static_cast<IUnknown* const*>(src);
      auto* to = static_cast<IUnknown**>(dst);
      for (std::size_t i = 0; i < count; ++i) {
        // Both slots now share one object, each with its own reference.
        to[i] = from[i];
        if (to[i]) to[i]->AddRef();
      }
      return S_OK;
    }
    case VT_VARIANT: {
      auto* from = static_cast<const VARIANT*>(src);
      auto* to = static_cast<VARIANT*>(dst);
      for (std::size_t i = 0; i < count; ++i) {
        const HRESULT h = VariantCopy(&to[i], &from[i]);
        if (FAILED(h)) {
          // Element i itself holds nothing yet, since a failed VariantCopy leaves its target
          // unchanged.
          ReleaseValues(vt, dst, i);
          std::memset(dst, 0, size * count);
          return h;
        }
      }
      return S_OK;
    }
    default:
      // An empty array may have null data, which memcpy must not be given.
      if (count) std::memcpy(dst, src, size * count);
      return S_OK;
  }
}

}  // namespace com::values

using namespace com::values;

namespace {

// A deep copy of a plain or array value into `out` (which holds nothing);
// VT_BYREF values are copied as the reference itself.
HRESULT copyInto(VARIANT& out, const VARIANT& src) {
  VariantInit(&out);
  if (src.vt & VT_BYREF) {
    out = src;
    return S_OK;
  }
  if (src.vt & VT_ARRAY) {
    SAFEARRAY* copy = nullptr;
    // A null array pointer is kept: the copy has the array type and a null parray.
    if (src.parray) {
      const HRESULT h = SafeArrayCopy(src.parray, &copy);
      if (FAILED(h)) return h;
    }
    out.vt = src.vt;
    out.parray = copy;
    return S_OK;
  }
  out = src;
  if (src.vt == VT_BSTR || src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) {
    // The assignment above also copied the pointer src owns; it is dropped here so that CopyValues
    // starts from a zeroed slot and out gets its own value.
    out.llVal = 0;
    const HRESULT h = CopyValues(src.vt, &src.llVal, &out.llVal, 1);
    if (FAILED(h)) {
      VariantInit(&out);
      return h;
    }
  }
  return S_OK;
}

// Puts the owned value `fresh` into `dest`: clears dest first; when that
// fails (a locked array), dest stays as it was and fresh is released.
HRESULT replace(VARIANT* dest, VARIANT& fresh) {
  // The callers finish fresh before this point, so a source that lives inside dest, such as an
  // element of its array, may go away here.
  const HRESULT h = VariantClear(dest);
  if (FAILED(h)) {
    VariantClear(&fresh);
    return h;
  }
  *dest = fresh;
  return S_OK;
}

}  // namespace

// Releases nothing, so it suits raw storage or a value whose ownership has moved elsewhere.
void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof *pvarg);
  pvarg->vt = VT_EMPTY;
}

// The target must be initialised, as its vt decides what is freed. A locked array returns early,
// before the reset, so the VARIANT still owns it.
HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  const VARTYPE vt = pvarg->vt;
  if (!IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) {  // a reference owns nothing
    if (vt & VT_ARRAY) {
      if (pvarg->parray) {
        const HRESULT h = SafeArrayDestroy(pvarg->parray);
        if (FAILED(h)) return h;
      }
    } else {
      ReleaseValues(vt, &pvarg->llVal, 1);
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  VARIANT fresh;
  const HRESULT h = copyInto(fresh, *pvargSrc);
  if (FAILED(h)) return h;
  return replace(pvargDest, fresh);
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  if (!pvarDest || !pvargSrc) return E_INVALIDARG;
  const VARTYPE vt = pvargSrc->vt;
  if (!IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  if (!pvargSrc->byref) return E_INVALIDARG;

  // VT_BYREF | VT_ARRAY | VT_I4 becomes VT_ARRAY | VT_I4.
  const VARTYPE base = vt & ~VT_BYREF;
  VARIANT view;  // the referenced value, not owned
  VariantInit(&view);
  if (base == VT_VARIANT) {
    // A bitwise copy that borrows the pointers of the referenced VARIANT; clearing view would free
    // what that one still owns.
    view = *pvargSrc->pvarVal;
    // One level of reference only, as the platform does.
    if (view.vt & VT_BYREF) return E_INVALIDARG;
    if (!IsValidVariantType(view.vt)) return DISP_E_BADVARTYPE;
  } else {
    view.vt = base;
    // A reference to an array points at a SAFEARRAY pointer, not at the array header.
    const std::size_t size = (base & VT_ARRAY) ? sizeof(SAFEARRAY*) : ValueSize(base);
    // Only the bytes of the referenced type are read, two for VT_I2; the rest of the value stays
    // zero from VariantInit.
    std::memcpy(&view.llVal, pvargSrc->byref, size);
  }
  VARIANT fresh;
  const HRESULT h = copyInto(fresh, view);
  if (FAILED(h)) return h;
  // Works in place too: clearing a reference frees nothing it points at.
  return replace(pvarDest, fresh);
}
