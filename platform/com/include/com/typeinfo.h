// Type information of a dispatch interface, reduced to what hosts of the
// suite ask: names, DISPIDs, documentation and Invoke. The members that
// describe the type library in full answer E_NOTIMPL. The vtable keeps the
// order of the platform's ITypeInfo up to GetDocumentation; the structure
// pointers it hands out are untyped here.
#pragma once

#include "com/unknown.h"

constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

struct ITypeInfo : IUnknown {
  COM_IID(0x00020401, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT GetTypeAttr(void** ppTypeAttr) = 0;
  virtual HRESULT GetTypeComp(IUnknown** ppTComp) = 0;
  virtual HRESULT GetFuncDesc(UINT index, void** ppFuncDesc) = 0;
  virtual HRESULT GetVarDesc(UINT index, void** ppVarDesc) = 0;
  // The member's name followed by its parameter names (without [retval]).
  virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
  virtual HRESULT GetRefTypeOfImplType(UINT index, DWORD* pRefType) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
  // pvInstance is the interface pointer the type describes.
  virtual HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
  // MEMBERID_NIL describes the interface itself; out pointers may be null.
  virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                   DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;

 protected:
  ~ITypeInfo() = default;
};

constexpr IID IID_ITypeInfo = ITypeInfo::iid;

namespace com {
struct DispTable;
// A new type information object (reference count 1) over a generated table.
HRESULT CreateTableTypeInfo(const DispTable& table, UINT index, ITypeInfo** ppTInfo);
}  // namespace com
