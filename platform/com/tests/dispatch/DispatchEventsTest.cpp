// Events: the generated CProxy_ firing helpers, connection points and the
// generated sink base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DispatchTestSupport.h"
#include "com/Bstr.h"
#include "com/connection.h"

using namespace dispatchtest;
using com::Bstr;
using com::ComPtr;
using com::Variant;

namespace {

using Log = std::vector<std::string>;

std::string Text(const VARIANT& v) {
  Variant t;
  t.ChangeType(VT_BSTR, &v);
  return t.str();
}

// Records every event it receives; what it answers is set per test.
class RecordingSink : public _DDtEventsSink {
 public:
  // The log is borrowed, so it must outlive the sink. Tests pass one Log to several sinks, which
  // makes the order of calls across sinks visible as well as the order within one.
  RecordingSink(std::string tag, Log* log) : tag_(std::move(tag)), log_(log) {}

  bool veto = false;             // sets *pResult / *pCancel
  bool fail = false;             // returns E_FAIL
  const char* edit = nullptr;    // leaves this text in *pNewValue
  bool unadviseSelf = false;     // unadvises itself while handling Changed

  HRESULT Changed(LONG nRow, BSTR text) override {
    log_->push_back(tag_ + ":Changed(" + std::to_string(nRow) + "," + com::BstrToUtf8(text) + ")");
    // This can drop the connection point's reference, possibly the last one apart from the
    // firer's. The next line still reads a member, so it depends on the firer holding the sink for
    // the duration of the call.
    if (unadviseSelf) Unadvise();
    return fail ? E_FAIL : S_OK;
  }
  HRESULT Deleting(LONG nRow, BOOL* pResult) override {
    // The incoming value is logged before this sink touches it, so an answer left by an earlier
    // sink shows up as 1.
    log_->push_back(tag_ + ":Deleting(" + std::to_string(nRow) + "," + std::to_string(*pResult) + ")");
    // Without a veto the value stays untouched rather than being set to FALSE; otherwise a later
    // sink would wipe out an earlier sink's veto.
    if (veto) *pResult = TRUE;
    return fail ? E_FAIL : S_OK;
  }
  HRESULT Edited(LONG nRow, VARIANT vValue, VARIANT* pNewValue, VARIANT_BOOL* pCancel) override {
    log_->push_back(tag_ + ":Edited(" + std::to_string(nRow) + "," + Text(vValue) + ")");
    if (edit) {
      // Frees whatever an earlier sink or the firer left here before the fields are overwritten.
      // The new string then belongs to the VARIANT, and whoever clears that frees it.
      VariantClear(pNewValue);
      pNewValue->vt = VT_BSTR;
      pNewValue->bstrVal = com::AllocBstr(edit);
    }
    if (veto) *pCancel = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Linked(IDtItem* item) override {
    std::string name = "null";
    // A null item is a legal argument here and is logged as "null".
    if (item) {
      Bstr n;
      item->get_Name(&n);
      name = n.str();
    }
    log_->push_back(tag_ + ":Linked(" + name + ")");
    return S_OK;
  }

  // Connects straight to a point (the proxies below have no container).
  DWORD AdviseOn(com::ConnectionPoint& point) {
    DWORD cookie = 0;
    EXPECT_EQ(point.Advise(static_cast<IDispatch*>(this), &cookie), S_OK);
    // Remembering the point switches Unadvise() to the direct route. The pointer is not counted,
    // so the point has to outlive the sink's use of it.
    point_ = &point;
    cookie_ = cookie;
    return cookie;
  }
  // A sink connected with AdviseOn() leaves through the stored point and cookie; one connected
  // through a container falls back to the base class. The base call must stay qualified, or this
  // method would call itself.
  HRESULT Unadvise() { return point_ ? point_->Unadvise(cookie_) : com::SinkBase::Unadvise(); }

 private:
  std::string tag_;
  Log* log_;
  com::ConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
};

ComPtr<RecordingSink> NewSink(const char* tag, Log* log) { return ComPtr<RecordingSink>(new RecordingSink(tag, log)); }

// An object that answers neither the event interface nor IDispatch.
class PlainObject final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, because the tests create these objects on the stack. The count
  // starts at 1 for the test's own hold, so reading 1 again later means that no one else still
  // holds a reference.
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

// A sink written by hand that answers every call with a number.
class AnsweringSink final : public IDispatch {
 public:
  explicit AnsweringSink(LONG answer) : answer_(answer) {}
  // The event interface's own id is refused here, so a connection succeeds only if the point also
  // accepts a sink through plain IDispatch.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID riid, LCID lcid, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    seenRiidNull = riid == IID_NULL;
    seenLcid = lcid;
    seenFlags = flags;
    // Has to be read before the answer is stored below, since it shows whether the firer cleared
    // the previous sink's result. The firer must pass a result VARIANT; this sink writes to it
    // unconditionally.
    resultWasEmpty = result->vt == VT_EMPTY;
    result->vt = VT_I4;
    result->lVal = answer_;
    return S_OK;
  }
  ULONG refs = 1;
  bool seenRiidNull = false, resultWasEmpty = false;
  LCID seenLcid = 0;
  WORD seenFlags = 0;

 private:
  LONG answer_;
};

TEST(DispatchEventsTest, SinksReceiveEventsInConnectOrderWithTheirArguments) {
  Log log;
  CProxy__DDtEvents proxy;
  auto a = NewSink("a", &log), b = NewSink("b", &log);
  EXPECT_EQ(a->AdviseOn(proxy.connectionPoint()), 1u);
  EXPECT_EQ(b->AdviseOn(proxy.connectionPoint()), 2u);

  proxy.Fire_Changed(7, Bstr("seven"));
  Variant value(2.5), edited;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // Set on b alone, so a leaves the edited value as it found it and the text that comes back can
  // be traced to b.
  b->edit = "by b";
  proxy.Fire_Edited(3, value, edited, &cancel);
  EXPECT_EQ(log, (Log{"a:Changed(7,seven)", "b:Changed(7,seven)", "a:Edited(3,2.5)", "b:Edited(3,2.5)"}));
  EXPECT_EQ(edited.str(), "by b");  // what the sinks left comes back to the firer
  EXPECT_EQ(cancel, VARIANT_FALSE);
  a->Unadvise();
  b->Unadvise();
}

TEST(DispatchEventsTest, AVetoInPResultReachesTheFirer) {
  Log log;
  CProxy__DDtEvents proxy;
  auto a = NewSink("a", &log), b = NewSink("b", &log);
  a->AdviseOn(proxy.connectionPoint());
  b->AdviseOn(proxy.connectionPoint());

  BOOL refused = FALSE;
  proxy.Fire_Deleting(4, &refused);
  EXPECT_EQ(refused, FALSE);
  // For row 5, a turns the FALSE still held in refused into TRUE; b then logs the 1 it receives
  // and leaves it in place, so TRUE reaches the caller.
  a->veto = true;
  proxy.Fire_Deleting(5, &refused);
  EXPECT_EQ(refused, TRUE);
  // The second sink saw the first one's answer.
  EXPECT_EQ(log.back(), "b:Deleting(5,1)");
  a->Unadvise();
  b->Unadvise();
}

TEST(DispatchEventsTest, AFailingOrLeavingSinkDoesNotStopTheOthers) {
  Log log;
  CProxy__DDtEvents proxy;
  auto a = NewSink("a", &log), b = NewSink("b", &log), c = NewSink("c", &log);
  a->AdviseOn(proxy.connectionPoint());
  b->AdviseOn(proxy.connectionPoint());
  DWORD cookieC = c->AdviseOn(proxy.connectionPoint());
  a->fail = true;
  // b leaves during the first Changed, between a and c in the calling order. c must still get that
  // same event, and b must be absent from the next two.
  b->unadviseSelf = true;
  b = nullptr;  // the point holds the only reference while b leaves

  BOOL refused = FALSE;
  proxy.Fire_Changed(1, Bstr("one"));
  proxy.Fire_Changed(2, Bstr("two"));
  proxy.Fire_Deleting(3, &refused);
  EXPECT_EQ(log, (Log{"a:Changed(1,one)", "b:Changed(1,one)", "c:Changed(1,one)", "a:Changed(2,two)",
                      "c:Changed(2,two)", "a:Deleting(3,0)", "c:Deleting(3,0)"}));
  EXPECT_EQ(proxy.connectionPoint().ConnectionCount(), 2u);
  EXPECT_EQ(proxy.connectionPoint().Unadvise(cookieC), S_OK);  // cookies kept their meaning
  a->Unadvise();
}

TEST(DispatchEventsTest, CookiesStayStableAndWrongOnesAreRefused) {
  Log log;
  com::ConnectionPoint point(DIID__DDtEvents);
  auto a = NewSink("a", &log), b = NewSink("b", &log), c = NewSink("c", &log);
  DWORD ca = 0, cb = 0, cc = 0;
  ASSERT_EQ(point.Advise(static_cast<IDispatch*>(a.get()), &ca), S_OK);
  ASSERT_EQ(point.Advise(static_cast<IDispatch*>(b.get()), &cb), S_OK);
  EXPECT_EQ(point.Unadvise(ca), S_OK);
  EXPECT_EQ(point.Unadvise(ca), CONNECT_E_NOCONNECTION);  // already gone
  EXPECT_EQ(point.Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point.Unadvise(99), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(point.Advise(static_cast<IDispatch*>(c.get()), &cc), S_OK);
  EXPECT_EQ(cc, ca);  // the empty slot is taken again
  EXPECT_EQ(point.SlotCount(), 2u);

  ComPtr<IEnumConnections> e;
  ASSERT_EQ(point.EnumConnections(&e), S_OK);
  CONNECTDATA d[3] = {};
  ULONG fetched = 0;
  // Three entries are requested but two connections exist, so the enumerator fills two and reports
  // the shortfall with S_FALSE.
  EXPECT_EQ(e->Next(3, d, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  // Entries come in slot order, not connect order: c took over a's slot, so it precedes b although
  // b connected earlier.
  EXPECT_EQ(d[0].dwCookie, cc);
  EXPECT_EQ(d[1].dwCookie, cb);
  EXPECT_EQ(d[1].pUnk, static_cast<IUnknown*>(static_cast<IDispatch*>(b.get())));
  // Next() hands out a counted reference with each entry, and the caller has to release it.
  for (ULONG i = 0; i < fetched; ++i) d[i].pUnk->Release();

  PlainObject plain;
  // Starts at a nonzero value so that the check below proves the failed Advise reset it.
  DWORD cookie = 5;
  EXPECT_EQ(point.Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(plain.refs, 1u);
  EXPECT_EQ(point.Unadvise(cb), S_OK);
  EXPECT_EQ(point.Unadvise(cc), S_OK);
}

TEST(DispatchEventsTest, FiringCallsEachSinkTheAgreedWayAndReturnsTheLastResult) {
  CProxy__DDtEvents proxy;
  EXPECT_EQ(proxy.Fire_Changed(1, nullptr), 0);  // nobody listening
  AnsweringSink first(11), last(22);
  DWORD c1 = 0, c2 = 0;
  proxy.connectionPoint().Advise(&first, &c1);
  proxy.connectionPoint().Advise(&last, &c2);
  // The first sink answers 11 and the second 22; the later answer replaces the earlier one.
  EXPECT_EQ(proxy.Fire_Changed(1, nullptr), 22);
  EXPECT_TRUE(last.seenRiidNull);
  EXPECT_EQ(last.seenLcid, 0x400u);
  EXPECT_EQ(last.seenFlags, DISPATCH_METHOD);
  EXPECT_TRUE(last.resultWasEmpty);  // cleared after the first sink's answer
  // The sinks are stack objects declared after the proxy, so they are destroyed first.
  // Disconnecting here keeps the point from holding pointers to dead objects.
  proxy.connectionPoint().Unadvise(c1);
  proxy.connectionPoint().Unadvise(c2);
  EXPECT_EQ(first.refs, 1u);
  EXPECT_EQ(last.refs, 1u);
}

// A sink that looks at the arguments as they arrive on the wire.
class WireSink final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Overwrites the record on each call, so the assertions describe the latest event. The members
  // first and last mean positions in rgvarg, which runs backwards: for Changed(7, "seven") first
  // is "seven" and last is "7".
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override {
    dispid = id;
    types.clear();
    for (UINT i = 0; i < dp->cArgs; ++i) types.push_back(dp->rgvarg[i].vt);
    first = dp->cArgs ? Text(dp->rgvarg[0]) : "";
    last = dp->cArgs ? Text(dp->rgvarg[dp->cArgs - 1]) : "";
    if (dp->cArgs && dp->rgvarg[0].vt == VT_DISPATCH && dp->rgvarg[0].pdispVal) {
      IDispatch* d = dp->rgvarg[0].pdispVal;
      // Release() returns the remaining count, so this pair reads the argument's reference count
      // without changing it.
      d->AddRef();
      argRefsDuringCall = d->Release();
    }
    selfRefsDuringCall = refs;
    return E_FAIL;  // ignored by the firer
  }
  ULONG refs = 1;
  DISPID dispid = 0;
  std::vector<VARTYPE> types;
  std::string first, last;
  ULONG argRefsDuringCall = 0, selfRefsDuringCall = 0;
};

TEST(DispatchEventsTest, ArgumentsTravelLastFirstAndInterfacesAreHeldForTheCall) {
  CProxy__DDtEvents proxy;
  WireSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(proxy.connectionPoint().Advise(&sink, &cookie), S_OK);
  // One reference is the test's own and one belongs to the connection point.
  EXPECT_EQ(sink.refs, 2u);

  EXPECT_EQ(proxy.Fire_Changed(7, Bstr("seven")), 0);  // the sink's failure is ignored
  EXPECT_EQ(sink.dispid, 1);
  EXPECT_EQ(sink.types, (std::vector<VARTYPE>{VT_BSTR, VT_I4}));
  EXPECT_EQ(sink.first, "seven");
  EXPECT_EQ(sink.last, "7");
  EXPECT_EQ(sink.selfRefsDuringCall, 3u);  // held by the point and for the call

  BOOL refused = FALSE;
  proxy.Fire_Deleting(4, &refused);
  // The BOOL* parameter comes first because it is declared last, and it travels by reference so
  // that a sink can write its answer back.
  EXPECT_EQ(sink.types, (std::vector<VARTYPE>{VT_BYREF | VT_BOOL, VT_I4}));

  ComPtr<IDispatch> panel = Create<IDispatch>(CLSID_DtPanel);
  CallResult row = Method(panel.get(), "AddRow", {Variant("row")});
  ComPtr<IDtItem> item;
  ASSERT_EQ(row.value.pdispVal->QueryInterface(&item), S_OK);
  // Takes a baseline count with the same AddRef/Release pair the sink uses. Both row and item stay
  // alive until the end, so a difference seen during the call comes from firing.
  item->AddRef();
  ULONG before = item->Release();
  proxy.Fire_Linked(item.get());
  EXPECT_EQ(sink.types, (std::vector<VARTYPE>{VT_DISPATCH}));
  EXPECT_EQ(sink.argRefsDuringCall, before + 1);  // referenced while the sinks run
  item->AddRef();
  EXPECT_EQ(item->Release(), before);  // and released after

  EXPECT_EQ(proxy.connectionPoint().Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.refs, 1u);
}

TEST(DispatchEventsTest, HostSinkAdvisesOnTheObjectsContainer) {
  ComPtr<IDtWidget> widget = Create<IDtWidget>(CLSID_DtWidget);
  ComPtr<IConnectionPointContainer> cpc;
  ASSERT_EQ(widget->QueryInterface(&cpc), S_OK);
  ComPtr<IConnectionPoint> cp;
  // The widget's ordinary interface is not a source of events, so asking for a point under its id
  // must fail.
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IDtWidget, &cp), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(cpc->FindConnectionPoint(DIID__DDtEvents, &cp), S_OK);
  IID iid{};
  cp->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, DIID__DDtEvents);
  ComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(cp->GetConnectionPointContainer(&back), S_OK);
  EXPECT_EQ(back.get(), cpc.get());
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(cpc->EnumConnectionPoints(&points), S_OK);
  ComPtr<IConnectionPoint> first;
  ULONG fetched = 0;
  EXPECT_EQ(points->Next(1, &first, &fetched), S_OK);
  EXPECT_EQ(first.get(), cp.get());

  Log log;
  auto sink = NewSink("host", &log);
  // Connects through the container instead of AdviseOn(), so point_ stays null and the Unadvise()
  // calls below take the base class route.
  ASSERT_EQ(sink->Advise(widget.get()), S_OK);
  EXPECT_EQ(sink->cookie(), 1u);
  sink->veto = false;
  sink->edit = "new text";
  IDispatch* disp = widget.get();
  // These puts prepare what Fire reports for row 5: the name "w" arrives as Changed's text, cell
  // (5, 0) as Edited's old value, and the item set by reference as Linked's argument.
  Put(disp, "Name", {Variant("w")});
  Put(disp, "Cell", {I4(5), I4(0), Variant("old")});
  ComPtr<IDispatch> panel = Create<IDispatch>(CLSID_DtPanel);
  CallResult item = Method(panel.get(), "AddRow", {Variant("linked item")});
  Call(disp, "Item", DISPATCH_PROPERTYPUTREF, {item.value});

  CallResult fired = Method(disp, "Fire", {I4(5)});
  ASSERT_EQ(fired.hr, S_OK);
  EXPECT_EQ(fired.value.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log, (Log{"host:Changed(5,w)", "host:Edited(5,old)", "host:Deleting(5,0)", "host:Linked(linked item)"}));
  // The text the sink left in *pNewValue for row 5 ends up in column 1, next to the old value in
  // column 0.
  EXPECT_EQ(Get(disp, "Cell", {I4(5), I4(1)}).value.str(), "new text");

  sink->veto = true;
  fired = Method(disp, "Fire", {I4(6)});
  EXPECT_EQ(fired.value.boolVal, VARIANT_TRUE);  // BOOL* pResult came back TRUE

  EXPECT_EQ(sink->Unadvise(), S_OK);
  EXPECT_EQ(sink->Unadvise(), CONNECT_E_NOCONNECTION);
  // Emptied after disconnecting, so an entry found below could come only from the last Fire.
  log.clear();
  Method(disp, "Fire", {I4(7)});
  EXPECT_TRUE(log.empty());
}

}  // namespace
