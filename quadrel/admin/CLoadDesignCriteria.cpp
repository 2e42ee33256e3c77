/*
 * Keeps one value-with-source child for each tag in kTags and creates, reads, writes and copies
 * the children by that shared index. Construction fills each slot, and reading an element puts a
 * newly made child into its slot. Writing and cloning need every slot filled and fail on an empty
 * one.
 */
#include "CLoadDesignCriteria.h"

namespace quadrel {

HRESULT CLoadDesignCriteria::FinalConstruct() {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    com::ComObject<CDataSourceSet>* child = nullptr;
    if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
    adopt(i, child);
  }
  return S_OK;
}

void CLoadDesignCriteria::FinalRelease() {
  for (Owned<CDataSourceSet>& child : children_) child.reset();
}

void CLoadDesignCriteria::setRoot(CRootImpl* building) {
  set_Owner(building);
  for (Owned<CDataSourceSet>& child : children_)
    if (child) child->setRoot(building);
}

zel::CXmlHandler* CLoadDesignCriteria::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (tag != kTags[i]) continue;
    com::ComObject<CDataSourceSet>* child = nullptr;
    // When no child can be made, the element is skipped and the slot keeps the child it had.
    if (FAILED(CreateHeld(&child))) return zel::gSwallowTagSet;
    ReadValueWithSource(event, *child, true);
    // An earlier setRoot reached only the children of that time, so the new one is given the
    // building here.
    child->setRoot(get_Owner());
    adopt(i, child);
    return zel::gSwallowTagSet;
  }
  return CLoadDesignCriteriaImpl::startElement(event);
}

bool CLoadDesignCriteria::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!streamValues(out, depth)) return false;
    for (std::size_t i = 0; i < kTags.size(); ++i)
      if (!children_[i] || !WriteValueWithSource(out, kTags[i], depth + 1, *children_[i], true)) return false;
    return true;
  });
}

// An empty slot in the source or a failed child copy gives up the whole clone, so no partly filled
// copy is handed out.
CLoadDesignCriteria* CLoadDesignCriteria::clone(const CLoadDesignCriteria& source, CRootImpl* owner) {
  return NewHeldWith<CLoadDesignCriteria>([&](CLoadDesignCriteria& copy) {
    copy.copyValues(source);
    for (std::size_t i = 0; i < kTags.size(); ++i) {
      if (!source.children_[i]) return false;
      CDataSourceSet* child = CDataSourceSet::clone(*source.children_[i], owner);
      if (child == nullptr) return false;
      copy.adopt(i, child);
    }
    copy.setRoot(owner);
    return true;
  });
}

}  // namespace quadrel
