// Real estates in their first form: identity, project link, additional
// attributes.
#pragma once

#include "CChildObject.h"

namespace quadrel {

class CRealEstate : public CChildObject<CRealEstate, RealEstate, IZelRealEstate, CRootImpl, true> {
 public:
  static constexpr const char* kClassName = "CRealEstate";
};
QUADREL_COLLECTION(CRealEstateCollection, RealEstateCollection, IZelRealEstateCollection, CRealEstate,
                   IZelRealEstate, kReportingCollection);

}  // namespace quadrel
