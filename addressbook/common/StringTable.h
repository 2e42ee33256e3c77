// A string table: texts (UTF-8) by string id.
#pragma once

#include <QString>

namespace addressbook {

struct StringEntry {
  int id;
  const char* text;
};

// The text of id; "" for an id the table does not hold.
template <class Table>
QString LookUpString(const Table& table, int id) {
  for (const StringEntry& e : table)
    if (e.id == id) return QString::fromUtf8(e.text);
  return QString();
}

}  // namespace addressbook
