// A string array whose entries carry a display text and a hidden key in one
// string: "text" + kToken + "key". An entry without the token is a plain
// text that serves as both its display text and its key. The token is
// looked for at its first occurrence, so a display text never contains it;
// a key may.
//
// Lists of names are shown, sorted and searched by their display texts while
// each entry keeps its identifier. Texts are UTF-8. Comparisons without
// regard to case fold ASCII letters and the letters of the Latin-1
// supplement (Ä/ä, Ö/ö, Ü/ü, ...); every other character compares exactly.
//
// No Qt: the catalogue server compiles this class too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class CSortStringArray {
 public:
  // Joins a display text and its key.
  static constexpr std::string_view kToken = "_X123456789987654321X_";

  // ---- the string array (entries as stored, joined or plain)
  long GetSize() const { return static_cast<long>(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }
  // Entry at a valid index (0 to GetSize() - 1).
  const std::string& GetAt(long index) const { return entries_[static_cast<std::size_t>(index)]; }
  const std::string& operator[](long index) const { return GetAt(index); }
  void SetAt(long index, std::string entry) { entries_[static_cast<std::size_t>(index)] = std::move(entry); }
  // Appends an entry unchanged; its index.
  long Add(std::string entry);
  // Removes the entry at a valid index; the later ones move down by one.
  void RemoveAt(long index);
  void RemoveAll() { entries_.clear(); }

  // ---- text and key
  // Appends text + token + key; its index.
  long AddTextKey(std::string_view text, std::string_view key);
  // The part before the token (the whole entry without one).
  std::string GetTextAt(long index) const;
  // The part after the token (the whole entry without one).
  std::string GetKeyAt(long index) const;
  // Index of the first entry whose display text equals text, with or
  // without regard to case; -1 when none.
  long Find(std::string_view text, bool caseSensitive) const;
  // Index of the first entry whose display text contains part (with regard
  // to case; an empty part matches the first entry); -1 when none.
  long FindContaining(std::string_view part) const;
  // Key of the first entry whose display text equals text exactly; "" when
  // none.
  std::string GetKeyOf(std::string_view text) const;
  // Gives the first entry whose display text equals text exactly the new
  // key; false when there is none.
  bool SetKey(std::string_view text, std::string_view key);
  // Sorts the whole entries (so equal texts are ordered by their keys);
  // the number of entries.
  long Sort(bool caseSensitive, bool ascending);

  // The display text of a stored entry.
  static std::string_view TextOf(std::string_view entry);
  // Compares two texts as Sort does: <0, 0, >0.
  static int Compare(std::string_view a, std::string_view b, bool caseSensitive);

 private:
  std::vector<std::string> entries_;
};

}  // namespace zel
