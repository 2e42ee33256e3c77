/*
 * Replaces a list's rows with copies of another list's rows, stopping with false at the first row
 * CreateItem does not make.
 */
#include "catalogues/UsageDefault.h"

namespace presetto {

bool CUsageDefaultCollection::CopyFrom(const CUsageDefaultCollection& source) {
  // Without this return RemoveAll would empty the source before it is read.
  if (&source == this) return true;
  CZelCollectionImpl::RemoveAll();
  for (long i = 0; i < source.Count(); ++i) {
    const auto* row = static_cast<const CUsageDefault*>(source.ItemAt(i));
    auto* copy = static_cast<CUsageDefault*>(CreateItem(row->name(), false));
    if (copy == nullptr) return false;
    row->CopyValuesTo(*copy);
  }
  return true;
}

}  // namespace presetto
