// The texts of the material list: a material's row text, the shown source,
// the image by origin, the numbering-aware order, the numbering stripped
// for a catalogue lookup, and the keyword match of the search.
//
// Order: numbered texts (a leading "n", "n.m" or "n.m.k" followed by any
// one character, blanks allowed around the separators) come first, by
// their numbers level by level, fewer levels first, then by text;
// unnumbered texts follow, by text (byte-wise, with regard to case). This
// is a strict weak order, so sorting never depends on the input order.
#pragma once

#include <QString>

#include <string>

namespace merulin {

// "Number Name" when the number is not empty, else the name.
std::string MaterialText(const std::string& number, const std::string& name);
// "Sonstige" for "COMMON", "Benutzerdefiniert" for "USERDEFINED" (either
// in any case), else the source.
std::string SourceText(const std::string& source);
// The item image of a material: shipped entries 2 (a standard), 5 (the
// old-building source "MASEA"), 4 (any other); user entries 3.
int MaterialImage(bool shipped, const std::string& source);
// Negative, 0 or positive.
int CompareMaterialTexts(const std::string& left, const std::string& right);
// "1.2.3 Name" gives "Name"; anything with fewer than three number parts
// stays unchanged.
std::string StripNumbering(const std::string& text);
// The search's match: both upper-cased (Unicode), the name contains the
// keyword, or the keyword is "DÄMMUNG" and the name contains "DÄMM".
bool MatchesKeyword(const QString& name, const QString& keyword);

}  // namespace merulin
