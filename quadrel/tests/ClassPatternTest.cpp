// The class pattern: failure lines and error information, out values on
// errors, exceptions kept inside the interface, change events and the
// project's modification mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClasses.h"

namespace {

using qt::CQtMeteringWidget;
using qt::CQtProject;
using qt::CQtWidget;
using qt::LogCapture;

// Hands back the owning reference and, if asked, the concrete object behind it. That raw pointer
// carries no reference, so it is valid only while the returned ComPtr or another reference lives.
// EXPECT is used because ASSERT would need a void function.
template <class C>
com::ComPtr<IQtWidget> NewWidget(C** impl = nullptr) {
  com::ComPtr<IQtWidget> w;
  EXPECT_EQ(C::CreateInstance(&w), S_OK);
  if (impl) *impl = static_cast<C*>(w.get());
  return w;
}

// The returned variant owns its BSTR, so each caller has to pass it to VariantClear.
VARIANT Text(const char* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = com::AllocBstr(s);
  return v;
}

TEST(QuadrelClassPattern, OptionalArgumentsAndTheirConversion) {
  com::ComPtr<IQtWidget> w = NewWidget<CQtWidget>();
  VARIANT r;
  // r holds garbage at this point, so Check has to overwrite it without reading or clearing it
  // first. A missing argument and an empty variant both fall back to 7.
  ASSERT_EQ(w->Check(com::Missing(), &r), S_OK);
  EXPECT_EQ(r.lVal, 7);
  VARIANT empty;
  VariantInit(&empty);
  ASSERT_EQ(w->Check(empty, &r), S_OK);
  EXPECT_EQ(r.lVal, 7);
  VARIANT twelve = Text("12");
  ASSERT_EQ(w->Check(twelve, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 12);
  VariantClear(&twelve);
}

// The log line and the error information of one failure differ only by the
// trailing "!"; the metering family writes "()" after the method name.
TEST(QuadrelClassPattern, InvalidArgumentLogsAndSetsErrorInformation) {
  struct Case {
    com::ComPtr<IQtWidget> widget;
    std::string text;
  };
  const Case cases[] = {{NewWidget<CQtWidget>(), "CQtWidget::Check - invalid argument"},
                        {NewWidget<CQtMeteringWidget>(), "CQtMeteringWidget::Check() - invalid argument"}};
  for (const Case& c : cases) {
    // A fresh capture per round, so that the comparison below sees just the one line of this
    // widget.
    LogCapture log;
    ASSERT_TRUE(log.isOpen());
    VARIANT bad = Text("sieben");
    VARIANT r;
    // A type other than VT_EMPTY is set beforehand, so the check after the call proves that the
    // failing Check reset the out value.
    r.vt = VT_I4;
    EXPECT_EQ(c.widget->Check(bad, &r), DISP_E_EXCEPTION);
    EXPECT_EQ(r.vt, VT_EMPTY);
    VariantClear(&bad);
    std::string source, description;
    ASSERT_TRUE(com::TakeErrorTexts(&source, &description));
    EXPECT_EQ(description, c.text);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 " + c.text + "!"});
  }
}

// Through IDispatch the failure arrives as DISP_E_EXCEPTION with the text.
TEST(QuadrelClassPattern, InvalidArgumentThroughInvoke) {
  com::ComPtr<IQtWidget> w = NewWidget<CQtWidget>();
  VARIANT arg = Text("x");
  DISPPARAMS params{};
  // One positional argument; the zeroed params leave no named ones.
  params.rgvarg = &arg;
  params.cArgs = 1;
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO info{};
  EXPECT_EQ(w->Invoke(3, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(com::BstrToUtf8(info.bstrDescription), "CQtWidget::Check - invalid argument");
  // The strings in EXCEPINFO belong to the caller. SysFreeString accepts null, so the fields need
  // no test.
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  VariantClear(&arg);
}

TEST(QuadrelClassPattern, NullObjectIsEPointerAndOutIsNulled) {
  com::ComPtr<IQtWidget> w = NewWidget<CQtWidget>();
  // A non-null marker that is no real object: it makes the nulling visible and must not be
  // dereferenced or released.
  IZelRoot* out = reinterpret_cast<IZelRoot*>(0x1);
  EXPECT_EQ(w->Adopt(nullptr, &out), E_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(w->Adopt(nullptr, nullptr), E_POINTER);
}

// An exception never leaves the interface, and a missing owner is caught
// by its explicit test: both give the "unexpected error" line and E_FAIL.
TEST(QuadrelClassPattern, UnexpectedErrorsStayInside) {
  LogCapture log;
  ASSERT_TRUE(log.isOpen());
  com::ComPtr<IQtWidget> w = NewWidget<CQtWidget>();
  IZelRoot* out = reinterpret_cast<IZelRoot*>(0x1);
  EXPECT_EQ(w->Explode(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  BSTR name = reinterpret_cast<BSTR>(0x1);
  EXPECT_EQ(w->OwnerName(&name), E_FAIL);
  EXPECT_EQ(name, nullptr);
  // Both lines stand in call order and end without the "!" that the invalid argument line carries.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CQtWidget::Explode - unexpected error",
                                                   "3 CQtWidget::OwnerName - unexpected error"}));

  // The counterpart with an owner present. parent is declared before kid, so kid is released first
  // and the owner outlives its child.
  CQtWidget* owner = nullptr;
  com::ComPtr<IQtWidget> parent = NewWidget(&owner);
  owner->set_Name("Eltern");
  CQtWidget* child = nullptr;
  com::ComPtr<IQtWidget> kid = NewWidget(&child);
  child->set_Owner(owner);
  ASSERT_EQ(kid->OwnerName(&name), S_OK);
  EXPECT_EQ(com::BstrToUtf8(name), "Eltern");
  // The getter hands the string over, so the test frees it.
  SysFreeString(name);
}

class NameSink : public _IQtWidgetEventsSink {
 public:
  HRESULT OnNameChange(IQtWidget* widget) override {
    changes.push_back(widget);
    return S_OK;
  }
  // Raw pointers without a reference, kept only to compare identity and count.
  std::vector<IQtWidget*> changes;
};

TEST(QuadrelClassPattern, NameChangeFiresAndMarksOnlyWhenTheTextDiffers) {
  com::ComPtr<IQtWidget> w = NewWidget<CQtWidget>();
  com::ComPtr<IQtProject> project;
  ASSERT_EQ(CQtProject::CreateInstance(&project), S_OK);
  ASSERT_EQ(w->putref_Project(project.get()), S_OK);
  NameSink* sink = new NameSink;
  // The test's own reference, balanced by the Release at the end; it keeps the sink alive beyond
  // Unadvise.
  sink->AddRef();
  ASSERT_EQ(sink->Advise(w.get()), S_OK);

  // Three puts but two changes: the first "Haus" replaces the initial name, the second equals the
  // current text, "Garage" differs again. Hence two events and two puts on the project.
  ASSERT_EQ(w->put_Name(com::Bstr("Haus").get()), S_OK);
  ASSERT_EQ(w->put_Name(com::Bstr("Haus").get()), S_OK);
  ASSERT_EQ(w->put_Name(com::Bstr("Garage").get()), S_OK);
  EXPECT_EQ(sink->changes, (std::vector<IQtWidget*>{w.get(), w.get()}));
  CQtProject* p = static_cast<CQtProject*>(project.get());
  EXPECT_EQ(p->puts, 2);
  VARIANT mark;
  ASSERT_EQ(project->get_IsModified(&mark), S_OK);
  EXPECT_EQ(mark.vt, VT_BOOL);
  EXPECT_EQ(mark.boolVal, VARIANT_TRUE);

  sink->Unadvise();
  sink->Release();
  // Without a project there is nothing to mark; that is S_FALSE, which still counts as success.
  EXPECT_EQ(quadrel::MarkProjectModified(nullptr), S_FALSE);
}

}  // namespace
