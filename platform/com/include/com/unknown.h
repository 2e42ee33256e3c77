// The core interfaces of the component model. Each interface carries its id
// as the static member `iid`, so that templates find it as I::iid.
#pragma once

#include "com/types.h"

// Declares the base interfaces as abstract structs that carry their ids as constexpr static
// members, so a type alone is enough to find its id at compile time. The typed QueryInterface
// passes Q::iid to the virtual one, and uuidof returns a reference to the same member. The IID_
// constants at the end are copies of these members, for code that compares ids by value.
#define COM_IID(a, b, c, d0, d1, d2, d3, d4, d5, d6, d7) \
  static constexpr IID iid{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}}

struct IUnknown {
  COM_IID(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Typed form of QueryInterface.
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    // Q needs a COM_IID of its own: without one, Q::iid is inherited from its base and the wrong
    // interface is asked for.
    return QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
  }

 protected:
  // Protected and not virtual, so delete through an interface pointer does not compile and the
  // vtable gets no extra entry.
  ~IUnknown() = default;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
  COM_IID(0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
  COM_IID(0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

template <class I>
constexpr const IID& uuidof() {
  return I::iid;
}

constexpr IID IID_IUnknown = IUnknown::iid;
constexpr IID IID_IDispatch = IDispatch::iid;
constexpr IID IID_IClassFactory = IClassFactory::iid;
