/*
 * Manages the five values with source of a use case from creation through reading, writing and
 * copying to release. Slot i of sets_ belongs to entry i of kTags, so the two must keep the same
 * order. Sets enter a slot through adopt, which also makes the use case listen to them.
 */
#include "CThermalZoneUseCase.h"

namespace quadrel {

HRESULT CThermalZoneUseCase::FinalConstruct() {
  // A set that cannot be made stays empty.
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    com::ComObject<CDataSourceSet>* set = nullptr;
    if (SUCCEEDED(CreateHeld(&set))) adopt(i, set);
  }
  // Creation succeeds even with empty slots, so other code tests a slot before using it; the
  // getters answer E_POINTER for an empty one.
  return S_OK;
}

void CThermalZoneUseCase::FinalRelease() {
  for (Owned<CDataSourceSet>& set : sets_) set.reset();
}

void CThermalZoneUseCase::setRoot(CRootImpl* building) {
  set_Owner(building);
  for (Owned<CDataSourceSet>& set : sets_)
    if (set) set->setRoot(building);
}

zel::CXmlHandler* CThermalZoneUseCase::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (tag != kTags[i]) continue;
    com::ComObject<CDataSourceSet>* set = nullptr;
    if (FAILED(CreateHeld(&set))) return &zel::gNullHandler;
    ReadValueWithSource(event, *set, false);
    set->setRoot(get_Owner());
    // Adopting comes last, so the use case is not yet listening while the set is being filled.
    adopt(i, set);
    return zel::gSwallowTagSet;
  }
  return CThermalZoneUseCaseImpl::startElement(event);
}

bool CThermalZoneUseCase::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!streamValues(out, depth)) return false;
    for (std::size_t i = 0; i < kTags.size(); ++i)
      if (sets_[i] && !WriteValueWithSource(out, kTags[i], depth + 1, *sets_[i], false)) return false;
    return true;
  });
}

CThermalZoneUseCase* CThermalZoneUseCase::clone(const CThermalZoneUseCase& source, CRootImpl* owner) {
  return NewHeldWith<CThermalZoneUseCase>([&](CThermalZoneUseCase& copy) {
    copy.copyFrom(source);
    copy.set_Owner(owner);
    for (std::size_t i = 0; i < kTags.size(); ++i) {
      if (!source.sets_[i]) continue;
      CDataSourceSet* set = CDataSourceSet::clone(*source.sets_[i], owner);
      // A set that cannot be copied leaves the slot as the copy's construction made it, and the
      // copy is still returned.
      if (set != nullptr) copy.adopt(i, set);
    }
    return true;
  });
}

}  // namespace quadrel
