// Feeds arbitrary bytes to the vCard reader and the import: every text
// is valid UTF-8 and the import makes at most one person per item.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CContactImport.h"
#include "CVCardReader.h"

namespace {

// Steps from lead byte to lead byte: 0xC3 gives length 2, so one byte of the form 10xxxxxx must
// follow. A stray continuation byte such as 0x80 gives length 0 and fails, as does a sequence cut
// off by the end. The empty string passes.
bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// Stands in for an opened contacts file: items is filled before the import, and Open leaves it as
// it is. Items returns a reference, so the source must outlive its use.
struct FixedSource : postelle::IContactsSource {
  std::vector<postelle::CContactItem> items;
  bool Open(const std::string&, std::string&) override { return true; }
  const std::vector<postelle::CContactItem>& Items() const override { return items; }
};

struct Quiet : postelle::IImportProgress, postelle::IImportStatus {
  void SetRange(int, int) override {}
  void SetPos(int) override {}
  void SetBkColor(int, int, int) override {}
  void SetText(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FixedSource source;
  postelle::CVCardReader::ReadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.vcf",
                                   source.items);
  // Checked ahead of the import, so a failure here points to the reader.
  for (const postelle::CContactItem& item : source.items) {
    for (const auto& [name, value] : item.properties)
      if (!ValidUtf8(value)) std::abort();
  }
  addressbook::CPersonCollection book;
  Quiet quiet;
  // The import must succeed even when the text gave no items.
  if (!postelle::CContactImport::Import(book, source, "", quiet, quiet)) std::abort();
  if (book.GetCount() > static_cast<long>(source.items.size())) std::abort();
  return 0;
}
