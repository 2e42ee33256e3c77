// EN ISO 6946 calculator; compiled once for the main program and once, with
// HM_CALC6946_CATALOGUE, for the catalogue server (see the header).
#include "physics/CCalc6946.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "corelet/CMathUtility.h"
#include "corelet/CMonitor.h"

namespace physics {
#if defined(HM_CALC6946_CATALOGUE)
inline namespace catalogue {
#endif

namespace {

// A hundred times the double epsilon: wide enough for the rounding in running sums of thicknesses,
// far below any real layer.
constexpr double kTolerance = 2.220446e-14;
// The radiative coefficient of an air layer between two faces of
// emissivity 0.9: 5.1 * 0.9 / 1.1.
constexpr double kRadiative = 4.172727272727272;
// Start of the border search: the largest single-precision value.
constexpr double kNoBorder = 3.4028234663852886e38;

// A number in fixed notation with the given decimals, always with a point
// (independent of the process locale).
std::string fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so 400 characters hold it with the sign
  // and the few decimals asked for here.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

void log(int level, std::string_view text) { zel::CMonitor::getMonitor()->send(level, text); }

// A line whose text make builds, built only when the monitor sends lines of
// that level: the calculation runs for every row of the element lists, and
// formatting its figures for nobody cost more than the calculation.
template <class Make>
void logMade(int level, Make&& make) {
  zel::CMonitor* monitor = zel::CMonitor::getMonitor();
  if (monitor->sends(level)) monitor->send(level, make());
}

const char* const kComplexPrefix = "CCalc6946::calcUValue - complex calc: ";

}  // namespace

// ---------------------------------------------------------------- layer

CCalc6946Layer::CCalc6946Layer(CCalc6946Item* owner, double d, double lambda, int displayType)
    : m_d(d), m_lambda(lambda), m_displayType(displayType), m_owner(owner) {}

CCalc6946Layer::~CCalc6946Layer() = default;

// ---------------------------------------------------------------- section

CCalc6946Item::CCalc6946Item(CCalc6946* owner, double share) : m_share(share), m_owner(owner) {}

// Pointers handed out by addLayer and getLayerAt die with the section.
CCalc6946Item::~CCalc6946Item() {
  for (CCalc6946Layer* layer : m_layers) delete layer;
}

CCalc6946Layer* CCalc6946Item::addLayer(double d, double lambda, int displayType) {
  auto* layer = new CCalc6946Layer(this, d, lambda, displayType);
  // The flag is read once, as the layer is added. Adding A then B gives A, B when it is set and B,
  // A when it is 0 or there is no owner, so index 0 and the depth origin lie at opposite ends of
  // the same input.
  if (m_owner != nullptr && m_owner->getInsideFlat() != 0)
    m_layers.push_back(layer);
  else
    m_layers.insert(m_layers.begin(), layer);
  return layer;
}

CCalc6946Layer* CCalc6946Item::getLayerAt(int index) const {
  if (index < 0 || index >= getCount()) {
    log(zel::LEVEL_ERROR, "CCalc6946Item::getLayerAt - index out of range");
    return nullptr;
  }
  return m_layers[static_cast<std::size_t>(index)];
}

int CCalc6946Item::getCount() const { return static_cast<int>(m_layers.size()); }

#if !defined(HM_CALC6946_CATALOGUE)
// The owner's check covers all its sections, so a bad layer in another section makes this sum 0
// too. Surface resistances and Ru are not part of it.
double CCalc6946Item::calcUValue() {
  log(zel::LEVEL_INFO, "CCalc6946Item::calcUValue");
  if (m_owner == nullptr || !m_owner->isValid()) return 0.0;
  double sum = 0.0;
  for (const CCalc6946Layer* layer : m_layers)
    sum += m_owner->calcLayerResistance(layer->m_d, layer->m_lambda, layer->m_displayType);
  return sum;
}
#endif

double CCalc6946Item::getThickness() const {
  double sum = 0.0;
  for (const CCalc6946Layer* layer : m_layers) sum += layer->m_d;
  return sum;
}

double CCalc6946Item::getNextBoundary(double x) const {
  double sum = 0.0;
  for (const CCalc6946Layer* layer : m_layers) {
    sum += layer->m_d;
    // The tolerance keeps a border that was just handled from coming back as a sliver through
    // rounding. For layers of 0.0125 and 0.16, x = 0.0125 gives 0.1725, and x = 0.1725 gives -1.
    if (sum > x && !CCalc6946::isEqual(sum, x)) return sum;
  }
  return -1.0;
}

CCalc6946Layer* CCalc6946Item::getLayerAtDepth(double x) const {
  double sum = 0.0;
  for (CCalc6946Layer* layer : m_layers) {
    sum += layer->m_d;
    // A depth exactly on a border belongs to the layer that ends there, which lets calculate() ask
    // with the far border of a slice.
    if (CCalc6946::isEqual(sum, x) || sum > x) return layer;
  }
  // Past its end a thinner section is continued with its last layer: one 0.20 thick answers for
  // depth 0.25 with the layer that ends at 0.20.
  return m_layers.empty() ? nullptr : m_layers.back();
}

// ---------------------------------------------------------------- calculator

CCalc6946::CCalc6946(HeatFlow heatFlow, double rsi, double rse, int insideFlat)
    : m_heatFlow(heatFlow), m_rsi(rsi), m_rse(rse), m_insideFlat(insideFlat) {}

CCalc6946::~CCalc6946() {
  for (CCalc6946Item* item : m_items) delete item;
}

CCalc6946Item* CCalc6946::addItem(double share) {
  auto* item = new CCalc6946Item(this, share);
  m_items.push_back(item);
  return item;
}

int CCalc6946::getCount() const { return static_cast<int>(m_items.size()); }

bool CCalc6946::isEqual(double a, double b) {
  // The smaller magnitude scales the tolerance, so it shrinks to nothing when one side is 0.
  return std::fabs(a - b) <= std::min(std::fabs(a), std::fabs(b)) * kTolerance;
}

bool CCalc6946::isValid() const {
  if (m_items.empty()) return false;
  for (const CCalc6946Item* item : m_items) {
    const int count = item->getCount();
    if (count == 0) return false;
    // Only thickness is checked; a layer of conductivity 0 is valid and counts with resistance 0.
    for (int i = 0; i < count; ++i)
      if (item->getLayerAt(i)->m_d == 0.0) return false;
  }
  return true;
}

double CCalc6946::calcLayerResistance(double d, double lambda, int displayType) const {
  // Both zeros leave here, before either one can become a divisor.
  if (d == 0.0 || lambda == 0.0) return 0.0;
  if (displayType != 6) return d / lambda;

  // Unventilated air layer: the convective coefficient by the direction of
  // the heat flow.
  const double conduction = 0.025 / d;
  double ha;
  switch (m_heatFlow) {
    case HeatFlow::Horizontal: ha = 1.25; break;
    case HeatFlow::Downward: ha = 0.12 * std::pow(d, -0.44); break;
    default: ha = 1.95; break;
  }
  if (conduction > ha) ha = conduction;
  return 1.0 / (ha + kRadiative);
}

// Gives the nearest layer border behind previous among all sections. Both ways of stopping, -1 for
// no further border and 0 for one that too little of the area reaches, end the loop in
// calculate(), which runs only while the border is positive.
double CCalc6946::getNextBorder(double previous) const {
  double candidate = kNoBorder;
  for (const CCalc6946Item* item : m_items) {
    const double next = item->getNextBoundary(previous);
    if (next > 0.0 && next < candidate) candidate = next;
  }
  if (isEqual(candidate, kNoBorder)) return -1.0;
  double share = 0.0;
  for (const CCalc6946Item* item : m_items) {
    const double thickness = item->getThickness();
    if (isEqual(thickness, candidate) || thickness > candidate) share += item->getShare();
  }
  // With shares 0.6 and 0.4 and thicknesses 0.20 and 0.25, the border at 0.25 is reached by 0.4 of
  // the area and ends the search. With 0.5 and 0.5 it still counts.
  if (share < 0.5) return 0.0;
  return candidate;
}

double CCalc6946::surroundingResistance() const {
#if defined(HM_CALC6946_CATALOGUE)
  return m_rse + m_rsi;
#else
  return m_rse + m_rsi + m_ru;
#endif
}

// Every calculation goes through here. One section takes the short way with its layers in series;
// several need both limits and their mean. The results are cleared first, so input that gives no
// value leaves none from an earlier run.
double CCalc6946::calculate() {
  log(zel::LEVEL_INFO, "CCalc6946::calcUValue");
  m_r = m_rUpper = m_rLower = m_e = m_u = 0.0;
  if (!isValid()) return 0.0;

  if (m_items.size() == 1) {
    const CCalc6946Item* item = m_items.front();
    double rn = 0.0;
    for (int i = 0; i < item->getCount(); ++i) {
      const CCalc6946Layer* layer = item->getLayerAt(i);
      rn += calcLayerResistance(layer->m_d, layer->m_lambda, layer->m_displayType);
    }
    // Without any layer resistance there is no value, rather than a U made of the surroundings
    // alone.
    if (rn == 0.0) return 0.0;
    m_u = 1.0 / (surroundingResistance() + rn);
    // Here the stored resistance leaves out the surroundings; with several sections it includes
    // them.
    m_r = rn;
    logMade(zel::LEVEL_INFO, [&] { return "CCalc6946::calcUValue - simple calc: U = " + fixed(m_u, 3); });
    return m_u;
  }

  // Upper limit: the sections as parallel heat-flow paths.
  double sumUpper = 0.0;
  for (const CCalc6946Item* item : m_items) {
    double rj = 0.0;
    for (int i = 0; i < item->getCount(); ++i) {
      const CCalc6946Layer* layer = item->getLayerAt(i);
      rj += calcLayerResistance(layer->m_d, layer->m_lambda, layer->m_displayType);
    }
    // A section whose layers all have resistance 0 adds no path. For 0.88 at 5.25 and 0.12 at
    // 2.4808, with 0.17 around them, the sum is 0.88 / 5.42 + 0.12 / 2.6508 = 0.2076 and R'T =
    // 4.816.
    if (rj != 0.0) sumUpper += item->getShare() / (surroundingResistance() + rj);
  }
  if (sumUpper != 0.0) m_rUpper = 1.0 / sumUpper;

  // Lower limit: slices between the layer borders of all sections, each
  // slice's sections in parallel.
  double previous = 0.0;
  double border = getNextBorder(0.0);
  while (border > 0.0) {
    // A border of another section may cut a layer, so the resistance below is taken for the slice,
    // not for the layer's full thickness.
    const double t = border - previous;
    double sumLower = 0.0;
    for (const CCalc6946Item* item : m_items) {
      const CCalc6946Layer* layer = item->getLayerAtDepth(border);
      const double rj = calcLayerResistance(t, layer->m_lambda, layer->m_displayType);
      logMade(zel::LEVEL_INFO, [&] {
        return std::string(kComplexPrefix) + "d = " + fixed(t, 4) + ", lambda = " + fixed(layer->m_lambda, 3) +
               ", type = " + std::to_string(layer->m_displayType) + ", R = " + fixed(rj, 3);
      });
      // A slice of 0.16 with 0.88 at conductivity 0.04 and 0.12 at 0.13 gives 0.88 / 4 + 0.12 /
      // 1.2308 = 0.3175, a resistance of 3.150.
      if (rj != 0.0) sumLower += item->getShare() / rj;
    }
    const double slice = sumLower != 0.0 ? 1.0 / sumLower : 0.0;
    m_rLower += slice;
    logMade(zel::LEVEL_INFO, [&] {
      return std::string(kComplexPrefix) + "border = " + fixed(border, 4) + ", R''T = " + fixed(slice, 3) +
             ", R''T(ges) = " + fixed(m_rLower, 3);
    });
    previous = border;
    // Each border found lies beyond the last by more than the tolerance, so the loop ends.
    border = getNextBorder(border);
  }
  // The surroundings are in series with all slices and are added once. A sum of 0 stays 0, so that
  // the check on m_r below can still find that there is no value.
  if (m_rLower != 0.0) m_rLower += surroundingResistance();

  m_r = (m_rUpper + m_rLower) * 0.5;
  logMade(zel::LEVEL_INFO, [&] {
    return std::string(kComplexPrefix) + "R'T = " + fixed(m_rUpper, 3) + ", R''T = " + fixed(m_rLower, 3) +
           ", RT = " + fixed(m_r, 3);
  });
  if (m_r == 0.0) return 0.0;
  m_u = 1.0 / m_r;
  // The absolute value is needed because the lower limit can exceed the upper one where a thinner
  // section is continued, as with 3.383 and 4.12, which give 9.8 %.
  m_e = std::fabs((m_rUpper - m_rLower) / (2.0 * m_r)) * 100.0;
  logMade(zel::LEVEL_INFO, [&] { return std::string(kComplexPrefix) + "U = " + fixed(m_u, 3); });
  return m_u;
}

#if defined(HM_CALC6946_CATALOGUE)

double CCalc6946::calcUValue() { return calculate(); }

#else

double CCalc6946::calcUValue(double ru) {
  // Kept for getDescription and the setters, which calculate again without being given Ru.
  m_ru = ru;
  return calculate();
}

void CCalc6946::getDescription(std::string& text) {
  text.clear();
  // Calculating here makes the sentence fit sections and layers added since the last call.
  calculate();
  if (m_u == 0.0) return;
  if (m_items.size() == 1) {
    text = "Der Wärmedurchgangskoeffizient U des ebenen Bauteils aus thermisch homogenen "
           "Schichten ergibt sich mit Rsi = " +
           fixed(m_rsi, 2) + " m²K/W und Rse = " + fixed(m_rse, 2) + " m²K/W sowie Ru = " +
           fixed(m_ru, 2) + " m²K/W aus Rn = " + fixed(m_r, 3) + " m²K/W zu U = " +
           fixed(m_u, 3) + " W/m²K.";
    return;
  }
  text = "Der Wärmedurchgangskoeffizient U des Bauteils aus thermisch homogenen und "
         "inhomogenen Schichten ergibt sich mit Rsi = " +
         fixed(m_rsi, 2) + " m²K/W und Rse = " + fixed(m_rse, 2) + " m²K/W sowie Ru = " +
         fixed(m_ru, 2) + " m²K/W aus dem oberen Grenzwert R'T = " + fixed(m_rUpper, 3) +
         " m²K/W und dem unteren Grenzwert R''T = " + fixed(m_rLower, 3) + " m²K/W zu U = " +
         fixed(m_u, 3) + " W/m²K.\r\nDer relative Fehler beträgt dabei e = " + fixed(m_e, 0) +
         " %.";
}

long CCalc6946::getRoundedError() const {
  return static_cast<long>(zel::CMathUtility::RoundValue(static_cast<float>(m_e)));
}

void CCalc6946::setSurfaceResistances(double rsi, double rse) {
  m_rsi = rsi;
  m_rse = rse;
  calculate();
}

void CCalc6946::setInsideFlat(int insideFlat) {
  // Only layers added from now on follow the new flag; those in place are not reordered, so the
  // results stay the same.
  m_insideFlat = insideFlat;
  calculate();
}

#endif

#if defined(HM_CALC6946_CATALOGUE)
}  // namespace catalogue
#endif
}  // namespace physics
