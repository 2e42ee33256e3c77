// Reads vCard 2.1, 3.0 and 4.0 into contact items, as mail clients export
// them: one file of many cards or a folder of ".vcf" files.
//
// Lines are unfolded (a line starting with a blank or tab continues the one
// before; a quoted-printable value continues after a soft break "=").
// Parameters come in every form of the three versions (bare 2.1 types,
// TYPE=home,voice, TYPE="work,fax", PREF=1, TYPE=pref). Values are decoded
// from QUOTED-PRINTABLE and from their CHARSET (UTF-8, ISO-8859-1,
// windows-1252) into UTF-8; without CHARSET, valid UTF-8 stays and other
// bytes are read as Windows-1252 (what desktop mail clients write in 2.1).
// Backslash escapes and structured values (N, ADR, ORG) are taken apart. A
// byte order mark is skipped, group prefixes ("item1.TEL") are ignored.
//
// Numbers fill the eight number slots of the contact item (home, home 2,
// business, business 2, home fax, business fax, car, mobile): a number
// whose own slot is taken goes to a free slot of the other types it names
// (a second mobile typed HOME to a home slot). Pagers, and numbers without
// a free slot, are left out, each with a line in the log (level INFO).
//
// NOTE goes to the item's "Body" (the person's notes, "Bemerkungen").
// A card without FN is filed by the name of N, else by its company,
// nickname, e-mail or title; a card that gives none of the book's fields is no
// contact (the import passes it over and counts it), with a line in the log.
//
// Bad input is read as far as it is sound: text outside BEGIN/END is
// ignored, a line longer than MaxLineLength is dropped. A file that ends
// inside a card (cut off) keeps the whole cards before it; the cut card is
// no contact, and its reason names the file, the line it ends after and
// the card's first line (the import tells it, with what followed missing).
// A file larger than MaxFileSize is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "IContactsSource.h"

namespace postelle {

class CVCardReader {
 public:
  static constexpr std::size_t MaxLineLength = 64 * 1024;
  static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

  // Appends the items of the cards in text; file names their file (for the
  // item and for ids made without UID).
  static void ReadText(std::string_view text, const std::string& file, std::vector<CContactItem>& items);
  // Appends the items of one file; false with the reason (in German,
  // naming the file) when it cannot be read or is too large.
  static bool ReadFile(const std::string& path, std::vector<CContactItem>& items, std::string& reason);
};

// The contacts of a ".vcf" file or of the ".vcf" files of a folder (in the
// order of their names). The empty location is the default folder.
class CVCardSource : public IContactsSource {
 public:
  // $XDG_DATA_HOME/halvemark/contacts (~/.local/share without XDG).
  static std::string DefaultLocation();
  bool Open(const std::string& location, std::string& reason) override;
  const std::vector<CContactItem>& Items() const override { return items_; }

 private:
  std::vector<CContactItem> items_;
};

}  // namespace postelle
