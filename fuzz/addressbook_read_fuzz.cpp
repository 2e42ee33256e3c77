// Feeds arbitrary bytes to the address book reader. Whatever the book takes
// from a text it writes out; what it wrote reads back and writes the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CPersonCollection.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

std::string Write(addressbook::CPersonCollection& book) {
  std::string text;
  zel::CXmlTreeBuilder builder(&book, "1.0");
  if (!builder.WriteDataString(text, "PERSONS", false, false)) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  addressbook::CPersonCollection first;
  zel::CXmlTreeBuilder reader(&first, "1.0");
  reader.ReadDataString(std::string(reinterpret_cast<const char*>(data), size), false);
  const std::string written = Write(first);
  addressbook::CPersonCollection second;
  zel::CXmlTreeBuilder again(&second, "1.0");
  if (!again.ReadDataString(written, false)) std::abort();
  if (Write(second) != written) std::abort();
  return 0;
}
