// A user's own text (an element's code or description, a file's path)
// shown by a widget that reads "&" as the mark of a keyboard shortcut: the
// title of a group box, the text of a button or a menu entry. Each "&" is
// doubled, so that it shows as "&" and underlines nothing.
#pragma once

#include <QString>

namespace hmqt {

inline QString ShownAsTyped(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace hmqt
