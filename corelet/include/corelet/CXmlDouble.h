// A floating-point number that reads and writes itself as one XML element.
#pragma once

#include "corelet/CXmlValue.h"

namespace zel {

using CXmlDouble = CXmlValue<double>;

}  // namespace zel
