// Filling the wall diagram control through its dispatch client, as a host
// page does: Size first, then the resistances, Direction, the hybrid
// marks, the climates and the layers.
#pragma once

#include <vector>

#include "TestWalls.h"
#include "com/Bstr.h"
#include "lamello.h"
#include "lamello/CDrawing.h"

namespace lamello::test {

inline void FillAsHost(_DLamelloClient& c, const std::vector<Layer>& layers, const CDrawing& climate) {
  c.put_Size(static_cast<SHORT>(layers.size()));
  c.put_Ri(0.25);
  c.put_Ra(0.04);
  c.put_Direction(1);
  c.put_HybridElement(-1, FALSE);
  c.put_DurationSummer(climate.evaporationClimate.hours);
  c.put_DurationWinter(climate.dewClimate.hours);
  c.put_InsideRelativeHumiditySummer(climate.evaporationClimate.insideHumidity);
  c.put_InsideRelativeHumidityWinter(climate.dewClimate.insideHumidity);
  c.put_InsideTemperatureSummer(climate.evaporationClimate.insideT);
  c.put_InsideTemperatureWinter(climate.dewClimate.insideT);
  c.put_OutsideRelativeHumiditySummer(climate.evaporationClimate.outsideHumidity);
  c.put_OutsideRelativeHumidityWinter(climate.dewClimate.outsideHumidity);
  c.put_OutsideTemperatureSummer(climate.evaporationClimate.outsideT);
  c.put_OutsideTemperatureWinter(climate.dewClimate.outsideT);
  for (SHORT i = 1; i <= static_cast<SHORT>(layers.size()); ++i) {
    const auto& l = layers[static_cast<std::size_t>(i - 1)];
    c.put_Name(i, com::Bstr(l.name));
    c.put_Thickness(i, l.d);
    c.put_Lambda(i, l.lambda);
    c.put_Mue(i, l.mue);
    c.put_Mue2(i, l.mue);
    c.put_Sd(i, l.Sd);
    c.put_Kind(i, static_cast<SHORT>(l.kind));
  }
}

}  // namespace lamello::test
