// Feeds arbitrary bytes to the catalogue part reader. The first byte
// chooses the collection class (its distance from '0' modulo the table's
// size, so '0', '1', ... choose rows 0, 1, ... whatever the table's size),
// the rest is the part file:
//   0 a collection whose entries keep the Default flag and own nested
//     collections three levels deep (M-Bus manufacturers),
//   1 window types and 2 door types (with their nested usage catalogue),
//   3 window states, 4 soil materials, 5 sun protections,
//   6 wall materials, 7 wall structures (groups, usages, parts, layers),
//   8 building usages (groups, room configurations with usage defaults,
//     usages with reference lists and parameters),
//   9 reference locations (with their geographic location),
//   : furniture configurations (with their acoustic record),
//   ; boilers (with the burner list), < system configurations (efforts
//     and characteristics), = energy sources (with their groups),
//   > cost parameters (a tree of nested lists), ? a name list,
//   @ the postal-code table (any root; written under "NAMES").
// Whatever it reads must write out and read back to the same text;
// renaming and removing run on what was read.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "catalogues/CatalogueFamilies.h"
#include "com/Bstr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using namespace presetto;

std::string Write(CZelCollectionImpl& c) {
  std::string text;
  // Every entry, also the shipped ones, so that the text reads back whole.
  c.setWithDefault(true);
  if (!zel::CXmlTreeBuilder(&c, "1.0").WriteDataString(text, c.tags().rootTag)) std::abort();
  return text;
}

// Checks of a class beyond the common ones: none by default.
template <class C>
void CheckMore(C&) {}

// The cost tree: nested positions and keys agree on every level, and
// RemoveAll empties the whole tree.
void CheckNested(const CCostParameterCollection& list) {
  for (long i = 0; i < list.CountNested(); ++i) {
    CCostParameterCollection* nested = list.NestedAt(i);
    if (nested->nestedPosition() != i || list.FindNested(nested->listName()) != nested) std::abort();
    for (long j = 0; j < nested->Count(); ++j)
      if (nested->ItemAt(j)->position() != j) std::abort();
    CheckNested(*nested);
  }
}
template <>
void CheckMore(CCostParameterCollection& c) {
  CheckNested(c);
  c.CZelCollectionImpl::RemoveAll();
  if (c.CountNested() != 0 || c.Count() != 0) std::abort();
}

template <class C>
void Run(std::string_view text) {
  Owned<C> first;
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
  Owned<C> second;
  if (FAILED(second.Create())) std::abort();
  if (!zel::CXmlTreeBuilder(second.get(), "1.0").ReadDataString(written)) std::abort();
  if (Write(*second) != written) std::abort();
  CheckMore(*second);

  // Rename the first entry, then remove every entry.
  if (c.Count() > 0) c.ItemAt(0)->Rename(c.ItemAt(0)->name() + "\"x");
  while (c.Count() > 0) {
    CZelElementImpl* last = c.ItemAt(c.Count() - 1);
    if (!c.RemoveName(last->name())) std::abort();
  }
}

// The postal-code table: what was read is written under "NAMES" and reads
// back to the same text; every lookup answers.
void RunPostalCodes(std::string_view text) {
  Owned<CPlz2TryCollection> first;
  if (FAILED(first.Create())) std::abort();
  zel::CXmlTreeBuilder(first.get(), "1.0").ReadDataString(text);
  std::string written;
  if (!zel::CXmlTreeBuilder(first.get(), "1.0").WriteDataString(written, "NAMES")) std::abort();
  Owned<CPlz2TryCollection> second;
  if (FAILED(second.Create())) std::abort();
  if (!zel::CXmlTreeBuilder(second.get(), "1.0").ReadDataString(written)) std::abort();
  std::string again;
  if (!zel::CXmlTreeBuilder(second.get(), "1.0").WriteDataString(again, "NAMES") || again != written)
    std::abort();
  com::Bstr code(std::string(text.substr(0, 5)));
  BSTR found = nullptr;
  if (second->GetWithPlz(code.get(), &found) != S_OK) std::abort();
  SysFreeString(found);
}

void (*const kRun[])(std::string_view) = {
    &Run<CMBusManufacturerCollection>, &Run<CWindowTypeCollection>,   &Run<CDoorTypeCollection>,
    &Run<CWindowStateCollection>,      &Run<CSoilMaterialCollection>, &Run<CSunprotectionCollection>,
    &Run<CWallMaterialCollection>,     &Run<CWallStructureCollection>, &Run<CBuildingUtilizationCollection>,
    &Run<CReferenceLocationCollection>, &Run<CFurnitureCfgCollection>, &Run<CBoilerConfigCollection>,
    &Run<CSystemConfigCollection>,     &Run<CEnergySourceConfigCollection>, &Run<CCostParameterCollection>,
    &Run<CNameCollection>,             &RunPostalCodes,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  kRun[static_cast<unsigned char>(data[0] - '0') % std::size(kRun)](text);
  return 0;
}
