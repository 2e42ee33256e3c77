#include "pages/CTabKatalogDlg.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "layers/DialogSupport.h"
#include "pages/ElementView.h"
#include "quadrel.h"
#include "tabulo.h"
#include "ui/Strings.h"

namespace merulin {

namespace {

struct Failed {};
void Check(HRESULT hr) {
  if (FAILED(hr)) throw Failed{};
}

com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

}  // namespace

class CTabKatalogDlg::Sink : public _DTabuloEventsSink {
 public:
  explicit Sink(CTabKatalogDlg* page) : page_(page) {}
  HRESULT SelectionChanged(LONG row, BOOL*) override {
    if (page_) page_->OnSelectionChanged(row);
    return S_OK;
  }
  CTabKatalogDlg* page_;
};

CTabKatalogDlg::CTabKatalogDlg(CVokDoc& document, std::string configType, QWidget* parent)
    : QWidget(parent), document_(document), configType_(std::move(configType)) {
  setObjectName("333");
  host_ = new hmqt::ControlHost(this);
  host_->setObjectName("372");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 0, 3, 0);
  layout->addWidget(host_);
}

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
  const struct {
    int title;
    long width;
    DataType type;
    long flags;
  } columns[] = {{61449, 50, DataType_BStr, ColumnType_Sort | ColumnType_Readonly},
                 {61450, 50, DataType_R8, ColumnType_Sort | ColumnType_Readonly},
                 {61451, 300, DataType_BStr, ColumnType_Readonly}};
  for (const auto& c : columns) {
    com::ComPtr<IDispatch> column;
    list.AddColumn(com::Bstr(LoadString(c.title).toStdString()), c.width, c.type,
                   static_cast<ColumnType>(c.flags), column.GetAddressOf());
  }
  return true;
}

void CTabKatalogDlg::AddConfigRow(const std::string& name, double uValue, const std::string& description) {
  try {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> added;
    Check(list.AddRow(Missing(), Missing(), added.GetAddressOf()));
    com::ComPtr<ITabuRow> row;
    if (!added) throw Failed{};
    Check(added.As(row));
    Check(row->put_Value(0, com::Variant(name)));
    Check(row->put_Value(1, com::Variant(uValue)));
    Check(row->put_Value(2, com::Variant(description)));
  } catch (...) {
    Log(3, "CTabKatalogDlg::AddConfigRow - error adding configuration " + name);
  }
}

void CTabKatalogDlg::FillConfigList() {
  if (!host_->dispatch()) return;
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
}

std::string CTabKatalogDlg::CellText(IDispatch* found, long column) {
  com::ComPtr<IDispatch> keep(found);
  com::ComPtr<ITabuRow> row;
  if (!found) throw Failed{};
  Check(keep.As(row));
  com::Variant value;
  Check(row->get_Value(column, &value));
  return AsText(value);
}

bool CTabKatalogDlg::SetSelectedConfig(const std::string& name) {
  if (!host_->dispatch()) return false;
  _DTabuloClient list(host_->dispatch());
  LONG rows = 0;
  list.get_RowCount(&rows);
  for (LONG i = 0; i < rows; ++i) {
    try {
      com::ComPtr<IDispatch> row;
      Check(list.GetRow(i, row.GetAddressOf()));
      if (CellText(row.get(), 0) != name) continue;
      BOOL done = FALSE;
      list.SetSelectedRow(i, &done);
      return true;
    } catch (...) {
      Log(3, "CTabKatalogDlg::SetSelectedConfig");
    }
  }
  return false;
}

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
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    if (upper < lower) return nullptr;
    com::Variant first;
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

void CTabKatalogDlg::OnSelectionChanged(long row) {
  if (filling_ || !host_->dispatch()) return;
  Guarded("CTabKatalogDlg::OnSelectionChanged", [&] {
    _DTabuloClient list(host_->dispatch());
    com::ComPtr<IDispatch> found;
    if (FAILED(list.GetRow(row, found.GetAddressOf())) || !found) return;
    document_.SetCurCfg(CellText(found.get(), 0));
  });
}

void CTabKatalogDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  Guarded("CTabKatalogDlg::OnShowWindow", [&] { document_.SetCurCfg(GetSelectedCfg()); });
}

void CTabKatalogDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) OnShowWindow(true);
}

}  // namespace merulin
