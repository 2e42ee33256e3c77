// Error information: the text, source and help of the last failure, kept
// per thread. A server sets it (ReportError), says through
// ISupportErrorInfo on which interfaces it does so, and a caller reads it
// with GetErrorInfo, which hands it over and clears it. IDispatch::Invoke
// turns it into the EXCEPINFO of a DISP_E_EXCEPTION.
#pragma once

#include <string>
#include <string_view>

#include "com/unknown.h"

struct IErrorInfo : IUnknown {
  COM_IID(0x1CF2B120, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
  virtual HRESULT GetGUID(GUID* pGUID) = 0;
  virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  COM_IID(0x22F03340, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
  virtual HRESULT SetGUID(REFGUID rguid) = 0;
  virtual HRESULT SetSource(LPOLESTR szSource) = 0;
  virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
  COM_IID(0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

constexpr IID IID_IErrorInfo = IErrorInfo::iid;
constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::iid;
constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::iid;

// A new, empty error information object (reference count 1); query it for
// IErrorInfo to hand it to SetErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the thread's error information (null clears it); dwReserved 0.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands the thread's error information to the caller and clears it:
// S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

namespace com {

// Sets the thread's error information with `text` as description, the
// class as source (its ProgID when registered, else the braced class id)
// and `iid` as interface, and returns `hr` (DISP_E_EXCEPTION by default).
HRESULT ReportError(const CLSID& clsid, std::string_view text, const IID& iid = GUID_NULL,
                    HRESULT hr = DISP_E_EXCEPTION);
// Sets error information from explicit texts (UTF-8).
HRESULT SetErrorTexts(std::string_view source, std::string_view description,
                      const IID& iid = GUID_NULL);
// Reads and clears the thread's error information; false when none.
bool TakeErrorTexts(std::string* source, std::string* description);

// ISupportErrorInfo answering S_OK for the interfaces listed.
template <class... I>
class SupportErrorInfo : public ISupportErrorInfo {
 public:
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
    return ((riid == I::iid) || ...) ? S_OK : S_FALSE;
  }

 protected:
  ~SupportErrorInfo() = default;
};

}  // namespace com
