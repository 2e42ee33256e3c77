#include "corelet/CStringUtility.h"

namespace zel {

std::string CStringUtility::bstrToXmlString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToStd(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToCString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
BSTR CStringUtility::xmlStringToBSTR(std::string_view text) { return com::AllocBstr(text); }
BSTR CStringUtility::stdToBSTR(std::string_view text) { return com::AllocBstr(text); }

}  // namespace zel
