/*
 * Keeps the project's actors in an owned collection, made in FinalConstruct and emptied in
 * FinalRelease, and turns it into ACTOR elements and back. Each method copes with a missing list,
 * since it is absent before the first and after the second.
 */
#include "CProjectTeam.h"

#include "corelet/CXmlNullHandler.h"

namespace quadrel {

HRESULT CProjectTeam::FinalConstruct() {
  if (HRESULT h = list_.Create(); FAILED(h)) return h;
  // A plain pointer for users of the Impl class; list_ stays the owner.
  members_ = list_.get();
  return S_OK;
}

void CProjectTeam::FinalRelease() {
  // Cleared first, so members() cannot lead to a list being torn down.
  members_ = nullptr;
  if (list_) ReleaseItems<CActor>(*list_.get());
  list_.reset();
}

HRESULT CProjectTeam::get_TeamMembers(IZelActorCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (!list_) return E_POINTER;
  return list_.HandOut(pVal);
}

zel::CXmlHandler* CProjectTeam::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "ACTOR"sv && list_) return ReadNewChild<CActor>(nullptr, event, *list_.get());
  // Unknown children are skipped with their whole subtree.
  return zel::gSwallowTagSet;
}

bool CProjectTeam::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CProjectTeamImpl::streamElement(out, tag, depth) && (!list_ || StreamItems(*list_.get(), out, "ACTOR", depth + 1));
  });
}

CActor* CProjectTeam::newMember(std::string_view name, HRESULT* result) {
  *result = E_POINTER;
  if (!list_) return nullptr;
  com::ComObject<CActor>* actor = nullptr;
  *result = CreateHeld(&actor);
  if (FAILED(*result)) return nullptr;
  actor->set_Name(name);
  list_->push_back(actor);
  return actor;
}

bool CProjectTeam::deleteMember(std::string_view globalId) {
  if (!list_) return false;
  CActorImpl* actor = list_->withGlobalId(globalId);
  if (actor == nullptr) return false;
  // Removed before its reference is given back, so the list never holds a dead pointer.
  list_->remove(actor);
  ReleaseItem<CActor>(actor);
  return true;
}

}  // namespace quadrel
