// A whole number that reads and writes itself as one XML element.
#pragma once

#include "corelet/CXmlValue.h"

namespace zel {

using CXmlInteger = CXmlValue<int>;

}  // namespace zel
