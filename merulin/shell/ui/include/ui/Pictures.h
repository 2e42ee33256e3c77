// The main program's pictures, drawn by the program itself: the
// application icon (128), the page of the page setup dialog (685).
#pragma once

#include <QImage>

// The picture of an id; a null image for an unknown id.
QImage LoadPicture(int id);
