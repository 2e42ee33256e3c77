/*
 * Passes BSTR and string conversion, in both directions, straight to the com helpers.
 */
#include "corelet/CStringConv.h"

namespace zel {

std::string CStringConv::BSTR2XmlString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
BSTR CStringConv::XmlString2BSTR(std::string_view text) { return com::AllocBstr(text); }

}  // namespace zel
