// A text (UTF-8) that reads and writes itself as one XML element.
#pragma once

#include "corelet/CXmlValue.h"

namespace zel {

using CXmlString = CXmlValue<std::string>;

}  // namespace zel
