// A date and time (an automation DATE) that reads and writes itself as one XML element.
#pragma once

#include "corelet/CXmlValue.h"

namespace zel {

using CXmlDateTime = CXmlValue<CDateTime>;

}  // namespace zel
