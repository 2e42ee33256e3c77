/*
 * Turns numeric ids into UTF-8 texts from a table that Strings.def fills at compile time;
 * LoadString takes the first match and answers a null QString for an unknown id.
 */
#include "guikit/Strings.h"

#include <algorithm>
#include <iterator>

namespace guikit {

namespace {
struct Entry {
  int id;
  const char* text;
};
#define MERULIN_STRING(id, text) {id, text},
constexpr Entry kStrings[] = {
#include "Strings.def"
};
#undef MERULIN_STRING
}  // namespace

QString LoadString(int id) {
  for (const Entry& e : kStrings)
    if (e.id == id) return QString::fromUtf8(e.text);
  return QString();
}

}  // namespace guikit
