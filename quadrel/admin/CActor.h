// Actors: the members of a team (the project team, an administration
// entity's team), with their role, position, configuration type and
// additional attributes; and the actor list with its role and position
// lookups. An actor has no owner: changing it fires nothing and marks
// nothing modified.
#pragma once

#include "CCollectionImpl.h"
#include "CParameter.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_ACTOR_VALUES(QUADREL_PROPERTY)                  \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(ActingRole, "ACTINGROLE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Position, "POSITION", I4, Plain, 0, 0)
#define QUADREL_ACTOR_ROOT(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)          \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)

class CActorImpl : public CRecordImpl<CActorImpl> {
  QUADREL_VALUES(QUADREL_ACTOR_VALUES)
};

class CActor : public com::ComObjectRoot,
               public com::ComCoClass<CActor, ZelActor::clsid>,
               public CActorImpl,
               public CAttributeHolder<CActor, com::DispatchImpl<IZelActor>>,
               public CModelClass<CActor> {
 public:
  using Impl = CActorImpl;
  static constexpr const char* kClassName = "CActor";
  using Interfaces = com::InterfaceMap<IZelActor>;

  HRESULT FinalConstruct() { return createAttributes(); }
  void FinalRelease() { releaseAttributes(); }

  QUADREL_PROPERTIES(QUADREL_ACTOR_VALUES)
  QUADREL_PROPERTIES(QUADREL_ACTOR_ROOT)
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // Values, root values, then one ADDITIONALATTRIBUTE per attribute.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

class CActorCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CActorCollection, ZelActorCollection::clsid>,
      public CCollection<CActorCollection, IZelActorCollection, CActor, IZelActor> {
 public:
  static constexpr const char* kClassName = "CActorCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelActorCollection>;

  HRESULT GetWithRole(BSTR Role, IZelActor** pVal) override;
  HRESULT GetWithPosition(VARIANT vPosition, IZelActor** pVal) override;
  HRESULT FindFirstRole(BSTR Name, VARIANT* Index) override;
  HRESULT FindNextRole(VARIANT CurrentIndex, BSTR Name, VARIANT* Index) override;

 private:
  long indexOfRole(std::string_view role, long start) const;
};

}  // namespace quadrel
