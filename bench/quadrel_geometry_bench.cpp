// The polyline's point tests on an outline of 100,000 vertices with ten
// holes, against the same passes over plain arrays of coordinates; the
// ratio is reported as a counter.
//   geometry_ratio   containsPoint and distanceToFirstSegment of the model /
//                    the same algorithm over arrays (target: at most 3)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "CGeometry.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using Clock = std::chrono::steady_clock;
using com::Bstr;
using com::ComPtr;
using com::Variant;

constexpr int kOutline = 100000;
constexpr int kHoles = 10;
constexpr int kHoleVertices = 1000;
// Tolerance, in coordinate units, of the box, vertex and line tests in Plain::contains; distance
// does not use it.
constexpr double kT = 0.0004;

// A ring of n vertices around (cx, cy) with radius r (wavy, so that the
// edges are not all alike).
std::vector<std::pair<double, double>> Ring(int n, double cx, double cy, double r) {
  std::vector<std::pair<double, double>> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The angle stops one step short of a full turn, so the first vertex is not repeated at the
    // end. Plain::contains supplies the closing edge itself.
    const double a = 2 * std::numbers::pi * i / n;
    const double rr = r * (1 + 0.01 * std::sin(37 * a));
    v.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  return v;
}

// The array side of the comparison: a closed ring held as two parallel arrays, where x[i] and y[i]
// form one vertex.
struct Plain {
  std::vector<double> x, y;
  explicit Plain(const std::vector<std::pair<double, double>>& v) {
    for (auto [a, b] : v) {
      x.push_back(a);
      y.push_back(b);
    }
  }
  // Two passes over the edges. The first returns true for a point on the boundary within kT, the
  // second counts crossings for the rest. An empty ring contains nothing.
  bool contains(double px, double py) const {
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i == 0 ? n - 1 : i - 1;
      const double ax = x[i], ay = y[i], bx = x[j], by = y[j];
      const bool inX = (ax - kT <= px && px <= bx + kT) || (bx - kT <= px && px <= ax + kT);
      const bool inY = (ay - kT <= py && py <= by + kT) || (by - kT <= py && py <= ay + kT);
      // The cheap box test drops edges far from the point before any square root is taken.
      if (!inX || !inY) continue;
      if (std::fabs(ax - px) < kT && std::fabs(ay - py) < kT) return true;
      if (std::fabs(bx - px) < kT && std::fabs(by - py) < kT) return true;
      const double dx = bx - ax, dy = by - ay, qx = px - ax, qy = py - ay;
      // The cross product is the distance from the line times the edge length, so the tolerance is
      // scaled by length too. For an edge of length 10 and a point 5 from a, the limit is 0.0004 *
      // 15 = 0.006, a distance of 0.0006.
      if (std::fabs(qy * dx - qx * dy) <= kT * (std::sqrt(dx * dx + dy * dy) + std::sqrt(qx * qx + qy * qy)))
        return true;
    }
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i == 0 ? n - 1 : i - 1;
      const double ax = x[i], ay = y[i], bx = x[j], by = y[j];
      const double lhs = (py - ay) * (bx - ax), rhs = (px - ax) * (by - ay);
      // Toggles for edges crossed to the right of the point. The half-open ranges count a vertex
      // shared by two rising edges once and skip horizontal edges. With a = (10, 0), b = (10, 5)
      // and point (3, 2), lhs is 0 and rhs is -35, so the edge counts.
      if ((ay <= py && py < by && lhs > rhs) || (by <= py && py < ay && lhs < rhs)) inside = !inside;
    }
    return inside;
  }
  // Distance to the segment between the first two vertices, which must exist and differ. A right
  // or obtuse angle at an end makes that end the nearest point; otherwise the foot of the
  // perpendicular is used. For (0, 0) to (4, 0) and point (1, 2), s is 0.25, the foot (1, 0) and
  // the result 2.
  double distance(double px, double py) const {
    const double abx = x[1] - x[0], aby = y[1] - y[0];
    const double apx = px - x[0], apy = py - y[0], bpx = px - x[1], bpy = py - y[1];
    const double ab = std::sqrt(abx * abx + aby * aby);
    const double ca = (abx * apx + aby * apy) / (ab * std::sqrt(apx * apx + apy * apy));
    const double cb = (-abx * bpx - aby * bpy) / (ab * std::sqrt(bpx * bpx + bpy * bpy));
    // Rounding can push a cosine just past 1 or -1, where acos would give NaN.
    const double atA = ca <= -1 ? std::numbers::pi : ca >= 1 ? 0 : std::acos(ca);
    const double atB = cb <= -1 ? std::numbers::pi : cb >= 1 ? 0 : std::acos(cb);
    if (atA >= std::numbers::pi * 0.5) return std::sqrt(apx * apx + apy * apy);
    if (atB >= std::numbers::pi * 0.5) return std::sqrt(bpx * bpx + bpy * bpy);
    const double s = (apx * abx + apy * aby) / (ab * ab);
    const double fx = x[0] + s * abx, fy = y[0] + s * aby;
    return std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
  }
};

// Holds the same rings twice, as model polylines and as arrays, so both passes work on equal
// coordinates.
struct Scene {
  ComPtr<IZelPolyline> outline;
  Plain plainOutline{Ring(kOutline, 0, 0, 1000)};
  std::vector<Plain> plainHoles;
  std::vector<std::pair<double, double>> queries;

  Scene() {
    quadrel::CPolyline::CreateInstance(&outline);
    Fill(outline.get(), Ring(kOutline, 0, 0, 1000));
    for (int h = 0; h < kHoles; ++h) {
      const double cx = -450 + 100.0 * h;
      ComPtr<IUnknown> sub;
      outline->NewGeometricSubRepresentation(Bstr("Polyline").get(), &sub);
      ComPtr<IZelPolyline> hole;
      sub.As(&hole);
      Fill(hole.get(), Ring(kHoleVertices, cx, 0, 30));
      plainHoles.emplace_back(Ring(kHoleVertices, cx, 0, 30));
    }
    // Inside the outline, in and between the holes, and outside.
    for (int i = 0; i < 40; ++i) queries.emplace_back(-500 + 25.0 * i, (i % 3) * 10.0);
    queries.emplace_back(2000, 0);
  }
  static void Fill(IZelPolyline* line, const std::vector<std::pair<double, double>>& v) {
    // The cast is unchecked: line must really be a quadrel::CPolyline.
    auto* impl = static_cast<quadrel::CPolyline*>(line);
    for (auto [x, y] : v) {
      quadrel::CCartesianPoint* p = impl->appendPoint();
      p->value_XCoor() = x;
      p->value_YCoor() = y;
    }
  }
  // A point on a hole's edge counts as in the hole, hence outside. (-450, 20) lies in the first
  // hole and gives false; (-400, 10) lies between two holes and gives true.
  bool plainContains(double x, double y) const {
    if (!plainOutline.contains(x, y)) return false;
    for (const Plain& hole : plainHoles)
      if (hole.contains(x, y)) return false;
    return true;
  }
};

// Built on the first call and then reused; the benchmark calls it before its loop, so construction
// is not timed.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// One pass: every query point through both tests.
double ModelPass(const Scene& s) {
  const auto* line = static_cast<quadrel::CPolyline*>(s.outline.get());
  double sum = 0;
  for (auto [x, y] : s.queries) {
    const quadrel::CCartesianPointImpl p(x, y, 0);
    sum += line->containsPoint(&p) ? 1 : 0;
    // The distance looks at one segment only, so it is repeated to weigh against a walk over the
    // outline.
    for (int k = 0; k < 1000; ++k) sum += line->distanceToFirstSegment(&p);
  }
  return sum;
}

// Must keep the same queries and repeat counts as ModelPass, or the ratio loses its meaning.
double PlainPass(const Scene& s) {
  double sum = 0;
  for (auto [x, y] : s.queries) {
    sum += s.plainContains(x, y) ? 1 : 0;
    for (int k = 0; k < 1000; ++k) sum += s.plainOutline.distance(x, y);
  }
  return sum;
}

void BM_PointTestsVsArrays(benchmark::State& state) {
  const Scene& s = TheScene();
  double ours = 0, base = 0;
  for (auto _ : state) {
    // Both sides run back to back in each iteration, so slow changes in machine speed affect them
    // alike.
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ModelPass(s));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(PlainPass(s));
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    base += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["model_s"] = ours / static_cast<double>(state.iterations());
  state.counters["arrays_s"] = base / static_cast<double>(state.iterations());
  state.counters["geometry_ratio"] = ours / base;
}
BENCHMARK(BM_PointTestsVsArrays)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
