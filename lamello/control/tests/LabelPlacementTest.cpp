// Where the diagrams put their texts, measured from what they paint (a
// recording paint device and the picture), never from the renderer's own
// account of them: for walls whose thin layers lie side by side and a
// corner whose isolines come close, in every kind and at every size the
// program draws them (the main page, the zoom dialog with and without its
// table and conditions, a print, the exported pictures and a small
// client), no two texts meet, every text lies inside the drawing, the Sd
// texts and the layer marks keep a gap beside their neighbours and no
// dimension tick crosses an Sd text, the corner's temperatures stay off
// its field, the corner temperature's leader ends short of its text, every
// result value is written, and in the zoom dialog's sizes the wall stands
// in the middle. The pictures are written for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "RecordingDevice.h"
#include "TestWalls.h"
#include "lamello/LamelloStrings.h"
#include "lamello/draw/CDiagramRenderer.h"
#include "testsupport/Environment.h"

namespace {

using lamello::CDiagramRenderer;
using lamello::CDrawing;
using lamello::test::Layer;
using lamello::test::RecordingDevice;

struct Wall {
  const char* name;
  std::vector<Layer> layers;
};

const std::vector<Wall>& Walls() {
  static const std::vector<Wall> walls = {
      // Sd 0.10, 0.04, 0.16 and 0.05 m: the thin layers' Sd texts meet.
      {"thin", {{"Gipskarton", 12.5, 0.25, 8}, {"Holzfaser", 40, 0.05, 1}, {"Mineralwolle", 160, 0.04, 1},
                {"Putz", 5, 0.7, 10}}},
      // A 20 m foil leaves every other layer a sliver in the Glaser diagram.
      {"retarder", lamello::test::TimberFrameWithRetarder()},
      {"masonry", lamello::test::MasonryWithExternalInsulation()},
      // Thick insulation outside: the corner's isolines crowd into it.
      {"etics", {{"Putz", 15, 0.7, 10}, {"Kalksandstein", 175, 0.99, 20}, {"EPS", 200, 0.035, 60},
                 {"Putz", 10, 1.0, 35}}},
  };
  return walls;
}

struct Size {
  const char* where;
  QSize size;
  bool zoom;  // a size of the zoom dialog's drawing area
};
// The main page's diagram; the zoom dialog's area with table and
// conditions, without the conditions, without the table, without both;
// a print without a view; the exported pictures; a small client.
const Size kSizes[] = {{"page", {340, 286}, false},   {"zoom", {702, 379}, true},  {"zoom", {984, 379}, true},
                       {"zoom", {702, 636}, true},    {"zoom", {984, 636}, true},  {"print", {600, 400}, false},
                       {"export", {760, 460}, false}, {"small", {260, 220}, false}};

// A text as painted: its glyphs' box (the advance wide, from the ascent
// to the baseline) and its line's box (ascent and descent).
struct Painted {
  QString text;
  QRectF glyphs, line;
};
std::vector<Painted> TextsOf(RecordingDevice& device) {
  std::vector<Painted> out;
  for (const auto& t : device.record().texts) {
    const QFontMetrics m(t.font);
    const QRectF glyphs(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.ascent());
    out.push_back({t.text, glyphs, QRectF(glyphs.topLeft(), QSizeF(glyphs.width(), m.ascent() + m.descent()))});
  }
  return out;
}

bool IsSd(const QString& t) { return t.endsWith(QStringLiteral(" m")) && !t.contains(QLatin1Char('[')); }
bool IsMark(const QString& t) { return t.endsWith(QStringLiteral(" -->")); }
QString Celsius(double value) {
  return QString::fromStdString(lamello::FormatFixed(value, 1)) + QString::fromUtf8("°C");
}

// The dimension ticks: vertical runs of the dimension's points (every
// other pixel) at least 10 pixels long, as x and the run's top and bottom.
struct Tick {
  double x, top, bottom;
};
std::vector<Tick> TicksOf(RecordingDevice& device, QColor colour) {
  std::map<int, std::vector<double>> columns;
  for (const auto& p : device.record().points)
    if (p.colour == colour) columns[static_cast<int>(std::lround(p.point.x()))].push_back(p.point.y());
  std::vector<Tick> ticks;
  for (auto& [x, ys] : columns) {
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i < ys.size();) {
      std::size_t j = i;
      while (j + 1 < ys.size() && ys[j + 1] - ys[j] <= 2.5) ++j;
      if (ys[j] - ys[i] >= 10) ticks.push_back({static_cast<double>(x), ys[i], ys[j]});
      i = j + 1;
    }
  }
  return ticks;
}

// The corner field's pixels: those of a saturated colour.
bool OnField(const QImage& image, const QRectF& box) {
  const QRect r = box.toAlignedRect() & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) return true;
    }
  return false;
}

// Whether the segment comes into the box (sampled every half pixel).
bool Reaches(const QLineF& line, const QRectF& box) {
  const int steps = std::max(1, static_cast<int>(line.length() * 2));
  for (int i = 0; i <= steps; ++i)
    if (box.contains(line.pointAt(static_cast<double>(i) / steps))) return true;
  return false;
}
double Distance(QPointF p, const QRectF& box) {
  const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
  const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
  return std::hypot(dx, dy);
}

TEST(LabelPlacement, TextsNeitherMeetNorLeaveTheDrawingNorLieOnTheField) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  for (const Wall& wall : Walls())
    for (int kind : {CDrawing::KIND_LAYERS, CDrawing::KIND_WINTER, CDrawing::KIND_GLASER, CDrawing::KIND_CORNER}) {
      // One model for every size: the corner is relaxed once.
      CDrawing model;
      lamello::test::Fill(model, wall.layers);
      model.SetDrawingType(kind);
      ASSERT_TRUE(model.CalculateWhenNeeded()) << wall.name;
      if (kind == CDrawing::KIND_CORNER) {
        ASSERT_TRUE(model.CalculateCorner()) << wall.name;
      }
      // The values a reader needs from each diagram.
      std::vector<QString> results;
      if (kind == CDrawing::KIND_WINTER || kind == CDrawing::KIND_GLASER) {
        for (const auto& [name, value] : {std::pair{"Tauwassermenge: ", model.DewInWall()},
                                          std::pair{"Verdunstung: ", model.Evaporated()}})
          results.push_back(QString::fromUtf8(name) + QString::fromStdString(lamello::FormatFixed(value, 3)) +
                            QString::fromUtf8(" [kg/m²]"));
      }
      if (kind == CDrawing::KIND_CORNER) {
        results.push_back(Celsius(model.CornerTemperatureValue()));
        results.push_back(Celsius(model.CornerModel()->Layers().back().T1));  // the corner model's inner surface
      }
      for (const Size& size : kSizes) {
        const int W = size.size.width(), H = size.size.height();
        const std::string at = std::string(wall.name) + ", kind " + std::to_string(kind) + ", " + size.where + " " +
                               std::to_string(W) + "x" + std::to_string(H);
        QImage image(size.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        RecordingDevice device(W, H);
        {
          CDiagramRenderer renderer;
          QPainter painter(&image);
          ASSERT_EQ(renderer.Draw(model, painter, image.rect()), CDiagramRenderer::Result::Drawn) << at;
          QPainter recording(&device);
          ASSERT_EQ(renderer.Draw(model, recording, image.rect()), CDiagramRenderer::Result::Drawn) << at;
        }
        image.save(folder + QString::fromStdString("/labels-" + std::string(wall.name) + "-kind" +
                                                   std::to_string(kind) + "-" + std::to_string(W) + "x" +
                                                   std::to_string(H) + ".png"));
        const std::vector<Painted> texts = TextsOf(device);
        ASSERT_FALSE(texts.empty()) << at;
        const QRectF drawing(0, 0, W, H);
        const std::vector<Tick> ticks = TicksOf(device, QColor(20, 20, 20));
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const Painted& a = texts[i];
          const std::string what = at + ": \"" + a.text.toStdString() + "\"";
          EXPECT_TRUE(drawing.contains(a.line)) << what;
          for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Painted& b = texts[j];
            const std::string both = what + " / \"" + b.text.toStdString() + "\"";
            EXPECT_FALSE(a.glyphs.intersects(b.glyphs)) << both;
            // Two Sd texts or two layer marks side by side keep a gap:
            // touching, "0.04 m0.16 m" and "3 -->4 -->" read as one.
            if ((IsSd(a.text) && IsSd(b.text)) || (IsMark(a.text) && IsMark(b.text))) {
              EXPECT_FALSE(a.glyphs.adjusted(-4, 0, 4, 0).intersects(b.glyphs)) << both;
            }
          }
          if (IsSd(a.text))
            for (const Tick& t : ticks) {
              EXPECT_FALSE(t.x >= a.glyphs.left() - 1 && t.x <= a.glyphs.right() + 1 && t.top <= a.glyphs.bottom() &&
                           t.bottom >= a.glyphs.top())
                  << what << " crossed by the tick at x " << t.x;
            }
          if (kind == CDrawing::KIND_CORNER && a.text.endsWith(QString::fromUtf8("°C"))) {
            EXPECT_FALSE(OnField(image, a.glyphs)) << what << " on the field";
          }
        }
        // Every result is written, in whatever font.
        for (const QString& result : results) {
          const bool written = std::any_of(texts.begin(), texts.end(), [&](const Painted& t) { return t.text == result; });
          EXPECT_TRUE(written) << at << ": \"" << result.toStdString() << "\" missing";
        }
        // The corner temperature's leader ends near its text and stays out
        // of it; no black line comes into it.
        if (kind == CDrawing::KIND_CORNER) {
          const QString corner = Celsius(model.CornerTemperatureValue());
          for (const Painted& t : texts) {
            if (t.text != corner) continue;
            bool leader = false;
            for (const auto& l : device.record().lines) {
              if (l.pen.color() != QColor(0, 0, 0)) continue;
              EXPECT_FALSE(Reaches(l.line, t.line)) << at << ": a line ends on " << corner.toStdString();
              leader |= std::min(Distance(l.line.p1(), t.line), Distance(l.line.p2(), t.line)) <= 6;
            }
            EXPECT_TRUE(leader) << at << ": " << corner.toStdString() << " has no leader";
          }
        }
        // What a reader needs besides: the Sd of the thick layers and (with
        // room) every isoline.
        auto count = [&](auto pick) { return std::count_if(texts.begin(), texts.end(), pick); };
        if (kind == CDrawing::KIND_GLASER) {
          EXPECT_GE(count([](const Painted& t) { return IsSd(t.text); }), 2) << at;
        }
        if (kind == CDrawing::KIND_CORNER) {
          EXPECT_GE(count([](const Painted& t) { return t.text.endsWith(QString::fromUtf8("°C")); }), W >= 700 ? 8 : 2)
              << at;
        }
        // In the zoom dialog the drawing stands in the middle of its area:
        // the wall between its outer borders, the corner with its labels
        // and its scale as painted.
        if (!size.zoom) continue;
        double left = W, right = 0;
        if (kind == CDrawing::KIND_CORNER) {
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
              if (image.pixel(x, y) != qRgb(255, 255, 255)) left = std::min(left, 1.0 * x), right = std::max(right, 1.0 * x);
        } else {
          for (const auto& l : device.record().lines)
            if (l.pen.color() == QColor(150, 150, 150) && l.pen.width() == 2 && l.line.dx() == 0)
              left = std::min(left, l.line.x1()), right = std::max(right, l.line.x1());
        }
        ASSERT_LT(left, right) << at;
        EXPECT_LE(std::abs((left + right) / 2 - W / 2.0), W * 0.05)
            << at << ": the drawing stands from " << left << " to " << right;
      }
    }
}

}  // namespace
