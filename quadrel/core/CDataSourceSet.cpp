/*
 * Stores, copies and converts a number with three accompanying texts, as a plain record and as an
 * automation object. Both public writers share WriteLine, and reading goes through the record's
 * setters, so loading neither marks the building nor tells dependants. The put_ methods compare
 * with the stored value first and store and mark only when it differs. A changed text is then
 * announced through notifyDependents; a changed number is not.
 */
#include "CDataSourceSet.h"

#include <charconv>
#include <cmath>

#include "Children.h"
#include "Values.h"
#include "com/Bstr.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

// ------------------------------------------------------------ record
void CDataSourceSetImpl::notifyDependents() {
  // By index: a dependant that ends meanwhile leaves the list.
  for (std::size_t i = 0; i < dependents_.size(); ++i) {
    try {
      dependents_[i]->notifyDependents();
    } catch (...) {
    }
  }
}

void CDataSourceSetImpl::reset() {
  m_SingleValue = 0.0;
  m_ChannelId = std::string();
  m_MonthlyValues = std::string();
  m_Type = std::string();
}

void CDataSourceSetImpl::copyValues(const CDataSourceSetImpl& other) {
  m_SingleValue = other.m_SingleValue.get();
  m_ChannelId = other.m_ChannelId.get();
  m_MonthlyValues = other.m_MonthlyValues.get();
  m_Type = other.m_Type.get();
}

// ------------------------------------------------------------ codec
namespace {
void AppendAttribute(std::string& line, std::string_view name, std::string_view value) {
  line.append(" ").append(name).append("=\"");
  zel::CXmlText::appendEscaped(line, value, true);
  line.append("\"");
}
}  // namespace

namespace {
// A null reference leaves REFERENCE out, while a pointer to an empty view still writes it as an
// empty attribute.
bool WriteLine(std::ostream& out, const std::string& tag, int depth, const CDataSourceSetImpl& value,
               bool withMonthlyValues, const std::string_view* reference) {
  // A negative depth counts as 0; cast directly to size_t it would ask for a huge number of tabs.
  std::string line(static_cast<std::size_t>(depth > 0 ? depth : 0), '\t');
  line.append("<").append(tag);
  if (reference != nullptr) AppendAttribute(line, "REFERENCE", *reference);
  AppendAttribute(line, "CHANNELID", value.channelId());
  std::string number;
  // Made into text first and sent with an unformatted write, so precision and flags set on out do
  // not affect it.
  zel::CXmlText::append(number, value.singleValue());
  AppendAttribute(line, "SINGLEVALUE", number);
  if (withMonthlyValues) AppendAttribute(line, "MONTHLYVALUES", value.monthlyValues());
  AppendAttribute(line, "TYPE", value.type());
  line.append("></").append(tag).append(">\n");
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return static_cast<bool>(out);
}
}  // namespace

bool WriteValueWithSource(std::ostream& out, const std::string& tag, int depth, const CDataSourceSetImpl& value,
                          bool withMonthlyValues) {
  return WriteLine(out, tag, depth, value, withMonthlyValues, nullptr);
}

bool WriteLinkWithSource(std::ostream& out, const std::string& tag, int depth, std::string_view reference,
                         const CDataSourceSetImpl& value) {
  return WriteLine(out, tag, depth, value, false, &reference);
}

// Traced for " -12.5x": the blank is skipped, the minus is remembered and removed, from_chars
// reads 12.5 and stops at x, and the sign is put back to give -12.5. A second sign, as in "+-5",
// gives 0.
double TextToDouble(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  text.remove_prefix(at);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // from_chars takes no sign of its own after the one taken here.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0.0;
  }
  double value = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Nothing was matched, as for "" or "abc"; a sign taken before is dropped, so "-abc" gives plain
  // 0.
  if (end == text.data()) return 0.0;
  // Out of range: the C library gives the largest magnitude or 0 with its
  // sign; from_chars leaves the value alone.
  if (error == std::errc::result_out_of_range) {
    const std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
    const auto e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// Without withMonthlyValues the monthly text already in value stays as it was; the other three
// values are overwritten even when their attributes are missing.
void ReadValueWithSource(const zel::StartElementEvent& event, CDataSourceSetImpl& value, bool withMonthlyValues) {
  using H = zel::CXmlHandler;
  value.setChannelId(H::getAttribute("CHANNELID", event));
  value.setSingleValue(TextToDouble(H::getAttribute("SINGLEVALUE", event)));
  if (withMonthlyValues) value.setMonthlyValues(H::getAttribute("MONTHLYVALUES", event));
  value.setType(H::getAttribute("TYPE", event));
}

// ------------------------------------------------------------ automation object
HRESULT CDataSourceSet::putText(zel::CXmlString& field, BSTR newVal) {
  std::string text = com::BstrToUtf8(newVal);
  // Leaving here also ends the round when a dependant writes the same text back while being told.
  if (field.get() == text) return S_OK;
  // Stored before anyone is told, so a dependant that reads the set sees the new text.
  field = std::move(text);
  MarkBuildingModified(root(), 2);
  notifyDependents();
  return S_OK;
}

HRESULT CDataSourceSet::get_ChannelId(BSTR* pVal) { return values::GetText(m_ChannelId, pVal); }
HRESULT CDataSourceSet::put_ChannelId(BSTR newVal) { return putText(m_ChannelId, newVal); }
HRESULT CDataSourceSet::get_Type(BSTR* pVal) { return values::GetText(m_Type, pVal); }
HRESULT CDataSourceSet::put_Type(BSTR newVal) { return putText(m_Type, newVal); }
HRESULT CDataSourceSet::get_MonthlyValues(BSTR* pVal) { return values::GetText(m_MonthlyValues, pVal); }
HRESULT CDataSourceSet::put_MonthlyValues(BSTR newVal) { return putText(m_MonthlyValues, newVal); }

HRESULT CDataSourceSet::get_SingleValue(VARIANT* pVal) { return values::GetVariant<values::R8>(m_SingleValue, pVal); }

HRESULT CDataSourceSet::put_SingleValue(VARIANT newVal) {
  VARIANT converted;
  VariantInit(&converted);
  if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_R8); FAILED(h)) return h;
  // NaN never equals itself, so putting NaN over NaN stores and marks again.
  if (converted.dblVal == m_SingleValue.get()) return S_OK;
  m_SingleValue = converted.dblVal;
  MarkBuildingModified(root(), 2);
  return S_OK;
}

CDataSourceSet* CDataSourceSet::clone(const CDataSourceSetImpl& source, CRootImpl* building) {
  // The values go in through copyValues, not the put_ methods, so making a copy does not mark the
  // building. The set only links to building and does not keep it alive.
  return NewHeldWith<CDataSourceSet>([&](CDataSourceSet& copy) {
    copy.copyValues(source);
    copy.setRoot(building);
    return true;
  });
}

}  // namespace quadrel
