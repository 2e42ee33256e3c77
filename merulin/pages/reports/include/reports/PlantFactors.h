// The plant catalogue compiled into the program: the seven energy sources
// with their price and energy units, the heating systems of each source,
// and the four key figures a heating system stands for (primary energy,
// final energy, CO2 and heat value; the first, third and fourth are its
// source's). Keys are compared without regard to case.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace merulin::plant {

struct EnergySource {
  const char* text;
  const char* key;
  const char* priceUnit;
  const char* energyUnit;
  double primary, co2, heatValue;
};

struct HeatingSystem {
  const char* source;
  const char* key;
  const char* text;
  double final;
};

struct Figures {
  double primary = 0, final = 0, co2 = 0, heatValue = 0;
};

// In list order.
const std::vector<EnergySource>& EnergySources();
const std::vector<HeatingSystem>& HeatingSystems();

// The heating systems of a source as (display text, key), in table order;
// none for a key that is no source.
std::vector<std::pair<QString, QString>> HeatingSystemsOf(const QString& source);
// The price unit and the energy unit of a source; false for no source.
bool UnitsOf(const QString& source, QString& priceUnit, QString& energyUnit);
// The figures of a heating system key alone; zeros for an unknown key.
Figures FiguresOf(const QString& system);
// The display text of a heating system key; an unknown key is its own text.
QString SystemTypeText(const QString& system);

}  // namespace merulin::plant
