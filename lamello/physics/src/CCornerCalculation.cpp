#include "lamello/CCornerCalculation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>

#include "corelet/CMonitor.h"

namespace lamello {

namespace {

void log(int level, const char* text) { zel::CMonitor::getMonitor()->send(level, text); }

bool isSurface(const CLayerRecord& r) {
  return r.kind == KIND_INSIDE_SURFACE || r.kind == KIND_OUTSIDE_SURFACE;
}

}  // namespace

CCornerCalculation::CCornerCalculation() { Clear(); }

void CCornerCalculation::Clear() {
  nodes_.clear();
  isolines_.clear();
  conductorSets_.clear();
  layers_.clear();
  source_.clear();
  tolerance_ = kDefaultTolerance;
  P_ = L_ = 2;
  h_ = 1.5f;
  D_ = 0;
  N_ = m_ = K_ = 0;
  built_ = converged_ = false;
  isolineCount_ = 0;
  previousSum_ = lastChange_ = 0;
  omega_ = 1;
  sweeps_ = 0;
  R_.clear();
  along_.clear();
  lastFound_ = 0;
}

bool CCornerCalculation::SetLayers(const std::vector<CLayerRecord>& records, int, int) {
  if (!source_.empty() && records.size() == source_.size()) {
    bool same = true;
    for (std::size_t k = records.size(); k-- > 0 && same;) {
      const CLayerRecord& a = records[k];
      const CLayerRecord& b = source_[k];
      same = std::fabs(a.d - b.d) <= 1.1e-6 && std::fabs(a.lambda - b.lambda) <= 1.1e-6 &&
             std::fabs(a.T1 - b.T1) <= 1.1e-6;
    }
    if (same) {
      log(zel::LEVEL_INFO, "CCornerCalculation::SetLayers - nothing changed -> using previous calculation.");
      return true;
    }
  }
  Clear();
  source_ = records;
  const std::size_t n = records.size();
  layers_.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = n - 1 - k;  // index in the wall model's order
    CLayerRecord r = records[i];
    if (r.lambda < 1e-11) {
      double lambda = 0;
      if (n > 1) {
        if (k == 0)
          lambda = records[n - 2].lambda;  // outside surface: its inner neighbour
        else if (k == n - 1)
          lambda = records[1].lambda;  // inside surface: its outer neighbour
        else
          lambda = std::max(records[i - 1].lambda, records[i + 1].lambda);
      }
      r.lambda = (n == 1 || lambda < 1e-11) ? 1.0 : lambda;
    }
    std::swap(r.T1, r.T2);
    std::swap(r.ps1, r.ps2);
    std::swap(r.p1, r.p2);
    layers_.push_back(std::move(r));
  }

  // Resistance and conductivity along each layer as the one-dimensional
  // profile has them (air layers by their equivalent conductivity, a layer
  // without lambda with no resistance); records that were not calculated
  // fall back on their thickness and lambda.
  for (std::size_t k = 0; k < n; ++k) {
    const CLayerRecord& given = records[n - 1 - k];
    const CLayerRecord& r = layers_[k];
    double R = given.R;
    if (!(R > 0)) R = given.lambda > 1e-11 ? given.d * 0.001 / given.lambda : 0;
    R_.push_back(R);
    along_.push_back(isSurface(r) ? 0 : (r.d > 0 && R > 0 ? r.d * 0.001 / R : r.lambda));
  }

  double sum = 0;
  bool thinLayer = false;
  for (const CLayerRecord& r : layers_) {
    if (isSurface(r)) continue;
    sum += r.d;
    if (r.d > 1 && r.d < 20) thinLayer = true;
  }
  double h = thinLayer ? sum * 0.014285714285714285 : sum * 0.02;
  h_ = static_cast<float>(std::max(h, 0.5));
  return true;
}

bool CCornerCalculation::BuiltFrom(const std::vector<CLayerRecord>& records) const {
  if (!built_ || records.size() != source_.size()) return false;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const CLayerRecord& a = records[k];
    const CLayerRecord& b = source_[k];
    if (a.kind != b.kind || a.d != b.d || a.lambda != b.lambda || a.R != b.R || a.T1 != b.T1 || a.T2 != b.T2)
      return false;
  }
  return true;
}

bool CCornerCalculation::SetH(float h) {
  if (built_ || !(h >= 0.05f)) return false;
  h_ = h;
  return true;
}

bool CCornerCalculation::GetLayerInformation(double x, int& layer, double& T) const {
  if (x > D_) return false;
  double start = 0;
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    const CLayerRecord& r = layers_[k];
    const double end = start + (isSurface(r) ? static_cast<double>(h_) : r.d);
    if (end > x) {
      layer = static_cast<int>(k);
      T = r.T1 + (x - start) / (end - start) * (r.T2 - r.T1);
      return true;
    }
    start = end;
  }
  log(zel::LEVEL_ERROR, "CCornerCalculation::GetLayerInformation - layer not found");
  return false;
}

bool CCornerCalculation::Build_FiniteElement_Model(int& progress) {
  if (built_) {
    progress = 0;
    return true;
  }
  if (layers_.empty()) {
    log(zel::LEVEL_INFO, "CCornerCalculation::Build_FiniteElement_Model - no layers");
    return false;
  }
  const double h = h_;
  double sum = 0;
  for (const CLayerRecord& r : layers_)
    if (!isSurface(r)) sum += r.d;
  D_ = sum + 2 * h;
  // (A whole number of elements, up to the rounding of h.)
  const double rows = D_ / h + 1e-4;
  // The boundary rows and the five free inner-corner nodes need at least
  // three rows; a wall without thickness (or with nonsense thicknesses)
  // gives no grid.
  if (!(rows >= 3) || rows > 4096) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::Build_FiniteElement_Model - layer thicknesses give no valid model");
    return false;
  }
  m_ = static_cast<int>(rows);
  // Legs long enough that the corner no longer reaches their ends: the
  // inner surface of each runs at least three wall thicknesses, and at
  // least 1 m, beyond the inner corner (the cut-off of EN ISO 10211); the
  // first leg then spans P thicknesses along the outer surface, the second
  // L - 1.
  P_ = 1 + static_cast<int>(std::ceil(std::max(3 * D_, kMinLeg) / D_ - 1e-9));
  L_ = P_ + 1;
  K_ = (L_ - 1 + P_) * m_;
  N_ = K_ * m_;
  try {
    nodes_.assign(static_cast<std::size_t>(N_), CCornerNode{});
  } catch (const std::bad_alloc&) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::Build_FiniteElement_Model - not enough memory for model");
    nodes_.clear();
    return false;
  }
  const int m = m_, K = K_, C = P_ * m;
  auto idx = [K](int r, int j) { return r * K + j; };
  const int last = K - 1;
  const int inner = static_cast<int>(layers_.size()) - 1;
  for (int r = 0; r < m; ++r) {
    int layer = 0;
    double T = layers_.front().T1;  // row 0: the outside air
    if (r > 0 && !GetLayerInformation(r * h, layer, T)) {
      nodes_.clear();
      return false;
    }
    if (r == m - 1) layer = inner;
    const int up = r - 1, down = r + 1 < m ? r + 1 : -1;  // neighbouring rows (outwards, inwards)
    auto at = [&](int row, int j) { return row >= 0 && row < m && j >= 0 && j < K ? idx(row, j) : -1; };
    for (int j = 0; j < K; ++j) {
      CCornerNode& n = nodes_[idx(r, j)];
      n.T = T;
      n.layer = static_cast<std::uint8_t>(layer);
      // The outside air and the steps beyond the ends of the legs keep
      // their temperature.
      n.fixed = r == 0 || BeyondLegEnd(r, j);
      if (j < C) {
        n.x = static_cast<float>(r * h);
        n.y = static_cast<float>((j - r) * h);
        n.link = {at(r, j + 1), at(up, j - 1), at(r, j - 1), down >= 0 ? at(down, j + 1) : -1};
        if (j == 0 && r > 0) n.link = {at(r, 1), -1, -1, -1};
      } else if (j == C) {
        n.x = static_cast<float>(r * h);
        n.y = static_cast<float>((C - r) * h);
        n.link = {at(up, j + 1), at(up, j - 1), at(r, j - 1), at(r, j + 1)};
      } else {
        n.x = static_cast<float>((j - C + r) * h);
        n.y = static_cast<float>((C - r) * h);
        n.link = {at(up, j + 1), at(r, j - 1), down >= 0 ? at(down, j - 1) : -1, at(r, j + 1)};
        if (j == last && r > 0) n.link = {-1, at(r, j - 1), -1, -1};
      }
    }
  }
  SetConductors();
  built_ = true;
  converged_ = false;
  previousSum_ = lastChange_ = 0;
  sweeps_ = 0;
  // The slowest error mode spans the thickness, which the surface
  // resistances and insulating layers make look about 2.5 times as wide.
  omega_ = RelaxationFor(2.5 * m);
  progress = kProgressStart;
  return true;
}

bool CCornerCalculation::BeyondLegEnd(int r, int j) const {
  // Row r is laid out r elements further along each leg than row 0; its
  // first and last r nodes lie beyond the square ends.
  return r > 0 && (j < r || j > K_ - 1 - r);
}

double CCornerCalculation::Resistance(double a, double b) const {
  double R = 0, start = 0;
  const double h = h_;
  for (std::size_t k = 0; k < layers_.size() && start < b; ++k) {
    const double extent = isSurface(layers_[k]) ? h : layers_[k].d;
    const double end = start + extent;
    if (extent > 0) {
      if (a >= start && b <= end) return R + (b - a) * R_[k] / extent;
      const double overlap = std::min(b, end) - std::max(a, start);
      if (overlap > 0) R += overlap * R_[k] / extent;
    }
    start = end;
  }
  return R;
}

double CCornerCalculation::AlongConductance(double x) const {
  // The element of a row reaches half an element to either side; only the
  // layers (not the surface resistances) carry heat along the wall.
  const double h = h_;
  const double a = x - h / 2, b = x + h / 2;
  double sum = 0, start = 0;
  for (std::size_t k = 0; k < layers_.size() && start < b; ++k) {
    const double extent = isSurface(layers_[k]) ? h : layers_[k].d;
    const double end = start + extent;
    if (!isSurface(layers_[k]) && extent > 0) {
      if (a >= start && b <= end) return along_[k] / h;  // the whole element in one layer
      const double overlap = std::min(b, end) - std::max(a, start);
      if (overlap > 0) sum += along_[k] * overlap;
    }
    start = end;
  }
  return sum / (h * h);
}

void CCornerCalculation::SetConductors() {
  // Conductances in W/(m K) per mm of element: lambda / h for an element
  // of one material. Across the wall a link carries the series resistance
  // of the band between its two depths (so the far field is the
  // one-dimensional profile exactly, whatever the grid); along the wall a
  // row carries the layers within half an element of its depth, which for
  // the surface rows is half an element.
  std::map<CConductorSet, int> known;
  conductorSets_.clear();
  const double h = h_;
  const int m = m_, K = K_, C = P_ * m_;
  std::vector<double> across(static_cast<std::size_t>(m), 0), along(static_cast<std::size_t>(m), 0);
  for (int r = 0; r < m; ++r) {
    along[r] = r == 0 ? 0 : AlongConductance(r * h);
    if (r + 1 < m) across[r] = 0.001 / std::max(Resistance(r * h, r * h + h), 1e-12);
  }
  const double innerAir = 0.001 / std::max(Resistance((m - 1) * h, D_), 1e-12);
  const double insideT = layers_.back().T2;
  for (int i = 0; i < N_; ++i) {
    CCornerNode& n = nodes_[i];
    const int r = i / K, j = i % K;
    CConductorSet set;
    if (!n.fixed) {
      double total = 0;
      for (int k = 0; k < 4; ++k) {
        const int other = n.link[k];
        if (other < 0) continue;
        const int r2 = other / K;
        if (BeyondLegEnd(r2, other % K)) continue;  // the legs end in an adiabatic cut
        double c = r2 == r ? along[r] : across[std::min(r, r2)];
        // The outer corner faces the outside air with two half elements.
        if (r == 1 && j == C && r2 == 0) c *= 0.5;
        set.c[k] = c;
        total += c;
      }
      if (r == m - 1) {
        set.air = innerAir;
        set.airT = insideT;
        total += innerAir;
      }
      if (total <= 1e-13)
        log(zel::LEVEL_ERROR, "CCornerCalculation::SetConductor - zero conductor - calculation not possible");
    }
    auto [it, inserted] = known.try_emplace(set, static_cast<int>(conductorSets_.size()));
    if (inserted) conductorSets_.push_back(set);
    n.conductors = it->second;
  }
  SumWeights();
}

void CCornerCalculation::SumWeights() {
  weights_.clear();
  for (const CConductorSet& set : conductorSets_) {
    double w = set.air;
    for (double c : set.c)
      if (c >= 1e-12) w += c;
    weights_.push_back(w);
  }
}

double CCornerCalculation::RelaxationFor(double width) {
  // Near the optimum of successive over-relaxation for an error mode that
  // spans `width` nodes: 2 / (1 + sin(pi / width)).
  const double pi = 3.14159265358979323846;
  return width > 2 ? 2 / (1 + std::sin(pi / width)) : 1;
}

void CCornerCalculation::AdoptGrid(std::vector<CCornerNode> nodes, std::vector<CConductorSet> sets, int rows,
                                   int perRow, float h) {
  Clear();
  nodes_ = std::move(nodes);
  conductorSets_ = std::move(sets);
  SumWeights();
  m_ = rows;
  K_ = perRow;
  N_ = static_cast<int>(nodes_.size());
  h_ = h;
  D_ = rows * static_cast<double>(h);
  omega_ = RelaxationFor(std::max(rows, perRow));  // a grid held on its edges
  built_ = true;
}

int CCornerCalculation::SweepProgress(double change, double tolerance) {
  if (change < tolerance) return 0;
  const double v = 25 * std::log(change / tolerance) + 1;
  if (!(v < kProgressStart)) return kProgressStart;  // large, infinite or not a number
  return std::max(1, static_cast<int>(v));
}

int CCornerCalculation::Sweep() {
  if (!built_) return 0;
  double S = 0, largest = 0;
  const double omega = omega_;
  for (CCornerNode& n : nodes_) {
    if (n.fixed) continue;
    const CConductorSet& set = conductorSets_[n.conductors];
    const double w = weights_[n.conductors];
    if (w <= 0) continue;
    double sum = set.air * set.airT;
    for (int k = 0; k < 4; ++k) {
      if (n.link[k] < 0 || set.c[k] < 1e-12) continue;
      sum += set.c[k] * nodes_[n.link[k]].T;
    }
    const double change = omega * (sum / w - n.T);
    n.T += change;
    const double a = std::fabs(change);
    S += a;
    if (std::isnan(a) || (!std::isnan(largest) && a > largest)) largest = a;  // not a number: never settled
  }
  ++sweeps_;
  previousSum_ = S;
  lastChange_ = largest;
  const int v = SweepProgress(largest, tolerance_);
  converged_ = v == 0;
  return v;
}

bool CCornerCalculation::ChangeDirection(int& d, int code) {
  if (d < 0 || d > 3) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::ChangeDirection - unknown direction");
    return false;
  }
  if (code == 1) {
    d = (d + 1) % 4;
    return true;
  }
  if (code == 2) {
    d = (d + 3) % 4;
    return true;
  }
  return false;
}

bool CCornerCalculation::FindNextIsoline(double theta, int& cold, int& warm, int& direction,
                                         CIsoline::Point& point) const {
  const int opposite = (direction + 2) % 4;
  const int c2 = nodes_[cold].link[direction];
  const int w2 = nodes_[warm].link[direction];
  if (c2 < 0 || w2 < 0) return false;
  const double Tc2 = nodes_[c2].T, Tw2 = nodes_[w2].T;
  if (Tc2 < theta && theta < Tw2) {
    cold = c2;
    warm = w2;
  } else if (theta <= nodes_[cold].T || Tc2 <= theta) {
    if (theta >= nodes_[warm].T || theta <= Tw2) {
      log(zel::LEVEL_NOTICE, "CCornerCalculation::FindNextIsoline - direction not found");
      return false;
    }
    cold = w2;
    if (!ChangeDirection(direction, 2)) return false;
  } else {
    warm = c2;
    if (!ChangeDirection(direction, 1)) return false;
  }
  if (direction == opposite) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::FindNextIsoline - invalid direction calculation");
    return false;
  }
  const CCornerNode& c = nodes_[cold];
  const CCornerNode& w = nodes_[warm];
  const double h = h_;
  const bool across = direction == 1 || direction == 3;
  if (c.T == w.T) {
    point.x = across ? c.x : (c.x + w.x) / 2;
    point.y = across ? (c.y + w.y) / 2 : c.y;
  } else if (across) {
    point.x = c.x;
    point.y = static_cast<float>(c.y - (c.T - theta) * h / (c.T - w.T));
  } else {
    point.x = static_cast<float>(c.x + (c.T - theta) * h / (c.T - w.T));
    point.y = c.y;
  }
  return true;
}

bool CCornerCalculation::FindIsolines(int count) {
  isolines_.clear();
  isolineCount_ = count;
  if (count < 1) return true;
  if (!built_) {
    isolineCount_ = 0;
    log(zel::LEVEL_NOTICE, "CCornerCalculation::FindIsolines - model not calculated");
    return false;
  }
  const int b = K_ * 135 / 100;
  const double upper = std::floor(nodes_[N_ - b].T);
  const double lower = std::ceil(nodes_[b].T);
  if (!(upper > lower)) {
    log(zel::LEVEL_NOTICE, "CCornerCalculation::FindIsolines - inner temperature less or equal to outside");
    isolineCount_ = 0;
    return false;
  }
  const double step = std::ceil((upper - lower) / count);
  try {
    isolines_.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::FindIsolines - isolines not initialized");
    isolines_.clear();
    isolineCount_ = 0;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    isolines_[i].temperature = lower + i * step;
    isolines_[i].capacity = static_cast<std::size_t>(K_ - 2);
  }
  if (!converged_) {
    log(zel::LEVEL_NOTICE, "CCornerCalculation::FindIsolines - model not calculated");
    isolines_.clear();
    isolineCount_ = 0;
    return false;
  }
  const double h = h_;
  for (CIsoline& line : isolines_) {
    const double theta = line.temperature;
    int cold = -1, warm = -1;
    for (int r = 0; r <= m_ - 2; ++r) {
      const int node = r * K_ + 1;
      const int in = nodes_[node].link[3];
      if (in < 0) continue;
      if (nodes_[node].T <= theta && theta <= nodes_[in].T) {
        cold = node;
        warm = in;
        break;
      }
    }
    if (cold < 0) continue;
    const CCornerNode& c = nodes_[cold];
    const CCornerNode& w = nodes_[warm];
    CIsoline::Point first;
    first.y = c.y;
    first.x = c.T == w.T ? (c.x + w.x) / 2 : static_cast<float>(c.x + (c.T - theta) * h / (c.T - w.T));
    line.points.reserve(line.capacity);
    line.points.push_back(first);
    int direction = 0;
    while (line.points.size() < line.capacity) {
      CIsoline::Point p;
      if (!FindNextIsoline(theta, cold, warm, direction, p)) {
        line.points.clear();
        break;
      }
      line.points.push_back(p);
    }
  }
  return true;
}

int CCornerCalculation::CornerNode() const {
  if (!built_ || m_ < 2) return -1;
  return (m_ - 1) * K_ + P_ * m_;
}

int CCornerCalculation::OuterCornerNode() const {
  if (!built_ || m_ < 2) return -1;
  return K_ + P_ * m_;
}

std::optional<CCornerCalculation::NodeValue> CCornerCalculation::NearestNode(double x, double y) const {
  if (!built_ || N_ <= 0) return std::nullopt;
  if (x < 0 || y > nodes_[K_ - 1].y) return NodeValue{layers_.front().T1, std::nullopt};
  if (y < nodes_[N_ - 1].y && x > nodes_[N_ - K_ + 1].x) return NodeValue{layers_.back().T2, x};
  const int steps[6] = {1, -1, K_ + 1, -(K_ + 1), K_ - 1, 1 - K_};
  int node = (lastFound_ >= 0 && lastFound_ < N_) ? lastFound_ : 0;
  int kind = 0;
  const double h = h_;
  for (int tries = 0; tries < N_; ++tries) {
    const CCornerNode& n = nodes_[node];
    const double dx = std::fabs(n.x - x), dy = std::fabs(n.y - y);
    if (dx + dy <= h) {
      lastFound_ = node;
      return NodeValue{n.T, static_cast<double>(node / K_) * h};
    }
    const int next = node + steps[kind];
    bool taken = false;
    if (next >= 0 && next < N_) {
      const CCornerNode& c = nodes_[next];
      if (std::fabs(c.x - x) < dx || std::fabs(c.y - y) < dy) {
        node = next;
        taken = true;
      }
    }
    if (!taken) kind = (kind + 1) % 6;
  }
  lastFound_ = node;
  return std::nullopt;
}

}  // namespace lamello
