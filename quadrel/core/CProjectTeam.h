// The project team: the list of actors who work on the project. Its
// element holds its ID and one ACTOR element per member; its own root
// values are neither written nor read.
#pragma once

#include "CActor.h"
#include "Children.h"
#include "quadrel.h"

namespace quadrel {

class CProjectTeamImpl : public CRootImpl {
 public:
  // The field writer writes nothing.
  bool streamElement(std::ostream&, const std::string&, int) override { return true; }

  CCollectionImpl<CActorImpl*>* members() const { return members_; }

 protected:
  CCollectionImpl<CActorImpl*>* members_ = nullptr;
};

class CProjectTeam : public com::ComObjectRoot,
                     public com::ComCoClass<CProjectTeam, ZelProjectTeam::clsid>,
                     public CProjectTeamImpl,
                     public com::DispatchImpl<IZelProjectTeam>,
                     public CModelClass<CProjectTeam> {
 public:
  using Impl = CProjectTeamImpl;
  static constexpr const char* kClassName = "CProjectTeam";
  using Interfaces = com::InterfaceMap<IZelProjectTeam>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  HRESULT get_TeamMembers(IZelActorCollection** pVal) override;

  // ACTOR children become members; everything else is skipped.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A new member named name, appended (the team keeps one reference); null
  // when none can be made.
  CActor* newMember(std::string_view name, HRESULT* result);
  // Takes out and gives back the first member with that GlobalId.
  bool deleteMember(std::string_view globalId);

 private:
  Owned<CActorCollection> list_;
};

}  // namespace quadrel
