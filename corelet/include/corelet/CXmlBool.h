// A boolean that reads and writes itself as one XML element.
#pragma once

#include "corelet/CXmlValue.h"

namespace zel {

using CXmlBool = CXmlValue<bool>;

}  // namespace zel
