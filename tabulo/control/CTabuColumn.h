// A column of the list as an automation object: its data and column type,
// the conversion rules (CColumnRules), header text, unit, limits, colours
// and options. The list view makes one per column and owns one reference;
// while it is in a list, width, visibility and header text live in the
// grid's sub-item and header. A column the list let go (or one made on its
// own by its class id) keeps its values and acts on no grid: Width and
// Visible read what it holds.
#pragma once

#include <string>
#include <vector>

#include "CColumnRules.h"
#include "ColumnProfile.h"
#include "com/object.h"
#include "tabulo.h"

namespace tabulo {

class CReportCtrl;
class CTabuListView;

class CTabuColumn : public com::ComObjectRoot,
                    public com::ComCoClass<CTabuColumn, Column::clsid>,
                    public com::DispatchImpl<ITabuColumn> {
 public:
  using Interfaces = com::InterfaceMap<ITabuColumn>;
  static constexpr bool Aggregatable = false;

  CTabuColumn() : rules_(DataType_BStr, 0) {}
  // The values given at creation: a negative width makes a hidden column
  // of that absolute width.
  void Init(const std::string& header, LONG width, ::DataType type, LONG columnType);

  HRESULT get_DataType(::DataType* pVal) override;
  HRESULT put_DataType(::DataType newVal) override;
  HRESULT get_ColumnType(::ColumnType* pVal) override;
  HRESULT put_ColumnType(::ColumnType newVal) override;
  HRESULT get_Width(LONG* pVal) override;
  HRESULT put_Width(LONG newVal) override;
  HRESULT get_ComboList(VARIANT* pVal) override;
  HRESULT put_ComboList(VARIANT newVal) override;
  HRESULT get_MinValue(VARIANT* pVal) override;
  HRESULT put_MinValue(VARIANT newVal) override;
  HRESULT get_MaxValue(VARIANT* pVal) override;
  HRESULT put_MaxValue(VARIANT newVal) override;
  HRESULT get_FormatString(BSTR* pVal) override;
  HRESULT put_FormatString(BSTR newVal) override;
  HRESULT get_Position(LONG* pVal) override;
  HRESULT put_Position(LONG newVal) override;
  HRESULT get_DecimalPlace(LONG* pVal) override;
  HRESULT put_DecimalPlace(LONG newVal) override;
  HRESULT get_BkColor(::ColorType* pVal) override;
  HRESULT put_BkColor(::ColorType newVal) override;
  HRESULT get_TextColor(::ColorType* pVal) override;
  HRESULT put_TextColor(::ColorType newVal) override;
  HRESULT get_ColumnId(BSTR* pVal) override;
  HRESULT put_ColumnId(BSTR newVal) override;
  HRESULT get_HeaderText(BSTR* pVal) override;
  HRESULT put_HeaderText(BSTR newVal) override;
  HRESULT get_MinListWidth(LONG* pVal) override;
  HRESULT put_MinListWidth(LONG newVal) override;
  HRESULT get_Visible(BOOL* pVal) override;
  HRESULT put_Visible(BOOL newVal) override;
  HRESULT IsResizable(BOOL* pResult) override;
  HRESULT IsDataType(::DataType type, BOOL* pResult) override;
  HRESULT IsColumnType(::ColumnType type, BOOL* pResult) override;
  HRESULT IsRequired(BOOL* pResult) override;
  HRESULT IsReadOnly(BOOL* pResult) override;
  HRESULT get_Unit(BSTR* pVal) override;
  HRESULT put_Unit(BSTR newVal) override;

  const CColumnRules& rules() const { return rules_; }
  LONG index() const { return index_; }
  const std::string& headerText() const { return header_; }
  ::ColorType bkColor() const { return bkColor_; }
  ::ColorType textColor() const { return textColor_; }

  // The list's side: the view binds the column at its index and lets it
  // go (Detach) when the column is deleted or the view ends.
  void Attach(CTabuListView* view, LONG index) {
    view_ = view;
    index_ = index;
  }
  void SetIndex(LONG index) { index_ = index; }
  void Detach() { view_ = nullptr; }
  // The grid format bits of the column's sub-item, built from the types.
  unsigned GridFlags() const;
  // The sub-item definition: flags, width and header text.
  void DefineSubItem(bool insert);
  void SetReadOnlySwitch(bool on) { readOnlySwitch_ = on; }
  bool IsVisibleNow();
  LONG WidthNow();
  // The column's layout in the profile (equal header texts share entries).
  void StoreProfile(hmqt::Profile& profile, const std::string& section);
  void RestoreProfile(const hmqt::Profile& profile, const std::string& section);
  // Back to the visibility and width of creation.
  void ResetSettings();
  const std::vector<std::string>& options() const { return options_; }

 private:
  CReportCtrl* Grid() const;
  void ShowAt(int place);

  CColumnRules rules_;
  CTabuListView* view_ = nullptr;
  LONG index_ = 0;
  LONG createWidth_ = 0;
  bool createVisible_ = true;
  LONG width_ = 0;
  std::string columnId_;
  std::string header_;
  LONG minListWidth_ = -1;
  ::ColorType bkColor_ = NoColor;
  ::ColorType textColor_ = NoColor;
  bool visible_ = true;
  bool readOnlySwitch_ = false;
  std::vector<std::string> options_;
};

}  // namespace tabulo
