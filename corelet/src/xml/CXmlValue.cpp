/*
 * Compiles CXmlValue once for the five value types that CXmlText converts.
 */
#include "corelet/CXmlValue.h"

namespace zel {

template class CXmlValue<std::string>;
template class CXmlValue<int>;
template class CXmlValue<double>;
template class CXmlValue<bool>;
template class CXmlValue<CDateTime>;

}  // namespace zel
