// Optional arguments through a hand-written dispatch table: what counts as
// "not given" for a VARIANT, defaults filling in, and out parameters that
// the caller left out (whatever the callee puts there is freed by Invoke;
// the sanitizer build reports a leak otherwise).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Variant.h"
#include "com/dispatch.h"
#include "com/oleauto.h"

namespace {

using com::ArgType;
using com::CallFrame;
using com::kParamIn;
using com::kParamOptional;
using com::kParamOut;
using com::kParamRetval;

// What the callee saw of its first argument.
struct Seen {
  VARTYPE vt = 0xFFFF;  // not called
  LONG lVal = 0;
  int calls = 0;
};

// Pick(v = 7): stores the VARIANT's type and value.
const com::ParamInfo kPickParams[] = {
    {"v", ArgType::Variant, kParamIn | kParamOptional, nullptr, "7"},
};
// Note([in, out, optional] BSTR* text, [out, optional] VARIANT* extra): fills both.
const com::ParamInfo kNoteParams[] = {
    {"text", ArgType::Bstr, kParamIn | kParamOut | kParamOptional, nullptr, nullptr},
    {"extra", ArgType::Variant, kParamOut | kParamOptional, nullptr, nullptr},
};
// Plain(v): an optional VARIANT without default, its type as the result.
const com::ParamInfo kPlainParams[] = {
    {"v", ArgType::Variant, kParamIn | kParamOptional, nullptr, nullptr},
    {"pVt", ArgType::I4, kParamOut | kParamRetval, nullptr, nullptr},
};

HRESULT PickThunk(void* o, CallFrame& f) {
  auto* seen = static_cast<Seen*>(o);
  VARIANT v = f.in<VARIANT>(0);
  seen->vt = v.vt;
  seen->lVal = v.lVal;
  ++seen->calls;
  return S_OK;
}

HRESULT NoteThunk(void* o, CallFrame& f) {
  ++static_cast<Seen*>(o)->calls;
  BSTR* text = f.out<BSTR>(0);
  SysFreeString(*text);  // in/out: the callee frees what came in
  *text = com::AllocBstr("a note long enough to be noticed when it leaks");
  VARIANT* extra = f.out<VARIANT>(1);
  VariantInit(extra);
  extra->vt = VT_BSTR;
  extra->bstrVal = com::AllocBstr("an extra text");
  return S_OK;
}

HRESULT PlainThunk(void*, CallFrame& f) {
  *f.out<LONG>(1) = f.in<VARIANT>(0).vt;
  return S_OK;
}

const com::MemberInfo kMembers[] = {
    {"Pick", 1, DISPATCH_METHOD, 1, kPickParams, nullptr, PickThunk},
    {"Note", 2, DISPATCH_METHOD, 2, kNoteParams, nullptr, NoteThunk},
    {"Plain", 3, DISPATCH_METHOD, 2, kPlainParams, nullptr, PlainThunk},
};
const com::DispTable kTable{"IOptional", nullptr, kMembers, 3};

HRESULT Invoke(Seen& seen, DISPID id, std::vector<VARIANT> reversed, VARIANT* result = nullptr) {
  DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return com::TableInvoke(kTable, &seen, id, IID_NULL, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
}

VARIANT Of(VARTYPE vt, LONG value = 0) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  v.lVal = value;
  return v;
}

TEST(DispatchOptionalTest, EmptyOrErrorVariantCountsAsNotGivenAndTakesTheDefault) {
  VARIANT byRefEmpty = Of(VT_EMPTY);
  VARIANT ref = Of(VT_BYREF | VT_VARIANT);
  ref.pvarVal = &byRefEmpty;
  struct Case {
    const char* what;
    std::vector<VARIANT> args;
    VARTYPE vt;
    LONG value;
  } cases[] = {
      {"left out", {}, VT_I4, 7},
      {"param not found", {com::Missing()}, VT_I4, 7},
      {"empty", {Of(VT_EMPTY)}, VT_I4, 7},
      {"other error code", {Of(VT_ERROR, static_cast<LONG>(E_FAIL))}, VT_I4, 7},
      {"empty by reference", {ref}, VT_I4, 7},
      {"a value", {Of(VT_I4, 3)}, VT_I4, 3},
      {"null is a value", {Of(VT_NULL)}, VT_NULL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    ASSERT_EQ(Invoke(seen, 1, c.args), S_OK);
    EXPECT_EQ(seen.vt, c.vt);
    EXPECT_EQ(seen.lVal, c.value);
  }
}

TEST(DispatchOptionalTest, NotGivenVariantWithoutDefaultReachesTheCalleeAsMissing) {
  for (VARIANT arg : {Of(VT_EMPTY), Of(VT_ERROR, static_cast<LONG>(E_FAIL))}) {
    Seen seen;
    com::Variant r;
    ASSERT_EQ(Invoke(seen, 3, {arg}, &r), S_OK);
    EXPECT_EQ(r.lVal, VT_ERROR);
  }
}

TEST(DispatchOptionalTest, LeftOutOutParametersAreFreedAfterTheCall) {
  Seen seen;
  EXPECT_EQ(Invoke(seen, 2, {}), S_OK);
  EXPECT_EQ(Invoke(seen, 2, {com::Missing(), com::Missing()}), S_OK);
  EXPECT_EQ(seen.calls, 2);

  // Given by reference, both values reach the caller, who owns them.
  BSTR text = com::AllocBstr("in");
  VARIANT extra;
  VariantInit(&extra);
  VARIANT args[] = {Of(VT_BYREF | VT_VARIANT), Of(VT_BYREF | VT_BSTR)};  // reversed: extra, text
  args[0].pvarVal = &extra;
  args[1].pbstrVal = &text;
  EXPECT_EQ(Invoke(seen, 2, {args[0], args[1]}), S_OK);
  EXPECT_EQ(com::BstrToUtf8(text), "a note long enough to be noticed when it leaks");
  EXPECT_EQ(extra.vt, VT_BSTR);
  SysFreeString(text);
  VariantClear(&extra);
}

}  // namespace
