/*
 * Cuts each stored string at its first token whenever a text or key is wanted, so the joined
 * strings are the sole state. Lookups walk from the front and stop at the first match; Find and
 * Sort go through Compare, which without regard to case reads both sides one folded character at a
 * time. Sorting or removing shifts entries, so an index obtained before may name another entry
 * afterwards.
 */
#include "corelet/CSortStringArray.h"

#include <algorithm>

namespace zel {

namespace {

// The next character of a UTF-8 text, its case folded: ASCII letters and the
// Latin-1 supplement letters U+00C0..U+00DE (not U+00D7) become lower case.
// Returns the folded code (bytes of other sequences are compared one by
// one) and advances pos.
unsigned Fold(std::string_view s, std::size_t& pos) {
  const auto c = static_cast<unsigned char>(s[pos++]);
  if (c >= 'A' && c <= 'Z') return c + 0x20u;
  if (c == 0xC3 && pos < s.size()) {
    const auto next = static_cast<unsigned char>(s[pos]);
    if (next >= 0x80 && next <= 0xBF) {
      ++pos;
      // Ä is C3 84: 0xC0 + 4 gives 0xC4, which folds to 0xE4, the code ä (C3 A4) yields directly.
      unsigned code = 0xC0u + (next - 0x80u);
      if (code >= 0xC0 && code <= 0xDE && code != 0xD7) code += 0x20;
      return 0x100u + code;  // above every single byte
    }
  }
  return c;
}

}  // namespace

long CSortStringArray::Add(std::string entry) {
  entries_.push_back(std::move(entry));
  return GetSize() - 1;
}

void CSortStringArray::RemoveAt(long index) {
  entries_.erase(entries_.begin() + index);
}

long CSortStringArray::AddTextKey(std::string_view text, std::string_view key) {
  std::string entry(text);
  entry += kToken;
  entry += key;
  return Add(std::move(entry));
}

std::string_view CSortStringArray::TextOf(std::string_view entry) {
  const std::size_t at = entry.find(kToken);
  return at == std::string_view::npos ? entry : entry.substr(0, at);
}

std::string CSortStringArray::GetTextAt(long index) const { return std::string(TextOf(GetAt(index))); }

std::string CSortStringArray::GetKeyAt(long index) const {
  const std::string& entry = GetAt(index);
  const std::size_t at = entry.find(kToken);
  return at == std::string::npos ? entry : entry.substr(at + kToken.size());
}

int CSortStringArray::Compare(std::string_view a, std::string_view b, bool caseSensitive) {
  if (caseSensitive) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  // Each side keeps its own position, since one folded character may take one byte or two.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned x = Fold(a, i);
    const unsigned y = Fold(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  // All compared characters were equal, so the text with something left is the greater.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

long CSortStringArray::Find(std::string_view text, bool caseSensitive) const {
  for (long i = 0; i < GetSize(); ++i)
    if (Compare(TextOf(GetAt(i)), text, caseSensitive) == 0) return i;
  return -1;
}

long CSortStringArray::FindContaining(std::string_view part) const {
  for (long i = 0; i < GetSize(); ++i)
    if (TextOf(GetAt(i)).find(part) != std::string_view::npos) return i;
  return -1;
}

std::string CSortStringArray::GetKeyOf(std::string_view text) const {
  for (long i = 0; i < GetSize(); ++i)
    if (TextOf(GetAt(i)) == text) return GetKeyAt(i);
  return std::string();
}

bool CSortStringArray::SetKey(std::string_view text, std::string_view key) {
  for (long i = 0; i < GetSize(); ++i) {
    if (TextOf(GetAt(i)) != text) continue;
    // Rebuilding from text also turns a plain entry into a joined one; its display text stays the
    // same.
    std::string entry(text);
    entry += kToken;
    entry += key;
    SetAt(i, std::move(entry));
    return true;
  }
  return false;
}

long CSortStringArray::Sort(bool caseSensitive, bool ascending) {
  std::sort(entries_.begin(), entries_.end(), [&](const std::string& a, const std::string& b) {
    // Both directions test strictly, so equal entries count as less in neither order, as std::sort
    // requires. Their order among themselves is unspecified.
    const int order = Compare(a, b, caseSensitive);
    return ascending ? order < 0 : order > 0;
  });
  return GetSize();
}

}  // namespace zel
