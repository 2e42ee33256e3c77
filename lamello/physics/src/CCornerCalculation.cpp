#include "lamello/CCornerCalculation.h"

#include <algorithm>
#include <climits>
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
  previousSum_ = 0;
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
  const double rows = D_ / h;
  // The boundary rows and the five free inner-corner nodes need at least
  // three rows; a wall without thickness (or with nonsense thicknesses)
  // gives no grid.
  if (!(rows >= 3) || rows > 4096) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::Build_FiniteElement_Model - layer thicknesses give no valid model");
    return false;
  }
  m_ = static_cast<int>(rows);
  K_ = (L_ - 1 + P_) * m_;
  N_ = K_ * m_;
  try {
    nodes_.assign(static_cast<std::size_t>(N_), CCornerNode{});
  } catch (const std::bad_alloc&) {
    log(zel::LEVEL_ERROR, "CCornerCalculation::Build_FiniteElement_Model - not enough memory for model");
    nodes_.clear();
    return false;
  }
  const int m = m_, K = K_;
  auto idx = [K](int r, int j) { return r * K + j; };
  const int last = K - 1;
  const int outer = 0;
  const int inner = static_cast<int>(layers_.size()) - 1;

  // Row 0: the outer surface.
  for (int j = 0; j < K; ++j) {
    CCornerNode& n = nodes_[idx(0, j)];
    n.T = layers_[outer].T2;
    n.fixed = true;
    n.layer = 0;
    if (j < 2 * m) {
      n.x = 0;
      n.y = static_cast<float>(j * h);
      n.link = {idx(0, j + 1), -1, j > 0 ? idx(0, j - 1) : -1, idx(1, j + 1)};
    } else if (j == 2 * m) {
      n.x = 0;
      n.y = static_cast<float>(2 * m * h);
      n.link = {-1, -1, idx(0, j - 1), idx(0, j + 1)};
    } else {
      n.x = static_cast<float>((j - 2 * m) * h);
      n.y = static_cast<float>(2 * m * h);
      n.link = {-1, idx(0, j - 1), idx(1, j - 1), j == last ? idx(0, j + 1) : -1};
    }
  }
  // Row m - 1: the inner surface, free near the corner.
  const int ri = m - 1;
  for (int j = 0; j < K; ++j) {
    CCornerNode& n = nodes_[idx(ri, j)];
    n.T = layers_[inner].T1;
    n.fixed = !(j >= 2 * m - 2 && j <= 2 * m + 2);
    n.layer = static_cast<std::uint8_t>(inner);
    if (j < 2 * m) {
      n.x = static_cast<float>(D_ - h);
      n.y = static_cast<float>((j - m + 1) * h);
      n.link = {idx(ri, j + 1), j > 0 ? idx(ri - 1, j - 1) : -1, j > 0 ? idx(ri, j - 1) : -1, -1};
    } else if (j == 2 * m) {
      n.x = static_cast<float>(D_);
      n.y = static_cast<float>((j - K) * h);
      n.link = {idx(ri - 1, j + 1), idx(ri - 1, j - 1), idx(ri, j - 1), idx(ri, j + 1)};
    } else {
      n.x = static_cast<float>(D_ + (j - 2 * m - 2) * h);
      n.y = static_cast<float>((m + 1) * h);
      n.link = {j == last ? -1 : idx(ri - 1, j + 1), idx(ri, j - 1), -1, j == last ? -1 : idx(ri, j + 1)};
    }
  }
  // The rows between: free nodes starting on the one-dimensional profile.
  for (int r = 1; r <= m - 2; ++r) {
    int layer = 0;
    double T = 0;
    if (!GetLayerInformation(r * h, layer, T)) {
      nodes_.clear();
      return false;
    }
    for (int j = 0; j < K; ++j) {
      CCornerNode& n = nodes_[idx(r, j)];
      n.T = T;
      n.fixed = false;
      n.layer = static_cast<std::uint8_t>(layer);
      if (j < 2 * m) {
        n.x = static_cast<float>(r * h);
        n.y = static_cast<float>((j - r) * h);
        if (j == 0)
          n.link = {idx(r, 1), -1, -1, -1};
        else
          n.link = {idx(r, j + 1), idx(r - 1, j - 1), idx(r, j - 1), idx(r + 1, j + 1)};
      } else if (j == 2 * m) {
        n.x = static_cast<float>(r * h);
        n.y = static_cast<float>((2 * m - r) * h);
        n.link = {idx(r - 1, j + 1), idx(r - 1, j - 1), idx(r, j - 1), idx(r, j + 1)};
      } else {
        n.x = static_cast<float>((j - 2 * m + r) * h);
        n.y = static_cast<float>((2 * m - r) * h);
        if (j == last)
          n.link = {-1, idx(r, j - 1), -1, -1};
        else
          n.link = {idx(r - 1, j + 1), idx(r, j - 1), idx(r + 1, j - 1), idx(r, j + 1)};
      }
    }
  }
  SetConductors();
  built_ = true;
  converged_ = false;
  previousSum_ = 0;
  progress = 250;
  return true;
}

void CCornerCalculation::SetConductors() {
  std::map<std::array<double, 4>, int> known;
  conductorSets_.clear();
  const double h = h_;
  for (CCornerNode& n : nodes_) {
    std::array<double, 4> set{0, 0, 0, 0};
    double total = 0;
    for (int k = 0; k < 4; ++k) {
      if (n.link[k] < 0) continue;
      set[k] = layers_[nodes_[n.link[k]].layer].lambda / h;
      total += set[k];
    }
    if (total <= 1e-13)
      log(zel::LEVEL_ERROR, "CCornerCalculation::SetConductor - zero conductor - calculation not possible");
    auto [it, inserted] = known.try_emplace(set, static_cast<int>(conductorSets_.size()));
    if (inserted) conductorSets_.push_back(set);
    n.conductors = it->second;
  }
}

int CCornerCalculation::SweepProgress(double S0, double S, double tolerance) {
  const double v = 70 * std::log(std::fabs(S0 - S) / tolerance) + 1;
  // A change that no longer moves (0, giving minus infinity) has settled;
  // a value that is not a number counts as settled too, so that the
  // relaxation cannot run on without end.
  if (!(v >= 1)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

int CCornerCalculation::Sweep() {
  if (!built_) return 0;
  double S = 0;
  for (CCornerNode& n : nodes_) {
    if (n.fixed) continue;
    const std::array<double, 4>& c = conductorSets_[n.conductors];
    double weights = 0, sum = 0;
    for (int k = 0; k < 4; ++k) {
      if (n.link[k] < 0 || c[k] < 1e-12) continue;
      weights += c[k];
      sum += c[k] * nodes_[n.link[k]].T;
    }
    if (weights <= 0) continue;
    const double T = sum / weights;
    S += std::fabs(T - n.T);
    n.T = T;
  }
  const int v = SweepProgress(previousSum_, S, tolerance_);
  previousSum_ = S;
  if (v > 0) return v;
  converged_ = true;
  return 0;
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
  if (!built_) return -1;
  const int n = N_ - K_ * 134 / 100;
  return (n >= 0 && n < N_) ? n : -1;
}

int CCornerCalculation::OuterCornerNode() const {
  if (!built_) return -1;
  const int n = K_ * 167 / 100;
  return (n >= 0 && n < N_) ? n : -1;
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
