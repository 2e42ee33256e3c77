// A paint device that records what is drawn on it: texts with their
// baseline positions, lines (also those of polylines), points and filled
// rectangles, each with the pen or brush in force. Diagram tests read
// positions and pens from it instead of pixels.
#pragma once

#include <QtCore/QLineF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPen>

#include <memory>
#include <vector>

namespace lamello::test {

// The baseline is stored in device coordinates, and the font is that of the text's first run.
struct DrawnText {
  QString text;
  QPointF baseline;
  QColor colour;
  QFont font;
};
struct DrawnLine {
  QLineF line;
  QPen pen;
};
struct DrawnRect {
  QRectF rect;
  QColor colour;
};
struct DrawnPoint {
  QPointF point;
  QColor colour;
};

// Claiming all features makes QPainter hand shapes over unsimplified and untransformed, so the
// engine must apply the transform itself.
class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // Draw calls carry no pen, brush or transform, so the engine keeps the last ones announced here.
  // Only the parts flagged dirty are read; the others keep their earlier values.
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyBrush) brush_ = state.brush();
    if (state.state() & DirtyTransform) transform_ = state.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  // Qt hands a text over in runs of one script: a run of Greek letters
  // ("θi") is joined with the runs beside it on the same baseline, so each
  // text drawn is recorded whole, at its first run's place and font.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QPointF at = transform_.map(p);
    const QString text = item.text();
    // Runs are joined only if the baseline height and colour match, the new run starts further
    // right and a Greek letter stands on either side of the seam. "θ" followed by "i" becomes
    // "θi", while two Latin texts on one baseline stay two entries. The check for an empty list
    // must come first, as back() needs an element.
    if (!texts.empty() && texts.back().baseline.y() == at.y() && texts.back().colour == pen_.color() &&
        at.x() > texts.back().baseline.x() && (Greek(texts.back().text.back()) || Greek(text.front()))) {
      texts.back().text += text;
      return;
    }
    texts.push_back({text, at, pen_.color(), item.font()});
  }
  static bool Greek(QChar c) { return c.unicode() >= 0x370 && c.unicode() <= 0x3FF; }
  void drawLines(const QLineF* lines, int count) override {
    // The parameter hides the member of the same name, hence this->.
    for (int i = 0; i < count; ++i) this->lines.push_back({transform_.map(lines[i]), pen_});
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) this->lines.push_back({transform_.map(QLineF(lines[i])), pen_});
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    // Each pair of neighbouring points gives one line, so a polyline of four points is recorded as
    // three lines.
    for (int i = 0; i + 1 < count; ++i) lines.push_back({transform_.map(QLineF(points[i], points[i + 1])), pen_});
    // A filled shape is kept only as its bounding box; open polylines and shapes of fewer than
    // three points add no fill.
    if (mode != PolylineMode && count > 2) fills.push_back({QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), brush_.color()});
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    std::vector<QPointF> f(points, points + count);
    drawPolygon(f.data(), count, mode);
  }
  void drawRects(const QRectF* rects, int count) override {
    // Only the brush's fill is recorded; a rectangle's outline does not appear among the lines.
    for (int i = 0; i < count; ++i) fills.push_back({transform_.mapRect(rects[i]), brush_.color()});
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) fills.push_back({transform_.mapRect(QRectF(rects[i])), brush_.color()});
  }
  void drawPoints(const QPointF* points, int count) override {
    for (int i = 0; i < count; ++i) this->points.push_back({transform_.map(points[i]), pen_.color()});
  }
  void drawPoints(const QPoint* points, int count) override {
    for (int i = 0; i < count; ++i) this->points.push_back({transform_.map(QPointF(points[i])), pen_.color()});
  }
  void drawPath(const QPainterPath&) override {}

  // The lists keep drawing order, which the joining of text runs relies on. Nothing empties them,
  // so a second painter on the same device appends to them.
  std::vector<DrawnText> texts;
  std::vector<DrawnLine> lines;
  std::vector<DrawnRect> fills;
  std::vector<DrawnPoint> points;

 private:
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
};

class RecordingDevice : public QPaintDevice {
 public:
  RecordingDevice(int width, int height) : width_(width), height_(height) {}
  ~RecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return engine_.get(); }
  RecordingEngine& record() { return *engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      // At 96 dpi a pixel is 25.4/96 mm, written as 254/960 to stay in integers: 340 pixels give
      // 89 mm, rounded down.
      case PdmWidthMM: return width_ * 254 / 960;
      case PdmHeightMM: return height_ * 254 / 960;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      // Qt divides this value by the same scale, which gives a ratio of 1, in agreement with the
      // case above.
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  int width_, height_;
  // The device owns the engine, so references from record() end with the device. The pointer also
  // lets the const paintEngine() return a mutable engine.
  std::unique_ptr<RecordingEngine> engine_ = std::make_unique<RecordingEngine>();
};

}  // namespace lamello::test
