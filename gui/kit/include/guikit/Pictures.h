// The main program's pictures, drawn by the program itself: the
// application icon (128), the toolbar strips (136 small, 137 large, 138
// and 139 their hot look, 140 large and 141 small disabled), the page of
// the page setup dialog (685), the splash picture (127), the start dialog's
// new and open pictures (969, 970), the logo (975 large, 976 small), the
// element view's camera and output buttons (160, 162-164, 228, 242, 243),
// and the country flags by name ("GERMANY", "AUSTRIA").
#pragma once

#include <QImage>
#include <QString>

namespace guikit {

// The picture of an id; a null image for an unknown id.
QImage LoadPicture(int id);
QImage LoadNamedPicture(const QString& name);

}  // namespace guikit
