/*
 * Reads, writes, copies and looks up occupancy numbers, where the owning building is handed on to
 * the profile, and a number without a profile can be neither written nor cloned.
 */
#include "COccupancyNumber.h"

namespace quadrel {

void COccupancyNumber::setRoot(CRootImpl* building) {
  set_Owner(building);
  set_Building(building);
  // Passes a later change of owner on to the profile, so a number may be read before its owner is
  // set.
  if (profile_) profile_->setRoot(building);
}

zel::CXmlHandler* COccupancyNumber::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "PROFILE"sv) {
    com::ComObject<CDataSourceSet>* value = nullptr;
    // On failure the profile held so far stays in place and the tag is skipped.
    if (FAILED(CreateHeld(&value))) return zel::gSwallowTagSet;
    ReadValueWithSource(event, *value, false);
    value->setRoot(get_Owner());
    // Replaces the profile held until now, so with several PROFILE tags the last one wins.
    profile_.Adopt(value);
    return zel::gSwallowTagSet;
  }
  return COccupancyNumberImpl::startElement(event);
}

bool COccupancyNumber::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return COccupancyNumberImpl::streamElement(out, tag, depth) && profile_ &&
           WriteValueWithSource(out, "PROFILE", depth + 1, *profile_, false);
  });
}

COccupancyNumber* COccupancyNumber::clone(const COccupancyNumber& source, CRootImpl* owner) {
  return NewHeldWith<COccupancyNumber>([&](COccupancyNumber& copy) {
    copy.CConfigurableImpl::copyFrom(source);
    copy.copyNameAndDescription(source);
    copy.copyValues(source);
    if (!source.profile_) return false;
    CDataSourceSet* profile = CDataSourceSet::clone(*source.profile_, owner);
    if (profile == nullptr) return false;
    copy.profile_.Adopt(profile);
    // Comes after Adopt so that the owner also reaches the cloned profile.
    copy.setRoot(owner);
    return true;
  });
}

HRESULT COccupancyNumberCollection::GetWithExternalId(BSTR GlobalId, IZelOccupancyNumber** newVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->get_ExternalId().get() == id) return itemAt(i, newVal);
    // No match still counts as success, so callers must test the pointer, not just the HRESULT.
    return S_OK;
  });
}

}  // namespace quadrel
