#include "lamello/draw/CDiagramRenderer.h"

#include <limits>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>
#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "corelet/CMonitor.h"
#include "lamello/CornerConditions.h"
#include "lamello/LamelloStrings.h"

namespace lamello {

namespace {

void log(int level, const char* text) { zel::CMonitor::getMonitor()->send(level, text); }

// A number with the given decimals (C locale), right-aligned in width.
QString Fixed(double value, int decimals, int width = 0) {
  QString s = QString::fromStdString(FormatFixed(value, decimals));
  return width > 0 ? s.rightJustified(width, QLatin1Char(' ')) : s;
}
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The amounts under the Glaser diagrams (strings 207 and 208 of the
// deliverable), their "%.3f" filled in.
constexpr const char* kDewAmount = "Tauwassermenge: %.3f [kg/m²]";
constexpr const char* kEvaporatedAmount = "Verdunstung: %.3f [kg/m²]";
constexpr const char* kNoDewAmount = "Tauwassermenge: – (Tauwasser an der Oberfläche)";
constexpr const char* kNoEvaporatedAmount = "Verdunstung: –";
QString Amount(const char* pattern, double value) {
  return Text(pattern).replace(QLatin1String("%.3f"), Fixed(value, 3));
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }
QPen Solid(const QColor& c, int width = 1) {
  QPen pen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}
QPen Dotted(const QColor& c) { return QPen(c, 1, Qt::DotLine, Qt::FlatCap); }
// A line that sets every other pixel (from a, without b), as points: a
// dashed pen would be stroked dash by dash.
void EveryOtherLine(QPainter& p, const QColor& c, QPoint a, QPoint b) {
  const int dx = b.x() - a.x(), dy = b.y() - a.y();
  const int n = std::max(std::abs(dx), std::abs(dy));
  QPolygon points;
  points.reserve(n / 2 + 1);
  for (int i = 0; i < n; i += 2)
    points << QPoint(a.x() + static_cast<int>(std::lround(static_cast<double>(dx) * i / n)),
                     a.y() + static_cast<int>(std::lround(static_cast<double>(dy) * i / n)));
  p.setPen(QPen(c, 1, Qt::SolidLine, Qt::FlatCap));
  p.drawPoints(points);
}

const QColor kGrey = Rgb(150, 150, 150);
const QColor kRed = Rgb(255, 0, 0);
const QColor kBlue = Rgb(0, 0, 255);
const QColor kBlack = Rgb(0, 0, 0);
const QColor kScaleText = Rgb(55, 55, 55);
// Pixels kept between two texts in a row that would otherwise read as one.
constexpr int kLabelGap = 4;

// Rows for labels of the given height wanted at the given rows (ascending):
// a label keeps its row unless it would overlap a neighbour; overlapping
// labels form a group stacked at that pitch and centred on their wanted
// rows, no row above first. Each result tells the row and the index of the label's group.
struct LabelRow {
  int row;
  std::size_t group;
};
std::vector<LabelRow> SpreadLabelRows(const std::vector<int>& wanted, int pitch, int first) {
  struct Group {
    std::size_t first, count;
    double top;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    groups.push_back({i, 1, std::max(static_cast<double>(wanted[i]), static_cast<double>(first))});
    while (groups.size() > 1) {
      Group& previous = groups[groups.size() - 2];
      const Group& last = groups.back();
      if (previous.top + static_cast<double>(previous.count * pitch) <= last.top) break;
      previous.count += last.count;
      groups.pop_back();
      double sum = 0;
      for (std::size_t j = 0; j < previous.count; ++j)
        sum += wanted[previous.first + j] - static_cast<double>(j * pitch);
      previous.top = std::max(sum / static_cast<double>(previous.count), static_cast<double>(first));
    }
  }
  std::vector<LabelRow> rows(wanted.size());
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t j = 0; j < groups[g].count; ++j)
      rows[groups[g].first + j] = {static_cast<int>(std::lround(groups[g].top)) + static_cast<int>(j) * pitch, g};
  return rows;
}

// Text whose top left corner is at (x, y), as the diagrams place it.
void TextAt(QPainter& p, int x, int y, const QString& text) {
  p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}
void Line(QPainter& p, int x1, int y1, int x2, int y2) { p.drawLine(x1, y1, x2, y2); }
// A leader from a point to a text's box, ending 3 pixels short of it; none
// where the point lies that close to the box.
void Leader(QPainter& p, QPoint from, const QRect& box) {
  const QRect keep = box.adjusted(-3, -3, 3, 3);
  if (keep.contains(from)) return;
  const QPoint to(std::clamp(from.x(), keep.left(), keep.right()), std::clamp(from.y(), keep.top(), keep.bottom()));
  p.drawLine(from, to);
}

// Hatch tiles of the layer kinds 0 to 7: grey figures on a transparent
// square that repeats seamlessly, filled with the record's band as origin.
QImage MakeTile(int size, int grid, const std::function<void(QPainter&, int, int)>& element) {
  QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  p.setPen(Solid(kGrey));
  p.setBrush(Qt::NoBrush);
  for (int y = -size; y < 2 * size; y += grid)
    for (int x = -size; x < 2 * size; x += grid) element(p, x, y);
  return tile;
}

const QImage& HatchTile(int kind) {
  static const std::array<QImage, 8> tiles = [] {
    std::array<QImage, 8> t;
    t[0] = MakeTile(3, 3, [](QPainter& p, int x, int y) { p.drawPoint(x, y); });
    t[1] = MakeTile(5, 5, [](QPainter& p, int x, int y) { p.drawLine(x, y + 3, x + 3, y); });
    t[2] = MakeTile(10, 10, [](QPainter& p, int x, int y) {
      p.drawLine(x, y, x + 9, y + 9);
      p.drawLine(x + 9, y, x, y + 9);
    });
    // Masonry: two courses of 25 px, joints every 40 px offset by 20.
    {
      QImage tile(40, 50, QImage::Format_ARGB32_Premultiplied);
      tile.fill(Qt::transparent);
      QPainter p(&tile);
      p.setPen(Solid(kGrey));
      for (int course = 0; course < 2; ++course) {
        const int y = course * 25;
        p.fillRect(0, y, 40, 1, kGrey);
        p.fillRect(0, y + 2, 40, 1, kGrey);
        const int joint = course == 0 ? 0 : 20;
        p.fillRect(joint, y + 2, 1, 23, kGrey);
        p.fillRect(joint + 2, y + 2, 1, 23, kGrey);
        for (int x = 5; x < 40; x += 6)
          if (std::abs(x - joint) > 3 && std::abs(x + 40 - joint) > 3) p.drawLine(x, y + 16, x + 3, y + 13);
      }
      t[3] = tile;
    }
    t[4] = MakeTile(20, 5, [](QPainter& p, int x, int y) { p.drawEllipse(x, y, 7, 10); });
    t[5] = MakeTile(20, 10, [](QPainter& p, int x, int y) {
      p.setPen(Solid(kGrey, 2));
      p.drawLine(x, y + 10, x + 10, y);
    });
    t[6] = MakeTile(12, 12, [](QPainter& p, int x, int y) { p.drawEllipse(x, y, 12, 10); });
    t[7] = MakeTile(24, 8, [](QPainter& p, int x, int y) { p.drawEllipse(x, y, 12, 10); });
    return t;
  }();
  return tiles[static_cast<std::size_t>(kind)];
}

// Dimension line with ticks and arrow heads from x1 to x2 at y.
void Dimension(QPainter& p, const QColor& c, int x1, int x2, int y, int tickTop, int tickBottom) {
  const int dir = x2 >= x1 ? 1 : -1;
  const QLine lines[] = {{x1, y, x2, y},
                         {x1, tickTop, x1, tickBottom},
                         {x2, tickTop, x2, tickBottom},
                         {x1, y, x1 + 10 * dir, y - 3},
                         {x1, y, x1 + 10 * dir, y + 3},
                         {x2, y, x2 - 10 * dir, y - 3},
                         {x2, y, x2 - 10 * dir, y + 3}};
  for (const QLine& l : lines) EveryOtherLine(p, c, l.p1(), l.p2());
}

// A record's hatch band of w x h pixels (the tile's origin at its top
// left), made once per size and kind.
const QImage& Hatch(int kind, int w, int h) {
  static std::map<std::tuple<int, int, int>, QImage> cache;
  const auto key = std::make_tuple(kind, w, h);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  if (cache.size() > 64) cache.clear();
  QImage band(w, h, QImage::Format_ARGB32_Premultiplied);
  band.fill(Qt::transparent);
  {
    QPainter p(&band);
    p.fillRect(band.rect(), QBrush(HatchTile(kind)));
  }
  return cache.emplace(key, std::move(band)).first->second;
}

bool IsSurface(const CLayerRecord& r) { return r.kind == KIND_INSIDE_SURFACE || r.kind == KIND_OUTSIDE_SURFACE; }

// The pressure axis's step in Pa.
double PressureStep(double Pmax) { return Pmax < 3000 ? 200 : Pmax < 10000 ? 500 : 1000; }

}  // namespace

std::vector<CDiagramRenderer::AxisLabel> CDiagramRenderer::WithoutOverlaps(const std::vector<AxisLabel>& fromBottom) {
  std::vector<AxisLabel> kept;
  for (const AxisLabel& label : fromBottom)
    if (kept.empty() || !label.rect.intersects(kept.back().rect)) kept.push_back(label);
  return kept;
}

std::vector<CDiagramRenderer::AxisLabel> CDiagramRenderer::PressureAxisLabels(double Pmax, int top, int span, int x,
                                                                              const QFontMetrics& metrics) {
  std::vector<AxisLabel> labels;
  if (!(Pmax > 0)) return labels;
  const double step = PressureStep(Pmax);
  for (double v = 0; v <= Pmax + 0.1; v += step) {
    const int y = static_cast<int>(top + (Pmax - v) * span / Pmax);
    const QString text = v == 0 ? QStringLiteral("[Pa]") : Fixed(v, 0);
    labels.push_back({text, QRect(x, y - 8, metrics.horizontalAdvance(text), metrics.height())});
  }
  return WithoutOverlaps(labels);
}

// A rectangle as the diagrams compute with it: right and bottom exclusive.
struct CDiagramRenderer::Box {
  int left, top, right, bottom;
  explicit Box(const QRect& r) : left(r.left()), top(r.top()), right(r.left() + r.width()), bottom(r.top() + r.height()) {}
};

CDiagramRenderer::CDiagramRenderer() = default;

QRect CDiagramRenderer::TextBox(const QPainter& painter, int x, int top, const QString& text) {
  const QFontMetrics m = painter.fontMetrics();
  return QRect(x, top, m.horizontalAdvance(text), m.height());
}

bool CDiagramRenderer::Free(const QRect& box, bool avoidFill, int gap) const {
  if (!bounds_.contains(box)) return false;
  for (const AxisLabel& l : labels_)
    if (l.rect.adjusted(-gap, 0, gap, 0).intersects(box)) return false;
  for (const QRect& tick : ticks_)
    if (tick.adjusted(-2, 0, 2, 0).intersects(box)) return false;
  if (avoidFill)
    for (const QRect& r : fill_)
      if (r.intersects(box)) return false;
  return true;
}

bool CDiagramRenderer::Put(QPainter& p, const QRect& box, const QString& text, bool avoidFill, int gap) {
  if (!Free(box, avoidFill, gap)) return false;
  TextAt(p, box.left(), box.top(), text);
  labels_.push_back({text, box});
  return true;
}

std::optional<QRect> CDiagramRenderer::PutFirst(QPainter& p, const std::vector<QPoint>& corners, const QString& text,
                                                bool avoidFill, int gap, int height) {
  for (const QPoint& c : corners) {
    QRect box = TextBox(p, c.x(), c.y(), text);
    if (height > 0) box.setHeight(height);
    if (Put(p, box, text, avoidFill, gap)) return box;
  }
  return std::nullopt;
}

std::optional<QRect> CDiagramRenderer::PutResult(QPainter& p,
                                                 const std::function<std::vector<QPoint>(const QFontMetrics&)>& corners,
                                                 const QString& text, bool avoidFill, bool* moved) {
  p.save();
  const int size = std::max(7, p.font().pixelSize());
  const std::vector<QPoint> first = corners(QFontMetrics(DiagramFont(size)));
  const QPoint wanted = first.empty() ? bounds_.center() : first.front();
  // The free box nearest to the first place, on a grid of 4 pixels.
  auto nearest = [&](bool offField) {
    std::vector<QPoint> grid;
    for (int y = bounds_.top(); y < bounds_.top() + bounds_.height(); y += 4)
      for (int x = bounds_.left(); x < bounds_.left() + bounds_.width(); x += 4) grid.push_back({x, y});
    std::stable_sort(grid.begin(), grid.end(), [&](QPoint a, QPoint c) {
      return (a - wanted).manhattanLength() < (c - wanted).manhattanLength();
    });
    return PutFirst(p, grid, text, offField);
  };
  bool scanned = false;
  p.setFont(DiagramFont(size));
  std::optional<QRect> box = PutFirst(p, first, text, avoidFill);
  if (!box) box = nearest(avoidFill), scanned = true;
  for (int px = size - 2; !box && px >= 7; px -= px > 8 ? 2 : 1) {
    p.setFont(DiagramFont(px));
    box = PutFirst(p, corners(p.fontMetrics()), text, avoidFill), scanned = false;
  }
  if (!box) box = nearest(avoidFill), scanned = true;
  if (!box && avoidFill) box = nearest(false);
  p.restore();
  if (moved) *moved = box && scanned;
  return box;
}

QFont CDiagramRenderer::DiagramFont(int pixelHeight) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Normal);
  return font;
}

QColor CDiagramRenderer::FieldColor(double T, double tMin, double tMax, bool colour) {
  const double R = tMax - tMin;
  if (!(R > 1e-6)) return QColor(255, 255, 255);
  if (colour) {
    const int red = static_cast<int>(255 * std::max(0.0, 1 - (tMax - T) / R * 1.8));
    const int green = static_cast<int>(255 * std::max(0.0, 1 - std::fabs(R / 2 + tMin - T) / R * 2.2));
    const int blue = static_cast<int>(255 * std::max(0.0, 1 - (T - tMin) / R * 1.8));
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
  }
  const int g = std::clamp(static_cast<int>(255 * std::max(0.0, 1 - (T - tMin) / R * 0.4)), 0, 255);
  return QColor(g, g, g);
}

bool CDiagramRenderer::CornerReady(const CDrawing& model) {
  const auto corner = model.CornerModel();
  return model.IsCalculated() && corner && corner->IsBuilt();
}

CDiagramRenderer::Result CDiagramRenderer::Draw(CDrawing& model, QPainter& painter, const QRect& rect) {
  const QColor background(static_cast<int>(model.background >> 16) & 0xFF,
                          static_cast<int>(model.background >> 8) & 0xFF, static_cast<int>(model.background) & 0xFF);
  kind_ = model.DrawingType();
  labels_.clear();
  fill_.clear();
  ticks_.clear();
  bounds_ = rect;
  if (model.layers.empty() || kind_ == CDrawing::KIND_NONE) {
    painter.fillRect(rect, background);
    return Result::Nothing;
  }
  if (!model.CalculateWhenNeeded()) return Result::Nothing;
  painter.save();
  Result result = Result::Drawn;
  if (kind_ == CDrawing::KIND_CORNER) {
    if (!CornerReady(model)) {
      DrawBuilding(painter, rect);
      result = Result::NeedsCorner;
    } else {
      DrawCorner(model, painter, rect);
    }
  } else if (kind_ == CDrawing::KIND_LAYERS || kind_ == CDrawing::KIND_WINTER || kind_ == CDrawing::KIND_GLASER) {
    DrawLayers(model, painter, rect);
  } else {
    result = Result::Nothing;
  }
  painter.restore();
  return result;
}

// ------------------------------------------------------- kinds 0, 1, 3

void CDiagramRenderer::DrawLayers(CDrawing& model, QPainter& p, const QRect& client) {
  const int kind = kind_;
  const std::vector<CLayerRecord>& layers = model.layers;
  const QColor background(static_cast<int>(model.background >> 16) & 0xFF,
                          static_cast<int>(model.background >> 8) & 0xFF, static_cast<int>(model.background) & 0xFF);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.fillRect(client, background);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setBrush(Qt::NoBrush);
  p.setPen(kBlack);
  const QFont font = DiagramFont(12);
  p.setFont(font);
  if (!model.caption.empty()) {
    const QString caption = QString::fromStdString(model.caption);
    const int w = p.fontMetrics().horizontalAdvance(caption);
    Put(p, TextBox(p, client.left() + (client.width() - w) / 2, client.top() + 2, caption), caption);
  }

  double sumD = 0, sumSd = 0;
  for (const CLayerRecord& r : layers)
    if (!IsSurface(r)) {
      sumD += r.d;
      sumSd += r.Sd;
    }
  const int width = client.width();
  Box b(client);
  double s = 0;
  if (kind == CDrawing::KIND_LAYERS) {
    s = width > 0 ? sumD / width * 1.3 + 0.3 : 0;
    b.left += 20, b.top += 10, b.right -= 20, b.bottom += 15;
    x0_ = 10;
  } else if (kind == CDrawing::KIND_WINTER) {
    s = width > 0 ? sumD / width * 1.3 + 0.3 : 0;
    b.left += 30, b.top += 20, b.right -= 55;
    b.bottom = static_cast<int>((b.bottom - 20) * 0.9);
    x0_ = 50;
  } else {
    s = width > 0 ? sumSd / width * 1.6 : 0;
    b.left += 25, b.top += 20, b.right -= 50;
    b.bottom = static_cast<int>((b.bottom - 20) * 0.9);
    x0_ = 50;
  }
  s_ = s;
  rect_ = QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1));
  // The wall stands in the middle of its room: between the axes (x0 from
  // the left) and as far from the right, less the 25 pixels by which the
  // curves run on outside (kinds 1 and 3). A wall wider than that room
  // starts at x0.
  if (s > 1e-12) {
    double wall = 0;
    for (const CLayerRecord& r : layers) wall += (kind == CDrawing::KIND_GLASER ? r.Sd : r.d) / s;
    const int room = b.right - b.left - 2 * x0_ + (kind == CDrawing::KIND_LAYERS ? 0 : x0_ - 25);
    x0_ += std::max(0, static_cast<int>((room - wall) / 2));
  }
  const bool curves = kind != CDrawing::KIND_LAYERS;
  // The legend and the amounts first: no other text may take their place.
  if (curves) DrawLegend(model, p, b);

  // Axes.
  const int H = ((b.bottom - b.top - 70) / 10) * 3;
  const double Tmax = model.Tmax(), Tmin = model.Tmin(), Trange = Tmax - Tmin, Pmax = model.Pmax();
  const int pressureTop = b.top + H + 50;
  auto yT = [&](double T) { return static_cast<int>(b.top + 35 + (Tmax - T) * H / Trange); };
  auto yP = [&](double v) { return static_cast<int>(pressureTop + (Pmax - v) * 2 * H / Pmax); };
  if (curves && H > 0) {
    p.setPen(Solid(kRed));
    Line(p, b.left + 5, b.top + 35, b.left + 5, b.top + 35 + H);
    if (Trange > 1e-9) {
      const double step = Trange < 5 ? 1 : Trange < 10 ? 2 : Trange < 20 ? 4 : 10;
      const double F = std::floor(Tmax / step) * step;
      std::vector<AxisLabel> labels;
      for (double v = std::ceil(Tmin / step) * step; v <= Tmax + 0.1; v += step) {
        const int y = static_cast<int>(b.top + 35 + (F - v) * H / Trange);
        Line(p, b.left + 3, y, b.left + 7, y);
        const QString text = Fixed(v, 0);
        // Centred on the tick, so that the lowest stays above the pressure
        // axis's highest label.
        labels.push_back({text, QRect(b.left - 15, y - 7, p.fontMetrics().horizontalAdvance(text),
                                      p.fontMetrics().height())});
      }
      for (const AxisLabel& l : WithoutOverlaps(labels)) Put(p, l.rect, l.text);
    }
    p.setPen(Solid(kBlue));
    Line(p, b.left + 15, pressureTop, b.left + 15, b.top + 3 * H + 50);
    if (Pmax > 0) {
      for (double v = PressureStep(Pmax); v <= Pmax + 0.1; v += PressureStep(Pmax)) {
        const int y = yP(v);
        Line(p, b.left + 13, y, b.left + 17, y);
      }
      for (const AxisLabel& l : PressureAxisLabels(Pmax, pressureTop, 2 * H, b.left - 20, p.fontMetrics()))
        Put(p, l.rect, l.text);
    }
  }

  // Without width (or, in the Glaser diagram, without any Sd) the frame
  // stays empty: the scale would divide by zero.
  const bool records = width > 0 && s > 1e-12 && (curves ? H > 0 && Trange > 1e-9 && Pmax > 0 : true);
  if (records) {
    const QPen border = Solid(kGrey, 2), dotted = Dotted(kGrey);
    const QPen tCurve = Solid(kRed, 2), psCurve = Solid(kBlue, 2), pCurve = Solid(kBlack, 2);
    const QPen tGuide = Dotted(Rgb(255, 200, 200)), psGuide = Dotted(Rgb(200, 200, 255)), pGuide = Dotted(kBlack);
    const QPen marker = Solid(Rgb(0, 0, 250), 5);
    const int bandTop = b.top + 30;
    auto widthOf = [&](const CLayerRecord& r) { return (kind == CDrawing::KIND_GLASER ? r.Sd : r.d) / s; };
    // Record labels, the record's index at its left edge: record 0 starts
    // a new label row and writes nothing, the outside surface has none; a
    // label that would run into the previous one goes a text line below the
    // last label line, which then moves down by a line.
    struct RecordLabel {
      int x, offset;
      QString text;
    };
    std::vector<RecordLabel> labels;
    {
      double x = x0_;
      int labelLine = 0, labelEnd = INT_MIN;
      const int lineHeight = p.fontMetrics().height();
      for (std::size_t i = 0; i < layers.size(); ++i) {
        const int xa = b.left + static_cast<int>(x);
        x += widthOf(layers[i]);
        if (layers[i].kind == KIND_OUTSIDE_SURFACE) continue;
        if (i == 0) {
          labelLine = 0;
          labelEnd = INT_MIN;
          continue;
        }
        RecordLabel label{xa, 0, QString::number(static_cast<int>(i)) + QStringLiteral(" -->")};
        // A label near the client's right edge ends inside it.
        const int advance = p.fontMetrics().horizontalAdvance(label.text);
        label.x = std::min(xa, client.left() + client.width() - advance - 1);
        // Four pixels at least after the previous label: "3 -->4 -->"
        // would read as one.
        if (label.x < labelEnd + kLabelGap) {
          label.offset = labelLine + lineHeight;
          labelLine += lineHeight;
        }
        labelEnd = label.x + advance;
        labels.push_back(std::move(label));
      }
    }
    // The labels stand under the band from bottom - 45. When the lowest one
    // would leave the room below (the client; above the curves' legend), the
    // labels move up together and the band ends above them; where even the
    // band's whole height is too little, the rows close up.
    const int labelHeight = p.fontMetrics().height();
    const int room = curves ? b.bottom : client.top() + client.height();
    int deepest = 0;
    for (const RecordLabel& l : labels) deepest = std::max(deepest, l.offset);
    int labelTop = std::min(b.bottom - 45, room - labelHeight - deepest);
    double labelPitch = 1;
    if (labelTop < bandTop && deepest > 0) {
      labelTop = bandTop;
      labelPitch = std::max(0.0, static_cast<double>(room - labelHeight - bandTop) / deepest);
    }
    const int bandBottom = labelTop;
    double x = x0_;
    struct SdText {
      int xa, xb;
      QString text;
    };
    std::vector<SdText> sdTexts;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const CLayerRecord& r = layers[i];
      const double w = widthOf(r);
      const int xa = b.left + static_cast<int>(x), xb = b.left + static_cast<int>(x + w);
      // Hatch.
      if (!curves || kind == CDrawing::KIND_WINTER) {
        if (r.kind >= 0 && r.kind <= 7 && xb > xa && bandBottom > bandTop)
          p.drawImage(xa, bandTop, Hatch(r.kind, xb - xa, bandBottom - bandTop));
      }
      // Borders.
      if (r.firstLayer) {
        p.setPen(border);
        Line(p, xa, bandTop, xa, bandBottom);
      }
      if (r.lastLayer) {
        p.setPen(border);
        Line(p, xb, bandTop, xb, bandBottom);
      } else if (r.kind != KIND_OUTSIDE_SURFACE) {
        p.setPen(dotted);
        Line(p, xb, bandTop, xb, bandBottom);
      }
      // Sd of each layer (Glaser diagram): the dimension now, its text once
      // every tick stands, so that no text is placed across a later tick.
      if (kind == CDrawing::KIND_GLASER && !IsSurface(r)) {
        Dimension(p, Rgb(20, 20, 20), xa, xb, b.top + 20, b.top + 10, b.top + 25);
        for (int tick : {xa, xb}) ticks_.push_back(QRect(tick, b.top + 10, 1, 16));
        sdTexts.push_back({xa, xb, Fixed(r.Sd, 2) + QStringLiteral(" m")});
      }
      // Curves with their guide lines.
      if (curves) {
        struct Curve {
          double v1, v2;
          const QPen& pen;
          const QPen& guide;
          std::function<int(double)> y;
        };
        const Curve list[] = {{r.T1, r.T2, tCurve, tGuide, yT},
                              {r.ps1, r.ps2, psCurve, psGuide, yP},
                              {r.p1, r.p2, pCurve, pGuide, yP}};
        for (const Curve& c : list) {
          const int y1 = c.y(c.v1), y2 = c.y(c.v2);
          p.setPen(c.pen);
          Line(p, xa, y1, xb, y2);
          if (r.kind == KIND_INSIDE_SURFACE) Line(p, xa - 25, y1, xa, y1);
          if (r.kind == KIND_OUTSIDE_SURFACE) Line(p, xb, y2, xb + 25, y2);
          p.setPen(c.guide);
          Line(p, xb, y2, b.left + 10, y2);
          if (r.kind == KIND_INSIDE_SURFACE) Line(p, xa - (xb - xa), y1, b.left + 10, y1);
        }
        if (r.condensate > 0) {
          const int start = yP(r.ps2) - 30;
          const int length = static_cast<int>(std::min(r.condensate * 80, static_cast<double>(pressureTop + 2 * H)));
          p.setPen(marker);
          // The marker ends at the top of the layer band at the latest, so
          // a large amount stays inside the diagram.
          Line(p, xb, start, xb, std::max(start - length, bandTop));
        }
      }
      x += w;
    }
    // The Sd texts, each centred over its layer in the row above the
    // dimension line. Where that is taken, crosses a tick (a layer
    // narrower than its text) or leaves the drawing, the text moves along
    // the row as far as half its width, then to the row above, there too
    // beside the text before it; else it is left out (its dimension
    // stands). Four pixels at least beside the neighbours' texts:
    // "0.04 m0.16 m" would read as one.
    p.setPen(kBlack);
    {
      const int row = b.top + 20 - 14, above = row - p.fontMetrics().height();
      std::optional<int> rowEnd, aboveEnd;
      for (const SdText& t : sdTexts) {
        const int width = p.fontMetrics().horizontalAdvance(t.text);
        const int centred = std::clamp((t.xa + t.xb) / 2 - width / 2, client.left() + 1,
                                       client.left() + client.width() - width - 1);
        std::vector<QPoint> corners{{centred, row}};
        if (rowEnd && *rowEnd + 4 > centred && *rowEnd + 4 - centred <= width / 2) corners.push_back({*rowEnd + 4, row});
        corners.push_back({centred, above});
        if (aboveEnd && *aboveEnd + 4 > centred) corners.push_back({*aboveEnd + 4, above});
        if (const auto box = PutFirst(p, corners, t.text, false, 4))
          (box->top() == row ? rowEnd : aboveEnd) = box->right() + 1;
      }
    }

    // The labels over the curves: the record's index, never its name.
    p.setPen(kBlack);
    for (const RecordLabel& l : labels)
      Put(p, TextBox(p, l.x, labelTop + static_cast<int>(std::lround(l.offset * labelPitch)), l.text), l.text, false,
          kLabelGap);

    // Total thickness (kinds 0 and 1).
    if (kind != CDrawing::KIND_GLASER && layers.size() >= 2) {
      const int xIn = b.left + x0_ + static_cast<int>(layers.front().d / s);
      const int xOut = b.left + static_cast<int>(x - layers.back().d / s);
      Dimension(p, kBlack, xIn, xOut, b.top + 20, b.top + 10, b.top + 25);
      for (int tick : {xIn, xOut}) ticks_.push_back(QRect(tick, b.top + 10, 1, 16));
      p.setPen(kBlack);
      // The side labels stay inside the client, also when the wall fills it.
      const QString inside = QStringLiteral("innen"), outside = Text("außen");
      const int clientRight = client.left() + client.width();
      Put(p, TextBox(p, std::max(xIn - 10, client.left() + 1), b.top - 6, inside), inside);
      Put(p, TextBox(p, std::min(xOut, clientRight - p.fontMetrics().horizontalAdvance(outside) - 1), b.top - 6, outside),
          outside);
      const QString total = Fixed(sumD * 0.1, 2) + QStringLiteral(" cm");
      const int totalWidth = p.fontMetrics().horizontalAdvance(total);
      Put(p, TextBox(p, (xIn + xOut) / 2 - totalWidth / 2, b.top + 6, total), total);
    }
  }

}

// The legend on the left under the diagram and the amounts on the right
// (kinds 1 and 3), in their own font: in a small client it shrinks until
// both fit side by side and the three rows fit below the diagram. Each row
// is the font's pixel height.
void CDiagramRenderer::DrawLegend(CDrawing& model, QPainter& p, const Box& b) {
  struct Entry {
    QPen pen;
    QColor colour;
    const char* text;
  };
  const Entry entries[] = {{Solid(kRed, 2), kRed, "Temperatur"},
                           {Solid(kBlue, 2), kBlue, "Sättigungsdruck"},
                           {Solid(kBlack, 2), kBlack, "Partialdruck"}};
  // Where the inside surface lies below the dew point the check hands out
  // no amount: the legend says so instead of printing 0.
  const bool surface = model.SurfaceCondensation();
  const QString evaporated = surface ? Text(kNoEvaporatedAmount) : Amount(kEvaporatedAmount, model.Evaporated());
  const QString dew = surface ? Text(kNoDewAmount) : Amount(kDewAmount, model.DewInWall());
  const int room = bounds_.top() + bounds_.height() - b.bottom;
  p.save();
  int fh = std::max(12, ((b.bottom - b.top) / 10) / 3);
  for (;; --fh) {
    p.setFont(DiagramFont(fh));
    const QFontMetrics m = p.fontMetrics();
    int legend = 0;
    for (const Entry& e : entries) legend = std::max(legend, m.horizontalAdvance(Text(e.text)));
    const int amounts = std::max(m.horizontalAdvance(evaporated), m.horizontalAdvance(dew));
    if (fh <= 7 || (20 + legend + 10 + amounts <= b.right - b.left && 3 * fh <= room)) break;
  }
  // The amounts first: they are results and are never left out. Where
  // they are wider than the room from the drawing's left edge to the
  // diagram's right one, their font shrinks further (down to 6 px); where
  // their rows would leave the drawing at the bottom, they move up into it.
  const int boundsBottom = bounds_.top() + bounds_.height();
  int ah = fh;
  for (; ah > 6; --ah) {
    const QFontMetrics am(DiagramFont(ah));
    if (std::max(am.horizontalAdvance(evaporated), am.horizontalAdvance(dew)) <= b.right - bounds_.left() - 1) break;
  }
  {
    p.save();
    p.setFont(DiagramFont(ah));
    p.setPen(kBlack);
    const QFontMetrics am = p.fontMetrics();
    int y = std::min(b.bottom, boundsBottom - ah - am.height());
    for (const QString& amount : {evaporated, dew}) {
      const int x = std::max(b.right - am.horizontalAdvance(amount), bounds_.left());
      std::vector<QPoint> corners;
      for (int up = y; up >= bounds_.top(); up -= ah) corners.push_back({x, up});
      if (const auto box = PutFirst(p, corners, amount, false, 0, ah)) y = box->bottom() + 1;
    }
    p.restore();
  }
  const QFontMetrics m = p.fontMetrics();
  auto box = [&](int x, int y, const QString& text) { return QRect(x, y, m.horizontalAdvance(text), fh); };
  for (int i = 0; i < 3; ++i) {
    const int y = b.bottom + i * fh;
    p.setPen(entries[i].colour);
    if (!Put(p, box(b.left + 20, y, Text(entries[i].text)), Text(entries[i].text))) continue;
    p.setPen(entries[i].pen);
    Line(p, b.left, y + fh / 2, b.left + 15, y + fh / 2);
  }
  p.restore();
}

// ---------------------------------------------------------------- kind 4

void CDiagramRenderer::DrawBuilding(QPainter& p, const QRect& rect) const {
  p.fillRect(rect, Qt::white);
  p.setFont(DiagramFont(12));
  p.setPen(kScaleText);
  TextAt(p, rect.left() + 15, rect.top() + rect.height() - 15, QStringLiteral("building model..."));
}

void CDiagramRenderer::DrawProgress(QPainter& p, const QRect& rect, double percent) const {
  const Box b(rect);
  const double q = std::clamp(percent, 0.0, 100.0);
  p.fillRect(QRect(b.left, b.bottom - 20, static_cast<int>((b.right - b.left) * q / 100), 20), Rgb(200, 200, 200));
  p.setFont(DiagramFont(12));
  p.setPen(kScaleText);
  TextAt(p, b.left + 15, b.bottom - 15, Fixed(q, 1) + QStringLiteral(" % "));
}

void CDiagramRenderer::DrawCorner(CDrawing& model, QPainter& p, const QRect& client) {
  const std::shared_ptr<CCornerCalculation> corner = model.CornerModel();
  const Box b(client);
  rect_ = client;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBackgroundMode(Qt::TransparentMode);
  p.fillRect(client, Qt::white);
  const std::vector<CCornerNode>& nodes = corner->Nodes();
  const int m = corner->M(), K = corner->K(), P = corner->P();
  const double h = corner->H();
  if (m < 3 || nodes.empty() || P < 1) return;
  // The field is worked out under the conditions of the corner check, and
  // its scale spans them.
  const double Tmax = CornerConditions::kInsideT, Tmin = CornerConditions::kOutsideT, R = Tmax - Tmin;
  const bool colour = model.colorSwitch;

  // Field.
  if (!corner->IsConverged())
    log(zel::LEVEL_NOTICE,
        "CDrawing::DrawFiniteElementTemperatures - model not or only a fraction of calculated. Drawing anyway.");
  const double s = static_cast<double>(b.bottom - b.top) / (m * h) / P * 0.8;
  s_ = s;
  // Rows 1 (the outer surface) to m - 1 (the inner surface); row 0 is the
  // outside air. Every node sits on the lattice (x / h, y / h): the field
  // is one pixel per node, drawn scaled by h * s without smoothing, so each
  // node fills its square from (X, Y) to (X + h s, Y - h s) and neighbours
  // meet without gaps. Squares left of left + 20 or below bottom - 10 are
  // cut off.
  const double hs = h * s;
  int aMax = 0, bMin = 0, bMax = 0;
  for (int r = 1; r < m; ++r)
    for (int j = 0; j < K; ++j) {
      const CCornerNode& n = nodes[static_cast<std::size_t>(r * K + j)];
      aMax = std::max(aMax, static_cast<int>(std::lround(n.x / h)));
      const int bb = static_cast<int>(std::lround(n.y / h));
      bMin = std::min(bMin, bb);
      bMax = std::max(bMax, bb);
    }
  // The field takes its height from the drawing's; in a wider drawing the
  // field with the isolines' labels on its left and the scale on its right
  // moves left from the right edge until it stands in the middle, keeping
  // 20 pixels left of it.
  const int labelRoom = QFontMetrics(DiagramFont(12)).horizontalAdvance(Text("-10°C")) + 16;
  {
    const int leftGap = static_cast<int>(b.right - 65 - aMax * hs) - labelRoom - b.left, rightGap = 9;
    x0_ = std::max(0, std::min((leftGap - rightGap) / 2, leftGap - 20));
  }
  const int right = b.right - x0_;
  auto X = [&](double x) { return static_cast<int>(right - 65 - x * s); };
  auto Y = [&](double y) { return static_cast<int>(b.bottom - 45 - y * s); };
  QImage field(aMax + 1, bMax - bMin + 1, QImage::Format_ARGB32_Premultiplied);
  field.fill(Qt::transparent);
  for (int r = 1; r < m; ++r)
    for (int j = 0; j < K; ++j) {
      const CCornerNode& n = nodes[static_cast<std::size_t>(r * K + j)];
      // Mirrored: x grows to the left and y upwards on the screen.
      const int u = aMax - static_cast<int>(std::lround(n.x / h));
      const int v = bMax - static_cast<int>(std::lround(n.y / h));
      reinterpret_cast<QRgb*>(field.scanLine(v))[u] = FieldColor(n.T, Tmin, Tmax, colour).rgba();
    }
  // The field is cut 20 pixels right of the client's left edge; where it
  // would reach that far, further right, so that the isolines' labels find
  // room left of the cut.
  const double fieldLeft = right - 65 - aMax * hs, fieldTop = b.bottom - 45 - (bMax + 1) * hs;
  const int leftLimit = fieldLeft < b.left + 20 + labelRoom ? b.left + 20 + labelRoom : b.left + 20;
  const QRect fieldClip(QPoint(leftLimit, b.top), QPoint(b.right - 1, b.bottom - 10));
  p.save();
  p.setClipRect(fieldClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRectF(fieldLeft, fieldTop, field.width() * hs, field.height() * hs), field);
  p.restore();
  // Where the field is filled, row by row of nodes: labels stay off it.
  for (int v = 0; v < field.height(); ++v) {
    const QRgb* row = reinterpret_cast<const QRgb*>(field.constScanLine(v));
    for (int u = 0; u < field.width();) {
      if (qAlpha(row[u]) == 0) {
        ++u;
        continue;
      }
      const int first = u;
      while (u < field.width() && qAlpha(row[u]) != 0) ++u;
      const QRect run(QPoint(static_cast<int>(std::floor(fieldLeft + first * hs)),
                             static_cast<int>(std::floor(fieldTop + v * hs))),
                      QPoint(static_cast<int>(std::ceil(fieldLeft + u * hs)) - 1,
                             static_cast<int>(std::ceil(fieldTop + (v + 1) * hs)) - 1));
      const QRect shown = run & fieldClip;
      if (!shown.isEmpty()) fill_.push_back(shown);
    }
  }
  // The scale bar's place, kept free of labels like the field.
  fill_.push_back(QRect(right - 35 + 6, b.top + 35 - 2, 20, b.bottom - b.top - 70 + 4));
  const QFont font = DiagramFont(12);
  p.setFont(font);
  p.setPen(kBlack);
  // The results first, so that no other text takes their places: the
  // lowest surface temperature at the inner corner, with a leader from the
  // corner that ends three pixels short of its text, and the temperatures
  // of the inner and the outer surface beside their left ends.
  const int cornerNode = corner->CornerNode();
  if (cornerNode >= 0) {
    const CCornerNode& c = nodes[static_cast<std::size_t>(cornerNode)];
    const int x = X(c.x), y = Y(c.y);
    const QString text = Fixed(c.T, 1) + Text("°C");
    // Beside the end of a leader at 45 degrees: down to the left first,
    // then up to the left, down and up to the right, ever further out.
    const auto corners = [&](const QFontMetrics& fm) {
      const int w = fm.horizontalAdvance(text), half = fm.height() / 2;
      std::vector<QPoint> out;
      for (int d : {18, 28, 40, 55, 75, 100})
        for (const QPoint dir : {QPoint(-1, 1), QPoint(-1, -1), QPoint(1, 1), QPoint(1, -1)}) {
          const QPoint end(x + dir.x() * (2 + d), y + dir.y() * (2 + d));
          out.push_back({dir.x() < 0 ? end.x() - 3 - w : end.x() + 3, end.y() - half});
        }
      return out;
    };
    if (const auto box = PutResult(p, corners, text, true)) Leader(p, QPoint(x - 2, y + 2), *box);
  }
  if (cornerNode >= 0) {
    // Under the inner surface's left end, stepping right as far as the
    // corner, then a line lower; placed further away, with a leader.
    const CCornerNode& inner = nodes[static_cast<std::size_t>((m - 1) * K + K - 1)];
    const QPoint innerEnd(std::max(X(inner.x), leftLimit), Y(inner.y));
    const int cornerX = X(nodes[static_cast<std::size_t>(cornerNode)].x);
    // The surface temperatures of the corner model's own profile (the
    // check's inside surface resistance), which the field joins at the
    // ends of its legs.
    const QString innerText = Fixed(corner->Layers().back().T1, 1) + Text("°C");
    bool moved = false;
    const auto innerBox = PutResult(
        p,
        [&](const QFontMetrics& fm) {
          std::vector<QPoint> out;
          const int w = fm.horizontalAdvance(innerText);
          for (int line = 0; line < 3; ++line)
            for (int x = innerEnd.x() + 10; x == innerEnd.x() + 10 || x + w < cornerX; x += 20)
              out.push_back({x, innerEnd.y() + 3 + line * fm.height()});
          return out;
        },
        innerText, true, &moved);
    if (innerBox && moved) Leader(p, innerEnd, *innerBox);
    // Above the outer surface's left end, stepping right.
    const int e = static_cast<int>(h * s);
    const CCornerNode& outer = nodes[static_cast<std::size_t>(1 * K + K - 1)];
    const QPoint outerEnd(std::max(X(outer.x) + e, leftLimit), Y(outer.y) - e);
    const auto outerBox = PutResult(
        p,
        [&](const QFontMetrics& fm) {
          std::vector<QPoint> out;
          for (int step = 0; step < 8; ++step) out.push_back({outerEnd.x() + 10 + step * 20, outerEnd.y() - 7 - fm.height()});
          return out;
        },
        Fixed(corner->Layers().front().T2, 1) + Text("°C"), true, &moved);
    if (outerBox && moved) Leader(p, outerEnd, *outerBox);
  }

  // The conditions the field was worked out under, above the left end of
  // the drawing (the isolines' labels left of the field), so that a
  // centred drawing stays centred; else below it, else the nearest free
  // place.
  // In one line where it finds room there; else in two (the resistance,
  // then the temperatures) under the layer marks left of the field's leg,
  // else above the field.
  {
    const QString conditions = QString::fromStdString(CornerConditions::Text());
    const int left = std::max(b.left + 4, static_cast<int>(std::max(fieldLeft, 1.0 * leftLimit)) - labelRoom);
    const QFontMetrics fm(font);
    const int x = std::min(left, std::max(b.left + 4, right - fm.horizontalAdvance(conditions)));
    const int split = conditions.indexOf(QStringLiteral(", "));
    if (!PutFirst(p, {{x, b.top + 4}, {x, b.bottom - 4 - fm.height()}}, conditions, true) && split > 0) {
      const QStringList lines{conditions.left(split + 1), conditions.mid(split + 2)};
      // Both lines together, in smaller fonts where needed; failing that,
      // each where it finds room.
      bool placed = false;
      p.save();
      for (int px = font.pixelSize(); !placed && px >= 8; --px) {
        p.setFont(DiagramFont(px));
        const int h = p.fontMetrics().height();
        for (const int y : {b.bottom - 4 - 2 * h, b.top + 4}) {
          const QRect one = TextBox(p, left, y, lines[0]), two = TextBox(p, left, y + h, lines[1]);
          if (Free(one, true) && Free(two, true) && Put(p, one, lines[0], true) && Put(p, two, lines[1], true)) {
            placed = true;
            break;
          }
        }
      }
      p.restore();
      for (int line = 0; !placed && line < 2; ++line)
        PutResult(
            p, [&](const QFontMetrics&) { return std::vector<QPoint>{{left, b.top + 4}}; }, lines[line], true);
    }
  }

  // Colour scale.
  static_assert(CornerConditions::kInsideT - CornerConditions::kOutsideT > 1, "the scale needs a range");
  {
    const int H = b.bottom - b.top - 70, axis = right - 35;
    const double F = std::floor(Tmax / 5) * 5;
    // The bar first, so the ticks stay on top.
    // One band per step of R / 450, reaching the next step's row so that
    // no pixel row stays empty.
    const double step = R * 0.0022222222222222222;
    for (double v = Tmin; v <= Tmax; v += step) {
      const int y = static_cast<int>(b.top + 35 + (F - v) * H / R);
      const int next = static_cast<int>(b.top + 35 + (F - v - step) * H / R);
      p.fillRect(QRect(axis + 6, std::min(y, next + 1), 20, std::abs(y - next - 1) + 1), FieldColor(v, Tmin, Tmax, colour));
    }
    p.setPen(kBlack);
    Line(p, axis, b.top + 35, axis, b.top + 35 + H);
    for (double v = std::ceil(Tmin / 5) * 5; v <= Tmax + 0.1; v += 5) {
      const int tick = static_cast<int>(b.top + 35 + (F - v) * H / R);
      p.setPen(kBlack);
      Line(p, axis - 3, tick, axis + 3, tick);
      p.setPen(kScaleText);
      const QString text = Fixed(v, 0);
      Put(p, TextBox(p, v < -9.9 ? axis - 19 : axis - 15, static_cast<int>(b.top + 30 + (F - v) * H / R), text),
          text);
    }
  }

  // Isolines, outline and layer bars.
  if (!corner->IsConverged()) {
    log(zel::LEVEL_NOTICE,
        "CDrawing::DrawIsolines - model not, or only a fraction of calculated. Drawing isolines not posible");
    return;
  }
  // Each line is labelled at its last point, the text ending at a lead
  // line. Labels of close lines are stacked one text height apart around
  // their points; a stacked group stands in one column, moved left by its
  // largest shift so the slanted lead lines stay off the field's cut.
  struct Label {
    QPoint end;
    bool cut;  // the line ends at the field's cut
    QString text;
    int width;
  };
  std::vector<Label> labels;
  p.setPen(Solid(Rgb(60, 60, 60)));
  for (const CIsoline& line : corner->Isolines()) {
    if (line.points.empty()) continue;
    QPolygon polygon;
    bool cut = false;
    for (const CIsoline::Point& pt : line.points) {
      const int x = X(pt.x), y = Y(pt.y);
      if (x >= leftLimit && y <= b.bottom - 10) polygon << QPoint(x, y);
      else cut = x < leftLimit;
    }
    p.drawPolyline(polygon);
    if (polygon.isEmpty()) continue;
    // The label goes to the line's last point that is drawn (where the
    // field is cut, the line ends at the cut).
    const QString text = Fixed(line.temperature, 0) + Text("°C");
    labels.push_back({polygon.last(), cut, text, p.fontMetrics().horizontalAdvance(text)});
  }
  std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& c) { return a.end.y() < c.end.y(); });
  std::vector<int> wanted;
  for (const Label& l : labels) wanted.push_back(l.end.y());
  const std::vector<LabelRow> rows = SpreadLabelRows(wanted, p.fontMetrics().height(), client.top() + 7);
  std::map<std::size_t, int> columnEnd;  // group -> right end of its texts
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Lead lines from the mitred end run at 45 degrees, along the end;
    // from a straight cut they may run steeper.
    const int rise = std::abs(rows[i].row - labels[i].end.y());
    const int end = labels[i].end.x() - 12 - (labels[i].cut ? rise / 4 : rise);
    auto [at, fresh] = columnEnd.emplace(rows[i].group, end);
    if (!fresh) at->second = std::min(at->second, end);
  }
  // A label whose box would leave the drawing, meet another text or lie on
  // the field is left out, with its lead line.
  p.setPen(kBlack);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label& l = labels[i];
    // Stacked in its group's column, else at its own row beside its end.
    int right = columnEnd[rows[i].group], row = rows[i].row;
    if (!Put(p, TextBox(p, right - l.width, row - 6, l.text), l.text, true)) {
      right = l.end.x() - 12;
      row = l.end.y();
      if (!Put(p, TextBox(p, right - l.width, row - 6, l.text), l.text, true)) continue;
    }
    Line(p, l.end.x(), l.end.y(), right + 2, row);
  }

  // Outline of the inner surface (row m - 1) and of the outer surface
  // (row 1, drawn one element further out).
  const QColor outline = Rgb(100, 100, 100);
  auto outlinePath = [&](QPoint a, QPoint b, QPoint c) {
    EveryOtherLine(p, outline, a, b);
    EveryOtherLine(p, outline, b, c);
  };
  auto node = [&](int r, int j) -> const CCornerNode& { return nodes[static_cast<std::size_t>(r * K + j)]; };
  {
    const CCornerNode& last = node(m - 1, K - 1);
    const CCornerNode& first = node(m - 1, 0);
    const CCornerNode& c = nodes[static_cast<std::size_t>(cornerNode)];
    outlinePath(QPoint(std::max(X(last.x), leftLimit), Y(last.y)), QPoint(X(c.x), Y(c.y)),
                QPoint(X(first.x), std::min(Y(first.y), b.bottom - 10)));
  }
  {
    const int e = static_cast<int>(h * s);
    const CCornerNode& last = node(1, K - 1);
    const CCornerNode& first = node(1, 0);
    const CCornerNode& c = nodes[static_cast<std::size_t>(corner->OuterCornerNode())];
    outlinePath(QPoint(std::max(X(last.x) + e, leftLimit), Y(last.y) - e), QPoint(X(c.x) + e, Y(c.y) - e),
                QPoint(X(first.x) + e, std::min(Y(first.y) - e, b.bottom - 10)));
  }

  // Layer bars, outermost first.
  const double D = corner->D();
  const double cornerX = nodes[static_cast<std::size_t>(cornerNode)].x;
  double a = 0;
  const int size = static_cast<int>(model.layers.size()) - 2;
  for (int n = size; n >= 1; --n) {
    const double d = model.layers[static_cast<std::size_t>(n)].d;
    const double e = std::min(a + d, cornerX);
    const int y = b.bottom - 45 - 15 * n;
    p.setPen(Solid(kBlack, 2));
    Line(p, X(a), y, X(e), y);
    p.setPen(Dotted(kBlack));
    Line(p, X(e), y, X(D) - 20, y);
    p.setPen(Solid(kBlack));
    Line(p, X(a), y + 4, X(a), y - 5);
    Line(p, X(e), y + 4, X(e), y - 5);
    Put(p, TextBox(p, X(D) - 25, y - 5, QString::number(n)), QString::number(n));
    a += d;
  }
}

// ------------------------------------------------------------ data tip

std::optional<CDiagramRenderer::Values> CDiagramRenderer::ValuesAt(const CDrawing& model, int x) const {
  const std::vector<CLayerRecord>& layers = model.layers;
  const int kind = model.DrawingType();
  if (layers.empty() || kind < CDrawing::KIND_WINTER || kind > CDrawing::KIND_GLASER || !model.IsCalculated())
    return std::nullopt;
  const bool sd = kind == CDrawing::KIND_GLASER;
  const double a = (x - rect_.left() - x0_) * s_;
  if (a < (sd ? -1.5 : -0.5)) return std::nullopt;
  if (a < 0) return Values{layers.front().T1, layers.front().ps1, layers.front().p1};
  double end = 0;
  for (const CLayerRecord& r : layers) {
    const double w = sd ? r.Sd : r.d;
    const double start = end;
    end += w;
    if (end >= a && w > 0) {
      const double t = (a - start) / w;
      return Values{r.T1 + (r.T2 - r.T1) * t, r.ps1 + (r.ps2 - r.ps1) * t, r.p1 + (r.p2 - r.p1) * t};
    }
  }
  return Values{layers.back().T2, layers.back().ps2, layers.back().p2};
}

std::optional<CCornerCalculation::NodeValue> CDiagramRenderer::CornerAt(const CDrawing& model, QPoint point) const {
  const auto corner = model.CornerModel();
  if (s_ < 1e-10 || !corner || !corner->IsBuilt() || model.DrawingType() != CDrawing::KIND_CORNER)
    return std::nullopt;
  const Box b(rect_);
  const double x = (b.right - x0_ - 65 - point.x()) / s_;
  const double y = (b.bottom - 45 - point.y()) / s_;
  return corner->NearestNode(x, y);
}

}  // namespace lamello
