/*
 * Answers questions about energy sources and heating systems from two constant tables. The tables
 * are joined by the source key that each heating system carries: a system's key finds its row, and
 * that row's source key finds the figures of the fuel. Callers' keys match in any case. An unknown
 * key raises no error but gives an empty result, false, or the key itself.
 */
#include "reports/PlantFactors.h"

namespace merulin::plant {

namespace {

// Null for an unknown key. The pointer leads into a static const vector, so it stays valid after
// the call.
const EnergySource* SourceOf(const QString& key) {
  for (const EnergySource& s : EnergySources())
    if (key.compare(QLatin1String(s.key), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

// Searches by the system's own key, such as GAS_NTNEU, not by its source.
const HeatingSystem* SystemOf(const QString& key) {
  for (const HeatingSystem& h : HeatingSystems())
    if (key.compare(QLatin1String(h.key), Qt::CaseInsensitive) == 0) return &h;
  return nullptr;
}

}  // namespace

const std::vector<EnergySource>& EnergySources() {
  // Keys are plain ASCII and read as Latin-1; texts and units hold characters such as "ö" and "³"
  // and are read as UTF-8.
  static const std::vector<EnergySource> sources = {
      {"Strom", "POWER", "EUR/kWh", "kWh", 2.7, 682.6, 1.0},
      {"Kohle", "COLE", "EUR/kg", "kg", 1.2, 416.4, 6.0},
      {"Heizöl", "OIL", "EUR/l", "l", 1.1, 317.7, 10.0},
      {"Erdgas", "GAS", "EUR/m³", "m³", 1.1, 254.1, 10.0},
      {"Flüssiggas", "GASLIQUID", "EUR/kg", "kg", 1.1, 270.0, 13.0},
      {"Fernwärme (fossil)", "DISTRICTHEAT", "EUR/kWh", "kWh", 1.3, 205.1, 1.0},
      {"Biomasse", "WOOD", "EUR/kg", "kg", 0.2, 20.8, 5.0},
  };
  return sources;
}

const std::vector<HeatingSystem>& HeatingSystems() {
  static const char* const kIdeal = "< Ideale Heizungsanlage >";
  // Each source must be spelled exactly as in EnergySources(): HeatingSystemsOf compares it with
  // case, and FiguresOf relies on finding it. Texts repeat between sources, so only the key
  // identifies a system.
  static const std::vector<HeatingSystem> systems = {
      {"POWER", "POWER_IDEAL", kIdeal, 1.0},
      {"POWER", "POWER_SPEICHERHEIZUNG", "Speicherheizung", 1.19},
      {"POWER", "POWER_WAERMEPUMPELUFT", "Wärmepumpe, Luft", 0.45},
      {"POWER", "POWER_WAERMEPUMPEERDREICH", "Wärmepumpe, Erdreich", 0.34},
      {"POWER", "POWER_WAERMEPUMPEWASSER", "Wärmepumpe, Wasser", 0.31},
      {"COLE", "COLE_IDEAL", kIdeal, 1.0},
      {"COLE", "COLE_FESTBRENNSTOFFKESSEL", "Festbrennstoffkessel", 1.78},
      {"COLE", "COLE_EINZELOFEN", "Einzelofen", 1.78},
      {"OIL", "OIL_IDEAL", kIdeal, 1.0},
      {"OIL", "OIL_STANDARDKESSEL", "Standard-Kessel (alt)", 1.76},
      {"OIL", "OIL_EINZELOFEN", "Einzelofen", 1.76},
      {"OIL", "OIL_NTALT", "Niedertemperatur-Kessel (alt)", 1.54},
      {"OIL", "OIL_NTNEU", "Niedertemperatur-Kessel (neu)", 1.26},
      {"OIL", "OIL_BRENNWERT", "Brennwertkessel (neu)", 1.16},
      {"GAS", "GAS_IDEAL", kIdeal, 1.0},
      {"GAS", "GAS_STANDARDKESSEL", "Standard-Kessel (alt)", 1.77},
      {"GAS", "GAS_EINZELOFEN", "Einzelofen", 1.77},
      {"GAS", "GAS_NTALT", "Niedertemperatur-Kessel (alt)", 1.57},
      {"GAS", "GAS_NTNEU", "Niedertemperatur-Kessel (neu)", 1.26},
      {"GAS", "GAS_BRENNWERT", "Brennwertkessel (neu)", 1.18},
      {"GASLIQUID", "GASLIQUID_IDEAL", kIdeal, 1.0},
      {"GASLIQUID", "GASLIQUID_STANDARDKESSEL", "Standard-Kessel (alt)", 1.85},
      {"GASLIQUID", "GASLIQUID_NTALT", "Niedertemperatur-Kessel (alt)", 1.63},
      {"GASLIQUID", "GASLIQUID_NTNEU", "Niedertemperatur-Kessel (neu)", 1.33},
      {"GASLIQUID", "GASLIQUID_BRENNWERT", "Brennwertkessel (neu)", 1.22},
      {"DISTRICTHEAT", "DISTRICTHEAT_IDEAL", kIdeal, 1.0},
      {"DISTRICTHEAT", "DISTRICTHEAT_FOSSIL", "Fernwärme aus fossilen Energieträgern (HKW)", 1.61},
      {"WOOD", "WOOD_IDEAL", kIdeal, 1.0},
      {"WOOD", "WOOD_BOILER", "Biomasse-Kessel", 2.4},
  };
  return systems;
}

// Pairs of text and key in table order. "oil" first resolves to the row OIL, whose key then
// selects six systems, the ideal one first.
std::vector<std::pair<QString, QString>> HeatingSystemsOf(const QString& source) {
  std::vector<std::pair<QString, QString>> rows;
  const EnergySource* s = SourceOf(source);
  if (!s) return rows;
  for (const HeatingSystem& h : HeatingSystems())
    if (qstrcmp(h.source, s->key) == 0) rows.emplace_back(QString::fromUtf8(h.text), QString::fromLatin1(h.key));
  return rows;
}

// Both outputs are left untouched when the source is unknown.
bool UnitsOf(const QString& source, QString& priceUnit, QString& energyUnit) {
  const EnergySource* s = SourceOf(source);
  if (!s) return false;
  priceUnit = QString::fromUtf8(s->priceUnit);
  energyUnit = QString::fromUtf8(s->energyUnit);
  return true;
}

// GAS_BRENNWERT gives its own final factor 1.18 with the other three figures from the GAS row.
Figures FiguresOf(const QString& system) {
  const HeatingSystem* h = SystemOf(system);
  if (!h) return {};
  const EnergySource* s = SourceOf(QLatin1String(h->source));
  return {s->primary, h->final, s->co2, s->heatValue};
}

// An unknown key comes back unchanged, so the caller still has something to show.
QString SystemTypeText(const QString& system) {
  const HeatingSystem* h = SystemOf(system);
  return h ? QString::fromUtf8(h->text) : system;
}

}  // namespace merulin::plant
