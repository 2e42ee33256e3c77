// Renders a filled grid for a person to look at:
// <build>/screenshots/tabulo-grid.png.
#include <QDir>
#include <QPainter>

#include "GridTestSupport.h"
#include "tabulo/grid/CImageList.h"
#include "tabulo/grid/CReportTipCtrl.h"
#include "tabulo/grid/CZelPalette.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"

namespace gridtest {

// Builds a grid of building materials that shows many features at once and saves it as a picture.
// Colours go in first because cells refer to them by index, then columns, rows, sorting, selection
// and focus. The grid is rendered into an image, the tip is painted over it, and the result is
// written to disk.
class Screenshot : public GridTest {};

TEST_F(Screenshot, FilledGridIsWrittenAtTheWidgetsSize) {
  Resize(640, 420);
  Activate();
  CZelPalette palette;
  // Palette entry i lands at colour index 4 + i, which the cell colours below rely on.
  for (int i = 0; i < palette.GetSize(); ++i) grid->InsertColor(4 + i, palette.GetAt(i));
  grid->SetColor(0, RGB(0xC0, 0xD8, 0xC0));
  grid->ModifyProperty(0, GS_HGRID | GS_VGRID | GS_EDITROW | GS_CELLFOCUS | GS_SHOWSELALWAYS | GS_HOVERTIPS);
  const char* titles[] = {"Bauteil", "Dicke [mm]", "λ [W/(mK)]", "Geprüft", "Farbe", "Bemerkung"};
  const unsigned formats[] = {HDF_STRING, HDF_STRING | HDF_RIGHT, HDF_STRING | HDF_RIGHT,
                              HDF_STRING | HDF_CENTER, HDF_STRING, HDF_STRING};
  const int widths[] = {140, 112, 100, 70, 80, 118};
  for (int c = 0; c < 6; ++c) {
    GridSubItem def;
    def.nFormat = formats[c] | (c == 3 ? GSF_RESERVECHECK : 0u) | (c == 5 ? GSF_BUTTON : 0u);
    def.cxWidth = widths[c];
    def.strText = titles[c];
    grid->InsertSubItem(c, def);
    grid->ActivateSubItem(c, c);
  }
  const char* materials[] = {"Kalksandstein", "Mineralwolle", "Putz innen", "Stahlbeton", "Holzfaserplatte"};
  for (int r = 0; r < 30; ++r) {
    const int item = grid->InsertItem(r, (std::string(materials[r % 5]) + " " + std::to_string(r + 1)).c_str());
    // Multiplying by 37 scatters the values between 10 and 249, so the later sort really moves
    // rows: row 1 gets 47, row 7 gets 29.
    grid->SetItemText(item, 1, std::to_string(10 + (r * 37) % 240).c_str());
    grid->SetItemText(item, 2, ("0." + std::to_string(35 + (r * 13) % 60)).c_str());
    grid->SetItemCheck(item, 3, r % 3 == 0);
    // The name and the background below use the same palette entry, so each cell names its own
    // colour.
    grid->SetItemText(item, 4, CZelPalette::StandardName(r * 5 % 147));
    GridItem colours;
    colours.mask = GIF_BKCOLOR | GIF_TEXTCOLOR;
    colours.iItem = item;
    colours.iSubItem = 4;
    colours.iBkColor = 4 + (r * 5 % 147);
    colours.iTextColor = 4 + 7;  // black
    grid->SetItem(&colours);
    grid->SetItemText(item, 5, "Hinweis");
  }
  grid->SetItemText(-1, 0, "Neues Bauteil");
  grid->SortItems(1, true);
  // Looked up after sorting, as row 1 now stands for another item than before.
  grid->SetItemText(grid->RowToItem(1), 5, "Ein sehr langer Hinweis, der nicht in die Zelle passt und als Tipp erscheint");
  grid->SelectRows(2, 4, true, false, false, false);
  grid->AdjustFocus(3, 2);
  QApplication::processEvents();

  QImage image(grid->size(), QImage::Format_RGB32);
  grid->render(&image);
  // The tip over the long remark of row 1.
  QRect cell;
  ASSERT_EQ(grid->GetItemRect(grid->RowToItem(1), 5, cell, 0), 1);
  if (grid->GetTipCtrl()->Show(cell, grid->GetItemText(grid->RowToItem(1), 5), nullptr)) {
    QPainter p(&image);
    // The tip is a widget of its own that the grid's render does not include. Its global position
    // is mapped back into the grid to paint it in place.
    grid->GetTipCtrl()->render(&p, grid->mapFromGlobal(grid->GetTipCtrl()->pos()));
  }
  grid->GetTipCtrl()->Hide();

  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  const QString file = folder + "/tabulo-grid.png";
  // An older picture must not survive a failed save and pass for the new one.
  QFile::remove(file);
  ASSERT_TRUE(image.save(file));
  EXPECT_TRUE(testsupport::LooksRight(*grid->window()));
}

}  // namespace gridtest
