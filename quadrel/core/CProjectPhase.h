// Project phases: a stage of the project's schedule with a status text and
// three dates. A plain record: no events, no modification mark.
#pragma once

#include "CCollectionImpl.h"
#include "Record.h"
#include "Values.h"
#include "quadrel.h"

namespace quadrel {

// One row per value, with its name, its XML tag and its type. CProjectPhaseImpl and CProjectPhase
// both expand this list, so a row added here reaches both.
#define QUADREL_PROJECTPHASE_VALUES(QUADREL_PROPERTY)              \
  QUADREL_PROPERTY(Status, "STATUS", Text, Plain, 0, 0)           \
  QUADREL_PROPERTY(StartDate, "STARTDATE", Date, Plain, 0, 0)     \
  QUADREL_PROPERTY(FinishDate, "FINISHDATE", Date, Plain, 0, 0)   \
  QUADREL_PROPERTY(StatusDate, "STATUSDATE", Date, Plain, 0, 0)
// Kept apart because these values already live in CRootImpl: only CProjectPhase expands this list,
// while the Impl class takes the first one alone.
#define QUADREL_PROJECTPHASE_ROOT(QUADREL_PROPERTY)       \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                       \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)       \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)

// The values without the COM side; CProjectPhase adds identity, dispatch and the XML element
// around them.
class CProjectPhaseImpl : public CRecordImpl<CProjectPhaseImpl> {
  QUADREL_VALUES(QUADREL_PROJECTPHASE_VALUES)
};

class CProjectPhase : public com::ComObjectRoot,
                      public com::ComCoClass<CProjectPhase, ZelProjectPhase::clsid>,
                      public CRecordElement<CProjectPhaseImpl>,
                      public com::DispatchImpl<IZelProjectPhase>,
                      public CModelClass<CProjectPhase> {
 public:
  using Impl = CProjectPhaseImpl;
  static constexpr const char* kClassName = "CProjectPhase";
  using Interfaces = com::InterfaceMap<IZelProjectPhase>;

  // Members declared under these names would hide the inherited getters of the same name, so the
  // using lines bring the CRootImpl versions back into overload resolution.
  QUADREL_PROPERTIES(QUADREL_PROJECTPHASE_VALUES)
  QUADREL_PROPERTIES(QUADREL_PROJECTPHASE_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

};

// Phases enter it when CProject::startElement meets a PROJECTPHASE element, and leave for the file
// in list order.
class CProjectPhaseCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CProjectPhaseCollection, ZelProjectPhaseCollection::clsid>,
      public CCollection<CProjectPhaseCollection, IZelProjectPhaseCollection, CProjectPhase, IZelProjectPhase> {
 public:
  static constexpr const char* kClassName = "CProjectPhaseCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelProjectPhaseCollection>;
};

}  // namespace quadrel
