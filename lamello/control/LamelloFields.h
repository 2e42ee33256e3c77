// What the control and the windowless object share of their interface:
// the table of climate values and surface resistances (stored, each put
// recalculating) and the hybrid marks with their index rules.
#pragma once

#include <string>

#include "com/Bstr.h"
#include "com/types.h"
#include "lamello/CDrawing.h"

// X(property, type, field of CDrawing)
#define LAMELLO_CLIMATE_FIELDS(X)                                             \
  X(DurationSummer, LONG, evaporationClimate.hours)                           \
  X(DurationWinter, LONG, dewClimate.hours)                                   \
  X(InsideRelativeHumiditySummer, DOUBLE, evaporationClimate.insideHumidity)  \
  X(InsideRelativeHumidityWinter, DOUBLE, dewClimate.insideHumidity)          \
  X(InsideTemperatureSummer, DOUBLE, evaporationClimate.insideT)              \
  X(InsideTemperatureWinter, DOUBLE, dewClimate.insideT)                      \
  X(OutsideRelativeHumiditySummer, DOUBLE, evaporationClimate.outsideHumidity) \
  X(OutsideRelativeHumidityWinter, DOUBLE, dewClimate.outsideHumidity)        \
  X(OutsideTemperatureSummer, DOUBLE, evaporationClimate.outsideT)            \
  X(OutsideTemperatureWinter, DOUBLE, dewClimate.outsideT)                    \
  X(Ri, DOUBLE, Ri)                                                           \
  X(Ra, DOUBLE, Ra)                                                           \
  X(Roof, BOOL, roof)

namespace lamello {

// A property get's answer: E_POINTER for a null out pointer, else the value.
template <class T, class V>
HRESULT Out(T* p, V value) {
  if (p == nullptr) return E_POINTER;
  *p = static_cast<T>(value);
  return S_OK;
}
inline HRESULT Out(BSTR* p, const std::string& text) {
  if (p == nullptr) return E_POINTER;
  *p = com::Bstr(text).Detach();
  return S_OK;
}

// The Size property: the layers between the two surface records.
inline int LayerCount(const CDrawing& model) {
  return model.layers.empty() ? 0 : static_cast<int>(model.layers.size()) - 2;
}

// The hybrid mark of a record: a negative index reads record 0; an index
// at or above the record count logs "<getName> - index %d out of range
// (max: %d)" at level 3 and reads FALSE.
BOOL GetHybrid(const CDrawing& model, int index, const char* getName);
// A negative index sets every record; a bad one logs as above.
void SetHybrid(CDrawing& model, int index, bool value, const char* setName);

}  // namespace lamello
