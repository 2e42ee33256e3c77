/*
 * Wraps the list control's COM interface in plain calls with Qt and standard types. Create must
 * succeed first, since it makes the control in the host widget and binds client_, through which
 * the list-wide calls go; the row helpers work directly on an ITabuRow. Results of the control's
 * calls are mostly not checked: outputs start at a neutral value such as 0, -1, false or null,
 * which is what a caller sees if the control sets nothing. Destroy ends the use of the client.
 */
#include "CTabulo.h"

#include <utility>

#include "DialogUnits.h"
#include "com/Bstr.h"
#include "com/oleauto.h"
#include "corelet/CMonitor.h"

namespace kontakta {

namespace {

// VT_ERROR with DISP_E_PARAMNOTFOUND is Automation's convention for an optional argument left out;
// an empty VARIANT would instead count as a value passed.
com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Builds a one-dimensional array with lower bound 0. T must have the size and layout that type
// stands for, because SafeArrayPutElement reads raw memory by the array's element type. If the
// array can't be created, the result stays an empty VARIANT.
template <class T>
com::Variant MakeArray(VARTYPE type, const std::vector<T>& values) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  com::Variant result;
  if (array == nullptr) return result;
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    // SafeArrayPutElement takes a non-const pointer, so it gets a local copy instead of the
    // caller's const element.
    T copy(values[static_cast<std::size_t>(i)]);
    SafeArrayPutElement(array, &i, &copy);
  }
  result.vt = VT_ARRAY | type;
  result.parray = array;
  return result;
}

BOOL Flag(bool b) { return b ? TRUE : FALSE; }

}  // namespace

CTabulo::CTabulo(QWidget* parent, int controlId) : host_(new hmqt::ControlHost(parent)) {
  host_->setObjectName(QString::number(controlId));
}

HRESULT CTabulo::Create(const Settings& s, IDispatch* sink) {
  // Every stored value in the control's order: it stops reading at the
  // first one missing.
  // GSType (the one number) stands fourth; the others are flags.
  static constexpr std::pair<const char*, bool Settings::*> kFlags[] = {
      {"EditRow", &Settings::editRow},
      {"HGrid", &Settings::hGrid},
      {"VGrid", &Settings::vGrid},
      {"GSType", nullptr},
      {"ShowSelAlways", &Settings::showSelAlways},
      {"ReadOnly", &Settings::readOnly},
      {"SingleSelect", &Settings::singleSelect},
      {"NoHeader", &Settings::noHeader},
      {"AllowColumnRemoval", &Settings::allowColumnRemoval},
      {"ButtonBar", &Settings::buttonBar},
      {"ButtonNew", &Settings::buttonNew},
      {"ButtonDelete", &Settings::buttonDelete},
      {"ButtonCopy", &Settings::buttonCopy},
      {"ButtonUp", &Settings::buttonUp},
      {"ButtonDown", &Settings::buttonDown},
      {"VScrollBar", &Settings::vScrollBar},
      {"HScrollBar", &Settings::hScrollBar},
  };
  hmqt::PropertyBag bag;
  // The null member pointer marks GSType, whose number is written as a LONG in its place among the
  // flags.
  for (const auto& [name, flag] : kFlags)
    bag.Write(name, flag != nullptr ? com::Variant(s.*flag) : com::Variant(static_cast<LONG>(s.gsType)));
  HRESULT h = host_->Create(com::GuidToString(Tabulo::clsid), &bag);
  if (FAILED(h)) return h;
  // The client is bound only after creation succeeded; after a failure it stays unbound. Without a
  // sink the result is that of the creation alone.
  client_ = _DTabuloClient(host_->dispatch());
  if (sink != nullptr) h = host_->Advise(sink, DIID__DTabuloEvents);
  return h;
}

// The client lets go of its interface before the host takes the control down, so no reference of
// this class outlives the control.
void CTabulo::Destroy() {
  client_.reset();
  host_->Destroy();
}

LONG CTabulo::GetRowCount() {
  LONG n = 0;
  client_.get_RowCount(&n);
  return n;
}

com::Variant CTabulo::GetSelectedRows() {
  com::Variant rows;
  client_.get_SelectedRows(&rows);
  return rows;
}

void CTabulo::SetSelectedRows(const VARIANT& rows) { client_.put_SelectedRows(rows); }

LONG CTabulo::GetSelectedRowCount() {
  LONG n = 0;
  client_.get_SelectedRowCount(&n);
  return n;
}

// Accepts only an array of 4-byte integers; anything else counts as no selection. Both bounds are
// inclusive, so 0 and 2 give three positions, and the initial hi of -1 keeps the loop from running
// if the bounds can't be read. An element that can't be read is skipped.
std::vector<LONG> CTabulo::SelectedPositions() {
  std::vector<LONG> out;
  const com::Variant rows = GetSelectedRows();
  if (rows.vt != (VT_ARRAY | VT_I4) || rows.parray == nullptr) return out;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(rows.parray, 1, &lo);
  SafeArrayGetUBound(rows.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    LONG p = -1;
    if (SUCCEEDED(SafeArrayGetElement(rows.parray, &i, &p))) out.push_back(p);
  }
  return out;
}

// With rows 2 and 5 selected the answer is -1, just as with none, so a caller can't tell these
// cases apart here.
LONG CTabulo::SelectedRow() {
  const std::vector<LONG> rows = SelectedPositions();
  return rows.size() == 1 ? rows.front() : -1;
}

// The width comes in dialog units and reaches the control in pixels through DluX. The returned
// pointer is null if no column came back or it lacks ITabuColumn.
com::ComPtr<ITabuColumn> CTabulo::AddColumn(const QString& name, LONG width, LONG dataType, LONG columnType) {
  IDispatch* column = nullptr;
  com::Bstr text(name.toStdString());
  client_.AddColumn(text.get(), addressbook::DluX(width), static_cast<::DataType>(dataType), static_cast<::ColumnType>(columnType),
                    &column);
  com::ComPtr<ITabuColumn> result;
  if (column != nullptr) {
    column->QueryInterface(ITabuColumn::iid, reinterpret_cast<void**>(result.GetAddressOf()));
    // QueryInterface gave result its own reference, so the one AddColumn returned must be released
    // here.
    column->Release();
  }
  return result;
}

// Takes over the caller's reference: it is released here whether or not the object offers
// ITabuRow, so callers must not release it again. A null object gives a null row, which the static
// row helpers accept.
com::ComPtr<ITabuRow> CTabulo::RowOf(IDispatch* object) {
  com::ComPtr<ITabuRow> row;
  if (object != nullptr) {
    object->QueryInterface(ITabuRow::iid, reinterpret_cast<void**>(row.GetAddressOf()));
    object->Release();
  }
  return row;
}

com::ComPtr<ITabuRow> CTabulo::AddRow() {
  IDispatch* row = nullptr;
  client_.AddRow(Missing(), Missing(), &row);
  return RowOf(row);
}

void CTabulo::DeleteRow(LONG position) { client_.DeleteRow(position); }

com::ComPtr<ITabuRow> CTabulo::GetRow(LONG position) {
  IDispatch* row = nullptr;
  client_.GetRow(position, &row);
  return RowOf(row);
}

void CTabulo::SortColumn(LONG column, bool ascending) { client_.SortColumn(column, Flag(ascending)); }

bool CTabulo::SetSelectedRow(LONG row) {
  BOOL done = FALSE;
  client_.SetSelectedRow(row, &done);
  return done != FALSE;
}

com::ComPtr<ITabuRow> CTabulo::GetRowWithId(const std::string& id) {
  IDispatch* row = nullptr;
  com::Bstr text(id);
  client_.GetRowWithId(text.get(), &row);
  return RowOf(row);
}

bool CTabulo::ExportExcel(bool newMap, bool onlySelected, const QString& title, const QString& comments) {
  BOOL done = FALSE;
  com::Bstr t(title.toStdString()), c(comments.toStdString());
  client_.ExportExcel(Flag(newMap), Flag(onlySelected), t.get(), c.get(), &done);
  return done != FALSE;
}

bool CTabulo::CopyToClipboard(bool onlySelected) {
  BOOL done = FALSE;
  client_.CopyToClipboard(Flag(onlySelected), &done);
  return done != FALSE;
}

void CTabulo::StoreProfile(const QString& section) {
  com::Bstr s(section.toStdString());
  client_.StoreProfile(s.get());
}

void CTabulo::RestoreProfile(const QString& section) {
  com::Bstr s(section.toStdString());
  client_.RestoreProfile(s.get());
}

// The getter hands over a BSTR that the caller owns, hence the copy and then SysFreeString, which
// also takes null.
std::string CTabulo::RowId(ITabuRow* row) {
  if (row == nullptr) return {};
  BSTR id = nullptr;
  row->get_RowId(&id);
  std::string out = com::BstrToUtf8(id);
  SysFreeString(id);
  return out;
}

void CTabulo::SetRowId(ITabuRow* row, const std::string& id) {
  if (row == nullptr) return;
  com::Bstr text(id);
  row->put_RowId(text.get());
}

com::Variant CTabulo::Value(ITabuRow* row, LONG column) {
  com::Variant v;
  if (row != nullptr) row->get_Value(column, &v);
  return v;
}

// Numbers are not converted: a cell holding the integer 5 gives "", the same as a missing row.
std::string CTabulo::TextValue(ITabuRow* row, LONG column) {
  const com::Variant v = Value(row, column);
  return v.vt == VT_BSTR ? com::BstrToUtf8(v.bstrVal) : std::string();
}

void CTabulo::SetValue(ITabuRow* row, LONG column, const VARIANT& value) {
  if (row != nullptr) row->put_Value(column, value);
}

void CTabulo::SetText(ITabuRow* row, LONG column, const std::string& text) {
  SetValue(row, column, com::Variant(text));
}

LONG CTabulo::Position(ITabuRow* row) {
  LONG p = -1;
  if (row != nullptr) row->get_Position(&p);
  return p;
}

// Each element is a VARIANT holding a string, so the type is VT_ARRAY | VT_VARIANT, not an array
// of BSTR. An empty list gives an array without elements, while a failed creation gives an empty
// VARIANT.
com::Variant CTabulo::TextArray(const std::vector<QString>& texts) {
  std::vector<com::Variant> values;
  for (const QString& t : texts) values.emplace_back(t.toStdString());
  // The elements are VARIANTs copied into the array.
  SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  com::Variant result;
  if (array == nullptr) return result;
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
    SafeArrayPutElement(array, &i, &values[static_cast<std::size_t>(i)]);
  result.vt = VT_ARRAY | VT_VARIANT;
  result.parray = array;
  return result;
}

// Yields the same VARIANT type that SelectedPositions reads: {3, 7} becomes an array with bounds 0
// to 1.
com::Variant CTabulo::PositionArray(const std::vector<LONG>& positions) { return MakeArray(VT_I4, positions); }

}  // namespace kontakta
