// The one UTF-8 encoder of the suite: the conversions of this library and
// the readers of corelet (and everything above) append characters with it.
#pragma once

#include <string>

namespace com {
// Appends a character (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
}  // namespace com
