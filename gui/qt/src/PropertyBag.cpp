/*
 * Stores VARIANTs under names compared without regard to case and converts them to the type asked
 * for when they are read. Write replaces the value of a matching name and keeps its first
 * spelling. The typed readers go through Read and leave their output alone on failure.
 */
#include "hmqt/Control.h"

#include <strings.h>

#include "com/oleauto.h"

namespace hmqt {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  // Equal sizes are required first, as a string_view need not end in NUL.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

void PropertyBag::Write(std::string_view name, const VARIANT& value) {
  for (auto& [n, v] : values_) {
    if (SameName(n, name)) {
      v = value;
      return;
    }
  }
  values_.emplace_back(std::string(name), com::Variant(value));
}

const VARIANT* PropertyBag::Find(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (SameName(n, name)) return &v;
  return nullptr;
}

bool PropertyBag::Read(std::string_view name, VARTYPE vt, VARIANT& out) const {
  const VARIANT* v = Find(name);
  if (v == nullptr) return false;
  com::Variant converted;
  if (FAILED(VariantChangeType(&converted, v, 0, vt))) return false;
  // out is cleared only after the conversion succeeded, so it must be an initialised VARIANT;
  // Detach then hands the value over to the caller.
  VariantClear(&out);
  converted.Detach(&out);
  return true;
}

bool PropertyBag::ReadBool(std::string_view name, bool& out) const {
  com::Variant v;
  if (!Read(name, VT_BOOL, v)) return false;
  out = v.boolVal != VARIANT_FALSE;
  return true;
}

bool PropertyBag::ReadLong(std::string_view name, LONG& out) const {
  com::Variant v;
  if (!Read(name, VT_I4, v)) return false;
  out = v.lVal;
  return true;
}

}  // namespace hmqt
