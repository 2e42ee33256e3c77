// A row of the list as an automation object. The list view makes one per
// grid item and owns one reference; a host keeps it with its own. A row
// the list let go (or one made on its own by its class id) has no item:
// Position reads -1, cells read VT_ERROR DISP_E_BADVARTYPE and writes
// change nothing; RowId and the member ids stay usable.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "tabulo.h"

namespace tabulo {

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

 private:
  std::string rowId_;
  std::vector<std::string> memIds_;
  LONG item_ = -1;  // the grid item; -1 without one
};

}  // namespace tabulo
