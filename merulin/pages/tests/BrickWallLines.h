// The inside-insulated brick wall (plasterboard, mineral wool, brick,
// render) pasted into the layer editing's real page as layer clipboard
// lines: group, material, thickness in m, λ, µ1, µ2, density, Sd,
// hatching, texture, main mark.
#pragma once

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "guikit/CResizeDialog.h"
#include "layers/CWallstructureLayerDlg.h"

namespace pagestest {

struct BrickLayer {
  const char* material;
  double metres, lambda, mue;
  int displayType;
  double density;
};
inline const BrickLayer kBrickWall[] = {{"Gipskartonplatte", 0.0125, 0.25, 10, 8, 900},
                                        {"Mineralwolle", 0.06, 0.048, 1, 2, 30},
                                        {"Vollziegel", 0.24, 0.81, 10, 3, 1800},
                                        {"Außenputz", 0.02, 1.0, 35, 1, 1800}};

inline std::string ClipboardLine(const BrickLayer& l) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%g;%g;%g;%g;%g;0", l.metres, l.lambda, l.mue, l.mue, l.density);
  return std::string("Test;") + l.material + ";" + numbers + ";" +
         guikit::CResizeDialog::GetDisplayTypeText(l.displayType).toStdString() + ";;0";
}

// Pastes the four layers after the page's rows, in order.
inline void PasteBrickWall(CWallstructureLayerDlg& page) {
  for (const BrickLayer& layer : kBrickWall) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardLine(layer)));
    page.SetClickedRow(page.GetLayerCount() - 1);
    page.OnInsertLayer();
  }
}

}  // namespace pagestest
