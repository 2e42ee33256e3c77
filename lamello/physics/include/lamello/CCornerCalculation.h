// The temperature field in the external corner of two walls of the same
// layer build-up. A square grid of nodes covers an L-shaped band as wide as
// the wall; neighbouring nodes are joined by the conductances of the layers
// between them; the inside and outside air are the boundary, joined to the
// surface nodes through the surface resistances; the nodes are relaxed
// (successive over-relaxation) until the largest change of a sweep is below
// the tolerance; and isolines are traced through the result.
//
// Grid: K = (L - 1 + P) m nodes per row (legs of P and L - 1 wall
// thicknesses along the outer surface, L = P + 1), m rows across the thickness, node
// index r * K + j. Depth r * h: row 0 holds the outside air (the outer
// element of the grid is the outside surface resistance), row 1 is the
// outer surface, row m - 1 the inner surface, which is joined to the inside
// air through the inside surface resistance. Node j = P m of a row is its
// corner. Links: 0 and 2 run along the first leg (+y, -y), 1 and 3 across it
// (outwards, inwards); in the second leg 0 and 2 run across (outwards,
// inwards) and 1 and 3 along it (-x, +x). The rows are laid out along the L
// so that the ends of the legs are stepped; the steps beyond the square end
// of each leg take no part in the relaxation (they keep the one-dimensional
// profile), so that each leg ends in a plain adiabatic cut.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "lamello/CLayerRecord.h"

namespace lamello {

// The conductances of a node to its four links (0 without a link), and to
// the air of the boundary it faces (0 for none) with that air's temperature.
struct CConductorSet {
  std::array<double, 4> c{0, 0, 0, 0};
  double air = 0;
  double airT = 0;
  bool operator<(const CConductorSet& o) const {
    return std::tie(c, air, airT) < std::tie(o.c, o.air, o.airT);
  }
};

struct CCornerNode {
  std::array<int, 4> link{-1, -1, -1, -1};  // neighbour node index, -1 none
  int conductors = -1;                      // index of the shared conductor set
  double T = 0;                             // degC
  bool fixed = false;
  std::uint8_t layer = 0;  // index into the reversed layers
  float x = 0, y = 0;      // mm
};

class CIsoline {
 public:
  struct Point {
    float x = 0, y = 0;
  };
  double temperature = 0;
  // Either every point of the trace or none.
  std::vector<Point> points;
  std::size_t capacity = 0;
};

class CCornerCalculation {
 public:
  // Largest change of a sweep, K, below which the relaxation has settled.
  static constexpr double kDefaultTolerance = 1e-4;
  // Progress value of a fresh grid: the start of the progress display.
  static constexpr int kProgressStart = 250;
  // Shortest run of the inner surface of each leg beyond the inner corner,
  // mm (and at least three wall thicknesses).
  static constexpr double kMinLeg = 1000;

  CCornerCalculation();

  // Takes the wall model's records (inside surface first). When they match
  // the records of the last call (thickness, lambda and inside-face
  // temperature within 1.1e-6), the grid and its solution stay.
  bool SetLayers(const std::vector<CLayerRecord>& records, int width = 0, int height = 0);
  // Builds the grid; progress is 250 for a fresh grid and 0 when the grid
  // was already built.
  bool Build_FiniteElement_Model(int& progress);
  // One relaxation sweep; the progress value, 0 when converged.
  int Sweep();
  // Progress value of a sweep whose largest change was `change`: 0 below
  // the tolerance (settled); otherwise the whole part of
  // 25 ln(change / tolerance) + 1, at most kProgressStart, at least 1 (a
  // change that is not a number never settles).
  static int SweepProgress(double change, double tolerance);
  bool FindIsolines(int count);
  // Turns direction d: code 1 to the left (d + 1), code 2 to the right
  // (d + 3), modulo 4.
  static bool ChangeDirection(int& d, int code);

  struct NodeValue {
    double T = 0;
    std::optional<double> depth;  // mm
  };
  // Temperature at a model position (mm from the outer corner), for the
  // data tip.
  std::optional<NodeValue> NearestNode(double x, double y) const;
  // Layer index and temperature of the one-dimensional profile at depth x.
  bool GetLayerInformation(double x, int& layer, double& T) const;

  // The corner node of the inner surface (its lowest temperature) and that
  // of the outer surface; -1 while no grid is built.
  int CornerNode() const;
  int OuterCornerNode() const;

  void SetConverged(bool converged) { converged_ = converged; }
  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  double Tolerance() const { return tolerance_; }
  // Over-relaxation factor of the sweeps (1: Gauss-Seidel); chosen when the
  // grid is built.
  void SetRelaxation(double omega) { omega_ = omega; }
  double Relaxation() const { return omega_; }
  // Sweeps since the grid was built; largest and summed absolute change of
  // the last sweep.
  int SweepCount() const { return sweeps_; }
  double LastChange() const { return lastChange_; }
  double LastChangeSum() const { return previousSum_; }
  // Takes a grid made elsewhere (a validation case): nodes with their links,
  // conductor sets and fixed marks, `rows` rows of `perRow` nodes of size h.
  // The grid counts as built and not converged.
  void AdoptGrid(std::vector<CCornerNode> nodes, std::vector<CConductorSet> sets, int rows, int perRow, float h);
  bool IsBuilt() const { return built_; }
  bool IsConverged() const { return converged_; }
  // Whether the grid was built from records that make the same grid: the
  // same kinds, thicknesses, conductivities, resistances and face
  // temperatures, exactly. What the Glaser check wrote into the records
  // (vapour pressures, condensate, diffusion figures) and the names play no
  // part in the grid: a section under another climate has the same one.
  bool BuiltFrom(const std::vector<CLayerRecord>& records) const;
  float H() const { return h_; }
  // Another element size for the next build (a finer or coarser grid of
  // the same wall); refused (false) once the grid is built or below 0.05 mm.
  bool SetH(float h);
  double D() const { return D_; }
  int M() const { return m_; }
  int K() const { return K_; }
  int N() const { return N_; }
  int P() const { return P_; }
  int L() const { return L_; }
  const std::vector<CCornerNode>& Nodes() const { return nodes_; }
  const std::vector<CIsoline>& Isolines() const { return isolines_; }
  int IsolineCount() const { return isolineCount_; }
  const std::vector<CLayerRecord>& Layers() const { return layers_; }
  std::size_t ConductorSetCount() const { return conductorSets_.size(); }
  const CConductorSet& Conductors(int node) const { return conductorSets_.at(nodes_.at(node).conductors); }

 private:
  void Clear();
  bool FindNextIsoline(double theta, int& cold, int& warm, int& direction, CIsoline::Point& point) const;
  void SetConductors();
  void SumWeights();
  // Thermal resistance (m2 K/W) of the band from depth a to depth b (mm).
  double Resistance(double a, double b) const;
  // Conductance along a row at depth x: the layers within half an element
  // of it, surface resistances excluded.
  double AlongConductance(double x) const;
  // Whether a node lies beyond the square end of its leg.
  bool BeyondLegEnd(int r, int j) const;
  static double RelaxationFor(double width);

  double tolerance_ = kDefaultTolerance;
  bool built_ = false;
  double D_ = 0;
  int P_ = 2, L_ = 2;
  float h_ = 1.5f;
  int N_ = 0, m_ = 0, K_ = 0;
  bool converged_ = false;
  int isolineCount_ = 0;
  std::vector<CCornerNode> nodes_;
  std::vector<CIsoline> isolines_;
  double previousSum_ = 0;
  double lastChange_ = 0;
  double omega_ = 1;
  int sweeps_ = 0;
  std::vector<CLayerRecord> layers_;  // reversed: outside surface first, faces swapped
  std::vector<CLayerRecord> source_;  // the records as given, to see whether they changed
  std::vector<CConductorSet> conductorSets_;
  std::vector<double> weights_;  // per conductor set: the sum of its conductances
  std::vector<double> R_;      // per reversed layer: its thermal resistance, m2 K/W
  std::vector<double> along_;  // per reversed layer: conductivity along the layer, W/(m K)
  mutable int lastFound_ = 0;
};

}  // namespace lamello
