#include "CTabuloCtrl.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QToolBar>

#include "CSheetExport.h"
#include "CTabuloAbout.h"
#include "CTabuColumn.h"
#include "CTabuListFrame.h"
#include "CTabuListView.h"
#include "CTabuRow.h"
#include "com/Bstr.h"
#include "CTabuloPropPage.h"
#include "corelet/CMonitor.h"
#include "hmqt/Runners.h"
#include "ColumnProfile.h"
#include "hmqt/Profile.h"
#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/CReportView.h"
#include "tabulo/grid/CZelPalette.h"
#include "tabulo/grid/GridTypes.h"

namespace tabulo {

namespace {
void LogError(const char* text) { zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, text); }

// The grid's colour table: its four fixed colours, then the palette.
constexpr int kFixedColours = 4;

COLORREF ToColorRef(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
         (static_cast<COLORREF>(c.blue()) << 16);
}

// The table is made anew: a load also undoes what ChangeColor changed,
// the fixed colours included.
bool LoadPaletteInto(CReportCtrl* grid, LONG palette) {
  CZelPalette colours;
  if (!colours.LoadPalette(palette)) return false;
  grid->DeleteAllColors();
  const COLORREF fixed[kFixedColours] = {0x00C0D8C0,
                                         ToColorRef(grid->palette().color(QPalette::Disabled, QPalette::Text)),
                                         0x00D0C0C0, 0x00804000};
  for (int i = 0; i < kFixedColours; ++i) grid->InsertColor(i, fixed[i]);
  for (int i = 0; i < colours.GetSize(); ++i) grid->InsertColor(kFixedColours + i, colours.GetAt(i));
  return true;
}

constexpr const char* kExportCaption = "Export nach Excel";
constexpr const char* kXlsxFirst = "Excel-Arbeitsmappe (*.xlsx);;CSV-Datei (*.csv)";
constexpr const char* kCsvFirst = "CSV-Datei (*.csv);;Excel-Arbeitsmappe (*.xlsx)";

// A caller's wait cursor gives way to the arrow while the export asks or
// tells the user something.
class ArrowWhileAsking {
 public:
  ArrowWhileAsking() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
    if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileAsking() {
    if (pushed_) QGuiApplication::restoreOverrideCursor();
  }
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

 private:
  bool pushed_;
};
}  // namespace

CTabuloCtrl::CTabuloCtrl() { SetDefaults(); }

void CTabuloCtrl::FinalRelease() {
  DestroyWidget();
  site_.reset();
}

void CTabuloCtrl::SetDefaults() {
#define TABULO_DEFAULT(name, type, def) name##_ = def;
  TABULO_STORED_PROPERTIES(TABULO_DEFAULT)
#undef TABULO_DEFAULT
}

// ------------------------------------------------------------ IHmControl

HRESULT CTabuloCtrl::SetClientSite(hmqt::IHmControlSite* site) {
  site_ = site;
  if (site_ != nullptr) {
    com::Variant locale;
    if (SUCCEEDED(site_->GetAmbientProperty(DISPID_AMBIENT_LOCALEID, &locale)) &&
        SUCCEEDED(locale.ChangeType(VT_I4, &locale)) && locale.lVal != 0)
      SetLocaleID(locale.lVal);
  }
  return S_OK;
}

HRESULT CTabuloCtrl::InitNew() {
  SetDefaults();
  dirty_ = false;
  return S_OK;
}

// Values are read in the stored order; a value that is missing or cannot
// be converted keeps what was read so far and the defaults for the rest.
HRESULT CTabuloCtrl::Load(const hmqt::PropertyBag& bag) {
  SetDefaults();
  bool stop = false;
  auto read = [&](const char* name, auto& member) {
    if (stop) return;
    com::Variant v;
    using T = std::decay_t<decltype(member)>;
    if (!bag.Read(name, std::is_same_v<T, LONG> ? VT_I4 : VT_BOOL, v)) {
      stop = true;
      return;
    }
    if constexpr (std::is_same_v<T, LONG>)
      member = v.lVal;
    else
      member = v.boolVal != VARIANT_FALSE ? TRUE : FALSE;
  };
#define TABULO_READ(name, type, def) read(#name, name##_);
  TABULO_STORED_PROPERTIES(TABULO_READ)
#undef TABULO_READ
  if (frame_ != nullptr) ApplyAll();
  dirty_ = false;
  return S_OK;
}

HRESULT CTabuloCtrl::Save(hmqt::PropertyBag& bag, BOOL clearDirty) {
  bag.version = kBagVersion;
#define TABULO_WRITE(name, type, def)                        \
  if constexpr (std::is_same_v<type, LONG>)                  \
    bag.Write(#name, com::Variant(static_cast<LONG>(name##_))); \
  else                                                       \
    bag.Write(#name, com::Variant(name##_ != FALSE));
  TABULO_STORED_PROPERTIES(TABULO_WRITE)
#undef TABULO_WRITE
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT CTabuloCtrl::CreateWidget(QWidget* parent, QWidget** widget) {
  if (widget == nullptr) return E_POINTER;
  *widget = nullptr;
  if (frame_ != nullptr) return E_UNEXPECTED;
  frame_ = new CTabuListFrame(parent);
  frame_->view()->OnInitialUpdate();
  frame_->view()->SetControl(this);
  frame_->SetHelpHandler([this](long data, long command) {
    Fire_HtmlHelp(static_cast<LONG>(data), static_cast<LONG>(command));
  });
  frame_->SetUpdateHandler([this](int command) { return !ReadOnly_ && view()->IsCommandEnabled(command); });
  if (CReportCtrl* g = grid()) LoadPaletteInto(g, palette_);
  ApplyTexts();
  ApplyAll();
  *widget = frame_;
  return S_OK;
}

HRESULT CTabuloCtrl::DestroyWidget() {
  if (frame_ == nullptr) return S_FALSE;
  delete frame_.data();
  return S_OK;
}

HRESULT CTabuloCtrl::GetPropertyPages(std::vector<CLSID>& pages) {
  pages = {CLSID_TabuloPropPage, CLSID_TabuloPropPage2};
  return S_OK;
}

HRESULT CTabuloCtrl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

CReportCtrl* CTabuloCtrl::grid() const {
  return frame_ != nullptr ? frame_->view()->GetGrid() : nullptr;
}

CTabuListView* CTabuloCtrl::view() const { return frame_ != nullptr ? frame_->view() : nullptr; }

template <class T>
HRESULT CTabuloCtrl::HandOut(T* object, IDispatch** pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = object;
  if (object != nullptr) object->AddRef();
  return S_OK;
}

// ------------------------------------------------- stored properties

#define TABULO_ACCESSORS(name, type, def)          \
  HRESULT CTabuloCtrl::get_##name(type* pVal) {    \
    if (pVal == nullptr) return E_POINTER;         \
    *pVal = name##_;                               \
    return S_OK;                                   \
  }                                                \
  HRESULT CTabuloCtrl::put_##name(type newVal) {   \
    name##_ = newVal;                              \
    Changed(Prop::name);                           \
    return S_OK;                                   \
  }
TABULO_STORED_PROPERTIES(TABULO_ACCESSORS)
#undef TABULO_ACCESSORS

void CTabuloCtrl::SetModified() {
  dirty_ = true;
  if (site_ != nullptr) site_->OnModified();
}

void CTabuloCtrl::Changed(Prop prop) {
  if (frame_ != nullptr) {
    Apply(prop);
    frame_->update();
  }
  SetModified();
}

void CTabuloCtrl::Apply(Prop prop) {
  CReportCtrl* g = grid();
  if (frame_ == nullptr || g == nullptr) return;
  auto style = [g](unsigned bit, BOOL on) { g->ModifyProperty(on ? 0 : bit, on ? bit : 0); };
  auto button = [this](int command, BOOL on) { frame_->HideButton(command, !on); };
  switch (prop) {
    case Prop::GSType: {
      // 0 solid, 1 dotted, 2 dashed; the grid numbers its pens otherwise.
      static const int kGridStyle[] = {2, 0, 1};
      if (GSType_ >= 0 && GSType_ <= 2) g->SetOption(GO_GRIDLINESTYLE, kGridStyle[GSType_]);
      break;
    }
    case Prop::EditRow: style(GS_EDITROW, EditRow_); break;
    case Prop::HGrid: style(GS_HGRID, HGrid_); break;
    case Prop::VGrid: style(GS_VGRID, VGrid_); break;
    case Prop::ShowSelAlways: style(GS_SHOWSELALWAYS, ShowSelAlways_); break;
    case Prop::SingleSelect: style(GS_SINGLESELECT, SingleSelect_); break;
    case Prop::NoHeader: style(GS_NOHEADER, NoHeader_); break;
    case Prop::AllowColumnRemoval: style(GS_ALLOWCOLUMNREMOVAL, AllowColumnRemoval_); break;
    case Prop::ButtonBar:
      frame_->ShowBar(ButtonBar_ != FALSE);
      button(ID_ENTRY_NEW, ButtonNew_);
      button(ID_ENTRY_COPY, ButtonCopy_);
      button(ID_ENTRY_DELETE, ButtonDelete_);
      button(ID_ENTRY_UP, ButtonUp_);
      button(ID_ENTRY_DOWN, ButtonDown_);
      break;
    case Prop::ReadOnly:
      frame_->view()->SetReadOnly(ReadOnly_ != FALSE);
      if (ReadOnly_) {
        frame_->ShowBar(false);
        ButtonBar_ = FALSE;  // without its change action
      }
      break;
    case Prop::ButtonNew: button(ID_ENTRY_NEW, ButtonNew_); break;
    case Prop::ButtonDelete: button(ID_ENTRY_DELETE, ButtonDelete_); break;
    case Prop::ButtonCopy: button(ID_ENTRY_COPY, ButtonCopy_); break;
    case Prop::ButtonUp: button(ID_ENTRY_UP, ButtonUp_); break;
    case Prop::ButtonDown: button(ID_ENTRY_DOWN, ButtonDown_); break;
    case Prop::VScrollBar: g->ShowScrollBar(SB_VERT, VScrollBar_ != FALSE); break;
    case Prop::HScrollBar: g->ShowScrollBar(SB_HORZ, HScrollBar_ != FALSE); break;
  }
}

void CTabuloCtrl::ApplyAll() {
  for (Prop p : {Prop::EditRow, Prop::HGrid, Prop::VGrid, Prop::GSType, Prop::ButtonBar,
                 Prop::ShowSelAlways, Prop::ReadOnly, Prop::SingleSelect, Prop::NoHeader,
                 Prop::AllowColumnRemoval, Prop::ButtonNew, Prop::ButtonCopy, Prop::ButtonDelete,
                 Prop::ButtonUp, Prop::ButtonDown, Prop::VScrollBar, Prop::HScrollBar})
    Apply(p);
}

// ------------------------------------------------------ the list

HRESULT CTabuloCtrl::get_ColumnCount(LONG* pVal) {
  CReportCtrl* g = grid();
  *pVal = g != nullptr ? g->GetSubItemCount() : -1;
  return S_OK;
}

HRESULT CTabuloCtrl::get_RowCount(LONG* pVal) {
  CReportCtrl* g = grid();
  *pVal = g != nullptr ? g->GetItemCount() : -1;
  return S_OK;
}

HRESULT CTabuloCtrl::get_SelectedRows(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VariantClear(pVal);
  CReportCtrl* g = grid();
  if (g == nullptr || g->GetSelectionList().empty()) return S_OK;
  const std::vector<int>& selection = g->GetSelectionList();
  SAFEARRAYBOUND bound{static_cast<ULONG>(selection.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
  if (array == nullptr) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(selection.size()); ++i) {
    LONG position = g->ItemToRow(selection[static_cast<std::size_t>(i)]);
    SafeArrayPutElement(array, &i, &position);
  }
  pVal->vt = VT_ARRAY | VT_I4;
  pVal->parray = array;
  return S_OK;
}

// Positions outside the rows are skipped; each selected one is scrolled
// into view.
HRESULT CTabuloCtrl::put_SelectedRows(VARIANT newVal) {
  CReportCtrl* g = grid();
  if (g == nullptr) return S_OK;
  g->ClearSelection();
  std::vector<LONG> positions;
  if (newVal.vt == VT_I4) {
    positions.push_back(newVal.lVal);
  } else if (newVal.vt == VT_I2) {
    positions.push_back(newVal.iVal);
  } else if (newVal.vt == (VT_ARRAY | VT_I4) && newVal.parray != nullptr && SafeArrayGetDim(newVal.parray) == 1) {
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(newVal.parray, 1, &lo);
    SafeArrayGetUBound(newVal.parray, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      LONG position = -1;
      if (SUCCEEDED(SafeArrayGetElement(newVal.parray, &i, &position))) positions.push_back(position);
    }
  } else {
    g->update();
    return S_OK;
  }
  for (LONG position : positions) {
    if (position < 0 || position >= g->GetItemCount()) continue;
    g->EnsureVisible(g->RowToItem(position), false);
    g->SelectRows(position, position, true, true, false, false);
  }
  g->update();
  SetModified();
  return S_OK;
}

HRESULT CTabuloCtrl::get_SelectedRowCount(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = view() != nullptr ? view()->GetSelectedCount() : 0;
  return S_OK;
}

HRESULT CTabuloCtrl::AddColumn(BSTR Name, LONG nWidth, ::DataType type, ::ColumnType columnType,
                               IDispatch** pResult) {
  CTabuListView* v = view();
  return InsertColumn(Name, v != nullptr ? v->GetColumnCount() : 0, nWidth, type, columnType, pResult);
}

HRESULT CTabuloCtrl::InsertColumn(BSTR Name, LONG nPos, LONG nWidth, ::DataType type, ::ColumnType columnType,
                                  IDispatch** pResult) {
  CTabuListView* v = view();
  CTabuColumn* column =
      v != nullptr ? v->InsertColumn(nPos, com::BstrToUtf8(Name), nWidth, type, columnType) : nullptr;
  if (column != nullptr) column->SetReadOnlySwitch(ReadOnly_ != FALSE);
  return HandOut(column, pResult);
}

// Bulk mode (vFlash VT_BOOL FALSE) inserts without selecting and, once the
// window is full, with the grid's redrawing off until a call switches it
// on again.
HRESULT CTabuloCtrl::AddRow(VARIANT vValues, VARIANT vFlash, IDispatch** pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  CReportCtrl* g = grid();
  if (g == nullptr) return S_OK;
  if (vFlash.vt == VT_BOOL && vFlash.boolVal == VARIANT_FALSE) {
    selectOnInsert_ = false;
    if (g->GetItemCount() > g->GetVisibleRowCount(false)) g->SetRedrawFlag(false);
  } else {
    g->SetRedrawFlag(true);
  }
  const HRESULT hr = InsertRow(g->GetItemCount(), vValues, pResult);
  selectOnInsert_ = true;
  return hr;
}

// A value array that does not fit the columns removes the new row again:
// the host gets null and the list is as before.
HRESULT CTabuloCtrl::InsertRow(LONG nPos, VARIANT vValues, IDispatch** pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  CTabuRow* row = v->InsertRow(nPos, selectOnInsert_);
  if (row == nullptr) return S_OK;
  if (vValues.vt != VT_ERROR) {
    const SAFEARRAY* array = vValues.parray;
    LONG lo = 0, hi = -1;
    const bool fits = vValues.vt == (VT_ARRAY | VT_VARIANT) && array != nullptr &&
                      SafeArrayGetDim(vValues.parray) == 1 && SUCCEEDED(SafeArrayGetLBound(vValues.parray, 1, &lo)) &&
                      SUCCEEDED(SafeArrayGetUBound(vValues.parray, 1, &hi)) && hi - lo + 1 == v->GetColumnCount();
    if (!fits) {
      LONG position = -1;
      row->get_Position(&position);
      v->DeleteRow(position, false);
      return S_OK;
    }
    for (LONG i = 0; i < v->GetColumnCount(); ++i) {
      LONG at = lo + i;
      com::Variant element;
      if (SUCCEEDED(SafeArrayGetElement(vValues.parray, &at, &element))) row->put_Value(i, element);
    }
  }
  // Inserting renumbered the rows from the new item on; writing values
  // moves no item.
  return HandOut(row, pResult);
}

HRESULT CTabuloCtrl::GetColumn(LONG nColumn, IDispatch** pResult) {
  return HandOut(view() != nullptr ? view()->GetColumn(nColumn) : nullptr, pResult);
}

HRESULT CTabuloCtrl::DeleteRow(LONG nPos) {
  if (CTabuListView* v = view()) {
    v->DeleteRow(nPos, true);  // renumbers from the deleted item on
  }
  return S_OK;
}

HRESULT CTabuloCtrl::DeleteColumn(LONG nPos) {
  if (CTabuListView* v = view()) v->DeleteColumn(nPos);
  return S_OK;
}

HRESULT CTabuloCtrl::GetRow(LONG nPos, IDispatch** pResult) {
  return HandOut(view() != nullptr ? view()->GetRow(nPos) : nullptr, pResult);
}

HRESULT CTabuloCtrl::DeleteAll() {
  if (CTabuListView* v = view()) v->DeleteAll();
  return S_OK;
}

HRESULT CTabuloCtrl::SortColumn(LONG nColumn, BOOL bAscending) {
  CTabuListView* v = view();
  if (v != nullptr && v->GetColumn(nColumn) != nullptr) grid()->SortItems(nColumn, bAscending != FALSE);
  return S_OK;
}

// Selects with the grid's notifications, so SelectionChanged reaches the
// host before this returns; switches redrawing on.
HRESULT CTabuloCtrl::SetSelectedRow(LONG nRow, BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = TRUE;
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  if (!v->SelectRow(nRow, true)) {
    *pResult = FALSE;
    return S_OK;
  }
  grid()->SetRedrawFlag(true);
  SetModified();
  return S_OK;
}

HRESULT CTabuloCtrl::GetFocusedColumn(IDispatch** pResult) {
  return HandOut(view() != nullptr ? view()->GetFocusedColumn() : nullptr, pResult);
}

HRESULT CTabuloCtrl::SetFocusedColumn(LONG nColumn, BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = view() != nullptr && view()->SetFocusedColumn(nColumn) ? TRUE : FALSE;
  return S_OK;
}

HRESULT CTabuloCtrl::SetVScroll(LONG nPos) {
  if (CReportCtrl* g = grid()) g->ScrollTo(SB_VERT, nPos);
  return S_OK;
}

HRESULT CTabuloCtrl::SetHScroll(LONG nPos) {
  if (CReportCtrl* g = grid()) g->ScrollTo(SB_HORZ, nPos);
  return S_OK;
}

HRESULT CTabuloCtrl::GetRowWithId(BSTR RowId, IDispatch** pResult) {
  CTabuListView* v = view();
  const std::string id = com::BstrToUtf8(RowId);
  CTabuRow* found = nullptr;
  for (int position = 0; v != nullptr && found == nullptr && position < v->GetRowCount(); ++position) {
    CTabuRow* row = v->GetRow(position);
    if (row != nullptr && row->rowId() == id) found = row;
  }
  return HandOut(found, pResult);
}

namespace {
// A row's typed value as a cell of the export: numbers as numbers, dates
// and times by the column's type, a value the column could not convert
// (an error value) as an empty cell.
ExportCell ExportValue(const VARIANT& value, ::DataType type) {
  ExportCell cell;
  com::Variant number;
  switch (value.vt) {
    case VT_EMPTY: case VT_NULL: case VT_ERROR: break;
    case VT_BSTR:
      cell.kind = ExportCell::Kind::Text;
      cell.text = com::BstrToUtf8(value.bstrVal);
      break;
    case VT_BOOL:
      cell.kind = ExportCell::Kind::Boolean;
      cell.flag = value.boolVal != VARIANT_FALSE;
      break;
    case VT_DATE:
      cell.kind = type == DataType_Time ? ExportCell::Kind::Time : ExportCell::Kind::Date;
      cell.number = value.date;
      break;
    default:
      if (SUCCEEDED(number.ChangeType(VT_R8, &value))) {
        cell.kind = ExportCell::Kind::Number;
        cell.number = number.dblVal;
      }
      break;
  }
  return cell;
}
ExportCell TextCell(std::string text) {
  ExportCell cell;
  cell.kind = ExportCell::Kind::Text;
  cell.text = std::move(text);
  return cell;
}
}  // namespace

// The comment lines, an empty row after them, the header of the shown
// columns and one row of values per list row (all, or the selected ones
// from top to bottom) as a new sheet. A new workbook goes where the user
// says in the save dialog; cancelled, nothing is written and the result is
// FALSE without a word. The written file is opened by the desktop unless
// the profile's "OpenAfterExport" is 0; a file the user did not choose (a
// CSV sheet added beside the workbook), or one the desktop could not open,
// is named in a message. A failure is logged and told with the file and
// the reason.
HRESULT CTabuloCtrl::ExportExcel(BOOL bNewMap, BOOL bOnlySelected, BSTR SheetTitle, BSTR Comments,
                                 BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = FALSE;
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  ExportSheet sheet;
  sheet.name = com::BstrToUtf8(SheetTitle);
  const std::vector<std::string> comments = SplitLines(com::BstrToUtf8(Comments), '\n');
  for (const std::string& line : comments) sheet.rows.push_back({TextCell(line)});
  if (!comments.empty()) sheet.rows.emplace_back();
  std::vector<int> shown;
  sheet.rows.emplace_back();
  for (int c = 0; c < v->GetColumnCount(); ++c) {
    if (!v->GetColumn(c)->IsVisibleNow()) continue;
    shown.push_back(c);
    sheet.rows.back().push_back(TextCell(v->GetColumn(c)->headerText()));
  }
  std::vector<int> positions;
  if (bOnlySelected != FALSE) {
    positions = v->SelectedPositions();
    std::sort(positions.begin(), positions.end());
  } else {
    for (int p = 0; p < v->GetRowCount(); ++p) positions.push_back(p);
  }
  for (int p : positions) {
    CTabuRow* row = v->GetRow(p);
    sheet.rows.emplace_back();
    for (int c : shown) {
      com::Variant value;
      if (row != nullptr) row->get_Value(c, &value);
      sheet.rows.back().push_back(ExportValue(value, v->GetColumn(c)->rules().dataType()));
    }
  }
  const CSheetExport::Outcome outcome =
      CSheetExport::Export(bNewMap != FALSE, std::move(sheet), [v](const ExportTarget& offered) {
        hmqt::FileChoice choice;
        choice.mode = hmqt::FileChoice::Mode::Save;
        choice.caption = "Tabelle exportieren";
        choice.folder = offered.folder;
        choice.name = offered.name;
        choice.filter = offered.csv ? kCsvFirst : kXlsxFirst;
        const ArrowWhileAsking arrow;
        return hmqt::ChooseFile(v, choice);
      });
  if (outcome.result == CSheetExport::Result::Cancelled) return S_OK;
  if (outcome.result != CSheetExport::Result::Done) {
    LogError((std::string("CTabuloCtrl::ExportExcel - ") + CSheetExport::ResultText(outcome.result)).c_str());
    const ArrowWhileAsking arrow;
    hmqt::ShowMessage(v, kExportCaption, "Export nach Excel fehlgeschlagen.\n\n" + outcome.problem,
                      QMessageBox::Warning);
    return S_OK;
  }
  const bool open = hmqt::Profile(kTabuloProfileKey).GetDword("", "OpenAfterExport", 1) != 0;
  const bool opened = open && hmqt::OpenWithDesktop(outcome.path);
  if (!outcome.chosen || open != opened) {
    std::string text = "Die Tabelle wurde gespeichert:\n\"" + outcome.path + "\"";
    if (open != opened)
      text += "\n\nSie konnte nicht geöffnet werden: für diese Art von Datei ist kein Programm eingerichtet.";
    const ArrowWhileAsking arrow;
    hmqt::ShowMessage(v, kExportCaption, text, QMessageBox::Information);
  }
  *pResult = TRUE;
  return S_OK;
}
// One line for the header and one per row (all, or the selected ones in
// selection order), TAB between cells, each line ending in a line feed.
// Columns of width 0 are left out. A clipboard that does not take the
// text gives FALSE and an error line.
HRESULT CTabuloCtrl::CopyToClipboard(BOOL bOnlySelected, BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = FALSE;
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  std::vector<int> columns;
  for (int c = 0; c < v->GetColumnCount(); ++c)
    if (v->GetColumn(c)->WidthNow() != 0) columns.push_back(c);
  std::string text;
  auto line = [&](auto cell) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) text += '\t';
      text += cell(columns[i]);
    }
    text += '\n';
  };
  line([&](int c) { return v->GetColumn(c)->headerText(); });
  std::vector<int> positions;
  if (bOnlySelected) {
    for (int item : grid()->GetSelectionList()) positions.push_back(grid()->ItemToRow(item));
  } else {
    for (int p = 0; p < v->GetRowCount(); ++p) positions.push_back(p);
  }
  for (int p : positions) {
    CTabuRow* row = v->GetRow(p);
    line([&](int c) { return row != nullptr ? row->ExportText(c) : std::string(); });
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString wanted = QString::fromStdString(text);
  if (clipboard != nullptr) clipboard->setText(wanted);
  if (clipboard == nullptr || clipboard->text() != wanted) {
    LogError("CTabuloCtrl::CopyToClipboard - unexpected error");
    return S_OK;
  }
  *pResult = TRUE;
  return S_OK;
}
HRESULT CTabuloCtrl::StoreProfile(BSTR Section) {
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  hmqt::Profile profile(kTabuloProfileKey);
  const std::string section = com::BstrToUtf8(Section);
  for (int c = 0; c < v->GetColumnCount(); ++c) v->GetColumn(c)->StoreProfile(profile, section);
  return S_OK;
}

HRESULT CTabuloCtrl::RestoreProfile(BSTR Section) {
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  hmqt::Profile profile(kTabuloProfileKey);
  const std::string section = com::BstrToUtf8(Section);
  for (int c = 0; c < v->GetColumnCount(); ++c) v->GetColumn(c)->RestoreProfile(profile, section);
  v->SetProfileSection(section);
  return S_OK;
}

// Every cell is read and written back, so that its text follows the
// column's current format, decimals and unit.
HRESULT CTabuloCtrl::Refresh() {
  CTabuListView* v = view();
  if (v == nullptr) return S_OK;
  for (int c = 0; c < v->GetColumnCount(); ++c)
    for (int r = 0; r < v->GetRowCount(); ++r) {
      CTabuRow* row = v->GetRow(r);
      com::Variant value;
      row->get_Value(c, &value);
      row->put_Value(c, value);
    }
  grid()->update();
  return S_OK;
}

// An unsupported palette is refused at once, with or without the widget,
// and the stored palette stays (a window made later keeps its colours).
HRESULT CTabuloCtrl::LoadPalette(::Palette nPalette, BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = FALSE;
  if (nPalette != Palette_STANDARD && nPalette != Palette_ACAD) {
    CZelPalette probe;
    probe.LoadPalette(nPalette);  // logs "palette not supported"
    return S_OK;
  }
  palette_ = nPalette;
  CReportCtrl* g = grid();
  *pResult = g == nullptr || LoadPaletteInto(g, palette_) ? TRUE : FALSE;
  if (g != nullptr) g->update();
  return S_OK;
}

// Palette colour nPos is table entry nPos + 4, so -1 to -4 reach the
// fixed colours. The components are taken as they come, without a limit:
// nRed + 256 nGreen + 65536 nBlue (modulo 2^32).
HRESULT CTabuloCtrl::ChangeColor(LONG nPos, LONG nRed, LONG nGreen, LONG nBlue, BOOL* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = TRUE;
  CReportCtrl* g = grid();
  if (g == nullptr) return S_OK;
  const long long index = static_cast<long long>(nPos) + kFixedColours;
  if (index < 0 || index >= g->GetColorCount()) {
    *pResult = FALSE;
    return S_OK;
  }
  const COLORREF color = static_cast<COLORREF>(nRed) + 256u * static_cast<COLORREF>(nGreen) +
                         65536u * static_cast<COLORREF>(nBlue);
  g->SetColor(static_cast<int>(index), color);
  g->update();
  return S_OK;
}

HRESULT CTabuloCtrl::GetPaletteAt(LONG nIndex, LONG* pResult) {
  if (pResult == nullptr) return E_POINTER;
  CReportCtrl* g = grid();
  if (g == nullptr) {
    *pResult = -1;
    return S_OK;
  }
  *pResult = 0;
  if (nIndex < 0 || nIndex > 255) return S_OK;
  const int index = static_cast<int>(nIndex) + kFixedColours;
  if (index < g->GetColorCount()) *pResult = static_cast<LONG>(g->GetColor(index));
  return S_OK;
}

namespace {
std::string& StringsFolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace

void CTabuloCtrl::SetStringsFolder(const std::string& folder) { StringsFolderOverride() = folder; }

// English (primary language 9) reads the English texts from the library's
// own folder; every other language, or a file that cannot be read, gives
// German.
HRESULT CTabuloCtrl::SetLocaleID(LONG lcid) {
  strings_.UseGerman();
  if ((lcid & 0x3FF) == 9) {
    const std::string folder = StringsFolderOverride().empty() ? CTabuloStrings::LibraryFolder()
                                                              : StringsFolderOverride();
    std::string path;
    if (strings_.UseEnglish(folder, path))
      zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO, "CTabuloCtrl::SetLocaleID - to : " + path);
  }
  ApplyTexts();
  return S_OK;
}

void CTabuloCtrl::ApplyTexts() {
  CReportCtrl* g = grid();
  if (g == nullptr) return;
  g->SetOption(GO_EMPTYTEXT, strings_.Get(IDS_NOITEMS));
  g->SetOption(GO_SORTTIPFORMAT, strings_.Get(IDS_SORTEDBY));
  g->update();
  frame_->SetButtonTexts([this](int command) { return strings_.Get(command); });
}

HRESULT CTabuloCtrl::AboutBox() {
  ShowAboutBox(frame_.data(), strings_);
  return S_OK;
}

}  // namespace tabulo
