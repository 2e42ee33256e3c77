// The temperature field in the external corner of two walls of the same
// layer build-up. A square grid of nodes covers an L-shaped band as wide as
// the wall; neighbouring nodes are joined by conductances taken from the
// layers; the outer and inner boundary rows are held at the surface
// temperatures of the one-dimensional profile (except five inner nodes at
// the corner); the free nodes are relaxed until the change settles; and
// isolines are traced through the result.
//
// Grid: K = 3m nodes per row, m rows across the thickness, node index
// r * K + j. Row 0 is the outer surface, row m - 1 the inner surface; node
// j = 2m of a row is its corner. Links: 0 and 2 run along the first leg
// (+y, -y), 1 and 3 across it (outwards, inwards); in the second leg
// 0 and 2 run across (outwards, inwards) and 1 and 3 along it (-x, +x).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lamello/CLayerRecord.h"

namespace lamello {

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
  static constexpr double kDefaultTolerance = 0.025;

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
  // Progress value of a sweep with change sum S after one with S0: the
  // whole part of 70 ln(|S0 - S| / tolerance) + 1, 0 once that is not
  // positive (the relaxation has settled).
  static int SweepProgress(double S0, double S, double tolerance);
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

  // Node of the lowest inside surface temperature in the corner and the
  // outer corner node; -1 while no grid is built.
  int CornerNode() const;
  int OuterCornerNode() const;

  void SetConverged(bool converged) { converged_ = converged; }
  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  double Tolerance() const { return tolerance_; }
  bool IsBuilt() const { return built_; }
  bool IsConverged() const { return converged_; }
  float H() const { return h_; }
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
  const std::array<double, 4>& Conductors(int node) const { return conductorSets_.at(nodes_.at(node).conductors); }

 private:
  void Clear();
  bool FindNextIsoline(double theta, int& cold, int& warm, int& direction, CIsoline::Point& point) const;
  void SetConductors();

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
  std::vector<CLayerRecord> layers_;  // reversed: outside surface first, faces swapped
  std::vector<CLayerRecord> source_;  // the records as given, to see whether they changed
  std::vector<std::array<double, 4>> conductorSets_;
  mutable int lastFound_ = 0;
};

}  // namespace lamello
