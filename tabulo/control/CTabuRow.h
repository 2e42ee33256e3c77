// A row of the list as an automation object. The list view makes one per
// grid item and owns one reference; a host keeps it with its own. While in
// a list it reads and writes its cells through the grid, converting with
// its columns' rules. A row the list let go (or one made on its own by its class id) has no item:
// Position reads -1, cells read VT_ERROR DISP_E_BADVARTYPE and writes
// change nothing; RowId and the member ids stay usable.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "tabulo.h"

namespace tabulo {

class CTabuListView;

// The platform's error for a property that cannot be set.
constexpr HRESULT CTL_E_SETNOTSUPPORTED = static_cast<HRESULT>(0x800A017F);

class CTabuRow : public com::ComObjectRoot,
                 public com::ComCoClass<CTabuRow, Row::clsid>,
                 public com::DispatchImpl<ITabuRow> {
 public:
  using Interfaces = com::InterfaceMap<ITabuRow>;
  static constexpr bool Aggregatable = false;
  // The most member ids a row keeps (positions 0 .. kMaxMemId).
  static constexpr LONG kMaxMemId = 4096;

  HRESULT get_Position(LONG* pVal) override;
  HRESULT put_Position(LONG newVal) override;
  HRESULT get_RowId(BSTR* pVal) override;
  HRESULT put_RowId(BSTR newVal) override;
  HRESULT get_Value(LONG nColumn, VARIANT* pVal) override;
  HRESULT put_Value(LONG nColumn, VARIANT newVal) override;
  HRESULT get_BkColor(LONG nColumn, ::ColorType* pVal) override;
  HRESULT put_BkColor(LONG nColumn, ::ColorType newVal) override;
  HRESULT get_TextColor(LONG nColumn, ::ColorType* pVal) override;
  HRESULT put_TextColor(LONG nColumn, ::ColorType newVal) override;
  HRESULT get_MemId(LONG nPos, BSTR* pVal) override;
  HRESULT put_MemId(LONG nPos, BSTR newVal) override;

  const std::string& rowId() const { return rowId_; }
  LONG itemNumber() const { return item_; }

  // The list's side: the view binds the row to its item, keeps the item
  // number current and lets the row go when its item is deleted.
  void Attach(CTabuListView* view, LONG item) {
    view_ = view;
    item_ = item;
  }
  void Detach() {
    view_ = nullptr;
    item_ = -1;
  }
  // Sets the colour of one column's cell, or of all with -1: a colour of
  // 0 or more, else the column's own colour, else none.
  void ApplyColor(bool background, LONG nColumn, LONG color);
  // The cell as the clipboard and the export write it: "1"/"0" for check
  // boxes, a decimal comma for R4 and R8, else the text as shown.
  std::string ExportText(LONG nColumn);

 private:
  HRESULT ReadColor(bool background, LONG nColumn, ::ColorType* pVal);

  std::string rowId_;
  std::vector<std::string> memIds_;
  CTabuListView* view_ = nullptr;
  LONG item_ = -1;  // the grid item; -1 without one
};

}  // namespace tabulo
