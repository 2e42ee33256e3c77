// The stock colour and font pages (made directly by CreatePropertyPage).
#pragma once

#include "hmqt/PropertyPage.h"

namespace hmqt {
HRESULT CreateStockColorPage(IHmPropertyPage** page);
HRESULT CreateStockFontPage(IHmPropertyPage** page);
}  // namespace hmqt
