// IDispatch over the generated tables: every member reached through the
// vtable and through Invoke by name gives the same result; arguments are
// converted, checked and counted; out values come back; errors arrive with
// their text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "DispatchTestSupport.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "com/errorinfo.h"

using namespace dispatchtest;
using com::Bstr;
using com::ComPtr;
using com::Variant;

namespace {

class DispatchWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget = Create<IDtWidget>(CLSID_DtWidget);
    ASSERT_TRUE(widget);
    disp = widget.get();
  }
  ComPtr<IDtWidget> widget;
  IDispatch* disp = nullptr;
};

// A value put through one path reads back the same through the other, for
// every property type; names are looked up in any letter case.
std::string Text(const VARIANT& v) {
  Variant t;
  t.ChangeType(VT_BSTR, &v);
  return t.str();
}

struct PropertyCase {
  const char* name;      // as a script would spell it
  Variant value;         // what is put
  Variant expected;      // what a get gives (converted to the declared type)
};

TEST_F(DispatchWidgetTest, PropertiesAgreeBetweenVtableAndInvoke) {
  const PropertyCase cases[] = {
      {"name", Variant("Wand"), Variant("Wand")},
      {"COUNT", Variant(LONG(42)), Variant(LONG(42))},
      {"Count", Variant("17"), Variant(LONG(17))},  // text converted to long
      {"ratio", Variant(2.5), Variant(2.5)},
      {"Enabled", Variant(true), Variant(true)},
      {"tone", Variant(LONG(Shade_Dark)), Variant(LONG(Shade_Dark))},
      {"VISIBLE", Variant(true), Variant(true)},  // BOOL travels as VT_BOOL
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallResult put = Put(disp, c.name, {c.value});
    ASSERT_EQ(put.hr, S_OK);
    CallResult get = Get(disp, c.name);
    ASSERT_EQ(get.hr, S_OK);
    EXPECT_EQ(get.value.vt, c.expected.vt);
    EXPECT_EQ(Text(get.value), Text(c.expected));
  }
  // ... and the vtable sees what Invoke put.
  Bstr name;
  LONG count = 0;
  double ratio = 0;
  VARIANT_BOOL enabled = 0;
  Shade tone = Shade_Light;
  BOOL visible = FALSE;
  widget->get_Name(&name);
  widget->get_Count(&count);
  widget->get_Ratio(&ratio);
  widget->get_Enabled(&enabled);
  widget->get_Tone(&tone);
  widget->get_Visible(&visible);
  EXPECT_EQ(name.str(), "Wand");
  EXPECT_EQ(count, 17);
  EXPECT_EQ(ratio, 2.5);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(tone, Shade_Dark);
  EXPECT_EQ(visible, TRUE);
  // Puts through the vtable read back through Invoke.
  widget->put_Count(-5);
  widget->put_Visible(FALSE);
  EXPECT_EQ(Get(disp, "count").value.lVal, -5);
  EXPECT_EQ(Get(disp, "Visible").value.boolVal, VARIANT_FALSE);
}

TEST_F(DispatchWidgetTest, MethodsAgreeBetweenVtableAndInvoke) {
  CY cy{123456};
  BSTR text = com::AllocBstr("grün");
  BSTR viaVtable = nullptr;
  ASSERT_EQ(widget->Describe(-3, 70000, -9, 4000000000u, 255, 1.5f, -2.25, 36526.5, cy, VARIANT_TRUE,
                             0x00FF8040u, 77u, text, &viaVtable),
            S_OK);
  VARIANT args[13];
  for (VARIANT& a : args) a = VARIANT{};
  args[0] = I2(-3);
  args[1] = I4(70000);
  args[2].vt = VT_INT, args[2].intVal = -9;
  args[3].vt = VT_UINT, args[3].uintVal = 4000000000u;
  args[4].vt = VT_UI1, args[4].bVal = 255;
  args[5].vt = VT_R4, args[5].fltVal = 1.5f;
  args[6] = R8(-2.25);
  args[7].vt = VT_DATE, args[7].date = 36526.5;
  args[8].vt = VT_CY, args[8].cyVal = cy;
  args[9].vt = VT_BOOL, args[9].boolVal = VARIANT_TRUE;
  args[10].vt = VT_UI4, args[10].ulVal = 0x00FF8040u;
  args[11] = I4(77);
  args[12].vt = VT_BSTR, args[12].bstrVal = text;
  CallResult viaInvoke = Method(disp, "DESCRIBE", std::vector<VARIANT>(args, args + 13));
  ASSERT_EQ(viaInvoke.hr, S_OK);
  EXPECT_EQ(viaInvoke.value.str(), Take(viaVtable));
  EXPECT_EQ(viaInvoke.value.str(), "-3|70000|-9|4000000000|255|1.5|-2.25|36526.5|123456|-1|16744512|77|grün");
  SysFreeString(text);

  LONG touches = 0;
  widget->Touch(&touches);
  CallResult t = Method(disp, "touch");  // a member of the base interface
  EXPECT_EQ(t.value.lVal, touches + 1);
  EXPECT_EQ(Method(disp, "Reset").hr, S_OK);  // DISPID assigned by idlc
}

// A missing optional argument counts as not given, by vtable (com::Missing)
// and by Invoke (left out, or VT_ERROR/DISP_E_PARAMNOTFOUND given).
TEST_F(DispatchWidgetTest, MissingOptionalArgumentsCountAsNotGiven) {
  BSTR r = nullptr;
  widget->AddRow(com::Missing(), com::Missing(), &r);
  EXPECT_EQ(Take(r), "missing,missing");
  EXPECT_EQ(Method(disp, "AddRow").value.str(), "missing,missing");
  EXPECT_EQ(Method(disp, "AddRow", {I4(3)}).value.str(), "vt3,missing");
  EXPECT_EQ(Method(disp, "AddRow", {com::Missing(), Variant(true)}).value.str(), "missing,vt11");
  // Defaults of [defaultvalue] parameters fill in what is left out.
  widget->Scale(1.5, 2, Bstr("mm"), &r);
  EXPECT_EQ(Method(disp, "Scale", {R8(1.5)}).value.str(), Take(r));
  EXPECT_EQ(Method(disp, "Scale", {R8(1.5), I4(4)}).value.str(), "6 mm");
  EXPECT_EQ(Method(disp, "Scale", {R8(1.5), com::Missing(), Variant("cm")}).value.str(), "3 cm");
}

struct BadCall {
  const char* member;
  WORD flags;
  std::vector<Variant> args;  // declared order
  HRESULT expected;
  UINT argErr;  // index in rgvarg (reverse order); 0xFFFF: not set
};

TEST_F(DispatchWidgetTest, BadCallsAreRefusedWithTheirPosition) {
  const BadCall cases[] = {
      {"Count", DISPATCH_PROPERTYPUT, {Variant("abc")}, DISP_E_TYPEMISMATCH, 0},
      // Scale(factor, times, unit): the second argument sits at rgvarg[1].
      {"Scale", DISPATCH_METHOD, {Variant(1.0), Variant("many"), Variant("mm")}, DISP_E_TYPEMISMATCH, 1},
      {"Scale", DISPATCH_METHOD, {Variant("x")}, DISP_E_TYPEMISMATCH, 0},
      {"Cell", DISPATCH_PROPERTYGET, {Variant("row"), Variant(LONG(1))}, DISP_E_TYPEMISMATCH, 1},
      {"Scale", DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"Scale", DISPATCH_METHOD, {Variant(1.0), Variant(LONG(1)), Variant("a"), Variant(LONG(4))},
       DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"Count", DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"Touch", DISPATCH_PROPERTYPUT, {Variant(LONG(1))}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"Item", DISPATCH_PROPERTYPUT, {Variant(LONG(1))}, DISP_E_MEMBERNOTFOUND, 0xFFFF},  // putref only
      {"Peer", DISPATCH_METHOD, {Variant(LONG(1)), Variant(), Variant()}, DISP_E_TYPEMISMATCH, 2},
  };
  for (const BadCall& c : cases) {
    SCOPED_TRACE(c.member);
    std::vector<VARIANT> args(c.args.begin(), c.args.end());
    CallResult r = Call(disp, c.member, c.flags, args);
    EXPECT_EQ(r.hr, c.expected);
    EXPECT_EQ(r.argErr, c.argErr);
  }
  EXPECT_EQ(Get(disp, "Count").value.lVal, 0);  // the refused put changed nothing

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp->Invoke(9999, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  std::u16string unknown = u"NoSuchMember";
  LPOLESTR names[] = {unknown.data()};
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(DispatchWidgetTest, NamedArgumentsFollowTheirParameterIds) {
  std::u16string member = u"scale", unit = u"UNIT", factor = u"factor";
  LPOLESTR names[] = {member.data(), unit.data(), factor.data()};
  DISPID ids[3];
  ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 0);
  Variant u("km"), f(0.5);
  VARIANT args[] = {u, f};
  DISPID named[] = {ids[1], ids[2]};
  DISPPARAMS dp{args, named, 2, 2};
  Variant result;
  ASSERT_EQ(disp->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.str(), "1 km");
}

TEST_F(DispatchWidgetTest, IndexedPropertiesTakeTheValueAfterTheIndex) {
  ASSERT_EQ(Put(disp, "Cell", {I4(2), I4(3), Variant("x")}).hr, S_OK);
  Variant viaVtable;
  widget->get_Cell(2, 3, &viaVtable);
  EXPECT_EQ(viaVtable.str(), "x");
  widget->put_Cell(4, 1, Variant(7.25));
  EXPECT_EQ(Get(disp, "cell", {I4(4), I4(1)}).value.dblVal, 7.25);
  EXPECT_EQ(Get(disp, "Cell", {I4(9), I4(9)}).value.vt, VT_EMPTY);

  ASSERT_EQ(Put(disp, "Label", {I2(-2), Variant("minus two")}).hr, S_OK);
  ASSERT_EQ(Put(disp, "Label", {I4(5), Variant("five")}).hr, S_OK);  // long index to short
  Bstr label;
  widget->get_Label(-2, &label);
  EXPECT_EQ(label.str(), "minus two");
  EXPECT_EQ(Get(disp, "LABEL", {Variant("5")}).value.str(), "five");
  // An index too large for a short is refused.
  CallResult overflow = Put(disp, "Label", {I4(70000), Variant("no")});
  EXPECT_EQ(overflow.hr, DISP_E_OVERFLOW);
  EXPECT_EQ(overflow.argErr, 1u);
}

TEST_F(DispatchWidgetTest, OutParametersComeBackByReference) {
  LONG a = 4;
  BSTR b = com::AllocBstr("hey");
  ASSERT_EQ(Method(disp, "Swap", {Ref(VT_I4, &a), Ref(VT_BSTR, &b)}).hr, S_OK);
  EXPECT_EQ(a, 40);
  EXPECT_EQ(Take(b), "hey!");

  Variant va(LONG(3)), vb("x");  // in/out through VARIANTs, converted both ways
  ASSERT_EQ(Method(disp, "swap", {Ref(VT_VARIANT, &va), Ref(VT_VARIANT, &vb)}).hr, S_OK);
  EXPECT_EQ(va.vt, VT_I4);
  EXPECT_EQ(va.lVal, 30);
  EXPECT_EQ(vb.str(), "x!");

  BSTR head = nullptr;
  Variant tail;
  CallResult r = Method(disp, "Split", {Variant("left right"), Ref(VT_BSTR, &head), Ref(VT_VARIANT, &tail)});
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.value.lVal, 2);
  EXPECT_EQ(Take(head), "left");
  EXPECT_EQ(tail.str(), "right");

  LONG wrong = 0;  // a by-reference argument of another type
  CallResult bad = Method(disp, "Split", {Variant("a"), Ref(VT_I4, &wrong), Ref(VT_VARIANT, &tail)});
  EXPECT_EQ(bad.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bad.argErr, 1u);
}

TEST_F(DispatchWidgetTest, ArraysAndInterfacesPassBothWays) {
  CallResult list = Method(disp, "MakeList", {I4(4)});
  ASSERT_EQ(list.hr, S_OK);
  ASSERT_EQ(list.value.vt, VT_ARRAY | VT_VARIANT);
  CallResult sum = Method(disp, "Sum", {list.value});
  ASSERT_EQ(sum.hr, S_OK);
  EXPECT_EQ(sum.value.dblVal, 0 + 1 + 4 + 9);
  EXPECT_EQ(Method(disp, "Sum", {I4(1)}).hr, DISP_E_TYPEMISMATCH);

  ComPtr<IDtWidget> other = Create<IDtWidget>(CLSID_DtWidget);
  other->put_Name(Bstr("peer"));
  Variant otherDisp(static_cast<IDispatch*>(other.get()));
  Variant unk(static_cast<IUnknown*>(other.get()));
  CallResult peer = Method(disp, "Peer", {otherDisp, unk, otherDisp});
  ASSERT_EQ(peer.hr, S_OK);
  EXPECT_EQ(peer.value.str(), "other|unk|peer");
  EXPECT_EQ(Method(disp, "Peer", {Variant(), Variant(), Variant()}).value.str(), "-|-|");

  // putref with an object that is not an IDtItem is refused; the panel's
  // rows are items.
  EXPECT_EQ(Call(disp, "Item", DISPATCH_PROPERTYPUTREF, {otherDisp}).hr, DISP_E_TYPEMISMATCH);
  ComPtr<IDispatch> panel = Create<IDispatch>(CLSID_DtPanel);
  CallResult row = Method(panel.get(), "AddRow", {Variant("first")});
  ASSERT_EQ(row.value.vt, VT_DISPATCH);
  ASSERT_EQ(Call(disp, "Item", DISPATCH_PROPERTYPUTREF, {row.value}).hr, S_OK);
  ComPtr<IDtItem> item;
  widget->get_Item(&item);
  ASSERT_TRUE(item);
  Bstr name;
  item->get_Name(&name);
  EXPECT_EQ(name.str(), "first");
  CallResult got = Get(disp, "item");
  EXPECT_EQ(got.value.vt, VT_DISPATCH);
  EXPECT_EQ(got.value.pdispVal, static_cast<IDispatch*>(item.get()));
}

TEST_F(DispatchWidgetTest, ReportedErrorsArriveWithTextAndSource) {
  const std::string braced = com::GuidToString(CLSID_DtWidget);
  // Through the vtable: ISupportErrorInfo, then GetErrorInfo.
  EXPECT_EQ(widget->Fail(Bstr("CDtWidget::Fail - no luck")), DISP_E_EXCEPTION);
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(widget->QueryInterface(&support), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDtWidget), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDtItem), S_FALSE);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  Bstr source, description;
  GUID guid{};
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetGUID(&guid);
  EXPECT_EQ(description.str(), "CDtWidget::Fail - no luck");
  EXPECT_EQ(source.str(), braced);  // not registered: the class id
  EXPECT_EQ(guid, IID_IDtWidget);
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);  // taken once

  // Through Invoke: the EXCEPINFO; with the class registered, its ProgID.
  ASSERT_EQ(DllRegisterServer(), S_OK);
  CallResult r = Method(disp, "fail", {Variant("Kaputt")});
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.description, "Kaputt");
  EXPECT_EQ(r.source, "DtLib.Widget.1");
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);  // handed to the EXCEPINFO
  DllUnregisterServer();
}

// Error information belongs to the thread that set it: another thread
// neither sees nor takes it, and what a thread leaves behind is released
// when it ends (the sanitizer build reports it otherwise).
TEST(ErrorInfoTest, EachThreadHasItsOwn) {
  ASSERT_EQ(com::SetErrorTexts("Main", "set on the main thread", IID_NULL), S_OK);
  HRESULT otherFirst = E_FAIL;
  std::string otherDescription;
  std::thread([&] {
    ComPtr<IErrorInfo> none;
    otherFirst = GetErrorInfo(0, &none);
    com::SetErrorTexts("Other", "set on another thread", IID_NULL);
    ComPtr<IErrorInfo> own;
    if (GetErrorInfo(0, &own) == S_OK) {
      Bstr d;
      own->GetDescription(&d);
      otherDescription = d.str();
    }
    com::SetErrorTexts("Other", "left behind", IID_NULL);
  }).join();
  EXPECT_EQ(otherFirst, S_FALSE);
  EXPECT_EQ(otherDescription, "set on another thread");
  std::string source, description;
  ASSERT_TRUE(com::TakeErrorTexts(&source, &description));
  EXPECT_EQ(source, "Main");
  EXPECT_EQ(description, "set on the main thread");
}

// An error information object answers both its interfaces and IUnknown
// with one identity, refuses others with a null pointer, and ends with its
// last reference (the sanitizer build reports a leak otherwise).
TEST(ErrorInfoTest, AnswersItsInterfacesWithOneIdentity) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(create->QueryInterface(&info), S_OK);
  ComPtr<IUnknown> fromCreate, fromInfo;
  ASSERT_EQ(create->QueryInterface(&fromCreate), S_OK);
  ASSERT_EQ(info->QueryInterface(&fromInfo), S_OK);
  EXPECT_EQ(fromCreate.get(), fromInfo.get());
  void* other = this;
  EXPECT_EQ(info->QueryInterface(IDispatch::iid, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(create->SetDescription(const_cast<LPOLESTR>(u"Beschreibung")), S_OK);
  Bstr description;
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_EQ(description.str(), "Beschreibung");
}

TEST(DispatchPanelTest, ClientWrapperCallsTheDispinterfaceByDispid) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  _DDtPanelClient panel(object.get());
  ASSERT_EQ(panel.put_Width(120), S_OK);
  LONG width = 0;
  ASSERT_EQ(panel.get_Width(&width), S_OK);
  EXPECT_EQ(width, 120);
  ASSERT_EQ(panel.put_Title(Bstr("Räume")), S_OK);
  BSTR title = nullptr;
  panel.get_Title(&title);
  EXPECT_EQ(Take(title), "Räume");

  ComPtr<IDispatch> row;
  ASSERT_EQ(panel.AddRow(com::Missing(), &row), S_OK);
  ASSERT_EQ(panel.AddRow(Variant("second"), &row), S_OK);
  ComPtr<IDtItem> item;
  ASSERT_EQ(row->QueryInterface(&item), S_OK);
  Bstr name;
  item->get_Name(&name);
  EXPECT_EQ(name.str(), "second");
  LONG rows = 0;
  panel.get_RowCount(&rows);
  EXPECT_EQ(rows, 2);
  BOOL selected = TRUE;
  panel.SetSelectedRow(5, &selected);
  EXPECT_EQ(selected, FALSE);
  panel.SetSelectedRow(1, &selected);
  EXPECT_EQ(selected, TRUE);
  EXPECT_EQ(panel.DeleteRow(0), S_OK);
  panel.get_RowCount(&rows);
  EXPECT_EQ(rows, 1);

  ASSERT_EQ(panel.put_Value(3, Variant(2.5)), S_OK);
  Variant value;
  panel.get_Value(3, &value);
  EXPECT_EQ(value.dblVal, 2.5);
  Shade contrast = Shade_Light;
  panel.Contrast(Shade_Both, Shade_Dark, &contrast);
  EXPECT_EQ(contrast, Shade_Light);
  EXPECT_EQ(panel.AboutBox(), S_OK);

  // RowCount is read-only; a failure's error information reaches the
  // client's thread.
  EXPECT_EQ(Put(object.get(), "RowCount", {I4(3)}).hr, DISP_E_MEMBERNOTFOUND);
  IDispatch* none = nullptr;
  EXPECT_EQ(panel.AddRow(Variant(static_cast<IDispatch*>(object.get())), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(none, nullptr);
  std::string source, description;
  ASSERT_TRUE(com::TakeErrorTexts(&source, &description));
  EXPECT_EQ(description, "CDtPanel::AddRow - value is not a text");
  EXPECT_EQ(source, com::GuidToString(CLSID_DtPanel));
}

// By reference, the callee frees the text and VARIANT it is given and
// writes others; the client wrapper takes holders, which end up owning the
// new values (the old ones freed exactly once: AddressSanitizer and the
// leak check watch). The same holders go round again.
TEST(DispatchPanelTest, ByReferenceTextAndVariantComeBackIntoTheHolders) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  _DDtPanelClient panel(object.get());
  struct Case {
    const char* text;
    Variant value;
    const char* newText;  // the value as text
  };
  const Case cases[] = {
      {"links", Variant("rechts"), "rechts"},
      {"Räume", Variant(LONG(42)), "42"},
      {"", Variant(2.5), "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bstr text(c.text);
    Variant value(c.value);
    ASSERT_EQ(panel.Exchange(text, value), S_OK);
    EXPECT_EQ(text.str(), c.newText);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(value.str(), c.text);
    ASSERT_EQ(panel.Exchange(text, value), S_OK);
    EXPECT_EQ(text.str(), c.text);
    EXPECT_EQ(value.str(), c.newText);
  }
  // Out only: what the holders held is freed before the call.
  ASSERT_EQ(panel.put_Title(Bstr("Titel")), S_OK);
  ASSERT_EQ(panel.put_Width(7), S_OK);
  Bstr text("alt");
  Variant value("auch alt");
  ASSERT_EQ(panel.Fetch(text, value), S_OK);
  EXPECT_EQ(text.str(), "Titel");
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 7);
  // A failed call leaves the holders their own values.
  value = Variant(static_cast<IDispatch*>(object.get()));
  EXPECT_EQ(panel.Exchange(text, value), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(text.str(), "Titel");
  EXPECT_EQ(value.vt, VT_DISPATCH);
}

// An out value (a returned one or an [out] parameter) is written over its
// slot without a look at what was there. A holder given by its address
// (Variant, Bstr, ComPtr) releases what it held first, so a holder used
// again loses nothing; a bare slot is the caller's own, and what it held
// stays untouched for the caller to free. Each case leaves a reference to
// a probe row in its slot; after the call the probe has as many references
// as before (what a leaked slot keeps, the leak check at exit reports too,
// the text among them).
TEST(DispatchPanelTest, AnOutValueFreesWhatItsSlotHeld) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  _DDtPanelClient panel(object.get());
  ASSERT_EQ(panel.put_Title(Bstr("Titel")), S_OK);
  ASSERT_EQ(panel.put_Value(3, Variant(2.5)), S_OK);
  ComPtr<IDispatch> probe;
  ASSERT_EQ(panel.AddRow(Variant("Probe"), &probe), S_OK);
  ASSERT_TRUE(probe);
  auto references = [&probe] {
    probe->AddRef();
    return probe->Release();
  };
  // An array of one VARIANT referencing the probe.
  auto arrayWithProbe = [&probe] {
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG i = 0;
    Variant v(static_cast<IDispatch*>(probe.get()));
    SafeArrayPutElement(a, &i, &v);
    return a;
  };
  auto firstName = [](SAFEARRAY* a) {
    Variant v;
    LONG i = 0;
    if (a == nullptr || FAILED(SafeArrayGetElement(a, &i, &v))) return std::string("(none)");
    return v.str();
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"returned VARIANT into a Variant holding an interface",
       [&] {
         Variant value(static_cast<IDispatch*>(probe.get()));
         ASSERT_EQ(panel.get_Value(3, &value), S_OK);
         EXPECT_EQ(value.vt, VT_R8);
         EXPECT_EQ(value.dblVal, 2.5);
       }},
      {"returned VARIANT into a Variant holding a text",
       [&] {
         Variant value("alt");
         ASSERT_EQ(panel.get_Value(3, &value), S_OK);
         EXPECT_EQ(value.dblVal, 2.5);
       }},
      {"returned text into a Bstr holding a text",
       [&] {
         Bstr title("alt");
         ASSERT_EQ(panel.get_Title(&title), S_OK);
         EXPECT_EQ(title.str(), "Titel");
       }},
      {"returned interface into a ComPtr holding one",
       [&] {
         ComPtr<IDispatch> row = probe;
         ASSERT_EQ(panel.AddRow(Variant("neu"), &row), S_OK);
         ASSERT_TRUE(row);
         EXPECT_NE(row.get(), probe.get());
         EXPECT_EQ(panel.DeleteRow(1), S_OK);
       }},
      {"returned array into a bare slot holding one, which stays the caller's",
       [&] {
         SAFEARRAY* old = arrayWithProbe();
         SAFEARRAY* names = old;
         ASSERT_EQ(panel.Names(&names), S_OK);
         ASSERT_NE(names, old);
         EXPECT_EQ(firstName(names), "Probe");
         SafeArrayDestroy(names);
         SafeArrayDestroy(old);
       }},
      {"[out] interface into a ComPtr holding one, array into a bare slot holding one",
       [&] {
         ComPtr<IDispatch> row = probe;
         SAFEARRAY* old = arrayWithProbe();
         SAFEARRAY* names = old;
         ASSERT_EQ(panel.Last(&row, &names), S_OK);
         EXPECT_EQ(row.get(), probe.get());
         ASSERT_NE(names, old);
         EXPECT_EQ(firstName(names), "Probe");
         SafeArrayDestroy(names);
         SafeArrayDestroy(old);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ULONG before = references();
    c.run();
    EXPECT_EQ(references(), before);
  }
}

// By COM's rule an out slot may hold anything: the wrapper writes it and
// never reads nor frees it. Slots filled with garbage bytes get the values
// of a call that succeeds, and a defined empty value (VT_EMPTY, null) from
// one that fails; freeing the garbage would crash under the sanitizers.
TEST(DispatchPanelTest, AnOutSlotHoldingGarbageIsWrittenNotFreed) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  _DDtPanelClient panel(object.get());
  ASSERT_EQ(panel.put_Title(Bstr("Titel")), S_OK);
  ASSERT_EQ(panel.put_Value(3, Variant(2.5)), S_OK);
  _DDtPanelClient nobody;  // every call fails
  for (_DDtPanelClient* client : {&panel, &nobody}) {
    const bool succeeds = client == &panel;
    SCOPED_TRACE(succeeds ? "the call succeeds" : "the call fails");
    struct Slots {
      VARIANT value;
      BSTR title;
      IDispatch* added;
      IDispatch* last;
      SAFEARRAY* names;
      SAFEARRAY* lastNames;
    } slots;
    std::memset(&slots, 0xA5, sizeof slots);
    EXPECT_EQ(SUCCEEDED(client->get_Value(3, &slots.value)), succeeds);
    EXPECT_EQ(SUCCEEDED(client->get_Title(&slots.title)), succeeds);
    EXPECT_EQ(SUCCEEDED(client->AddRow(Variant("neu"), &slots.added)), succeeds);
    EXPECT_EQ(SUCCEEDED(client->Names(&slots.names)), succeeds);
    EXPECT_EQ(SUCCEEDED(client->Last(&slots.last, &slots.lastNames)), succeeds);
    if (succeeds) {
      EXPECT_EQ(slots.value.vt, VT_R8);
      EXPECT_EQ(slots.value.dblVal, 2.5);
      EXPECT_EQ(Take(slots.title), "Titel");
      ASSERT_NE(slots.added, nullptr);
      EXPECT_EQ(slots.last, slots.added);
      slots.added->Release();
      slots.last->Release();
      ASSERT_NE(slots.names, nullptr);
      ASSERT_NE(slots.lastNames, nullptr);
      SafeArrayDestroy(slots.names);
      SafeArrayDestroy(slots.lastNames);
    } else {
      EXPECT_EQ(slots.value.vt, VT_EMPTY);
      EXPECT_EQ(slots.title, nullptr);
      EXPECT_EQ(slots.added, nullptr);
      EXPECT_EQ(slots.names, nullptr);
      // The call never reached a callee: the wrapper nulled the [out] slots.
      EXPECT_EQ(slots.last, nullptr);
      EXPECT_EQ(slots.lastNames, nullptr);
    }
  }
}

// A bare BSTR or VARIANT pointer by reference is refused before the call:
// who frees what it points at cannot be told.
TEST(DispatchPanelTest, ABareTextOrVariantPointerByReferenceIsRefused) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  ASSERT_EQ(_DDtPanelClient(object.get()).put_Width(3), S_OK);
  for (com::ArgType type : {com::ArgType::Bstr, com::ArgType::Variant}) {
    Bstr text("bleibt");
    BSTR raw = text.get();
    Variant value;
    com::ArgList call(2);
    if (type == com::ArgType::Bstr) {
      call.addRef(com::ArgType::Bstr, &raw);
      call.addInOut(value);
    } else {
      call.addInOut(text);
      call.addRef(com::ArgType::Variant, &value);
    }
    EXPECT_EQ(call.invoke(object.get(), 9, DISPATCH_METHOD), E_INVALIDARG);
    EXPECT_EQ(text.get(), raw);
    EXPECT_EQ(text.str(), "bleibt");
    EXPECT_EQ(value.vt, VT_EMPTY);
  }
}

// A stock property declared by its DISPID name answers at that id, through
// the client wrapper and through Invoke by name.
TEST(DispatchPanelTest, StockPropertyAnswersAtItsDispid) {
  ComPtr<IDispatch> object = Create<IDispatch>(CLSID_DtPanel);
  ASSERT_TRUE(object);
  EXPECT_EQ(IdOf(object.get(), "backcolor"), -501);
  _DDtPanelClient panel(object.get());
  ASSERT_EQ(panel.put_BackColor(0xFFFFFFu), S_OK);
  EXPECT_EQ(Get(object.get(), "BackColor").value.ulVal, 0xFFFFFFu);
  ASSERT_EQ(Put(object.get(), "BackColor", {I4(0x0000FF)}).hr, S_OK);
  OLE_COLOR color = 0;
  ASSERT_EQ(panel.get_BackColor(&color), S_OK);
  EXPECT_EQ(color, 0x0000FFu);
}

TEST_F(DispatchWidgetTest, TypeInfoDescribesTheTable) {
  UINT count = 0;
  ASSERT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> ti;
  ASSERT_EQ(disp->GetTypeInfo(0, 0, &ti), S_OK);
  BSTR name = nullptr, doc = nullptr;
  ASSERT_EQ(ti->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), "IDtWidget");
  EXPECT_EQ(Take(doc), "Every parameter type");
  ASSERT_EQ(ti->GetDocumentation(5, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), "Cell");
  EXPECT_EQ(Take(doc), "Cell value");
  EXPECT_EQ(ti->GetDocumentation(4242, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

  BSTR names[4] = {};
  UINT got = 0;
  ASSERT_EQ(ti->GetNames(5, names, 4, &got), S_OK);
  ASSERT_EQ(got, 3u);
  EXPECT_EQ(Take(names[0]), "Cell");
  EXPECT_EQ(Take(names[1]), "nRow");
  EXPECT_EQ(Take(names[2]), "nColumn");

  std::u16string ratio = u"RATIO";
  LPOLESTR n[] = {ratio.data()};
  MEMBERID id = 0;
  ASSERT_EQ(ti->GetIDsOfNames(n, 1, &id), S_OK);
  EXPECT_EQ(id, 3);
  widget->put_Ratio(0.75);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant result;
  ASSERT_EQ(ti->Invoke(static_cast<IDtWidget*>(widget.get()), id, DISPATCH_PROPERTYGET, &none, &result,
                       nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.dblVal, 0.75);
  void* attr = nullptr;
  EXPECT_EQ(ti->GetTypeAttr(&attr), E_NOTIMPL);
  EXPECT_EQ(disp->GetTypeInfo(1, 0, &ti), DISP_E_BADINDEX);
}

TEST(DispatchServerTest, RegisteredClassesAreCreatedByProgId) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(com::ClsidFromProgId("DtLib.Widget", clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_DtWidget);
  ComPtr<IDispatch> widget;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&widget)),
            S_OK);
  ASSERT_EQ(Put(widget.get(), "Name", {Variant("by ProgID")}).hr, S_OK);
  EXPECT_EQ(Get(widget.get(), "name").value.str(), "by ProgID");
  widget = nullptr;
  EXPECT_EQ(DllUnregisterServer(), S_OK);
}

}  // namespace
