// SAFEARRAY: a header with cDims bounds (leftmost dimension first) and one
// block of elements stored column-major, i.e. the leftmost index varies
// fastest, as the platform's arrays do. Elements own their values: BSTRs
// are freed, interfaces released and VARIANTs cleared with the array.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ValueTypes.h"
#include "com/oleauto.h"
#include "com/unknown.h"

using namespace com::values;

namespace {

SAFEARRAYBOUND* boundsOf(SAFEARRAY* psa) { return psa->rgsabound; }

std::size_t headerSize(UINT cDims) {
  return offsetof(SAFEARRAY, rgsabound) + std::size_t{cDims} * sizeof(SAFEARRAYBOUND);
}

USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// The number of elements of all dimensions but the last (the stride of the
// last dimension); false on overflow.
bool innerCount(SAFEARRAY* psa, std::size_t& inner) {
  inner = 1;
  const SAFEARRAYBOUND* b = boundsOf(psa);
  for (UINT d = 0; d + 1 < psa->cDims; ++d)
    if (__builtin_mul_overflow(inner, std::size_t{b[d].cElements}, &inner)) return false;
  return true;
}

std::size_t elementCount(SAFEARRAY* psa) {
  std::size_t inner;
  innerCount(psa, inner);  // checked when the array was made
  return inner * boundsOf(psa)[psa->cDims - 1].cElements;
}

// The element addressed by one index per dimension, leftmost first.
HRESULT elementAt(SAFEARRAY* psa, const LONG* rgIndices, void*& where) {
  const SAFEARRAYBOUND* b = boundsOf(psa);
  std::size_t offset = 0, stride = 1;
  for (UINT d = 0; d < psa->cDims; ++d) {
    const std::int64_t i = std::int64_t{rgIndices[d]} - b[d].lLbound;
    if (i < 0 || i >= std::int64_t{b[d].cElements}) return DISP_E_BADINDEX;
    offset += static_cast<std::size_t>(i) * stride;
    stride *= b[d].cElements;
  }
  where = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  const std::size_t size = ValueSize(vt);
  if (!size || cDims == 0 || cDims > std::numeric_limits<USHORT>::max() || !rgsabound)
    return nullptr;
  std::size_t count = 1;
  for (UINT d = 0; d < cDims; ++d)
    if (__builtin_mul_overflow(count, std::size_t{rgsabound[d].cElements}, &count)) return nullptr;
  std::size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;

  auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, headerSize(cDims)));
  if (!psa) return nullptr;
  if (bytes) {
    // Zeroed storage is a valid empty value of every type (null BSTR, null
    // interface, VT_EMPTY variant).
    psa->pvData = std::calloc(count, size);
    if (!psa->pvData) {
      std::free(psa);
      return nullptr;
    }
  }
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = featuresOf(vt);
  psa->cbElements = static_cast<ULONG>(size);
  psa->vt = vt;
  std::memcpy(boundsOf(psa), rgsabound, cDims * sizeof(SAFEARRAYBOUND));
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if (psa->pvData) {
    ReleaseValues(psa->vt, psa->pvData, elementCount(psa));
    std::free(psa->pvData);
  }
  std::free(psa);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  SAFEARRAY* copy = SafeArrayCreate(psa->vt, psa->cDims, boundsOf(psa));
  if (!copy) return E_OUTOFMEMORY;
  if (psa->pvData) {
    const HRESULT h = CopyValues(psa->vt, psa->pvData, copy->pvData, elementCount(psa));
    if (FAILED(h)) {
      SafeArrayDestroy(copy);
      return h;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = psa->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = boundsOf(psa)[nDim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = boundsOf(psa)[nDim - 1];
  *plUbound = static_cast<LONG>(std::int64_t{b.lLbound} + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices || !pv) return E_INVALIDARG;
  void* where;
  const HRESULT h = elementAt(psa, rgIndices, where);
  if (FAILED(h)) return h;
  // pv receives a copy the caller owns; whatever it held is not freed.
  std::memset(pv, 0, psa->cbElements);
  return CopyValues(psa->vt, where, pv, 1);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  void* where;
  HRESULT h = elementAt(psa, rgIndices, where);
  if (FAILED(h)) return h;
  switch (psa->vt) {
    case VT_BSTR: {
      // pv is the BSTR itself (null stores the empty text).
      auto text = static_cast<BSTR>(pv);
      BSTR copy = nullptr;
      h = CopyValues(VT_BSTR, &text, &copy, 1);
      if (FAILED(h)) return h;
      SysFreeString(*static_cast<BSTR*>(where));
      *static_cast<BSTR*>(where) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      // pv is the interface pointer itself; added before the old one goes.
      auto* p = static_cast<IUnknown*>(pv);
      if (p) p->AddRef();
      auto*& slot = *static_cast<IUnknown**>(where);
      if (slot) slot->Release();
      slot = p;
      return S_OK;
    }
    case VT_VARIANT:
      if (!pv) return E_INVALIDARG;
      return VariantCopy(static_cast<VARIANT*>(where), static_cast<const VARIANT*>(pv));
    default:
      if (!pv) return E_INVALIDARG;
      std::memcpy(where, pv, psa->cbElements);
      return S_OK;
  }
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  const HRESULT h = SafeArrayLock(psa);
  if (FAILED(h)) return h;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  std::size_t inner, newCount, newBytes;
  innerCount(psa, inner);
  if (__builtin_mul_overflow(inner, std::size_t{psaboundNew->cElements}, &newCount) ||
      __builtin_mul_overflow(newCount, std::size_t{psa->cbElements}, &newBytes))
    return E_OUTOFMEMORY;
  const std::size_t oldCount = elementCount(psa);
  SAFEARRAYBOUND& last = boundsOf(psa)[psa->cDims - 1];

  // The last dimension varies slowest, so its elements are whole blocks at
  // the end of the storage: growing appends empty ones, shrinking drops the
  // trailing ones, and every kept element stays where it is.
  if (newCount > oldCount) {
    void* grown = std::realloc(psa->pvData, newBytes);
    if (!grown) return E_OUTOFMEMORY;
    std::memset(static_cast<char*>(grown) + oldCount * psa->cbElements, 0,
                (newCount - oldCount) * psa->cbElements);
    psa->pvData = grown;
  } else if (newCount < oldCount) {
    ReleaseValues(psa->vt, static_cast<char*>(psa->pvData) + newCount * psa->cbElements,
                  oldCount - newCount);
    if (newBytes == 0) {
      std::free(psa->pvData);
      psa->pvData = nullptr;
    } else if (void* shrunk = std::realloc(psa->pvData, newBytes)) {
      psa->pvData = shrunk;
    }
  }
  last = *psaboundNew;
  return S_OK;
}
