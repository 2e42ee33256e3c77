// Drawing the wall diagrams into an 800 x 600 image.
//
// BM_LayerDiagrams/1 and /3: kind 1 and kind 3 of a calculated 10-layer
// wall. Baseline: a bare QPainter drawing the same lines (curves, guide
// lines, axes, ticks) with their pens and the same texts, as recorded from
// one drawing. Counter "ratio" = renderer / baseline (target: at most 3).
//
// BM_CornerDiagram: kind 4 of a relaxed model. Baseline: fillRect of the
// same node squares in their colours. Counter "ratio" (target: at most 2).
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <ctime>

#include "RecordingDevice.h"
#include "lamello/draw/CDiagramRenderer.h"

namespace {

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Ten layers from plaster to render, inside first, standard climate.
void TenLayers(lamello::CDrawing& model) {
  struct L {
    double d, lambda, mue;
    int kind;
  };
  const L layers[] = {{15, 0.7, 10, 0}, {12.5, 0.25, 8, 1}, {100, 0.99, 20, 3}, {40, 0.04, 1, 4}, {0.2, 0.2, 100000, 0},
                      {60, 0.035, 60, 5}, {20, 0.13, 200, 2}, {30, 0.5, 10, 6}, {115, 0.8, 50, 3}, {10, 1.0, 35, 7}};
  model.SetSize(10);
  for (int i = 0; i < 10; ++i) {
    auto& r = model.layers[static_cast<std::size_t>(i + 1)];
    r.d = layers[i].d;
    r.lambda = layers[i].lambda;
    r.mue1 = r.mue2 = layers[i].mue;
    r.kind = layers[i].kind;
  }
  model.Ri = 0.25;
  model.Ra = 0.04;
  model.Invalidate();
  model.CalculateWhenNeeded();
}

QImage White() {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Each round draws the diagram and the baseline into fresh white images;
// the counter "ratio" is the quotient of their thread times.
template <class Diagram, class Baseline>
void CompareRounds(benchmark::State& state, Diagram diagram, Baseline baseline) {
  double drawn = 0, bare = 0;
  for (auto _ : state) {
    QImage a = White();
    double t = ThreadSeconds();
    {
      QPainter p(&a);
      diagram(p, a.rect());
    }
    drawn += ThreadSeconds() - t;
    QImage b = White();
    t = ThreadSeconds();
    {
      QPainter p(&b);
      baseline(p);
    }
    bare += ThreadSeconds() - t;
    benchmark::DoNotOptimize(a.constBits());
    benchmark::DoNotOptimize(b.constBits());
  }
  state.counters["ratio"] = bare > 0 ? drawn / bare : 0;
}

void BM_LayerDiagrams(benchmark::State& state) {
  lamello::CDrawing model;
  TenLayers(model);
  model.SetDrawingType(static_cast<int>(state.range(0)));
  lamello::CDiagramRenderer renderer;
  lamello::test::RecordingDevice device(800, 600);
  {
    QPainter p(&device);
    renderer.Draw(model, p, QRect(0, 0, 800, 600));
  }
  const auto& record = device.record();
  const QFont font = lamello::CDiagramRenderer::DiagramFont(12);
  CompareRounds(
      state, [&](QPainter& p, const QRect& rect) { renderer.Draw(model, p, rect); },
      [&](QPainter& p) {
        p.setFont(font);
        for (const auto& l : record.lines) {
          p.setPen(l.pen);
          p.drawLine(l.line);
        }
        for (const auto& x : record.texts) {
          p.setPen(x.colour);
          p.drawText(x.baseline, x.text);
        }
      });
}
BENCHMARK(BM_LayerDiagrams)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_CornerDiagram(benchmark::State& state) {
  lamello::CDrawing model;
  TenLayers(model);
  model.SetDrawingType(lamello::CDrawing::KIND_CORNER);
  model.CalculateCorner();
  lamello::CDiagramRenderer renderer;
  {
    QImage warm = White();
    QPainter p(&warm);
    renderer.Draw(model, p, warm.rect());
  }
  const auto corner = model.CornerModel();
  const double s = renderer.scale(), hs = corner->H() * renderer.scale();
  struct Square {
    QRect rect;
    QColor colour;
  };
  std::vector<Square> squares;
  const int K = corner->K();
  for (int r = 1; r < corner->M(); ++r)
    for (int j = 0; j < K; ++j) {
      const auto& n = corner->Nodes()[static_cast<std::size_t>(r * K + j)];
      const double xf = 800 - 65 - n.x * s, yf = 600 - 45 - n.y * s;
      const int x = static_cast<int>(std::floor(xf)), y = static_cast<int>(std::floor(yf));
      if (x < 20 || y > 590) continue;
      const int x1 = static_cast<int>(std::floor(xf + hs)), y0 = static_cast<int>(std::floor(yf - hs));
      squares.push_back({QRect(x, y0 - 1, x1 - x + 1, y - y0 + 1),
                         lamello::CDiagramRenderer::FieldColor(n.T, model.Tmin(), model.Tmax(), true)});
    }
  CompareRounds(
      state, [&](QPainter& p, const QRect& rect) { renderer.Draw(model, p, rect); },
      [&](QPainter& p) {
        for (const Square& q : squares) p.fillRect(q.rect, q.colour);
      });
  state.counters["nodes"] = static_cast<double>(squares.size());
}
BENCHMARK(BM_CornerDiagram)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
