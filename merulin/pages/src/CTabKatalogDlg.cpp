/*
 * Shows the document's elements of one type as a three-column list and makes the selected row the
 * document's current configuration. FillConfigList reads the elements and adds the rows; selection
 * events come back through the sink to OnSelectionChanged, which sets the choice at once or, when
 * guarded_ says so, queues DecideChoice to ask choice_ first. The flags filling_ and selecting_
 * mark the page's own changes to the list, while deciding_ and fitQueued_ merge repeated queued
 * work into one call. OnInitDialog has to create the control before there are rows to show.
 */
#include "pages/CTabKatalogDlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "guikit/Strings.h"
#include "hmqt/ControlHost.h"
#include "layers/DialogSupport.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "quadrel.h"
#include "tabulo.h"

using guikit::LoadString;

namespace merulin {

namespace {

struct Failed {};
// Success codes other than S_OK pass as well, so callers test the returned object for null where
// they depend on it.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw Failed{};
}

// An argument of type VT_ERROR with this code is Automation's way of saying that an optional
// parameter was left out.
com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

}  // namespace

// Carries the control's events to the page. The page's destructor sets page_ to null, and an event
// that arrives after that does nothing.
class CTabKatalogDlg::Sink : public _DTabuloEventsSink {
 public:
  explicit Sink(CTabKatalogDlg* page) : page_(page) {}
  HRESULT SelectionChanged(LONG row, BOOL*) override {
    if (page_) page_->OnSelectionChanged(row);
    return S_OK;
  }
  CTabKatalogDlg* page_;
};

// Builds only the host and its layout. The list control inside does not exist until OnInitDialog,
// whose return value tells whether it could be created.
CTabKatalogDlg::CTabKatalogDlg(CVokDoc& document, std::string configType, QWidget* parent)
    : QWidget(parent), document_(document), configType_(std::move(configType)) {
  setObjectName("333");
  host_ = new hmqt::ControlHost(this);
  host_->setObjectName("372");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 0, 3, 0);
  layout->addWidget(host_);
}

// The sink is cut off before the control is destroyed, so that an event raised during the teardown
// cannot call into a half-destroyed page. sink_ is null when OnInitDialog failed or never ran.
CTabKatalogDlg::~CTabKatalogDlg() {
  if (sink_) sink_->page_ = nullptr;
  host_->Destroy();
}

bool CTabKatalogDlg::OnInitDialog() {
  if (host_->Create("TABULO.TabuloCtrl.1") != S_OK) {
    LogUnexpected("CTabKatalogDlg::OnInitDialog");
    return false;
  }
  sink_ = new Sink(this);
  host_->Advise(static_cast<IDispatch*>(sink_.get()), DIID__DTabuloEvents);
  _DTabuloClient list(host_->dispatch());
  list.put_ReadOnly(TRUE);
  list.put_EditRow(FALSE);
  // The order here fixes the column numbers used elsewhere: 0 is the name by which RowOf finds a
  // row, 1 the U-value, 2 the description.
  const struct {
    int title;
    long width;
    DataType type;
    long flags;
    int decimals;  // -1: the list's own
  } columns[] = {{61449, 50, DataType_BStr, ColumnType_Sort | ColumnType_Readonly, -1},
                 // The U-value as text: three decimals, or the dash and the
                 // reason when the element's layers allow none (the cell's
                 // tip shows what the column cuts).
                 {61450, 50, DataType_BStr, ColumnType_Sort | ColumnType_Readonly, -1},
                 {61451, 300, DataType_BStr, ColumnType_Readonly, -1}};
  for (const auto& c : columns) {
    const QString title = LoadString(c.title);
    com::ComPtr<IDispatch> added;
    // The widths in the table are minimums: a header that needs 72 widens a column of 50 to 72,
    // one that needs 40 leaves it at 50.
    list.AddColumn(com::Bstr(title.toStdString()), std::max(c.width, ListHeaderWidth(*host_, title, c.flags & ColumnType_Sort)),
                   c.type, static_cast<ColumnType>(c.flags), added.GetAddressOf());
    com::ComPtr<ITabuColumn> column;
    if (c.decimals >= 0 && added && added.As(column) == S_OK) column->put_DecimalPlace(c.decimals);
  }
  WatchList();
  FitColumns();
  return true;
}

// Takes the first vertical bar that has a parent. If there is none, grid_ and bar_ stay unset,
// ListClientWidth falls back on the whole control, and only the page's own resize and a refill
// adjust the columns.
void CTabKatalogDlg::WatchList() {
  // The list's rows area is its grid, the parent of its vertical scroll
  // bar; the grid lays itself out on a resize and shows or hides the bar
  // as the rows need, so both are watched for the columns' fit.
  QWidget* control = host_->controlWidget();
  if (!control) return;
  for (auto* bar : control->findChildren<QScrollBar*>()) {
    if (bar->orientation() != Qt::Vertical || !bar->parentWidget()) continue;
    grid_ = bar->parentWidget();
    bar_ = bar;
    grid_->installEventFilter(this);
    bar_->installEventFilter(this);
    return;
  }
}

int CTabKatalogDlg::ListClientWidth() const {
  // isVisibleTo also counts the bar while the page itself is hidden, as when the list is filled
  // before it is shown. A grid of 400 with a bar of 17 gives 383.
  if (grid_ && bar_) return grid_->width() - (bar_->isVisibleTo(grid_) ? bar_->width() : 0);
  QWidget* control = host_->controlWidget();
  return control ? control->width() : host_->width();
}

bool CTabKatalogDlg::eventFilter(QObject* watched, QEvent* event) {
  // Tab leaves the list for the page's next control, as Shift+Tab leaves
  // it backwards: the list's own Tab walks on to the next row, which here
  // would choose the next element.
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
      focusNextPrevChild(true);
      return true;
    }
  }
  const bool gridResized = watched == grid_ && event->type() == QEvent::Resize;
  const bool barChanged = watched == bar_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
  // One resize can also show or hide the bar; the first of these events queues the fit and the
  // others add nothing.
  if ((gridResized || barChanged) && !fitQueued_) {
    // After the grid's own layout, which follows this event.
    fitQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the fit, so that a resize caused by the fit itself can queue another
          // one.
          fitQueued_ = false;
          FitColumns();
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// Gives the last column what the others leave, but no less than its header needs. With 383
// available and columns of 50 and 60 before it, it becomes 273 wide.
void CTabKatalogDlg::FitColumns() {
  if (!host_->dispatch()) return;
  try {
    _DTabuloClient list(host_->dispatch());
    LONG count = 0;
    list.get_ColumnCount(&count);
    if (count < 1) return;
    long used = 0;
    com::ComPtr<ITabuColumn> last;
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> found;
      Check(list.GetColumn(i, found.GetAddressOf()));
      com::ComPtr<ITabuColumn> column;
      if (!found) throw Failed{};
      Check(found.As(column));
      // The last column's present width stays out of the sum, since it is the one being worked
      // out.
      if (i == count - 1) {
        last = column;
        break;
      }
      LONG width = 0;
      Check(column->get_Width(&width));
      used += width;
    }
    BSTR text = nullptr;
    Check(last->get_HeaderText(&text));
    const QString title = QString::fromStdString(com::BstrToUtf8(text));
    SysFreeString(text);
    const long rest = ListClientWidth() - used;
    const long width = std::max(rest, ListHeaderWidth(*host_, title, false));
    LONG now = 0;
    Check(last->get_Width(&now));
    // An unchanged width is not written again, so a fit that alters nothing gives the list no
    // cause for another layout.
    if (now != width) Check(last->put_Width(width));
  } catch (...) {
    Log(3, "CTabKatalogDlg::FitColumns - unexpected error");
  }
}

// The grid may still have its old width at this point; its own resize event then queues a second
// fit through eventFilter.
void CTabKatalogDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitColumns();
}

// Wraps the number in an ElementU, so that a stored rating is formatted by the same function as a
// U-value worked out from the layers.
void CTabKatalogDlg::AddConfigRow(const std::string& name, double uValue, const std::string& description) {
  AddConfigRow(name, UValueCellText(ElementU{UValueCheck(), uValue}).toStdString(), description);
}

// Errors end here with a log entry, so FillConfigList carries on with the next element.
void CTabKatalogDlg::AddConfigRow(const std::string& name, const std::string& uText, const std::string& description) {
  try {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> added;
    Check(list.AddRow(Missing(), Missing(), added.GetAddressOf()));
    com::ComPtr<ITabuRow> row;
    if (!added) throw Failed{};
    Check(added.As(row));
    Check(row->put_Value(0, com::Variant(name)));
    Check(row->put_Value(1, com::Variant(uText)));
    Check(row->put_Value(2, com::Variant(description)));
  } catch (...) {
    Log(3, "CTabKatalogDlg::AddConfigRow - error adding configuration " + name);
  }
}

// Returns true when the row exists and shows uText, even if it did so before; false for an unknown
// name or an error.
bool CTabKatalogDlg::ShowUValue(const std::string& name, const std::string& uText) {
  const LONG at = RowOf(name);
  if (at < 0) return false;
  try {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> found;
    Check(list.GetRow(at, found.GetAddressOf()));
    com::ComPtr<ITabuRow> row;
    Check(found.As(row));
    com::Variant shown;
    Check(row->get_Value(1, &shown));
    // A cell that holds no string is rewritten whatever it shows.
    if (shown.vt != VT_BSTR || shown.str() != uText) Check(row->put_Value(1, com::Variant(uText)));
    return true;
  } catch (...) {
    Log(3, "CTabKatalogDlg::ShowUValue - unexpected error");
    return false;
  }
}

// An empty result may mean no such row, an error or an empty cell; the caller cannot tell them
// apart.
std::string CTabKatalogDlg::UValueShown(const std::string& name) {
  const LONG at = RowOf(name);
  if (at < 0) return {};
  try {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> row;
    Check(list.GetRow(at, row.GetAddressOf()));
    return CellText(row.get(), 1);
  } catch (...) {
    Log(3, "CTabKatalogDlg::UValueShown - unexpected error");
    return {};
  }
}

// Compares the names exactly and returns the first match, or -1. The index holds only until the
// rows change.
LONG CTabKatalogDlg::RowOf(const std::string& name) {
  if (!host_->dispatch()) return -1;
  _DTabuloClient list(host_->dispatch());
  LONG rows = 0;
  list.get_RowCount(&rows);
  for (LONG i = 0; i < rows; ++i) {
    // The try lies inside the loop, so that one unreadable row is logged and passed over while the
    // search goes on.
    try {
      com::ComPtr<IDispatch> row;
      Check(list.GetRow(i, row.GetAddressOf()));
      if (CellText(row.get(), 0) == name) return i;
    } catch (...) {
      Log(3, "CTabKatalogDlg::RowOf - unexpected error");
    }
  }
  return -1;
}

void CTabKatalogDlg::FillConfigList() {
  if (!host_->dispatch()) return;
  // While this is set, OnSelectionChanged ignores events, so neither DeleteAll nor the selection
  // of row 0 below changes the document's current configuration. The catch swallows errors, so the
  // flag is cleared on that path too.
  filling_ = true;
  try {
    _DTabuloClient list(host_->dispatch());
    list.DeleteAll();
    com::ComPtr<IZelBuildingCfg> building;
    building.Attach(document_.GetBuildingCfg());
    if (!building) throw Failed{};
    com::ComPtr<IZelConfigurationCollection> all, ofType;
    Check(building->get_Configurables(all.GetAddressOf()));
    if (!all) throw Failed{};
    Check(all->GetConfigurationAs(com::Bstr(configType_), ofType.GetAddressOf()));
    if (!ofType) throw Failed{};
    com::Variant count;
    Check(ofType->get_Count(&count));
    const long n = AsLong(count);
    // The profile's unit and the country, read once for the whole list.
    const ElementUBasis basis = CurrentElementUBasis();
    // A failed Check in this loop ends the whole fill and keeps the rows added so far.
    for (long i = 0; i < n; ++i) {
      com::ComPtr<IUnknown> item;
      Check(ofType->GetAt(com::Variant(static_cast<LONG>(i)), item.GetAddressOf()));
      com::ComPtr<IZelElementCfg> element;
      if (!item) throw Failed{};
      Check(item.As(element));
      BSTR description = nullptr, type = nullptr;
      com::Variant rating;
      Check(element->get_Description(&description));
      const std::string text = com::BstrToUtf8(description);
      SysFreeString(description);
      Check(element->get_ThermalRating(&rating));
      Check(element->get_ConfigType(&type));
      const std::string name = com::BstrToUtf8(type);
      SysFreeString(type);
      // The U-value the element's page shows, worked out from its layers:
      // the stored rating is only as fresh as the last "Speichern" and is
      // 0 for an element whose layers came into the catalogue otherwise.
      // Layers that allow no U-value show the dash and the reason.
      const std::optional<ElementU> u = ElementUValue(item.get(), basis);
      // Without a result from the layers, the stored rating is shown.
      if (u)
        AddConfigRow(name, UValueCellText(*u).toStdString(), text);
      else
        AddConfigRow(name, AsDouble(rating), text);
    }
    LONG rows = 0;
    list.get_RowCount(&rows);
    BOOL done = FALSE;
    if (rows > 0) list.SetSelectedRow(0, &done);
  } catch (...) {
    Log(3, "CTabKatalogDlg::FillConfigList - unexpected error");
  }
  filling_ = false;
  // The rows may have brought the vertical scroll bar.
  FitColumns();
}

// Throws Failed for a null row or a failed call, so it has to be called inside a try block.
std::string CTabKatalogDlg::CellText(IDispatch* found, long column) {
  com::ComPtr<IDispatch> keep(found);
  com::ComPtr<ITabuRow> row;
  if (!found) throw Failed{};
  Check(keep.As(row));
  com::Variant value;
  Check(row->get_Value(column, &value));
  return AsText(value);
}

// The result tells whether the name is in the list.
bool CTabKatalogDlg::SetSelectedConfig(const std::string& name) {
  if (!host_->dispatch()) return false;
  // Lets OnSelectionChanged pass this selection to the document without asking guarded_. The
  // earlier value is put back on each way out, not simply false, so that a nested call does not
  // clear the flag for the outer one.
  const bool was = std::exchange(selecting_, true);
  struct Restore {
    bool& flag;
    bool was;
    ~Restore() { flag = was; }
  } restore{selecting_, was};
  const LONG at = RowOf(name);
  if (at < 0) return false;
  BOOL done = FALSE;
  _DTabuloClient(host_->dispatch()).SetSelectedRow(at, &done);
  return true;
}

// Returns the first row of the selection, or null when nothing is selected or an error occurs.
com::ComPtr<IDispatch> CTabKatalogDlg::GetSelectedRow() {
  try {
    if (!host_->dispatch()) return nullptr;
    _DTabuloClient list(host_->dispatch());
    LONG count = 0;
    Check(list.get_SelectedRowCount(&count));
    if (count == 0) return nullptr;
    com::Variant selected;
    Check(list.get_SelectedRows(&selected));
    if (!(selected.vt & VT_ARRAY) || !selected.parray) return nullptr;
    SAFEARRAY* array = selected.parray;
    // These start values describe an empty array, so bounds that cannot be read lead to the null
    // return below.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    if (upper < lower) return nullptr;
    com::Variant first;
    // SafeArrayGetElement copies the raw element, so the target must match the array's type.
    // VT_ARRAY with VT_I4 is 0x2003; masked it leaves 3, not VT_VARIANT, and the element is read
    // as a LONG.
    if ((selected.vt & VT_TYPEMASK) == VT_VARIANT) {
      Check(SafeArrayGetElement(array, &lower, &first));
    } else {
      LONG index = 0;
      Check(SafeArrayGetElement(array, &lower, &index));
      first = com::Variant(index);
    }
    com::ComPtr<IDispatch> row;
    Check(list.GetRow(AsLong(first), row.GetAddressOf()));
    return row;
  } catch (...) {
    Log(3, "CTabKatalogDlg::GetSelectedRow - unexpected error");
    return nullptr;
  }
}

std::string CTabKatalogDlg::GetSelectedCfg() {
  try {
    com::ComPtr<IDispatch> row = GetSelectedRow();
    if (!row) return {};
    return CellText(row.get(), 0);
  } catch (...) {
    Log(3, "CTabKatalogDlg::GetSelectedCfg - unexpected error");
    return {};
  }
}

// Three outcomes: the event is ignored during a fill, put off to DecideChoice when the user's
// change is guarded, or passed to the document at once.
void CTabKatalogDlg::OnSelectionChanged(long row) {
  if (filling_ || !host_->dispatch()) return;
  Guarded("CTabKatalogDlg::OnSelectionChanged", [&] {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> found;
    if (FAILED(list.GetRow(row, found.GetAddressOf())) || !found) return;
    if (!selecting_ && guarded_ && guarded_()) {
      // A click reports the new row before the old one's deselection: the
      // choice is decided once the list is done.
      if (!std::exchange(deciding_, true))
        QMetaObject::invokeMethod(this, [this] { DecideChoice(); }, Qt::QueuedConnection);
      return;
    }
    document_.SetCurCfg(CellText(found.get(), 0));
  });
}

// Runs from the event loop and compares the list's selection with the document's configuration. If
// choice_ accepts the new one it becomes current; if it refuses, is not set, or nothing is
// selected, the list goes back to the current one.
void CTabKatalogDlg::DecideChoice() {
  // Cleared first, so that a selection change made while choice_ runs can queue a decision of its
  // own.
  deciding_ = false;
  Guarded("CTabKatalogDlg::DecideChoice", [&] {
    const std::string chosen = GetSelectedCfg();
    const std::string current = document_.GetCurCfg();
    if (chosen == current) return;
    if (!chosen.empty() && choice_ && choice_(chosen)) {
      document_.SetCurCfg(chosen);
      return;
    }
    // This goes through selecting_, so moving the selection back does not raise the question
    // again.
    SetSelectedConfig(current);
  });
}

// Brings the document in line with the list, which FillConfigList may have left on its first row
// without telling the document.
void CTabKatalogDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  Guarded("CTabKatalogDlg::OnShowWindow", [&] { document_.SetCurCfg(GetSelectedCfg()); });
}

void CTabKatalogDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored, and leave the current configuration alone.
  if (!event->spontaneous()) OnShowWindow(true);
}

}  // namespace merulin
