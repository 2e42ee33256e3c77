// The rules of one column that turn a cell's text into a typed value and
// back, strip the unit, and compare two cell texts for sorting. Every
// number is read and written in the C locale; dates and times through
// CDateTime for locale 1031 (date-only flag 2, time-only flag 1).
#pragma once

#include <string>
#include <string_view>

#include "com/Variant.h"
#include "tabulo.h"

namespace tabulo {

class CColumnRules {
 public:
  // The marker of an empty required cell.
  static constexpr const char* kRequiredMarker = "<!>";

  CColumnRules(::DataType dataType, LONG columnType);

  ::DataType dataType() const { return dataType_; }
  LONG columnType() const { return columnType_; }
  LONG decimals() const { return decimals_; }
  const std::string& format() const { return format_; }
  const std::string& unit() const { return unit_; }
  const VARIANT& minValue() const { return min_; }
  const VARIANT& maxValue() const { return max_; }

  // Also sets minimum, maximum and format for the number types.
  void SetDataType(::DataType type);
  void SetColumnType(LONG type) { columnType_ = type; }
  // Rebuilds the format for R4 and R8.
  void SetDecimals(LONG decimals);
  void SetFormat(std::string format) { format_ = std::move(format); }
  void SetUnit(std::string unit) { unit_ = std::move(unit); }
  void SetMinValue(const VARIANT& v) { min_ = v; }
  void SetMaxValue(const VARIANT& v) { max_ = v; }

  // Always gives a value (VT_ERROR DISP_E_BADVARTYPE for an unknown type).
  com::Variant TextToValue(std::string_view text) const;
  // False when the value cannot be converted to the column's type.
  bool ValueToText(const VARIANT& value, std::string& text) const;
  std::string StripUnit(std::string_view text) const;
  // -1, 0 or 1.
  int CompareTexts(std::string_view a, std::string_view b) const;

  // printf-style formatting of one double in the C locale. A format that is
  // not literal text around exactly one floating conversion (%f, %e, %g,
  // with flags, width and precision) is not used: "%.<decimals>f" stands
  // in for it, so a host's format can never read beyond its one argument.
  static std::string FormatNumber(const std::string& format, double value, LONG decimals);
  static bool IsSafeNumberFormat(const std::string& format);

 private:
  ::DataType dataType_;
  LONG columnType_;
  LONG decimals_ = 2;
  std::string format_;
  std::string unit_;
  com::Variant min_;
  com::Variant max_;
};

}  // namespace tabulo
