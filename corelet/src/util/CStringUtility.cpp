#include "corelet/CStringUtility.h"

namespace zel {

std::string CStringUtility::bstrToXmlString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToStd(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToCString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
BSTR CStringUtility::xmlStringToBSTR(std::string_view text) { return com::AllocBstr(text); }
BSTR CStringUtility::stdToBSTR(std::string_view text) { return com::AllocBstr(text); }

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool CStringUtility::equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool CStringUtility::startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace zel
