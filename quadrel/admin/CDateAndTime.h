// A date value for clients: one automation date number, 0 when made,
// handed out as VT_R8. Nothing else of the model holds one; it has no
// element in the file.
#pragma once

#include "Values.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_DATEANDTIME_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(DateSource, "DATESOURCE", R8, Plain, 0, 0)

class CDateAndTimeImpl {
 public:
  QUADREL_VALUES(QUADREL_DATEANDTIME_VALUES)
 public:
  virtual ~CDateAndTimeImpl() = default;
};

class CDateAndTime : public com::ComObjectRoot,
                     public com::ComCoClass<CDateAndTime, ZelDateAndTime::clsid>,
                     public com::DispatchImpl<IZelDateAndTime>,
                     public CDateAndTimeImpl,
                     public CModelClass<CDateAndTime> {
 public:
  static constexpr const char* kClassName = "CDateAndTime";
  using Interfaces = com::InterfaceMap<IZelDateAndTime>;

  QUADREL_PROPERTIES(QUADREL_DATEANDTIME_VALUES)
};

}  // namespace quadrel
