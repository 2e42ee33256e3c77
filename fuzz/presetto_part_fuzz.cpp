// Feeds arbitrary bytes to the catalogue part reader: a collection whose
// entries keep the Default flag and own nested collections three levels
// deep. Whatever it reads must write out and read back to the same text;
// renaming, removing and the drop of shipped entries run on what was read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogues/CatalogueFamilies.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using namespace presetto;

std::string Write(CZelCollectionImpl& c) {
  std::string text;
  if (!zel::CXmlTreeBuilder(&c, "1.0").WriteDataString(text, c.tags().rootTag)) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Owned<CMBusManufacturerCollection> first;
  if (FAILED(first.Create())) std::abort();
  CZelCollectionImpl& c = *first;
  zel::CXmlTreeBuilder(&c, "1.0").ReadDataString(text);

  // Positions and the name map agree.
  for (long i = 0; i < c.Count(); ++i) {
    CZelElementImpl* entry = c.ItemAt(i);
    if (entry->position() != i || c.Find(entry->name()) != entry) std::abort();
  }

  // What was read writes out and reads back the same.
  const std::string written = Write(c);
  Owned<CMBusManufacturerCollection> second;
  if (FAILED(second.Create())) std::abort();
  if (!zel::CXmlTreeBuilder(second.get(), "1.0").ReadDataString(written)) std::abort();
  if (Write(*second) != written) std::abort();

  // Rename the first entry, drop the shipped ones, remove the rest.
  if (c.Count() > 0) c.ItemAt(0)->Rename(c.ItemAt(0)->name() + "\"x");
  while (c.Count() > 0) {
    CZelElementImpl* last = c.ItemAt(c.Count() - 1);
    if (!c.RemoveName(last->name())) std::abort();
  }
  return 0;
}
