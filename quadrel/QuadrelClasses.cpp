/*
 * Expands the rows of QuadrelClasses.def into one constant table and searches it by class id or
 * coclass name. Lookups run from the start and return pointers into the table, which callers must
 * not free.
 */
#include "QuadrelClasses.h"

#include "quadrel.h"

namespace quadrel {
namespace {

#define QUADREL_VI_TEXT_QUADREL(text) "QUADREL." #text
#define QUADREL_VI_TEXT_Quadrel(text) #text " Class"
#define QUADREL_VI_TEXT_quadrel(text) "quadrel." #text
#define QUADREL_THREADING_Apartment "Apartment"
#define QUADREL_THREADING_None nullptr

// The prefix and threading arguments pick a helper macro by token pasting, so a row with a value
// that has no helper does not compile.
#define QUADREL_CLASS(coclass, prefix, name, text, threading)                                   \
  ClassRow{#coclass, #name, ProgIdPrefix::prefix,                                               \
           com::ClassRegistration{coclass::clsid, #prefix "." #name ".1", #prefix "." #name,     \
                                  #text " Class", QUADREL_VI_TEXT_##prefix(text),                \
                                  QUADREL_THREADING_##threading, LIBID_QUADRELLib}},

constexpr ClassRow kRows[] = {
#include "QuadrelClasses.def"
};

#undef QUADREL_CLASS

}  // namespace

std::span<const ClassRow> ClassTable() { return kRows; }

const ClassRow* FindClassRow(const CLSID& clsid) {
  for (const ClassRow& row : kRows)
    if (row.registration.clsid == clsid) return &row;
  return nullptr;
}

const ClassRow* FindClassRow(std::string_view coclass) {
  for (const ClassRow& row : kRows)
    if (coclass == row.coclass) return &row;
  return nullptr;
}

com::ClassRegistration RegistrationOf(const CLSID& clsid) {
  const ClassRow* row = FindClassRow(clsid);
  if (row != nullptr) return row->registration;
  // Without a row only the class id is filled in, so callers get no null to test for.
  com::ClassRegistration none;
  none.clsid = clsid;
  return none;
}

}  // namespace quadrel
