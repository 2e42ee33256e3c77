#include "CTabuloCtrl.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

#include "CTabuListFrame.h"
#include "CTabuloPropPage.h"
#include "corelet/CMonitor.h"
#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/CReportView.h"
#include "tabulo/grid/CZelPalette.h"
#include "tabulo/grid/GridTypes.h"

namespace tabulo {

namespace {
void LogError(const char* text) { zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, text); }

// The grid's colour table: its four fixed colours, then the palette.
constexpr int kFixedColours = 4;

bool LoadPaletteInto(CReportCtrl* grid, LONG palette) {
  CZelPalette colours;
  if (!colours.LoadPalette(palette)) return false;
  while (grid->GetColorCount() > kFixedColours) grid->DeleteColor(kFixedColours);
  for (int i = 0; i < colours.GetSize(); ++i) grid->InsertColor(kFixedColours + i, colours.GetAt(i));
  return true;
}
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
  frame_->SetHelpHandler([this](long data, long command) {
    Fire_HtmlHelp(static_cast<LONG>(data), static_cast<LONG>(command));
  });
  frame_->SetUpdateHandler([this](int command) {
    if (ReadOnly_) return false;
    CReportCtrl* g = grid();
    const bool any = g != nullptr && g->GetItemCount() > 0;
    return command == ID_ENTRY_NEW || any;
  });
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
  VariantClear(pVal);
  return S_OK;
}

HRESULT CTabuloCtrl::put_SelectedRows(VARIANT) { return S_OK; }

HRESULT CTabuloCtrl::get_SelectedRowCount(LONG* pVal) {
  *pVal = 0;
  return S_OK;
}

// The members below work on rows and columns, which the list view gives;
// until it exists they answer as without a list.
HRESULT CTabuloCtrl::AddColumn(BSTR, LONG, ::DataType, ::ColumnType, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::InsertColumn(BSTR, LONG, LONG, ::DataType, ::ColumnType, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::AddRow(VARIANT, VARIANT, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::InsertRow(LONG, VARIANT, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::GetColumn(LONG, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::DeleteRow(LONG) { return S_OK; }
HRESULT CTabuloCtrl::DeleteColumn(LONG) { return S_OK; }
HRESULT CTabuloCtrl::GetRow(LONG, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::DeleteAll() { return S_OK; }
HRESULT CTabuloCtrl::SortColumn(LONG, BOOL) { return S_OK; }
HRESULT CTabuloCtrl::SetSelectedRow(LONG, BOOL* pResult) {
  *pResult = FALSE;
  return S_OK;
}
HRESULT CTabuloCtrl::GetFocusedColumn(IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::SetFocusedColumn(LONG, BOOL* pResult) {
  *pResult = FALSE;
  return S_OK;
}
HRESULT CTabuloCtrl::SetVScroll(LONG) { return S_OK; }
HRESULT CTabuloCtrl::SetHScroll(LONG) { return S_OK; }
HRESULT CTabuloCtrl::GetRowWithId(BSTR, IDispatch** pResult) {
  *pResult = nullptr;
  return S_OK;
}
HRESULT CTabuloCtrl::ExportExcel(BOOL, BOOL, BSTR, BSTR, BOOL* pResult) {
  *pResult = FALSE;
  return S_OK;
}
HRESULT CTabuloCtrl::CopyToClipboard(BOOL, BOOL* pResult) {
  *pResult = FALSE;
  return S_OK;
}
HRESULT CTabuloCtrl::StoreProfile(BSTR) { return S_OK; }
HRESULT CTabuloCtrl::RestoreProfile(BSTR) { return S_OK; }
HRESULT CTabuloCtrl::Refresh() { return S_OK; }

// An unsupported palette is refused at once, with or without the widget,
// and the stored palette stays (a window made later keeps its colours).
HRESULT CTabuloCtrl::LoadPalette(::Palette nPalette, BOOL* pResult) {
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

HRESULT CTabuloCtrl::ChangeColor(LONG nPos, LONG nRed, LONG nGreen, LONG nBlue, BOOL* pResult) {
  *pResult = TRUE;
  CReportCtrl* g = grid();
  if (g == nullptr) return S_OK;
  const int index = static_cast<int>(nPos) + kFixedColours;
  if (nPos < 0 || index >= g->GetColorCount()) {
    LogError("CTabuloCtrl::ChangeColor - unexpected error");
    *pResult = FALSE;
    return S_OK;
  }
  g->SetColor(index, static_cast<COLORREF>((nRed & 0xFF) | ((nGreen & 0xFF) << 8) | ((nBlue & 0xFF) << 16)));
  g->update();
  return S_OK;
}

HRESULT CTabuloCtrl::GetPaletteAt(LONG nIndex, LONG* pResult) {
  CReportCtrl* g = grid();
  if (g == nullptr) {
    *pResult = -1;
    return S_OK;
  }
  const int index = static_cast<int>(nIndex) + kFixedColours;
  *pResult = nIndex >= 0 && nIndex <= 255 && index < g->GetColorCount()
                 ? static_cast<LONG>(g->GetColor(index))
                 : 0;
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
}

HRESULT CTabuloCtrl::AboutBox() { return S_OK; }

}  // namespace tabulo
