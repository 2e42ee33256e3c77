// Draws the wall model's current diagram with QPainter on any paint device
// (the control's widget, an image, a printer): kind 0 the proportional
// layer diagram, kind 1 temperature and vapour pressures over the
// thickness, kind 3 the Glaser diagram over Sd, kind 4 the corner
// temperature field. It keeps the scale and rectangle of its last drawing
// and answers from them what lies under the mouse (the data tip).
//
// Kind 4 needs a relaxed corner model. The renderer never relaxes it: a
// model without one gets the background and "building model..." and the
// answer NeedsCorner, so that the caller runs CDrawing::CalculateCorner
// outside the paint and draws again.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lamello/CDrawing.h"

class QFontMetrics;
class QPainter;

namespace lamello {

class CDiagramRenderer {
 public:
  enum class Result { Nothing, Drawn, NeedsCorner };

  // Values of a point of kinds 1 to 3: temperature, saturation and partial
  // pressure.
  struct Values {
    double T = 0, ps = 0, p = 0;
  };

  CDiagramRenderer();

  // Draws the model's kind into rect (calculating the model when needed).
  // Nothing: no record, kind none or a failed calculation (only the
  // background, or nothing at all after a failed calculation).
  Result Draw(CDrawing& model, QPainter& painter, const QRect& rect);
  // Whether kind 4 of the model can be drawn without relaxing first.
  static bool CornerReady(const CDrawing& model);

  // The relaxation's display: the background with "building model...",
  // and the share done as a bar at the bottom.
  void DrawBuilding(QPainter& painter, const QRect& rect) const;
  void DrawProgress(QPainter& painter, const QRect& rect, double percent) const;

  // Data tip: the values at window x (kinds 1 to 3) and the nearest corner
  // node to a window point (kind 4), from the last drawing.
  std::optional<Values> ValuesAt(const CDrawing& model, int x) const;
  std::optional<CCornerCalculation::NodeValue> CornerAt(const CDrawing& model, QPoint point) const;

  // The colour of a node at T in a field from tMin to tMax.
  static QColor FieldColor(double T, double tMin, double tMax, bool colour);

  // The last drawing's scale (mm or m of Sd per pixel in kinds 0 to 3,
  // pixels per mm in kind 4), x offset and rectangle. The offset is where
  // the wall starts right of the rectangle's left edge (kinds 0 to 3: the
  // axes' room, more where the wall is centred in a wide drawing), and in
  // kind 4 how far the corner moved left to stand in the middle.
  double scale() const { return s_; }
  int xOffset() const { return x0_; }
  QRect rect() const { return rect_; }

  // The diagram font ("Arial" metrics) of a pixel height.
  static QFont DiagramFont(int pixelHeight);

  // An axis label: its text and the rectangle it is written in.
  struct AxisLabel {
    QString text;
    QRect rect;
  };
  // Labels of an axis given from the bottom up, less those that would
  // overlap the last one kept (the axis keeps all its ticks).
  static std::vector<AxisLabel> WithoutOverlaps(const std::vector<AxisLabel>& fromBottom);
  // The pressure axis's labels, "[Pa]" at 0 and the values up to Pmax
  // every 200, 500 or 1000 Pa, in a font of metrics: 0 at top + span,
  // Pmax at top, each label's top left corner at (x, its height - 8).
  // Labels that would overlap one below are left out.
  static std::vector<AxisLabel> PressureAxisLabels(double Pmax, int top, int span, int x,
                                                   const QFontMetrics& metrics);

  // Every text of the last drawing with the box it was written in (its
  // advance wide, a line high). A text is written only where its box lies
  // inside the drawing, meets no box written before it and crosses no
  // dimension tick, nor, for the labels that must stay off them, the field
  // and the scale bar of the corner diagram: labels that find no free
  // place are left out, results never (see PutResult).
  const std::vector<AxisLabel>& Labels() const { return labels_; }
  // The corner diagram's filled parts (the field and the scale bar) in the
  // last drawing.
  const std::vector<QRect>& Fill() const { return fill_; }

 private:
  struct Box;
  // A text's box with its top left corner at (x, top) in the painter's font.
  static QRect TextBox(const QPainter& painter, int x, int top, const QString& text);
  // Whether box lies inside the drawing and meets no written text (nor,
  // with avoidFill, any rectangle of fill_); with a gap, it also keeps that
  // many pixels left and right of every written text, so that two texts in
  // a row do not read as one.
  bool Free(const QRect& box, bool avoidFill = false, int gap = 0) const;
  // Writes text in box when it is free; false (nothing written) otherwise.
  bool Put(QPainter& painter, const QRect& box, const QString& text, bool avoidFill = false, int gap = 0);
  // Writes text at the first free box of the candidates' top left corners
  // (boxes a line high, or height high when given).
  std::optional<QRect> PutFirst(QPainter& painter, const std::vector<QPoint>& corners, const QString& text,
                                bool avoidFill = false, int gap = 0, int height = 0);
  // Writes a result (a value the reader needs, never left out) at the first
  // free box of its places, computed for the font in force; where none is
  // free, at the free box nearest to its first place (moved: told through
  // moved, so that the caller draws a leader), then at its places in
  // smaller fonts (down to 7 px), then at the nearest free box in the
  // smallest font, at last also on the field. Only a drawing smaller than
  // the text in the smallest font goes without it.
  std::optional<QRect> PutResult(QPainter& painter,
                                 const std::function<std::vector<QPoint>(const QFontMetrics&)>& corners,
                                 const QString& text, bool avoidFill, bool* moved = nullptr);
  void DrawLegend(CDrawing& model, QPainter& painter, const Box& b);
  void DrawLayers(CDrawing& model, QPainter& painter, const QRect& client);
  void DrawCorner(CDrawing& model, QPainter& painter, const QRect& client);

  double s_ = 0;
  int x0_ = 0;
  int kind_ = CDrawing::KIND_NONE;
  QRect rect_;
  QRect bounds_;
  std::vector<AxisLabel> labels_;
  std::vector<QRect> fill_;
  // The dimension lines' ticks: no text is written across one.
  std::vector<QRect> ticks_;
};

}  // namespace lamello
