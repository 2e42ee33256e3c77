// What the list's tests share: arrays as hosts pass them, a control with
// its widget and columns, and a sink that records every event and vetoes
// by script.
#pragma once

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CTabuListView.h"
#include "RuntimeSupport.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "CTabuloCtrl.h"
#include "com/Bstr.h"
#include "tabulo.h"
#include "tabulo/grid/CReportCtrl.h"

// Internal to each test file (the control's classes are hidden).
namespace tabulotest {
namespace {

using tabulo::CReportCtrl;
using tabulo::CTabuListView;
using tabulo::CTabuloCtrl;

// A one-dimensional array of the given element type, as hosts pass it.
template <class T>
inline com::Variant Array(VARTYPE type, std::initializer_list<T> values) {
  // Elements count from 0, so a list of three values gets the indices 0 to 2. An empty list gives
  // an array with no elements, which ReadPositions reads back as an empty vector.
  SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  LONG i = 0;
  for (const T& v : values) {
    // SafeArrayPutElement takes a pointer to non-const data and copies what it points to, so a
    // local that dies with each turn is enough. T must have the memory layout that type names, as
    // LONG has for VT_I4.
    T copy(v);
    SafeArrayPutElement(array, &i, &copy);
    ++i;
  }
  com::Variant result;
  result.vt = VT_ARRAY | type;
  // From here the array belongs to the variant; nothing else in this function destroys it.
  result.parray = array;
  return result;
}

// Each element is a variant itself, so one row can mix numbers, texts and Missing().
inline com::Variant Values(std::initializer_list<com::Variant> values) { return Array(VT_VARIANT, values); }
inline com::Variant Positions(std::initializer_list<LONG> values) { return Array(VT_I4, values); }

// Automation's form for an optional argument that the caller left out: an error variant with this
// code. An empty variant would be a value that was given.
inline com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

inline std::vector<LONG> ReadPositions(const VARIANT& v) {
  std::vector<LONG> out;
  // Another type gives the same empty vector as an array without elements; a test that must tell
  // them apart has to check vt itself.
  if (v.vt != (VT_ARRAY | VT_I4)) return out;
  // These start values describe an empty range, so the loop does nothing if the bounds can't be
  // read.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(v.parray, 1, &lo);
  SafeArrayGetUBound(v.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    LONG p = 0;
    // The index passed is the array's own, counted from its lower bound, so an array that starts
    // at 1 is read correctly too.
    SafeArrayGetElement(v.parray, &i, &p);
    out.push_back(p);
  }
  return out;
}

// A control with its widget and the columns given.
struct List {
  struct Col {
    const char* name;
    LONG width;
    ::DataType type;
    // Held as a plain LONG and cast to ColumnType only in the call to AddColumn.
    LONG columnType;
  };
  explicit List(std::initializer_list<Col> columns) {
    com::ComObject<CTabuloCtrl>* p = nullptr;
    // EXPECT, not ASSERT: GoogleTest's fatal assertions return from the function, which a
    // constructor does not allow.
    EXPECT_EQ(com::ComObject<CTabuloCtrl>::CreateInstance(&p), S_OK);
    ctrl = p;
    // Starts the control with fresh state, as a container does when it has nothing stored to load,
    // before the widget is made.
    ctrl->InitNew();
    QWidget* w = nullptr;
    EXPECT_EQ(ctrl->CreateWidget(&parent, &w), S_OK);
    w->resize(500, 300);
    for (const Col& c : columns) {
      IDispatch* column = nullptr;
      ctrl->AddColumn(com::Bstr(c.name), c.width, c.type, static_cast<::ColumnType>(c.columnType), &column);
      EXPECT_NE(column, nullptr);
      // AddColumn hands out a reference with the column; the tests' set-up has no use for it and
      // gives it back.
      if (column) column->Release();
    }
  }
  // Runs before the members are destroyed, so the widget goes while both the control and the
  // parent still exist.
  ~List() { ctrl->DestroyWidget(); }
  CTabuListView* view() const { return ctrl->view(); }
  CReportCtrl* grid() const { return ctrl->grid(); }
  std::string Cell(int position, int column) const {
    // The grid reads texts by item, not by position, so the position is translated first.
    return grid()->GetItemText(grid()->RowToItem(position), column);
  }
  // Adds a row with values; the row object with the host's reference.
  com::ComPtr<ITabuRow> Add(std::initializer_list<com::Variant> values) {
    IDispatch* row = nullptr;
    EXPECT_EQ(ctrl->AddRow(Values(values), Missing(), &row), S_OK);
    com::ComPtr<ITabuRow> result;
    if (row != nullptr) {
      // QueryInterface gives result a reference of its own; the one from AddRow is then released,
      // so the caller holds exactly one. If AddRow gave no row, the returned pointer is empty.
      row->QueryInterface(ITabuRow::iid, reinterpret_cast<void**>(result.GetAddressOf()));
      row->Release();
    }
    return result;
  }
  LONG Rows() {
    // A call that fails without writing shows up as -1, which can't be mistaken for an empty list.
    LONG n = -1;
    ctrl->get_RowCount(&n);
    return n;
  }
  // Declared before ctrl and therefore destroyed after it.
  QWidget parent;
  com::ComPtr<com::ComObject<CTabuloCtrl>> ctrl;
};

// Records all 24 events as "Name arguments" (a value as "<type> <value>")
// and answers TRUE to every event whose record or name is in veto.
class ScriptSink : public _DTabuloEventsSink {
 public:
  std::vector<std::string> events;
  // "EntryDelete" vetoes that event for every row, "EntryDelete 2" only for row 2.
  std::set<std::string> veto;
  // The events whose names start with one of the prefixes.
  std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const {
    // Plain prefixes: "EntryDelete" also finds "EntryDeleteEnd 3", while "EntryDelete " with the
    // blank does not. The order of the events is kept.
    std::vector<std::string> out;
    for (const std::string& e : events)
      for (const char* p : prefixes)
        if (e.rfind(p, 0) == 0) {
          out.push_back(e);
          // An event that fits several prefixes is listed once.
          break;
        }
    return out;
  }
  static std::string ValueText(const VARIANT& v) {
    switch (v.vt) {
      case VT_R8: {
        std::ostringstream out;
        // Keeps the decimal point whatever the global locale is. The stream's default of six
        // digits applies: 2.5 gives "R8 2.5", 0.1234567 gives "R8 0.123457".
        out.imbue(std::locale::classic());
        out << "R8 " << v.dblVal;
        return out.str();
      }
      case VT_I4: return "I4 " + std::to_string(v.lVal);
      // VARIANT_TRUE is -1, so a true value reads "BOOL -1".
      case VT_BOOL: return "BOOL " + std::to_string(v.boolVal);
      case VT_BSTR: return "BSTR " + com::BstrToUtf8(v.bstrVal);
      // Other types show only their number; an empty variant gives "VT 0".
      default: return "VT " + std::to_string(v.vt);
    }
  }
  HRESULT ItemDblClick(LONG r, LONG c, BOOL* p) override { return Note(p, "ItemDblClick", {r, c}); }
  HRESULT ItemClick(LONG r, LONG c, BOOL* p) override { return Note(p, "ItemClick", {r, c}); }
  // The third and fourth arguments are not recorded.
  HRESULT ItemRightClick(LONG r, LONG c, LONG, LONG, BOOL* p) override { return Note(p, "ItemRightClick", {r, c}); }
  HRESULT ItemEditBegin(LONG r, LONG c, VARIANT v, BOOL* p) override {
    return Note(p, "ItemEditBegin", {r, c}, ValueText(v));
  }
  HRESULT ItemEditEnd(LONG r, LONG c, VARIANT v, BOOL* p) override { return Note(p, "ItemEditEnd", {r, c}, ValueText(v)); }
  HRESULT EntryNew(BOOL* p) override { return Note(p, "EntryNew", {}); }
  HRESULT EntryDelete(LONG r, BOOL* p) override { return Note(p, "EntryDelete", {r}); }
  HRESULT EntryUp(LONG r, BOOL* p) override { return Note(p, "EntryUp", {r}); }
  HRESULT EntryDown(LONG r, BOOL* p) override { return Note(p, "EntryDown", {r}); }
  HRESULT RowInserted(LONG r, BOOL* p) override { return Note(p, "RowInserted", {r}); }
  // This event has no answer to give, so a veto entry for it has no effect.
  HRESULT HtmlHelp(LONG d, LONG c) override { return Note(nullptr, "HtmlHelp", {d, c}); }
  HRESULT EntryDeleteEnd(LONG r, BOOL* p) override { return Note(p, "EntryDeleteEnd", {r}); }
  HRESULT EntryDownEnd(LONG r, BOOL* p) override { return Note(p, "EntryDownEnd", {r}); }
  HRESULT EntryUpEnd(LONG r, BOOL* p) override { return Note(p, "EntryUpEnd", {r}); }
  HRESULT SelectionChanged(LONG r, BOOL* p) override { return Note(p, "SelectionChanged", {r}); }
  HRESULT SelectionChanging(LONG r, BOOL* p) override { return Note(p, "SelectionChanging", {r}); }
  HRESULT EntryCopy(LONG r, BOOL* p) override { return Note(p, "EntryCopy", {r}); }
  HRESULT EntryCopyEnd(LONG r, BOOL* p) override { return Note(p, "EntryCopyEnd", {r}); }
  HRESULT FocusChanged(LONG r, LONG c, BOOL* p) override { return Note(p, "FocusChanged", {r, c}); }
  HRESULT VScroll(LONG n) override { return Note(nullptr, "VScroll", {n}); }
  HRESULT HScroll(LONG n) override { return Note(nullptr, "HScroll", {n}); }
  HRESULT SortChanged(LONG c) override { return Note(nullptr, "SortChanged", {c}); }
  HRESULT PreventButton(LONG r, LONG c, BOOL* p) override { return Note(p, "PreventButton", {r, c}); }
  HRESULT ButtonPressed(LONG r, LONG c, BOOL* p) override { return Note(p, "ButtonPressed", {r, c}); }

 private:
  // Note(p, "ItemEditEnd", {2, 1}, "I4 7") records "ItemEditEnd 2 1 I4 7", the text that veto and
  // Only compare with.
  HRESULT Note(BOOL* result, const char* name, std::initializer_list<LONG> args, const std::string& value = "") {
    std::string e = name;
    for (LONG a : args) e += " " + std::to_string(a);
    if (!value.empty()) e += " " + value;
    // Recorded before the veto is looked up, so vetoed events appear too.
    events.push_back(e);
    // Without a veto the caller's value is left as it was; FALSE is never written.
    if (result != nullptr && (veto.count(e) || veto.count(name))) *result = TRUE;
    return S_OK;
  }
};

// Connects a sink to a control made directly; disconnects at the end.
class Advised {
 public:
  Advised(com::ComObject<CTabuloCtrl>* ctrl, IDispatch* sink) {
    com::ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(ctrl->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(DIID__DTabuloEvents, &point_), S_OK);
    EXPECT_EQ(point_->Advise(sink, &cookie_), S_OK);
  }
  // The cookie from Advise names the connection to end. Declare an Advised after its List, so that
  // it disconnects before the widget is destroyed.
  ~Advised() { point_->Unadvise(cookie_); }

 private:
  com::ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// A control made from the registered library by a ControlHost in a shown
// window, driven through the client wrapper, with a sink of class Sink.
// The control library registered by regsvr, COM initialised.
class Registered : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    const hmtest::RunResult r = hmtest::Regsvr({"-s", HM_TABULO_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  // GoogleTest calls TearDown even after a fatal failure in SetUp, so CoInitialize gets its
  // counterpart when registration fails.
  void TearDown() override { CoUninitialize(); }
};

template <class Sink>
class HostedControl : public Registered {
 protected:
  void SetUp() override {
    Registered::SetUp();
    // The ASSERT in the base only leaves the base's SetUp; without this check the set-up would go
    // on with an unregistered library.
    if (HasFatalFailure()) return;
    window.resize(400, 300);
    host = new hmqt::ControlHost(&window);
    host->resize(400, 300);
    ASSERT_EQ(host->Create("TABULO.TabuloCtrl.1"), S_OK);
    sink = new Sink;
    // Connected before the window is shown, so events fired while it appears reach the sink.
    ASSERT_EQ(host->Advise(static_cast<IDispatch*>(sink.get()), DIID__DTabuloEvents), S_OK);
    window.show();
    client = std::make_unique<_DTabuloClient>(host->dispatch());
  }
  void TearDown() override {
    // The client goes first, while the control it drives still exists; COM is closed last.
    client.reset();
    // The host is still null when registration failed.
    if (host != nullptr) host->Destroy();
    Registered::TearDown();
  }
  QWidget window;
  hmqt::ControlHost* host = nullptr;
  com::ComPtr<Sink> sink;
  std::unique_ptr<_DTabuloClient> client;
};

}  // namespace
}  // namespace tabulotest
