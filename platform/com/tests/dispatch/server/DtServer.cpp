// The dispatch test server: a widget with a dual interface, events and
// error information, a panel served through its dispinterface table and
// the items both hand out.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DispatchTest.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/module.h"
#include "com/oleauto.h"

namespace {

// Serves late-bound and vtable callers with two creatable COM classes, a widget and a panel, which
// keep their state in plain members and answer by copying it out. Text is held as UTF-8 strings:
// this helper converts an incoming BSTR without freeing it, and getters allocate a new BSTR that
// the caller must free. Cells and column values sit in maps of raw VARIANTs, which the destructors
// have to clear. Items reach the panel through NewItem, while the widget holds whichever item a
// caller puts there. The widget can also call back out, raising its events in sequence from one
// method and taking the sinks' answers through pointers.
std::string Utf8(BSTR b) { return com::BstrToUtf8(b); }

// ------------------------------------------------------------------ item
class CDtItem : public com::ComObjectRoot, public com::DispatchImpl<IDtItem> {
 public:
  using Interfaces = com::InterfaceMap<IDtItem>;

  // The BSTR written here belongs to the caller, as the panel's Names shows when it clears the
  // VARIANT it had filled.
  HRESULT get_Name(BSTR* pVal) override {
    if (!pVal) return E_POINTER;
    *pVal = com::AllocBstr(name_);
    return S_OK;
  }
  HRESULT put_Name(BSTR newVal) override {
    name_ = Utf8(newVal);
    return S_OK;
  }

 private:
  std::string name_;
};

// Makes a named item and passes its one reference to the caller. On failure the code is returned
// and out is left unwritten.
HRESULT NewItem(const std::string& name, IDtItem** out) {
  com::ComObject<CDtItem>* p = nullptr;
  HRESULT h = com::ComObject<CDtItem>::CreateInstance(&p);
  if (FAILED(h)) return h;
  // CreateInstance delivers an object with a count of zero, so this first reference is what the
  // caller ends up owning.
  p->AddRef();
  BSTR b = com::AllocBstr(name);
  p->put_Name(b);
  // put_Name has copied the text into a string, so the temporary BSTR is still ours to free.
  SysFreeString(b);
  *out = p;
  return S_OK;
}

// ---------------------------------------------------------------- widget
class CDtWidget : public com::ComObjectRoot,
                  public com::ComCoClass<CDtWidget, DtWidget::clsid>,
                  public com::DispatchImpl<IDtWidget>,
                  public CProxy__DDtEvents,
                  public com::ConnectionPointContainerImpl<CDtWidget, CProxy__DDtEvents>,
                  public com::SupportErrorInfo<IDtWidget> {
 public:
  using Interfaces = com::InterfaceMap<IDtWidget, com::Via<IDtBase, IDtWidget>, IConnectionPointContainer,
                                       ISupportErrorInfo>;

  // VARIANT has no destructor, so dropping the map alone would leak the strings and interface
  // references held in the cells.
  ~CDtWidget() {
    for (auto& [key, value] : cells_) VariantClear(&value);
  }

  // Counts before answering, so the first call returns 1. Reset leaves this counter alone.
  HRESULT Touch(LONG* pCount) override {
    *pCount = ++touches_;
    return S_OK;
  }
  HRESULT get_Name(BSTR* pVal) override {
    *pVal = com::AllocBstr(name_);
    return S_OK;
  }
  HRESULT put_Name(BSTR newVal) override {
    name_ = Utf8(newVal);
    return S_OK;
  }
  HRESULT get_Count(LONG* pVal) override {
    *pVal = count_;
    return S_OK;
  }
  HRESULT put_Count(LONG newVal) override {
    count_ = newVal;
    return S_OK;
  }
  HRESULT get_Ratio(DOUBLE* pVal) override {
    *pVal = ratio_;
    return S_OK;
  }
  HRESULT put_Ratio(DOUBLE newVal) override {
    ratio_ = newVal;
    return S_OK;
  }
  HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
    *pVal = enabled_;
    return S_OK;
  }
  // The VARIANT_BOOL is stored as given, without being normalised. VARIANT_TRUE is -1, unlike the
  // TRUE of 1 used by the BOOL property Visible.
  HRESULT put_Enabled(VARIANT_BOOL newVal) override {
    enabled_ = newVal;
    return S_OK;
  }
  // A cell that was not set reads as VT_EMPTY with S_OK, and the lookup adds no entry to the map.
  HRESULT get_Cell(LONG nRow, LONG nColumn, VARIANT* pVal) override {
    // pVal is taken as uninitialised memory. VariantCopy clears its destination first, so it needs
    // a valid VARIANT there.
    VariantInit(pVal);
    auto it = cells_.find({nRow, nColumn});
    return it == cells_.end() ? S_OK : VariantCopy(pVal, &it->second);
  }
  HRESULT put_Cell(LONG nRow, LONG nColumn, VARIANT newVal) override {
    // A new entry is value-initialised, which makes it VT_EMPTY, so the copy below can clear the
    // old content whether the cell is new or being overwritten.
    VARIANT& cell = cells_[{nRow, nColumn}];
    return VariantCopy(&cell, &newVal);
  }
  // Indexing the map inserts an empty label for an unknown index, so such a read succeeds with an
  // empty text instead of failing.
  HRESULT get_Label(SHORT index, BSTR* pVal) override {
    *pVal = com::AllocBstr(labels_[index]);
    return S_OK;
  }
  HRESULT put_Label(SHORT index, BSTR newVal) override {
    labels_[index] = Utf8(newVal);
    return S_OK;
  }
  HRESULT get_Item(IDtItem** pVal) override {
    *pVal = item_.get();
    // The caller gets a reference of its own next to the one the widget holds. With no item set
    // the answer is a null pointer and S_OK.
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
  }
  HRESULT putref_Item(IDtItem* newVal) override {
    item_ = newVal;
    return S_OK;
  }
  HRESULT get_Tone(Shade* pVal) override {
    *pVal = tone_;
    return S_OK;
  }
  HRESULT put_Tone(Shade newVal) override {
    tone_ = newVal;
    return S_OK;
  }
  HRESULT get_Visible(BOOL* pVal) override {
    *pVal = visible_;
    return S_OK;
  }
  HRESULT put_Visible(BOOL newVal) override {
    visible_ = newVal;
    return S_OK;
  }
  // Joins the arguments with bars so that a test can compare one string and see whether a value
  // arrived changed or in the wrong place. VARIANT_TRUE prints as -1, and the currency prints as
  // its raw integer, scaled by 10000, so 1.5 appears as 15000.
  HRESULT Describe(SHORT s, LONG l, INT i, UINT u, BYTE b, FLOAT f, DOUBLE d, DATE dt, CY cy,
                   VARIANT_BOOL vb, OLE_COLOR color, OLE_HANDLE handle, BSTR text, BSTR* pResult) override {
    char buf[400];
    // The %g fields keep six significant digits, so 123456.7 prints as 123457. Output longer than
    // the buffer is cut at 399 characters plus the terminator.
    std::snprintf(buf, sizeof buf, "%d|%d|%d|%u|%u|%g|%g|%g|%lld|%d|%u|%u|%s", s, l, i, u, b, f, d, dt,
                  static_cast<long long>(cy.int64), vb, color, handle, Utf8(text).c_str());
    *pResult = com::AllocBstr(buf);
    return S_OK;
  }
  HRESULT AddRow(VARIANT vValues, VARIANT vFlash, BSTR* pResult) override {
    // Tells an omitted optional argument from one that was passed, and shows the type that
    // arrived. A VT_I4 followed by an omitted argument gives "vt3,missing".
    auto describe = [](const VARIANT& v) {
      return com::IsMissing(v) ? std::string("missing") : "vt" + std::to_string(v.vt);
    };
    *pResult = com::AllocBstr(describe(vValues) + "," + describe(vFlash));
    return S_OK;
  }
  HRESULT Scale(DOUBLE factor, LONG times, BSTR unit, BSTR* pResult) override {
    char buf[100];
    // For example, factor 2.5, times 4 and unit "mm" give "10 mm".
    std::snprintf(buf, sizeof buf, "%g %s", factor * times, Utf8(unit).c_str());
    *pResult = com::AllocBstr(buf);
    return S_OK;
  }
  // Changes both in/out arguments in place: 7 becomes 70 and "ab" becomes "ab!".
  HRESULT Swap(LONG* a, BSTR* b) override {
    *a *= 10;
    std::string text = Utf8(*b) + "!";
    // The old text was copied above, so it can be freed before the pointer is replaced. Without
    // this the caller's string would leak.
    SysFreeString(*b);
    *b = com::AllocBstr(text);
    return S_OK;
  }
  // Cuts at the first blank: "a b c" gives head "a", tail "b c" and a count of 2. Without a blank
  // the head is the whole text, the tail stays VT_EMPTY and the count is 1.
  HRESULT Split(BSTR text, BSTR* head, VARIANT* tail, LONG* pCount) override {
    std::string t = Utf8(text);
    std::size_t blank = t.find(' ');
    *head = com::AllocBstr(t.substr(0, blank));
    VariantInit(tail);
    *pCount = 1;
    if (blank != std::string::npos) {
      tail->vt = VT_BSTR;
      tail->bstrVal = com::AllocBstr(t.substr(blank + 1));
      *pCount = 2;
    }
    return S_OK;
  }
  // Adds up a one-dimensional array whose elements are VARIANTs. Elements that do not convert to a
  // double are skipped, so 1, 2.5 and the text "x" give 3.5.
  HRESULT Sum(SAFEARRAY* values, DOUBLE* pSum) override {
    if (values == nullptr) return E_INVALIDARG;
    // These starting bounds describe an empty range, so the loop does not run if the bounds cannot
    // be read.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(values, 1, &lo);
    SafeArrayGetUBound(values, 1, &hi);
    double sum = 0;
    for (LONG i = lo; i <= hi; ++i) {
      VARIANT v, d;
      VariantInit(&v);
      VariantInit(&d);
      SafeArrayGetElement(values, &i, &v);
      if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8))) sum += d.dblVal;
      // SafeArrayGetElement delivered a copy, which may own a string or a reference. The converted
      // value is a plain double and needs no clearing.
      VariantClear(&v);
    }
    *pSum = sum;
    return S_OK;
  }
  // Fills the list with the squares of the indexes, so n = 4 gives 0, 1, 4, 9. The caller owns the
  // array.
  HRESULT MakeList(LONG n, SAFEARRAY** pList) override {
    *pList = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(n));
    for (LONG i = 0; i < n; ++i) {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_I4;
      v.lVal = i * i;
      SafeArrayPutElement(*pList, &i, &v);
    }
    return S_OK;
  }
  // The failure code comes straight from ReportError. The interface id passed along is the one
  // this class names in its SupportErrorInfo base.
  HRESULT Fail(BSTR text) override { return com::ReportError(DtWidget::clsid, Utf8(text), IDtWidget::iid); }
  // Fires every event: Changed, Edited (the value a sink leaves in
  // pNewValue goes to Cell(nRow, 1) unless a sink cancels), Deleting
  // (a sink's veto comes back in pRefused) and Linked.
  HRESULT Fire(LONG nRow, BOOL* pRefused) override {
    BSTR name = com::AllocBstr(name_);
    Fire_Changed(nRow, name);
    SysFreeString(name);
    // edited starts empty, so if no sink writes to it, an uncancelled call stores VT_EMPTY in
    // column 1.
    com::Variant old, edited;
    get_Cell(nRow, 0, &old);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Fire_Edited(nRow, old, edited, &cancel);
    // put_Cell copies the value, so old and edited still release their own content at the end of
    // the method. A non-zero cancel leaves the cell as it was.
    if (!cancel) put_Cell(nRow, 1, edited);
    BOOL refused = FALSE;
    Fire_Deleting(nRow, &refused);
    *pRefused = refused;
    Fire_Linked(item_.get());
    return S_OK;
  }
  // Reports which interface pointers arrived non-null, and calls through the typed one to prove it
  // usable. With just a widget named "w" the text is "-|-|w".
  HRESULT Peer(IDispatch* other, IUnknown* unk, IDtWidget* same, BSTR* pName) override {
    std::string text = std::string(other ? "other" : "-") + "|" + (unk ? "unk" : "-") + "|";
    if (same) {
      BSTR n = nullptr;
      same->get_Name(&n);
      text += Utf8(n);
      SysFreeString(n);
    }
    *pName = com::AllocBstr(text);
    return S_OK;
  }
  // Sets the count back to zero and leaves name, cells, labels and the other state as they are.
  HRESULT Reset() override {
    count_ = 0;
    return S_OK;
  }

 private:
  std::string name_;
  LONG count_ = 0;
  LONG touches_ = 0;
  DOUBLE ratio_ = 0;
  VARIANT_BOOL enabled_ = VARIANT_FALSE;
  std::map<std::pair<LONG, LONG>, VARIANT> cells_;
  std::map<SHORT, std::string> labels_;
  com::ComPtr<IDtItem> item_;
  Shade tone_ = Shade_Light;
  BOOL visible_ = FALSE;
};

// ----------------------------------------------------------------- panel
class CDtPanel : public com::ComObjectRoot,
                 public com::ComCoClass<CDtPanel, DtPanel::clsid>,
                 public com::DispatchImpl<_DDtPanelServer> {
 public:
  using Interfaces = com::InterfaceMap<_DDtPanelServer>;

  // As in the widget, the map holds raw VARIANTs whose strings and references have to be released
  // by hand.
  ~CDtPanel() {
    for (auto& [key, value] : values_) VariantClear(&value);
  }

  HRESULT get_Width(LONG* pVal) override {
    *pVal = width_;
    return S_OK;
  }
  HRESULT put_Width(LONG newVal) override {
    width_ = newVal;
    return S_OK;
  }
  HRESULT get_BackColor(OLE_COLOR* pVal) override {
    *pVal = backColor_;
    return S_OK;
  }
  HRESULT put_BackColor(OLE_COLOR newVal) override {
    backColor_ = newVal;
    return S_OK;
  }
  HRESULT get_Title(BSTR* pVal) override {
    *pVal = com::AllocBstr(title_);
    return S_OK;
  }
  HRESULT put_Title(BSTR newVal) override {
    title_ = Utf8(newVal);
    return S_OK;
  }
  HRESULT get_RowCount(LONG* pVal) override {
    *pVal = static_cast<LONG>(rows_.size());
    return S_OK;
  }
  // The new row is an item named after the value given (or "row").
  HRESULT AddRow(VARIANT vValues, IDispatch** pRetVal) override {
    std::string name = "row";
    if (!com::IsMissing(vValues)) {
      // The conversion goes into a separate VARIANT so the argument keeps its type. The number 42
      // names the row "42".
      VARIANT text;
      VariantInit(&text);
      if (FAILED(VariantChangeType(&text, &vValues, 0, VT_BSTR)))
        return com::ReportError(DtPanel::clsid, "CDtPanel::AddRow - value is not a text");
      name = Utf8(text.bstrVal);
      VariantClear(&text);
    }
    com::ComPtr<IDtItem> item;
    HRESULT h = NewItem(name, &item);
    if (FAILED(h)) return h;
    // The row list keeps one reference and the caller gets another below, so the item outlives
    // DeleteRow for as long as the caller holds it.
    rows_.push_back(item);
    *pRetVal = item.get();
    (*pRetVal)->AddRef();
    return S_OK;
  }
  // Later rows move down by one. A position outside the list is ignored and still answers S_OK.
  HRESULT DeleteRow(LONG nPos) override {
    if (nPos >= 0 && nPos < static_cast<LONG>(rows_.size())) rows_.erase(rows_.begin() + nPos);
    return S_OK;
  }
  // Stores no selection: the answer just says whether the row exists. With three rows, 0 to 2 give
  // TRUE.
  HRESULT SetSelectedRow(LONG nRow, BOOL* pRetVal) override {
    *pRetVal = nRow >= 0 && nRow < static_cast<LONG>(rows_.size());
    return S_OK;
  }
  HRESULT get_Value(LONG nColumn, VARIANT* pRetVal) override {
    VariantInit(pRetVal);
    auto it = values_.find(nColumn);
    return it == values_.end() ? S_OK : VariantCopy(pRetVal, &it->second);
  }
  // Indexing creates a VT_EMPTY entry for a new column, which VariantCopy can then clear and fill.
  HRESULT put_Value(LONG nColumn, VARIANT newValue) override {
    return VariantCopy(&values_[nColumn], &newValue);
  }
  // The result holds the bits in which the two values differ: 1 and 3 give 2, and equal values
  // give 0.
  HRESULT Contrast(Shade a, Shade b, Shade* pRetVal) override {
    *pRetVal = static_cast<Shade>(a ^ b);
    return S_OK;
  }
  // Both by reference: each is freed and replaced here (on this side of
  // Invoke, the copies the dispatch table made; the caller's old values
  // are freed when the new ones are written back).
  HRESULT Exchange(BSTR* text, VARIANT* value) override {
    VARIANT asText;
    VariantInit(&asText);
    // Converting into a local first means a failure returns with both arguments untouched.
    HRESULT h = VariantChangeType(&asText, value, 0, VT_BSTR);
    if (FAILED(h)) return h;
    VariantClear(value);
    value->vt = VT_BSTR;
    // The two strings change owner without being copied, so asText must not be cleared afterwards.
    // With text "a" and value 5, text ends as "5" and value as the string "a".
    value->bstrVal = *text;
    *text = asText.bstrVal;
    return S_OK;
  }
  // Out only: written without looking at what the arguments held.
  HRESULT Fetch(BSTR* text, VARIANT* value) override {
    *text = com::AllocBstr(title_);
    value->vt = VT_I4;
    value->lVal = width_;
    return S_OK;
  }
  // The names of the rows, each a VT_BSTR.
  HRESULT Names(SAFEARRAY** pRetVal) override {
    *pRetVal = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(rows_.size()));
    for (LONG i = 0; i < static_cast<LONG>(rows_.size()); ++i) {
      VARIANT v;
      VariantInit(&v);
      // The type is set before get_Name fills the string, so that VariantClear below knows it has
      // a BSTR to free. SafeArrayPutElement has stored its own copy by then.
      v.vt = VT_BSTR;
      rows_[static_cast<std::size_t>(i)]->get_Name(&v.bstrVal);
      SafeArrayPutElement(*pRetVal, &i, &v);
      VariantClear(&v);
    }
    return S_OK;
  }
  // Out only, like Fetch: an interface reference and an array.
  HRESULT Last(IDispatch** row, SAFEARRAY** names) override {
    *row = rows_.empty() ? nullptr : rows_.back().get();
    if (*row) (*row)->AddRef();
    return Names(names);
  }
  HRESULT AboutBox() override { return S_OK; }

 private:
  LONG width_ = 0;
  OLE_COLOR backColor_ = 0;
  std::string title_;
  std::vector<com::ComPtr<IDtItem>> rows_;
  std::map<LONG, VARIANT> values_;
};

// Lists the classes that can be created by class id. Items are missing here because they have no
// class id and come from NewItem or from callers.
const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<CDtWidget>(
        {.progId = "DtLib.Widget.1", .viProgId = "DtLib.Widget", .text = "Widget Class"}),
    com::ObjectEntryOf<CDtPanel>({.progId = "DtLib.Panel.1", .viProgId = "DtLib.Panel", .text = "Panel Class"}),
};

}  // namespace

// Ties the object table to the type library's registration data for this module.
HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_DtLib, "DtLib", "Dispatch test library"}))
