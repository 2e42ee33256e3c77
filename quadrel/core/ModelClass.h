// The pattern every COM class of the model follows.
//
// A model class is an implementation class (suffix Impl, holds every
// persistent value and reads and writes itself as XML) plus a COM class
// over it:
//
//   class CFoo : public com::ComObjectRoot,
//                public com::ComCoClass<CFoo, ZelFoo::clsid>,
//                public CFooImpl,
//                public CProxy__IZelFooEvents,                 // classes with events
//                public com::ConnectionPointContainerImpl<CFoo, CProxy__IZelFooEvents>,
//                public com::DispatchImpl<IZelFoo>,
//                public com::SupportErrorInfo<IZelFoo>,
//                public quadrel::CModelClass<CFoo> {
//    public:
//     static constexpr const char* kClassName = "CFoo";  // first word of its log lines
//     using Interfaces = com::InterfaceMap<IZelFoo, IConnectionPointContainer, ISupportErrorInfo>;
//
//     HRESULT DoIt(IZelBar* bar, VARIANT* pVal) override {
//       return Guard("DoIt", [&]() -> HRESULT {
//         if (HRESULT h = InitOut(pVal); FAILED(h)) return h;     // out values first
//         if (!bar) return ReportFailure("DoIt", "invalid pointer!");
//         ...
//       });
//     }
//   };
//
// Failures: a log line "CFoo::DoIt - reason" (the metering-point family,
// kMeteringStyle = true, writes "CFoo::DoIt() - reason") at its level; an
// invalid argument also sets error information with the same text without
// a trailing "!" and returns DISP_E_EXCEPTION. Guard keeps every exception
// inside the interface: it logs "CFoo::DoIt - unexpected error" at level 3
// and returns E_FAIL (or the result given). A C++ catch-all catches C++
// exceptions only, so a missing owner, collection or child is tested
// explicitly and answered with Unexpected(), which writes the same line.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com/errorinfo.h"
#include "com/oleauto.h"
#include "com/unknown.h"
#include "corelet/CXmlString.h"
#include "corelet/CXmlTreeBuilder.h"

namespace quadrel {

// Log levels of the model's lines.
inline constexpr int kLevelCritical = 2;
inline constexpr int kLevelError = 3;
inline constexpr int kLevelWarning = 4;
inline constexpr int kLevelInfo = 6;

// Sends one line through the process's monitor.
void SendLog(int level, std::string_view text);

// "CFoo::Method - reason detail" ("CFoo::Method() - ..." in metering style);
// without reason just "CFoo::Method" (or "CFoo::Method()").
std::string FailureText(std::string_view className, std::string_view method, bool meteringStyle,
                        std::string_view reason = {}, std::string_view detail = {});
// The text without one trailing "!".
std::string_view WithoutTrailingBang(std::string_view text);

// Out values. Each returns E_POINTER for a null out pointer and otherwise
// empties the value, so that no error leaves an old or half-made value.
template <class I>
HRESULT NullOut(I** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = nullptr;
  return S_OK;
}
HRESULT InitOut(VARIANT* pVal);
HRESULT InitOut(BSTR* pVal);
// Results as the model gives them: VT_BOOL -1/0, VT_I4.
void SetBool(VARIANT* pVal, bool value);
void SetI4(VARIANT* pVal, long value);

// Optional VARIANT arguments: VT_EMPTY and VT_ERROR count as not given.
bool IsGiven(const VARIANT& v);
// Converts an argument with the automation conversion (in the C locale).
HRESULT ArgToI4(const VARIANT& v, LONG& out);
HRESULT ArgToBool(const VARIANT& v, bool& out);
HRESULT ArgToText(const VARIANT& v, std::string& out);

// Stores text into value; true when it differs from what was stored (the
// caller fires its change event only then).
bool AssignIfChanged(zel::CXmlString& value, std::string_view text);

// Marks the project modified: puts VT_BOOL true into its IsModified
// property through IDispatch. S_FALSE when there is no project.
HRESULT MarkProjectModified(IDispatch* project);

class CRootImpl;
// Marks the building modified with n (its IsModified protocol: the mark,
// OnModified, the project) when building is one; false (nothing done) for
// null or another object. Objects of a building pass their owner.
bool MarkBuildingModified(CRootImpl* building, int n);

// The GlobalId of an object given through one of its interfaces ("" for
// null or when it answers none); code is the getter's answer (S_OK for
// null).
template <class I>
  requires requires(I* object, BSTR* id) { object->get_GlobalId(id); }
std::string IdOf(I* object, HRESULT& code) {
  code = S_OK;
  if (object == nullptr) return {};
  BSTR id = nullptr;
  code = object->get_GlobalId(&id);
  std::string text = SUCCEEDED(code) ? com::BstrToUtf8(id) : std::string();
  SysFreeString(id);
  return text;
}
template <class I>
  requires requires(I* object, BSTR* id) { object->get_GlobalId(id); }
std::string IdOf(I* object) {
  HRESULT code = S_OK;
  return IdOf(object, code);
}

// The interface I of a model object (a new reference for the caller), asked
// for through the object's default interface. E_POINTER for a null out,
// E_NOINTERFACE (and null) for a null object.
template <class I, class Com>
HRESULT HandOut(Com* object, I** pp) {
  if (HRESULT h = NullOut(pp); FAILED(h)) return h;
  if (object == nullptr) return E_NOINTERFACE;
  using Default = typename Com::Interfaces::DefaultInterface;
  return static_cast<Default*>(object)->QueryInterface(I::iid, reinterpret_cast<void**>(pp));
}

// Failure reporting of the COM class T (see the top of this file). T has
// kClassName, its class id through ComCoClass, and optionally
// kMeteringStyle.
template <class T>
class CModelClass {
 public:
  static constexpr bool MeteringStyle() {
    if constexpr (requires { T::kMeteringStyle; })
      return T::kMeteringStyle;
    else
      return false;
  }

  static std::string Text(std::string_view method, std::string_view reason = {},
                          std::string_view detail = {}) {
    return FailureText(T::kClassName, method, MeteringStyle(), reason, detail);
  }

  // An invalid argument: the line at level 3, error information with the
  // text without its trailing "!", DISP_E_EXCEPTION.
  static HRESULT ReportFailure(std::string_view method, std::string_view reason,
                               std::string_view detail = {}) {
    const std::string text = Text(method, reason, detail);
    SendLog(kLevelError, text);
    return com::ReportError(ErrorClsid(), WithoutTrailingBang(text), DefaultIid());
  }
  // A refusal whose line and error information differ: the line
  // "CFoo::Method - lineReason" at level, error information with
  // "CFoo::Method - errorReason", DISP_E_EXCEPTION.
  static HRESULT ReportApart(std::string_view method, std::string_view lineReason, std::string_view errorReason,
                             int level = kLevelError) {
    SendLog(level, Text(method, lineReason));
    return com::ReportError(ErrorClsid(), Text(method, errorReason), DefaultIid());
  }
  // The reversed pair of a few methods: the line "CFoo::Method - reason"
  // at level 3 without a "!", error information with a trailing "!",
  // DISP_E_EXCEPTION.
  static HRESULT ReportReversed(std::string_view method, std::string_view reason) {
    return ReportApart(method, reason, std::string(reason) + "!");
  }
  // Error information with exactly the text "CFoo::Method - reason" (no
  // log line), DISP_E_EXCEPTION.
  static HRESULT ReportOnly(std::string_view method, std::string_view reason) {
    return com::ReportError(ErrorClsid(), Text(method, reason), DefaultIid());
  }
  // A line without error information (warnings, not-found notices).
  static void LogLine(int level, std::string_view method, std::string_view reason,
                      std::string_view detail = {}) {
    SendLog(level, Text(method, reason, detail));
  }
  // The trace of a method's entry: "CFoo::Method" at level 6.
  static void Trace(std::string_view method) { SendLog(kLevelInfo, Text(method)); }
  // "CFoo::Method - unexpected error" at level 3; returns result.
  static HRESULT Unexpected(std::string_view method, HRESULT result = E_FAIL) {
    SendLog(kLevelError, Text(method, "unexpected error"));
    return result;
  }
  // Reads a document into root: read(builder) runs the builder's read of a
  // file or a text. A failed read logs why at level 3, "CFoo::Method -
  // cannot read <source>: line <l>, column <c>: <reason>" (without line and
  // column when the file cannot be opened), and answers false. Every
  // reader of the model's files and texts logs its failures through this.
  template <class Read>
  static bool ReadLogged(zel::CXmlHandler* root, std::string_view method, std::string_view source, Read&& read) {
    zel::CXmlTreeBuilder builder(root, "1.0");
    if (std::forward<Read>(read)(builder)) return true;
    LogLine(kLevelError, method, builder.ReadErrorText(source));
    return false;
  }
  static bool ReadFileLogged(zel::CXmlHandler* root, std::string_view method, const std::string& path) {
    return ReadLogged(root, method, path, [&](zel::CXmlTreeBuilder& b) { return b.ReadDataFile(path, true); });
  }
  // Runs body; an exception becomes Unexpected(method, onUnexpected).
  template <class F>
  static HRESULT Guard(std::string_view method, F&& body, HRESULT onUnexpected = E_FAIL) noexcept {
    try {
      return std::forward<F>(body)();
    } catch (...) {
      try {
        return Unexpected(method, onUnexpected);
      } catch (...) {
        return onUnexpected;
      }
    }
  }

 private:
  // The class id of the error information: the class's own unless it
  // names another (ErrorClassId()).
  static const CLSID& ErrorClsid() {
    if constexpr (requires { T::ErrorClassId(); })
      return T::ErrorClassId();
    else
      return T::GetObjectCLSID();
  }
  static const IID& DefaultIid() {
    if constexpr (requires { T::Interfaces::DefaultInterface::iid; })
      return T::Interfaces::DefaultInterface::iid;
    else
      return GUID_NULL;
  }
};

}  // namespace quadrel
