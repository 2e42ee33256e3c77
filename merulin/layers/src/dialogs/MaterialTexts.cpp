/*
 * Prepares material names and sources for display, and orders and searches them. Names may start
 * with a number of up to three levels, which Numbers extracts for CompareMaterialTexts and which
 * StripNumbering removes. Letter case is ignored for sources and keywords, but counts when two
 * names are compared as text.
 */
#include "layers/MaterialTexts.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <regex>
#include <vector>

namespace merulin {

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The leading numbers of a text (up to three levels); empty when the text
// is not numbered.
std::vector<long long> Numbers(const std::string& text) {
  static const std::regex r3("^([0-9]+)[\t ]*.[\t ]*([0-9]+)[\t ]*.[\t ]*([0-9]+)[\t ]*.");
  static const std::regex r2("^([0-9]+)[\t ]*.[\t ]*([0-9]+)[\t ]*.");
  static const std::regex r1("^([0-9]+)[\t ]*.");
  std::smatch m;
  std::vector<long long> out;
  // The deepest pattern has to be tried first, because the shorter ones match the start of a
  // longer number too: r1 alone would read "1.2.3 Name" as just 1.
  if (!std::regex_search(text, m, r3) && !std::regex_search(text, m, r2) && !std::regex_search(text, m, r1))
    return out;
  for (std::size_t i = 1; i < m.size(); ++i) {
    const std::string digits = m[i].str();
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // More digits than a number holds: the largest one.
    out.push_back(error == std::errc() && end == digits.data() + digits.size() ? value
                                                                             : std::numeric_limits<long long>::max());
  }
  return out;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

std::string MaterialText(const std::string& number, const std::string& name) {
  return number.empty() ? name : number + " " + name;
}

std::string SourceText(const std::string& source) {
  if (EqualsIgnoringCase(source, "COMMON")) return "Sonstige";
  if (EqualsIgnoringCase(source, "USERDEFINED")) return "Benutzerdefiniert";
  return source;
}

int MaterialImage(bool shipped, const std::string& source) {
  if (!shipped) return 3;
  for (const char* standard : {"DIN 4108-4:2007-06", "EN 12524:2000-07", "EN ISO 6946:2008-04"})
    if (EqualsIgnoringCase(source, standard)) return 2;
  return EqualsIgnoringCase(source, "MASEA") ? 5 : 4;
}

// Numbered texts come before unnumbered ones. Levels are compared as numbers, so "2. B" precedes
// "10. A", and a shorter number precedes its own extensions, "1.2 A" before "1.2.1 B". Only equal
// numbers leave the decision to the whole text.
int CompareMaterialTexts(const std::string& left, const std::string& right) {
  const std::vector<long long> a = Numbers(left), b = Numbers(right);
  if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(left.compare(right));
}

// Only a number with all three levels is removed; "1.2 Name" comes back unchanged.
std::string StripNumbering(const std::string& text) {
  // The blanks before the last separator are matched lazily, so that the
  // blank of "1.2.3 Name" is the separator and the name stays whole.
  static const std::regex numbered(
      "^[0-9]+[\t ]*.[\t ]*[0-9]+[\t ]*.[\t ]*[0-9]+[\t ]*?.[\t ]*(.*)$");
  std::smatch m;
  return std::regex_match(text, m, numbered) ? m[1].str() : text;
}

// The keyword "Dämmung" also finds names that merely contain "Dämm", such as "Dämmplatte". An
// empty keyword matches every name.
bool MatchesKeyword(const QString& name, const QString& keyword) {
  const QString n = name.toUpper(), k = keyword.toUpper();
  return n.contains(k) || (k == QString::fromUtf8("DÄMMUNG") && n.contains(QString::fromUtf8("DÄMM")));
}

}  // namespace merulin
