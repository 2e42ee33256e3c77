// The list control object: the stored design-time properties (persisted in
// the host's property bag), their change actions on frame, view and grid,
// the automation interface _DTabulo and the events of _DTabuloEvents.
//
// The control works without its widget: properties keep their values and
// are applied when the widget is made; members that need the list answer
// null, FALSE, -1 or 0.
#pragma once

#include <QtCore/QPointer>

#include "CTabuListFrame.h"
#include "CTabuloStrings.h"
#include "TabuloProperties.h"
#include "com/ComPtr.h"
#include "com/connection.h"
#include "com/object.h"
#include "hmqt/Control.h"
#include "tabulo.h"

namespace tabulo {

class CReportCtrl;

class CTabuloCtrl : public com::ComObjectRoot,
                    public com::ComCoClass<CTabuloCtrl, Tabulo::clsid>,
                    public com::DispatchImpl<_DTabuloServer>,
                    public hmqt::IHmControl,
                    public CProxy__DTabuloEvents,
                    public com::ConnectionPointContainerImpl<CTabuloCtrl, CProxy__DTabuloEvents> {
 public:
  using Interfaces = com::InterfaceMap<_DTabuloServer, hmqt::IHmControl, IConnectionPointContainer>;
  static constexpr bool Aggregatable = false;
  static constexpr DWORD kBagVersion = 0x00010001;

  CTabuloCtrl();
  void FinalRelease();

  // IHmControl
  HRESULT SetClientSite(hmqt::IHmControlSite* site) override;
  HRESULT InitNew() override;
  HRESULT Load(const hmqt::PropertyBag& bag) override;
  HRESULT Save(hmqt::PropertyBag& bag, BOOL clearDirty) override;
  HRESULT CreateWidget(QWidget* parent, QWidget** widget) override;
  HRESULT DestroyWidget() override;
  HRESULT GetPropertyPages(std::vector<CLSID>& pages) override;
  HRESULT IsDirty() override;

  // _DTabulo: the stored properties
#define TABULO_DECLARE(name, type, def)       \
  HRESULT get_##name(type* pVal) override;    \
  HRESULT put_##name(type newVal) override;
  TABULO_STORED_PROPERTIES(TABULO_DECLARE)
#undef TABULO_DECLARE

  HRESULT get_ColumnCount(LONG* pVal) override;
  HRESULT get_RowCount(LONG* pVal) override;
  HRESULT get_SelectedRows(VARIANT* pVal) override;
  HRESULT put_SelectedRows(VARIANT newVal) override;
  HRESULT get_SelectedRowCount(LONG* pVal) override;
  HRESULT AddColumn(BSTR Name, LONG nWidth, ::DataType type, ::ColumnType columnType,
                    IDispatch** pResult) override;
  HRESULT InsertColumn(BSTR Name, LONG nPos, LONG nWidth, ::DataType type, ::ColumnType columnType,
                       IDispatch** pResult) override;
  HRESULT AddRow(VARIANT vValues, VARIANT vFlash, IDispatch** pResult) override;
  HRESULT InsertRow(LONG nPos, VARIANT vValues, IDispatch** pResult) override;
  HRESULT GetColumn(LONG nColumn, IDispatch** pResult) override;
  HRESULT DeleteRow(LONG nPos) override;
  HRESULT DeleteColumn(LONG nPos) override;
  HRESULT GetRow(LONG nPos, IDispatch** pResult) override;
  HRESULT DeleteAll() override;
  HRESULT SortColumn(LONG nColumn, BOOL bAscending) override;
  HRESULT SetSelectedRow(LONG nRow, BOOL* pResult) override;
  HRESULT GetFocusedColumn(IDispatch** pResult) override;
  HRESULT SetFocusedColumn(LONG nColumn, BOOL* pResult) override;
  HRESULT SetVScroll(LONG nPos) override;
  HRESULT SetHScroll(LONG nPos) override;
  HRESULT GetRowWithId(BSTR RowId, IDispatch** pResult) override;
  HRESULT ExportExcel(BOOL bNewMap, BOOL bOnlySelected, BSTR SheetTitle, BSTR Comments,
                      BOOL* pResult) override;
  HRESULT CopyToClipboard(BOOL bOnlySelected, BOOL* pResult) override;
  HRESULT StoreProfile(BSTR Section) override;
  HRESULT RestoreProfile(BSTR Section) override;
  HRESULT Refresh() override;
  HRESULT LoadPalette(::Palette nPalette, BOOL* pResult) override;
  HRESULT ChangeColor(LONG nPos, LONG nRed, LONG nGreen, LONG nBlue, BOOL* pResult) override;
  HRESULT GetPaletteAt(LONG nIndex, LONG* pResult) override;
  HRESULT SetLocaleID(LONG lcid) override;
  HRESULT AboutBox() override;

  // Where SetLocaleID looks for the English texts: the library's own
  // folder, or (tests) the folder given here; "" restores the library's.
  static void SetStringsFolder(const std::string& folder);
  const CTabuloStrings& strings() const { return strings_; }

  // The frame while the widget exists (tests, the pages).
  CTabuListFrame* frame() const { return frame_; }
  CReportCtrl* grid() const;
  CTabuListView* view() const;

 private:
  enum class Prop {
#define TABULO_ENUM(name, type, def) name,
    TABULO_STORED_PROPERTIES(TABULO_ENUM)
#undef TABULO_ENUM
  };
  void SetDefaults();
  // The change action of one property (only with a widget), then the
  // modified mark.
  void Changed(Prop prop);
  void Apply(Prop prop);
  void ApplyAll();
  void SetModified();
  void ApplyTexts();

#define TABULO_MEMBER(name, type, def) type name##_ = def;
  TABULO_STORED_PROPERTIES(TABULO_MEMBER)
#undef TABULO_MEMBER

  // Hands a list object out with a reference of its own for the host.
  template <class T>
  static HRESULT HandOut(T* object, IDispatch** pResult);

  LONG palette_ = Palette_STANDARD;
  // Off while a bulk AddRow inserts: the row is neither selected nor
  // scrolled into view.
  bool selectOnInsert_ = true;
  CTabuloStrings strings_;
  bool dirty_ = false;
  com::ComPtr<hmqt::IHmControlSite> site_;
  QPointer<CTabuListFrame> frame_;
};

}  // namespace tabulo
