// The registration table of the server (rows in QuadrelClasses.def): for
// every creatable class its ProgIDs, texts and threading model, and its
// class id from the type library. The object map registers the rows of the
// classes it holds.
#pragma once

#include <span>
#include <string_view>

#include "com/registrar.h"

namespace quadrel {

enum class ProgIdPrefix { QUADREL, Quadrel, quadrel };

struct ClassRow {
  const char* coclass;  // "ZelProject"
  const char* name;     // "Project", as in the ProgIDs
  ProgIdPrefix prefix;
  com::ClassRegistration registration;
};

std::span<const ClassRow> ClassTable();
// The row of a class id or of a coclass name; null when none.
const ClassRow* FindClassRow(const CLSID& clsid);
const ClassRow* FindClassRow(std::string_view coclass);
// The registration of a class id (an empty one when it has no row).
com::ClassRegistration RegistrationOf(const CLSID& clsid);

}  // namespace quadrel
