// Turns the items of a contacts source into the persons, addresses and
// telecommunication entries of the book, showing progress and state as it
// goes. The import fills a new list and replaces the book's persons only
// when the source was read, so a failed import leaves the book as it was.
#pragma once

#include <string>

#include "CPersonCollection.h"
#include "IContactsSource.h"

namespace postelle {

// What the import shows its progress on (the window's gradient bar).
class IImportProgress {
 public:
  virtual ~IImportProgress() = default;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetPos(int position) = 0;
};

// What the import shows its state on (the window's status line).
class IImportStatus {
 public:
  virtual ~IImportStatus() = default;
  virtual void SetBkColor(int red, int green, int blue) = 0;
  virtual void SetText(const std::string& text) = 0;
};

class CContactImport {
 public:
  // Reads location through source into book; true when the source was
  // read (also when some items made no person). When it cannot be read,
  // problem (if given) gets the source's reason, naming what it tried.
  // Cards not taken are named with why, one a line, in the status text and
  // in notTaken (if given; left alone when every card was taken).
  static bool Import(addressbook::CPersonCollection& book, IContactsSource& source, const std::string& location,
                     IImportProgress& progress, IImportStatus& status, std::string* problem = nullptr,
                     std::string* notTaken = nullptr);
  // Fills a person from one contact item: the names and job texts, the
  // salutation from Title (also when empty), up to eight numbers and two
  // addresses with their main entries.
  static bool SetAttributes(addressbook::CPerson& person, const CContactItem& item);
};

}  // namespace postelle
