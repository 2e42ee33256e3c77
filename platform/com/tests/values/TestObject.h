// A stack object for the value tests that counts its references, so tests
// can see that copies AddRef and clears Release exactly once. It answers
// IUnknown always and IDispatch only when made dispatchable.
#pragma once

#include "com/unknown.h"

namespace valuestest {

class CountedObject final : public IDispatch {
 public:
  explicit CountedObject(bool dispatchable = true) : dispatchable_(dispatchable) {}
  ULONG refs() const { return refs_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IUnknown::iid || (dispatchable_ && riid == IDispatch::iid)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  bool dispatchable_;
  ULONG refs_ = 1;  // the creator's reference
};

}  // namespace valuestest
