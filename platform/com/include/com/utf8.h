// The one UTF-8 encoder of the suite: the conversions of this library and
// the readers of corelet (and everything above) append characters with it.
#pragma once

#include <string>

namespace com {
// Appends a character as UTF-8; a surrogate (U+D800 to U+DFFF) and a value
// above U+10FFFF, which have no UTF-8 form, are written as U+FFFD, as the
// decoder (Utf8ToUtf16) reads them.
void AppendUtf8(std::string& out, char32_t cp);
}  // namespace com
