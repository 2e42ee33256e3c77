// The four diagrams as drawn into an image and onto a recording device:
// axes and their labels, record labels, the condensate marker, the
// amounts, hatches, the data tip's lookups, the corner field's colours,
// scale and isolines, and the screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <set>

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestWalls.h"
#include "lamello/LamelloStrings.h"
#include "lamello/draw/CDiagramRenderer.h"
#include "testsupport/Environment.h"

namespace {

using lamello::CDiagramRenderer;
using lamello::CDrawing;
using lamello::test::RecordingDevice;

// A calculated model of a wall in the standard climate, drawing kind.
void Make(CDrawing& model, const std::vector<lamello::test::Layer>& layers, int kind) {
  lamello::test::Fill(model, layers);
  model.SetDrawingType(kind);
  ASSERT_TRUE(model.CalculateWhenNeeded());
  if (kind == CDrawing::KIND_CORNER) {
    ASSERT_TRUE(model.CalculateCorner());
  }
}

RecordingDevice& Record(CDrawing& model, RecordingDevice& device, CDiagramRenderer& renderer,
                        QRect rect = QRect(0, 0, 800, 600)) {
  QPainter painter(&device);
  renderer.Draw(model, painter, rect);
  return device;
}

// The numbers drawn in a colour (axis labels; the legend has words).
std::vector<QString> TextsIn(RecordingDevice& d, QColor colour) {
  static const QRegularExpression number(QStringLiteral("^(-?\\d+|\\[Pa\\])$"));
  std::vector<QString> out;
  for (const auto& t : d.record().texts)
    if (t.colour == colour && number.match(t.text).hasMatch()) out.push_back(t.text);
  return out;
}

TEST(Diagrams, TemperatureTicksFollowTheRange) {
  struct Case {
    double outside;
    std::vector<QString> labels;
  };
  const Case cases[] = {{-10, {"-10", "0", "10", "20"}},            // 30 K: every 10 K
                        {12, {"12", "14", "16", "18", "20"}}};      // 8 K: every 2 K
  for (const Case& c : cases) {
    CDrawing model;
    lamello::test::Fill(model, lamello::test::MasonryWithExternalInsulation());
    model.dewClimate.outsideT = c.outside;
    model.SetDrawingType(CDrawing::KIND_WINTER);
    RecordingDevice device(800, 600);
    CDiagramRenderer renderer;
    Record(model, device, renderer);
    EXPECT_EQ(TextsIn(device, QColor(255, 0, 0)), c.labels) << c.outside;
    // One red tick per label, 4 pixels wide.
    int ticks = 0;
    for (const auto& l : device.record().lines)
      if (l.pen.color() == QColor(255, 0, 0) && l.pen.width() <= 1 && l.line.dy() == 0 && l.line.length() == 4) ++ticks;
    EXPECT_EQ(ticks, static_cast<int>(c.labels.size())) << c.outside;
  }
}

TEST(Diagrams, PressureAxisOfPmax2400) {
  CDrawing model;
  Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_WINTER);
  ASSERT_EQ(model.Pmax(), 2400);
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer);
  std::vector<QString> expected{"[Pa]"};
  for (int v = 200; v <= 2400; v += 200) expected.push_back(QString::number(v));
  EXPECT_EQ(TextsIn(device, QColor(0, 0, 255)), expected);
  // "[Pa]" stands at the height of 0, below the 200 label.
  const auto& texts = device.record().texts;
  auto y = [&](const QString& t) {
    for (const auto& d : texts)
      if (d.text == t) return d.baseline.y();
    return -1.0;
  };
  EXPECT_GT(y("[Pa]"), y("200"));
}

// The pressure axis's labels: at full size every step is written; where
// the axis is short a label that would meet the one below it is left out,
// "[Pa]" at 0 always stays.
TEST(Diagrams, PressureAxisLabelsLeaveOutThoseThatWouldOverlap) {
  const QFontMetrics metrics(CDiagramRenderer::DiagramFont(12));
  struct Case {
    double pmax;
    int span;
    std::size_t all;  // labels with room for every one
  };
  const Case cases[] = {{2400, 258, 13}, {2400, 72, 0}, {2400, 24, 0}, {6000, 90, 0}, {12000, 60, 0}, {2400, 0, 0}};
  for (const Case& c : cases) {
    const auto labels = CDiagramRenderer::PressureAxisLabels(c.pmax, 100, c.span, 5, metrics);
    const std::string at = std::to_string(c.pmax) + " Pa over " + std::to_string(c.span) + " px";
    ASSERT_FALSE(labels.empty()) << at;
    EXPECT_EQ(labels.front().text, QStringLiteral("[Pa]")) << at;
    EXPECT_EQ(labels.front().rect.top(), 100 + c.span - 8) << at;
    if (c.all) {
      EXPECT_EQ(labels.size(), c.all) << at;
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
            << at << ": " << labels[i].text.toStdString() << " / " << labels[j].text.toStdString();
  }
}

// Drawn at the size of the main page's view, the axes' labels of both
// curve diagrams stand apart.
TEST(Diagrams, AxisLabelsOfASmallDiagramDoNotOverlap) {
  for (int kind : {CDrawing::KIND_WINTER, CDrawing::KIND_GLASER})
    for (const QSize size : {QSize(340, 286), QSize(340, 240), QSize(260, 220)}) {
      CDrawing model;
      Make(model, lamello::test::MasonryWithExternalInsulation(), kind);
      RecordingDevice device(size.width(), size.height());
      CDiagramRenderer renderer;
      Record(model, device, renderer, QRect(QPoint(0, 0), size));
      for (const QColor colour : {QColor(0, 0, 255), QColor(255, 0, 0)}) {
        const std::vector<QString> texts = TextsIn(device, colour);
        std::vector<QRectF> boxes;
        for (const auto& t : device.record().texts) {
          if (t.colour != colour || std::find(texts.begin(), texts.end(), t.text) == texts.end()) continue;
          const QFontMetrics m(t.font);
          boxes.emplace_back(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.height());
        }
        ASSERT_GE(boxes.size(), 2u) << kind << " " << size.height();
        for (std::size_t i = 0; i < boxes.size(); ++i)
          for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "kind " << kind << ", " << size.width() << "x"
                                                        << size.height() << ": labels " << i << ", " << j;
      }
    }
}

TEST(Diagrams, RecordsAreLabelledByIndexNeverByName) {
  for (int kind : {CDrawing::KIND_LAYERS, CDrawing::KIND_WINTER, CDrawing::KIND_GLASER}) {
    CDrawing model;
    Make(model, lamello::test::MasonryWithExternalInsulation(), kind);
    RecordingDevice device(800, 600);
    CDiagramRenderer renderer;
    Record(model, device, renderer);
    std::set<QString> all;
    for (const auto& t : device.record().texts) all.insert(t.text);
    for (const char* label : {"1 -->", "2 -->", "3 -->", "4 -->"}) EXPECT_TRUE(all.count(label)) << label << kind;
    EXPECT_FALSE(all.count("5 -->")) << kind;  // the outside surface has none
    for (const auto& layer : lamello::test::MasonryWithExternalInsulation())
      for (const QString& t : all) EXPECT_FALSE(t.contains(QString::fromStdString(layer.name))) << kind;
  }
}

TEST(Diagrams, CondensateMarkerAndAmounts) {
  CDrawing model;
  Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_WINTER);
  model.layers[2].condensate = 0.5;
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer);
  std::vector<double> markers;
  for (const auto& l : device.record().lines)
    if (l.pen.width() == 5 && l.pen.color() == QColor(0, 0, 250)) markers.push_back(l.line.length());
  EXPECT_EQ(markers, std::vector<double>{40});

  const QString dew = QString::fromUtf8("Tauwassermenge: ") +
                      QString::fromStdString(lamello::FormatFixed(model.DewInWall(), 3)) +
                      QString::fromUtf8(" [kg/m²]");
  const QString evaporated = QString::fromUtf8("Verdunstung: ") +
                             QString::fromStdString(lamello::FormatFixed(model.Evaporated(), 3)) +
                             QString::fromUtf8(" [kg/m²]");
  std::set<QString> all;
  for (const auto& t : device.record().texts) all.insert(t.text);
  EXPECT_TRUE(all.count(dew));
  EXPECT_TRUE(all.count(evaporated));
}

// An uninsulated concrete wall whose inside surface lies below the dew
// point: the check hands out no amount, and the legend prints none.
TEST(Diagrams, NoAmountWhereTheInsideSurfaceIsBelowTheDewPoint) {
  CDrawing model;
  Make(model, {{"Gipsputz", 15, 0.70, 10}, {"Beton", 200, 2.0, 80}, {"Kalkzementputz", 20, 1.0, 15}},
       CDrawing::KIND_WINTER);
  ASSERT_TRUE(model.SurfaceCondensation());
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer);
  std::set<QString> all;
  for (const auto& t : device.record().texts) all.insert(t.text);
  EXPECT_TRUE(all.count(QString::fromUtf8("Tauwassermenge: – (Tauwasser an der Oberfläche)")));
  EXPECT_TRUE(all.count(QString::fromUtf8("Verdunstung: –")));
  for (const QString& t : all) EXPECT_FALSE(t.contains(QStringLiteral("0.000"))) << t.toStdString();
}

// The legend, the amounts and the side labels at the size of the main
// page's small diagram and at a full size: no two of them overlap, and
// each lies inside the client.
TEST(Diagrams, LegendAmountsAndSideLabelsFitSmallClients) {
  const std::set<QString> words{QStringLiteral("Temperatur"), QString::fromUtf8("Sättigungsdruck"),
                                QStringLiteral("Partialdruck"), QStringLiteral("innen"), QString::fromUtf8("außen")};
  for (const QSize size : {QSize(800, 600), QSize(340, 270), QSize(260, 220)}) {
    CDrawing model;
    Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_WINTER);
    RecordingDevice device(size.width(), size.height());
    CDiagramRenderer renderer;
    Record(model, device, renderer, QRect(QPoint(0, 0), size));
    std::vector<std::pair<QString, QRectF>> boxes;
    for (const auto& t : device.record().texts) {
      if (!words.count(t.text) && !t.text.startsWith(QStringLiteral("Verdunstung")) &&
          !t.text.startsWith(QStringLiteral("Tauwassermenge")))
        continue;
      const QFontMetrics m(t.font);
      boxes.emplace_back(t.text, QRectF(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text),
                                        m.ascent()));
    }
    ASSERT_EQ(boxes.size(), 7u) << size.width();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_GE(boxes[i].second.left(), 0) << size.width() << ": " << boxes[i].first.toStdString();
      EXPECT_LE(boxes[i].second.right(), size.width()) << size.width() << ": " << boxes[i].first.toStdString();
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
            << size.width() << ": " << boxes[i].first.toStdString() << " / " << boxes[j].first.toStdString();
    }
  }
}

// The record labels of walls whose thin layers stack their labels, in the
// three kinds, at full size, at the size of the single-structure dialog's
// diagram and of the main page's small one: every label lies inside the
// client, none overlaps another, and under the curves none reaches into the
// legend and the amounts.
TEST(Diagrams, StackedRecordLabelsStayInsideSmallClients) {
  using lamello::test::Layer;
  const std::set<QString> words{QStringLiteral("Temperatur"), QString::fromUtf8("Sättigungsdruck"),
                                QStringLiteral("Partialdruck")};
  const std::vector<Layer> thin = {{"Putz", 5, 0.7, 10},       {"Gipsplatte", 12.5, 0.25, 8},
                                   {"Folie", 0.2, 0, 0, 20},    {"Gipsplatte", 12.5, 0.25, 8},
                                   {"Mineralwolle", 200, 0.04, 1}, {"Holzfaser", 6, 0.05, 5}};
  for (const auto& layers : {lamello::test::TimberFrameWithRetarder(), thin})
    for (int kind : {CDrawing::KIND_LAYERS, CDrawing::KIND_WINTER, CDrawing::KIND_GLASER})
      for (const QSize size : {QSize(800, 600), QSize(420, 340), QSize(340, 270), QSize(260, 220)}) {
        const std::string at = std::to_string(layers.size()) + " layers, kind " + std::to_string(kind) + ", " +
                               std::to_string(size.width()) + "x" + std::to_string(size.height());
        CDrawing model;
        Make(model, layers, kind);
        RecordingDevice device(size.width(), size.height());
        CDiagramRenderer renderer;
        Record(model, device, renderer, QRect(QPoint(0, 0), size));
        // Whole lines (with the descent) must lie inside; for overlaps the
        // glyphs count (digits and arrows stay above the baseline).
        std::vector<QRectF> lines, glyphs, legend;
        for (const auto& t : device.record().texts) {
          const QFontMetrics m(t.font);
          const QRectF glyph(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.ascent());
          if (t.text.endsWith(QStringLiteral(" -->"))) {
            glyphs.push_back(glyph);
            lines.push_back(QRectF(glyph.topLeft(), QSizeF(glyph.width(), m.height())));
          } else if (words.count(t.text) || t.text.contains(QStringLiteral("[kg/m"))) {
            legend.push_back(glyph);
          }
        }
        ASSERT_EQ(lines.size(), layers.size()) << at;
        ASSERT_EQ(legend.size(), kind == CDrawing::KIND_LAYERS ? 0u : 5u) << at;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(lines[i])) << at << ": label " << i + 1;
          for (std::size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_FALSE(glyphs[i].intersects(glyphs[j])) << at << ": labels " << i + 1 << ", " << j + 1;
          for (const QRectF& other : legend) EXPECT_FALSE(glyphs[i].intersects(other)) << at << ": label " << i + 1;
        }
      }
}

// The Sd texts above the layers of a Glaser diagram whose thin layers lie
// side by side: no two overlap, and the thick layers keep theirs.
TEST(Diagrams, SdTextsOfThinLayersDoNotOverlap) {
  const std::vector<lamello::test::Layer> layers = {{"Gipsplatte", 12.5, 0.25, 8},
                                                    {"Mineralwolle", 60, 0.048, 1},
                                                    {"Vollziegel", 240, 0.81, 3},
                                                    {"Putz", 20, 1.0, 15}};
  CDrawing model;
  Make(model, layers, CDrawing::KIND_GLASER);
  RecordingDevice device(700, 380);
  CDiagramRenderer renderer;
  Record(model, device, renderer, QRect(0, 0, 700, 380));
  std::vector<QRectF> sd;
  for (const auto& t : device.record().texts)
    if (t.text.endsWith(QStringLiteral(" m")) && !t.text.contains(QLatin1Char('['))) {
      const QFontMetrics m(t.font);
      sd.push_back(QRectF(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.ascent()));
    }
  ASSERT_GE(sd.size(), 2u);
  for (std::size_t i = 0; i < sd.size(); ++i)
    for (std::size_t j = i + 1; j < sd.size(); ++j) EXPECT_FALSE(sd[i].intersects(sd[j])) << i << ", " << j;
  // The condensation marker (the only line five wide) stays below the Sd
  // texts and their dimension lines.
  double lowestText = 0;
  for (const QRectF& r : sd) lowestText = std::max(lowestText, r.bottom());
  int markers = 0;
  for (const auto& l : device.record().lines)
    if (l.pen.widthF() == 5) {
      ++markers;
      EXPECT_GT(std::min(l.line.y1(), l.line.y2()), lowestText + 5);
    }
  EXPECT_EQ(markers, 1);
}

TEST(Diagrams, MasonryHatchInTheLayerDiagram) {
  auto layers = lamello::test::MasonryWithExternalInsulation();
  layers[1].kind = 3;  // the sand-lime brick: masonry
  CDrawing model;
  Make(model, layers, CDrawing::KIND_LAYERS);
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::white);
  CDiagramRenderer renderer;
  {
    QPainter painter(&image);
    renderer.Draw(model, painter, image.rect());
  }
  // Record 2 runs from the end of records 0 and 1.
  const double s = renderer.scale();
  const int left = renderer.rect().left() + renderer.xOffset();
  const int xa = left + static_cast<int>((model.layers[0].d + model.layers[1].d) / s);
  const int xb = left + static_cast<int>((model.layers[0].d + model.layers[1].d + model.layers[2].d) / s);
  const int bandTop = renderer.rect().top() + 30;
  const QRgb grey = qRgb(150, 150, 150);
  auto greyRow = [&](int y) {
    int n = 0;
    for (int x = xa + 4; x < xb - 4; ++x) n += image.pixel(x, y) == grey;
    return n;
  };
  const int inner = xb - xa - 8;
  ASSERT_GT(inner, 40);
  // The double bed lines of a course (rows 0 and 2), plain brick between.
  EXPECT_EQ(greyRow(bandTop), inner);
  EXPECT_EQ(greyRow(bandTop + 2), inner);
  EXPECT_LT(greyRow(bandTop + 1), inner / 4);
  EXPECT_EQ(greyRow(bandTop + 25), inner);
  // The plaster beside it (Kind 0) carries dots only.
  const int px0 = left + static_cast<int>(model.layers[0].d / s) + 2;
  int dots = 0;
  for (int y = bandTop; y < bandTop + 30; ++y) dots += image.pixel(px0, y) == grey || image.pixel(px0 + 1, y) == grey;
  EXPECT_GT(dots, 5);
}

TEST(Diagrams, LookupForTheDataTip) {
  CDrawing model;
  Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_WINTER);
  RecordingDevice device(3000, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer, QRect(0, 0, 3000, 600));
  const double s = renderer.scale();
  ASSERT_LT(s, 0.5);
  const int origin = renderer.rect().left() + renderer.xOffset();
  EXPECT_FALSE(renderer.ValuesAt(model, origin - 2));  // a below -0.5
  const auto before = renderer.ValuesAt(model, origin - 1);  // -0.5 < a < 0
  ASSERT_TRUE(before);
  EXPECT_EQ(before->T, model.layers[0].T1);
  EXPECT_EQ(before->p, model.layers[0].p1);

  // Mid-layer: between the faces of record 2, its mean at the middle.
  const auto& r = model.layers[2];
  const double start = model.layers[0].d + model.layers[1].d;
  const int mid = origin + static_cast<int>((start + r.d / 2) / s);
  const auto inside = renderer.ValuesAt(model, mid);
  ASSERT_TRUE(inside);
  const double t = ((mid - origin) * s - start) / r.d;
  EXPECT_NEAR(inside->T, r.T1 + (r.T2 - r.T1) * t, 1e-9);
  EXPECT_NEAR(inside->T, (r.T1 + r.T2) / 2, std::fabs(r.T2 - r.T1) * s / r.d + 1e-9);
  EXPECT_NEAR(inside->ps, (r.ps1 + r.ps2) / 2, std::fabs(r.ps2 - r.ps1) * s / r.d + 1e-9);

  const auto past = renderer.ValuesAt(model, 2999);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->T, model.layers.back().T2);
  EXPECT_EQ(past->ps, model.layers.back().ps2);
  EXPECT_EQ(past->p, model.layers.back().p2);
}

// Without any Sd, or without width, no record is drawn (the scale would
// divide by zero): no record label and no curve.
TEST(Diagrams, NoSdOrNoWidthDrawsTheFrameOnly) {
  struct Case {
    int kind;
    int width;
    bool clearSd;
  };
  for (const Case c : {Case{CDrawing::KIND_GLASER, 800, true}, Case{CDrawing::KIND_WINTER, 0, false},
                       Case{CDrawing::KIND_LAYERS, 0, false}, Case{CDrawing::KIND_GLASER, 0, false}}) {
    CDrawing model;
    Make(model, lamello::test::MasonryWithExternalInsulation(), c.kind);
    if (c.clearSd)
      for (auto& r : model.layers) r.Sd = 0;
    RecordingDevice device(800, 600);
    CDiagramRenderer renderer;
    Record(model, device, renderer, QRect(0, 0, c.width, 600));
    for (const auto& t : device.record().texts) EXPECT_FALSE(t.text.endsWith("-->")) << c.kind << " " << c.width;
    for (const auto& l : device.record().lines)  // the legend's lines only
      if (l.pen.width() == 2) {
        EXPECT_EQ(l.line.length(), 15) << c.kind << " " << c.width;
      }
  }
}

// ------------------------------------------------------------- corner

QColor PartColour(double T, double tMin, double tMax, bool colour) {
  const double R = tMax - tMin;
  if (!colour) {
    const int g = static_cast<int>(255 * std::max(0.0, 1 - (T - tMin) / R * 0.4));
    return QColor(g, g, g);
  }
  return QColor(static_cast<int>(255 * std::max(0.0, 1 - (tMax - T) / R * 1.8)),
                static_cast<int>(255 * std::max(0.0, 1 - std::fabs(R / 2 + tMin - T) / R * 2.2)),
                static_cast<int>(255 * std::max(0.0, 1 - (T - tMin) / R * 1.8)));
}

// Drawn large enough that every node square is at least 4 pixels wide;
// its inner pixels are its own (a neighbour reaches one pixel into it).
TEST(CornerDiagram, NodeColoursFollowTheirTemperature) {
  CDrawing model;
  Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_CORNER);
  const int W = 2400, H = 1800;
  for (bool colour : {true, false}) {
    model.colorSwitch = colour;
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDiagramRenderer renderer;
    {
      QPainter painter(&image);
      ASSERT_EQ(renderer.Draw(model, painter, image.rect()), CDiagramRenderer::Result::Drawn);
    }
    const auto corner = model.CornerModel();
    const double s = renderer.scale(), hs = corner->H() * s;
    ASSERT_GE(hs, 4.0);
    int checked = 0, equal = 0;
    const int K = corner->K();
    for (int r = 1; r < corner->M(); r += 3)
      for (int j = 0; j < K; j += K / 40) {
        const auto& n = corner->Nodes()[static_cast<std::size_t>(r * K + j)];
        // The corner stands in the middle: moved left by the offset.
        const int x = static_cast<int>(std::floor(W - renderer.xOffset() - 65 - n.x * s));
        const int y = static_cast<int>(std::floor(H - 45 - n.y * s));
        if (x < 20 || y > H - 10) continue;
        ++checked;
        // The scale spans the check's -5 / 20 degC.
        equal += QColor(image.pixel(x + 2, y - 2)) == PartColour(n.T, -5, 20, colour);
      }
    ASSERT_GT(checked, 30);
    // The isolines and the outline cover a few nodes.
    EXPECT_GT(equal, checked * 9 / 10) << colour;
  }
}

TEST(CornerDiagram, ScaleEveryFiveKelvinAndSixIsolines) {
  CDrawing model;
  Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_CORNER);
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer);
  EXPECT_EQ(TextsIn(device, QColor(55, 55, 55)), (std::vector<QString>{"-5", "0", "5", "10", "15", "20"}));
  const QRegularExpression isoline(QString::fromUtf8("^-?\\d+°C$"));
  int labels = 0;
  for (const auto& t : device.record().texts) labels += isoline.match(t.text).hasMatch();
  EXPECT_EQ(labels, 6);
  // The corner temperature with its leader line.
  const QString corner = QString::fromStdString(lamello::FormatFixed(model.CornerTemperatureValue(), 1)) +
                         QString::fromUtf8("°C");
  bool found = false;
  for (const auto& t : device.record().texts) found |= t.text == corner;
  EXPECT_TRUE(found) << corner.toStdString();
}

// The corner is drawn under the conditions of the check whatever the
// element's Rsi and the drawing's climate, and the drawing names them: its
// corner temperature is the report's θsi = -5 + 25 f_Rsi, its inside surface
// the plane wall's 20 - 25 · 0.25 / (0.25 + R + Rse), and its scale runs
// from -5 to 20 °C. Walls: an old solid brick wall with Rsi 0.13 in the
// standard climate and in -15 / 22 °C, the insulated masonry, inside
// insulation.
TEST(CornerDiagram, DrawsTheCornerUnderTheConditionsItNames) {
  struct Case {
    std::vector<lamello::test::Layer> layers;
    double rsi, outside, inside;
  } cases[] = {
      {{{"Vollziegel", 240, 0.6, 10}}, 0.13, -10, 20},
      {{{"Vollziegel", 240, 0.6, 10}}, 0.13, -15, 22},
      {lamello::test::MasonryWithExternalInsulation(), 0.25, -10, 20},
      {lamello::test::InsideInsulationWithoutRetarder(), 0.13, -10, 20},
  };
  const QString celsius = QString::fromUtf8("°C");
  for (const Case& c : cases) {
    CDrawing model;
    lamello::test::Fill(model, c.layers, c.rsi, 0.04);
    model.dewClimate.outsideT = c.outside;
    model.dewClimate.insideT = c.inside;
    model.SetDrawingType(CDrawing::KIND_CORNER);
    ASSERT_TRUE(model.CalculateWhenNeeded());
    ASSERT_TRUE(model.CalculateCorner());
    RecordingDevice device(800, 600);
    CDiagramRenderer renderer;
    Record(model, device, renderer);
    std::set<QString> texts;
    for (const auto& t : device.record().texts) texts.insert(t.text);
    double R = 0;
    for (const auto& l : c.layers) R += l.d * 0.001 / l.lambda;
    const double f = model.CornerTemperatureFactor();
    const QString corner = QString::fromStdString(lamello::FormatFixed(-5 + 25 * f, 1)) + celsius;
    const QString surface = QString::fromStdString(lamello::FormatFixed(20 - 25 * 0.25 / (0.25 + R + 0.04), 1)) + celsius;
    SCOPED_TRACE(corner.toStdString() + " " + surface.toStdString());
    EXPECT_TRUE(texts.count(corner));
    EXPECT_TRUE(texts.count(surface));
    EXPECT_TRUE(texts.count(QString::fromUtf8("DIN 4108-2: Rsi = 0.25 m²K/W, θi = 20 °C, θe = -5 °C")));
    EXPECT_EQ(TextsIn(device, QColor(55, 55, 55)), (std::vector<QString>{"-5", "0", "5", "10", "15", "20"}));
  }
}

// The isoline labels of close lines are stacked: no two texts of the
// diagram overlap, and each isoline label has a lead line reaching the end
// of its text. Cases: the wall of the screenshot, and a small client where
// the lines' ends come closer together.
TEST(CornerDiagram, IsolineLabelsNeitherOverlapNorLoseTheirLeadLines) {
  const QRegularExpression isoline(QString::fromUtf8("^-?\\d+°C$"));
  for (const QSize size : {QSize(800, 600), QSize(500, 380)}) {
    CDrawing model;
    Make(model, lamello::test::MasonryWithExternalInsulation(), CDrawing::KIND_CORNER);
    RecordingDevice device(size.width(), size.height());
    CDiagramRenderer renderer;
    Record(model, device, renderer, QRect(QPoint(0, 0), size));
    const auto& texts = device.record().texts;
    // Each text measured in the font it was drawn in (a result may be set
    // smaller to find room).
    std::vector<QRectF> boxes;
    for (const auto& t : texts) {
      const QFontMetrics m(t.font);
      boxes.push_back(QRectF(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.ascent()));
    }
    int labels = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(boxes[i].intersects(boxes[j]))
            << size.width() << ": " << texts[i].text.toStdString() << " / " << texts[j].text.toStdString();
      if (!isoline.match(texts[i].text).hasMatch()) continue;
      ++labels;
      EXPECT_GE(boxes[i].left(), 0) << texts[i].text.toStdString();
      // The lead line ends 2 px right of the text, 6 px below its top.
      const QPointF tip(boxes[i].right() + 2, boxes[i].top() + 6);
      bool lead = false;
      for (const auto& l : device.record().lines)
        lead |= l.pen.color() == QColor(0, 0, 0) &&
                ((l.line.p1() - tip).manhattanLength() <= 1.5 || (l.line.p2() - tip).manhattanLength() <= 1.5);
      EXPECT_TRUE(lead) << size.width() << ": " << texts[i].text.toStdString();
    }
    EXPECT_EQ(labels, 6) << size.width();
  }
}

// A drawing climate without a temperature difference does not touch the
// corner, which is drawn under the check's conditions with their scale.
TEST(CornerDiagram, DrawingClimateWithoutDifferenceKeepsTheCornersScale) {
  CDrawing model;
  lamello::test::Fill(model, lamello::test::MasonryWithExternalInsulation());
  model.dewClimate.outsideT = model.dewClimate.insideT;
  model.SetDrawingType(CDrawing::KIND_CORNER);
  ASSERT_TRUE(model.CalculateWhenNeeded());
  ASSERT_TRUE(model.CalculateCorner());
  ASSERT_EQ(model.Tmax(), model.Tmin());
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  Record(model, device, renderer);
  EXPECT_EQ(TextsIn(device, QColor(55, 55, 55)), (std::vector<QString>{"-5", "0", "5", "10", "15", "20"}));
}

TEST(CornerDiagram, UnrelaxedModelIsNeverRelaxedByTheRenderer) {
  CDrawing model;
  lamello::test::Fill(model, lamello::test::MasonryWithExternalInsulation());
  model.SetDrawingType(CDrawing::KIND_CORNER);
  RecordingDevice device(800, 600);
  CDiagramRenderer renderer;
  QPainter painter(&device);
  EXPECT_EQ(renderer.Draw(model, painter, QRect(0, 0, 800, 600)), CDiagramRenderer::Result::NeedsCorner);
  painter.end();
  EXPECT_EQ(model.CornerModel(), nullptr);
  ASSERT_EQ(device.record().texts.size(), 1u);
  EXPECT_EQ(device.record().texts[0].text, "building model...");
}

// Pictures for a person to look at, and what a person would look for in
// them.
TEST(Diagrams, Screenshots) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  auto layers = lamello::test::MasonryWithExternalInsulation();
  for (auto [layer, hatch] : {std::pair{0, 1}, {1, 3}, {2, 4}, {3, 1}}) layers[layer].kind = hatch;
  for (int kind : {0, 1, 3, 4}) {
    CDrawing model;
    Make(model, layers, kind);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDiagramRenderer renderer;
    {
      QPainter painter(&image);
      renderer.Draw(model, painter, image.rect());
    }
    const QString file = folder + QString("/lamello-kind%1.png").arg(kind);
    ASSERT_TRUE(image.save(file));
    // What a person looks for in the picture: every text whole inside it.
    RecordingDevice device(800, 600);
    for (const auto& t : Record(model, device, renderer).record().texts) {
      const QFontMetricsF m(t.font);
      const QRectF box(t.baseline.x(), t.baseline.y() - m.ascent(), m.horizontalAdvance(t.text), m.height());
      EXPECT_TRUE(QRectF(image.rect()).contains(box)) << kind << ": " << t.text.toStdString();
    }
  }
}

}  // namespace
