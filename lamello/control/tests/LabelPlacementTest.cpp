// Where the diagrams put their texts: for walls whose thin layers lie side
// by side and a corner whose isolines come close, in every kind and at the
// sizes the program draws them (the main page, the zoom dialog, a print
// and a small client), no two text boxes meet, every box lies inside the
// drawing, and the corner's temperature labels stay off its field. The
// pictures are written for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>
#include <vector>

#include "TestWalls.h"
#include "lamello/draw/CDiagramRenderer.h"
#include "testsupport/Environment.h"

namespace {

using lamello::CDiagramRenderer;
using lamello::CDrawing;
using lamello::test::Layer;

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

std::string At(const Wall& wall, int kind, QSize size) {
  return std::string(wall.name) + ", kind " + std::to_string(kind) + ", " + std::to_string(size.width()) + "x" +
         std::to_string(size.height());
}

TEST(LabelPlacement, TextsNeitherMeetNorLeaveTheDrawingNorLieOnTheField) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  // The main page's diagram, the zoom dialog's, a print-like one, a small
  // one, the exported pictures'.
  const QSize sizes[] = {{340, 286}, {702, 379}, {800, 600}, {260, 220}, {760, 460}};
  for (const Wall& wall : Walls())
    for (int kind : {CDrawing::KIND_LAYERS, CDrawing::KIND_WINTER, CDrawing::KIND_GLASER, CDrawing::KIND_CORNER})
      for (const QSize size : sizes) {
        const std::string at = At(wall, kind, size);
        CDrawing model;
        lamello::test::Fill(model, wall.layers);
        model.SetDrawingType(kind);
        ASSERT_TRUE(model.CalculateWhenNeeded()) << at;
        if (kind == CDrawing::KIND_CORNER) {
          ASSERT_TRUE(model.CalculateCorner()) << at;
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDiagramRenderer renderer;
        {
          QPainter painter(&image);
          ASSERT_EQ(renderer.Draw(model, painter, image.rect()), CDiagramRenderer::Result::Drawn) << at;
        }
        image.save(folder + QString::fromStdString("/labels-" + std::string(wall.name) + "-kind" +
                                                   std::to_string(kind) + "-" + std::to_string(size.width()) +
                                                   ".png"));
        const auto& labels = renderer.Labels();
        ASSERT_FALSE(labels.empty()) << at;
        for (std::size_t i = 0; i < labels.size(); ++i) {
          EXPECT_TRUE(image.rect().contains(labels[i].rect)) << at << ": " << labels[i].text.toStdString();
          const bool sd = labels[i].text.endsWith(QStringLiteral(" m"));
          for (std::size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
                << at << ": " << labels[i].text.toStdString() << " / " << labels[j].text.toStdString();
            // Two Sd texts side by side keep a gap: touching, they read as one.
            if (sd && labels[j].text.endsWith(QStringLiteral(" m"))) {
              EXPECT_FALSE(labels[i].rect.adjusted(-4, 0, 4, 0).intersects(labels[j].rect))
                  << at << ": " << labels[i].text.toStdString() << " / " << labels[j].text.toStdString();
            }
          }
          if (kind != CDrawing::KIND_CORNER || !labels[i].text.endsWith(QString::fromUtf8("°C"))) continue;
          for (const QRect& fill : renderer.Fill()) {
            EXPECT_FALSE(labels[i].rect.intersects(fill)) << at << ": " << labels[i].text.toStdString();
          }
        }
        // What a reader needs stays: the Sd of the thick layers, the
        // surface temperatures and (with room) every isoline.
        auto count = [&](const QString& suffix) {
          int n = 0;
          for (const auto& l : labels) n += l.text.endsWith(suffix);
          return n;
        };
        if (kind == CDrawing::KIND_GLASER) {
          EXPECT_GE(count(QStringLiteral(" m")), 2) << at;
        }
        if (kind == CDrawing::KIND_CORNER) {
          EXPECT_GE(count(QString::fromUtf8("°C")), size.width() >= 700 ? 8 : 2) << at;
        }
      }
}

}  // namespace
