// The updater's pictures, drawn: the emblem above a desktop computer for
// the wizard pages (with a red exclamation mark for the hints), and the
// small window symbol of the product rows.
#pragma once

#include <QtGui/QPixmap>

namespace freshet {

enum class Picture { Welcome, Download, Finish, Hint };
QPixmap DrawPicture(Picture kind);  // 119 x 177
QPixmap ProductSymbol();            // 16 x 16

}  // namespace freshet
