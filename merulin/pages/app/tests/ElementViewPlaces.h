// What the element view shows in one drawing kind at each place that draws
// the shown element: the main page, its zoom dialog ("Vergrößern") and the
// comparison page, read from the controls themselves (what the wall
// diagram control holds and draws, whether the 3D control is there, the
// view's text, the output commands that are on, "Feuchteschutz").
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "guikit/CBlinkStatic.h"
#include "guikit/CXTabCtrl.h"
#include "hmqt/ControlHost.h"
#include "lamello.h"
#include "pages/CInfoWnd.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "pages/CZoomDlg.h"
#include "tabulo.h"

namespace merulin::test {

// The rows of a list control as it shows them (its copy to the clipboard:
// the header, then one line per row, cells apart by TAB), each row as the
// cells under the headers; empty without the control.
inline std::vector<std::map<QString, QString>> ListRowsShown(hmqt::ControlHost* host) {
  std::vector<std::map<QString, QString>> rows;
  BOOL copied = FALSE;
  if (!host || !host->dispatch() || FAILED(_DTabuloClient(host->dispatch()).CopyToClipboard(FALSE, &copied)) ||
      !copied)
    return rows;
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  if (lines.isEmpty()) return rows;
  const QStringList headers = lines.front().split('\t');
  for (qsizetype l = 1; l < lines.size(); ++l) {
    const QStringList cells = lines[l].split('\t');
    std::map<QString, QString>& row = rows.emplace_back();
    for (qsizetype c = 0; c < headers.size() && c < cells.size(); ++c) row[headers[c]] = cells[c];
  }
  return rows;
}

// What the wall diagram control of a host draws, "" for nothing (no host,
// no control, or a control without layers whose picture is blank inside its
// frame); else what it holds and draws.
inline std::string DiagramDraws(hmqt::ControlHost* host) {
  if (!host || !host->dispatch()) return "";
  SHORT size = -1;
  _DLamelloClient(host->dispatch()).get_Size(&size);
  const QImage image = host->grab().toImage();
  int marks = 0;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++marks;
  if (size == 0 && marks == 0) return "";
  return "Size " + std::to_string(size) + ", " + std::to_string(marks) + " marked pixels";
}

// Whether a picture of the wall diagram holds its curves: the temperature
// line is drawn in pure red, the saturation pressure in pure blue, which
// neither the layers' hatches nor the texts use.
inline bool HoldsCurves(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (const QColor c = picture.pixelColor(x, y); c == QColor(255, 0, 0) || c == QColor(0, 0, 255)) return true;
  return false;
}

// What the wall diagram control of a host is set to draw, read from its
// draw flags ("layers" the layers alone, "moisture" the proportional
// drawing with the moisture curves and amounts, "glaser", "corner"), with
// ", curves" where its picture holds curves; "" without a control.
inline std::string DiagramDrawing(hmqt::ControlHost* host) {
  if (!host || !host->dispatch()) return "";
  _DLamelloClient c(host->dispatch());
  BOOL layers = FALSE, moisture = FALSE, glaser = FALSE, corner = FALSE;
  c.get_NotDrawSteamDiffusion(&layers);
  c.get_WinterDrawSteamDiffusion(&moisture);
  c.get_DrawGlaser(&glaser);
  c.get_CornerTemperature(&corner);
  std::string drawing = layers     ? "layers"
                        : moisture ? "moisture"
                        : glaser   ? "glaser"
                        : corner   ? "corner"
                                   : "none";
  if (HoldsCurves(host->grab().toImage())) drawing += ", curves";
  return drawing;
}

// One place's view: its text where the view shows it instead of a drawing
// ("" where the drawing is shown), what it draws (the wall diagram as
// DiagramDraws reads it, "3D" for a 3D control, "" for nothing) and how
// (DiagramDrawing; "" for the 3D control), the output commands that are on
// ("994 936 937 " for all; the comparison has none), its "Feuchteschutz"
// field (the comparison has none) and whether the field's text fits its
// width at the field's font (shows whole).
struct PlaceShown {
  const char* place;
  std::string text, draws, outputs;
  QString moisture;
  std::string drawing;
  bool moistureWhole = true;
};

namespace detail {
inline std::string Outputs(QWidget& owner) {
  std::string on;
  for (int output : {994, 936, 937})
    if (auto* button = owner.findChild<QWidget*>(QString::number(output)); button && button->isEnabled())
      on += std::to_string(output) + " ";
  return on;
}
inline std::string Text(QTextEdit* placeholder) {
  return placeholder && !placeholder->isHidden() ? placeholder->toPlainText().toStdString() : "";
}
inline bool Whole(const QLabel& field) {
  return field.fontMetrics().horizontalAdvance(field.text()) <= field.contentsRect().width();
}
inline std::string Draws(hmqt::ControlHost* host, bool stereon) {
  if (stereon) return host && host->dispatch() ? "3D" : "";
  return DiagramDraws(host);
}
}  // namespace detail

// The element shown on the main page in that drawing kind (1 to 4) at the
// main page, in its zoom dialog (through "Vergrößern"; `other` answers it)
// and on the comparison page (its left side, the active element; the page
// is shown for it, then the main page again).
inline std::vector<PlaceShown> ShowInEveryPlace(CVokFormMainDlg& page, CVokView& view,
                                                std::function<int(QDialog&)>& other, int kind) {
  const bool stereon = kind == 4;
  const QString control = stereon ? "104" : "103";
  std::vector<PlaceShown> shown;
  page.SetView(kind);
  auto* mainHost = page.findChild<hmqt::ControlHost*>(control);
  shown.push_back({"main page", detail::Text(page.Control<QTextEdit>(1006)), detail::Draws(mainHost, stereon),
                   detail::Outputs(page), page.Control<guikit::CBlinkStatic>(1012)->text(),
                   stereon ? "" : DiagramDrawing(mainHost), detail::Whole(*page.Control<guikit::CBlinkStatic>(1012))});

  PlaceShown zoomed{"zoom", "", "not opened", "", "", ""};
  other = [&](QDialog& d) {
    if (auto* zoom = dynamic_cast<CZoomDlg*>(&d)) {
      zoom->show();
      zoom->SetView(kind);
      zoomed.text = detail::Text(zoom->Control<QTextEdit>(1006));
      auto* zoomHost = zoom->findChild<hmqt::ControlHost*>(control);
      zoomed.draws = detail::Draws(zoomHost, stereon);
      zoomed.drawing = stereon ? "" : DiagramDrawing(zoomHost);
      zoomed.outputs = detail::Outputs(*zoom);
      zoomed.moisture = zoom->Control<guikit::CBlinkStatic>(1012)->text();
      zoomed.moistureWhole = detail::Whole(*zoom->Control<guikit::CBlinkStatic>(1012));
    }
    return int(QDialog::Rejected);
  };
  page.Control<QPushButton>(1525)->click();
  other = nullptr;
  shown.push_back(zoomed);

  PlaceShown compared{"comparison", "", "no page", "", "", ""};
  if (auto* compare = dynamic_cast<CVokFormCompareDlg*>(view.PageWidget(1))) {
    view.Tabs()->SelectTab(1);
    QApplication::processEvents();
    const int commands[] = {32785, 32786, 32787, 32792};
    compare->ChooseView(commands[kind - 1]);
    compared.text = detail::Text(compare->Control<QTextEdit>(1042));
    const bool taken = compare->ViewType() == kind && compare->Side(true);
    compared.draws = taken ? detail::Draws(compare->Side(true)->Host().Host(), stereon) : "view kind not taken";
    if (taken && !stereon) compared.drawing = DiagramDrawing(compare->Side(true)->Host().Host());
    view.Tabs()->SelectTab(0);
    QApplication::processEvents();
  }
  shown.push_back(compared);
  return shown;
}

}  // namespace merulin::test
