// Error information objects and the per-thread slot that holds the last one.
#include <string>

#include "com/coapi.h"
#include "com/errorinfo.h"
#include "com/object.h"
#include "com/oleauto.h"

namespace {

// Builds error objects that hold a source, description, interface id and help data, and keeps at
// most one per thread in t_error. SetErrorTexts fills a new object through ICreateErrorInfo, asks
// it for IErrorInfo and hands that to SetErrorInfo; TakeErrorTexts later empties the slot and
// converts the texts to UTF-8. The slot owns one reference, so setting adds one and getting passes
// it to the caller. An error must be taken on the thread that set it.
class ErrorInfoObject final : public com::SimpleObject<IErrorInfo, ICreateErrorInfo> {
 public:
  HRESULT GetGUID(GUID* p) override { return Out(p, guid_); }
  HRESULT GetSource(BSTR* p) override { return OutText(p, source_); }
  HRESULT GetDescription(BSTR* p) override { return OutText(p, description_); }
  HRESULT GetHelpFile(BSTR* p) override { return OutText(p, helpFile_); }
  HRESULT GetHelpContext(DWORD* p) override { return Out(p, helpContext_); }

  HRESULT SetGUID(REFGUID g) override {
    guid_ = g;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR s) override { return SetText(source_, s); }
  HRESULT SetDescription(LPOLESTR s) override { return SetText(description_, s); }
  HRESULT SetHelpFile(LPOLESTR s) override { return SetText(helpFile_, s); }
  HRESULT SetHelpContext(DWORD c) override {
    helpContext_ = c;
    return S_OK;
  }

 private:
  ~ErrorInfoObject() = default;
  template <class V>
  static HRESULT Out(V* p, const V& v) {
    if (p == nullptr) return E_POINTER;
    *p = v;
    return S_OK;
  }
  static HRESULT OutText(BSTR* p, const std::u16string& s) {
    if (p == nullptr) return E_POINTER;
    *p = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    // A null BSTR is a failure only when there was text to copy; for an empty string the answer is
    // S_OK either way.
    return *p || s.empty() ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT SetText(std::u16string& target, LPOLESTR s) {
    target = s ? std::u16string(s) : std::u16string();
    return S_OK;
  }

  GUID guid_ = GUID_NULL;
  std::u16string source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

// The thread's error information; released when the thread ends.
struct ThreadErrorInfo {
  IErrorInfo* info = nullptr;
  ~ThreadErrorInfo() {
    if (info) info->Release();
  }
};
thread_local ThreadErrorInfo t_error;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pp) {
  if (pp == nullptr) return E_POINTER;
  try {
    *pp = new ErrorInfoObject();
  } catch (...) {
    *pp = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
  // The new reference is taken before the old one is dropped, so setting the object already in the
  // slot cannot destroy it: if the slot alone holds it, its count goes from 1 to 2 and back to 1.
  if (perrinfo) perrinfo->AddRef();
  IErrorInfo* old = t_error.info;
  t_error.info = perrinfo;
  if (old) old->Release();
  return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = t_error.info;
  // The slot's reference moves to the caller without an AddRef, so a second call gives null and
  // S_FALSE until another error is set.
  t_error.info = nullptr;
  return *pp ? S_OK : S_FALSE;
}

namespace com {

HRESULT SetErrorTexts(std::string_view source, std::string_view description, const IID& iid) {
  ICreateErrorInfo* create = nullptr;
  HRESULT h = CreateErrorInfo(&create);
  if (FAILED(h)) return h;
  std::u16string s = Utf8ToUtf16(source), d = Utf8ToUtf16(description);
  create->SetGUID(iid);
  create->SetSource(s.data());
  create->SetDescription(d.data());
  IErrorInfo* info = nullptr;
  h = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
  create->Release();
  if (FAILED(h)) return h;
  SetErrorInfo(0, info);
  info->Release();
  return S_OK;
}

// Returns hr unchanged even if storing the texts fails, so a method can report and return in one
// statement. The source is the ProgID, or the class id as text when none is found.
HRESULT ReportError(const CLSID& clsid, std::string_view text, const IID& iid, HRESULT hr) {
  std::string source;
  if (FAILED(ProgIdFromClsid(clsid, source)) || source.empty()) source = GuidToString(clsid);
  SetErrorTexts(source, text, iid);
  return hr;
}

bool TakeErrorTexts(std::string* source, std::string* description) {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return false;
  BSTR s = nullptr, d = nullptr;
  info->GetSource(&s);
  info->GetDescription(&d);
  if (source) *source = BstrToUtf8(s);
  if (description) *description = BstrToUtf8(d);
  SysFreeString(s);
  SysFreeString(d);
  info->Release();
  return true;
}

}  // namespace com
