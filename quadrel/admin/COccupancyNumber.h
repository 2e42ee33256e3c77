// Occupancy numbers: one group of occupants of a space (number of persons,
// activity grade, configuration type) with an occupancy profile as a value
// with source. A space holds them in its occupancy-number list; the owner
// is the space's building, marked by the integer puts (2) and the
// ExternalId put (1).
#pragma once

#include <string>

#include "CChildObject.h"
#include "CCriteria.h"
#include "CDataSourceSet.h"
#include "CProductImpl.h"

namespace quadrel {

#define QUADREL_OCCUPANCY_VALUES(QUADREL_PROPERTY)                                  \
  QUADREL_PROPERTY(ActivityGrade, "ACTIVITYGRADE", I4, Marked, 2, 0)                \
  QUADREL_PROPERTY(ActualOccupancyNumber, "ACTUALOCCUPANCYNUMBER", I4, Marked, 2, 0)
#define QUADREL_OCCUPANCY_ROOT(QUADREL_PROPERTY)                   \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Marked, 1, 0)

// Of the configurable part only the configuration type is read and
// written.
class COccupancyNumberImpl : public CRootImpl, public CConfigurableImpl {
  QUADREL_VALUES(QUADREL_OCCUPANCY_VALUES)
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string tag = getString(event);
    if (tag == "CONFIGTYPE"sv) return &m_ConfigType;
    if (zel::CXmlHandler* h = readValue(tag)) return h;
    return CRootImpl::startElement(event);
  }
  // CONFIGTYPE, the two numbers, the root values.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return m_ConfigType.streamElement(out, "CONFIGTYPE", depth + 1) && streamValues(out, depth) &&
           CRootImpl::streamElement(out, tag, depth);
  }
};

class COccupancyNumber : public com::ComObjectRoot,
                         public com::ComCoClass<COccupancyNumber, ZelOccupancyNumber::clsid>,
                         public COccupancyNumberImpl,
                         public com::DispatchImpl<IZelOccupancyNumber>,
                         public CModelClass<COccupancyNumber> {
 public:
  using Impl_ = COccupancyNumberImpl;
  static constexpr const char* kClassName = "COccupancyNumber";
  using Interfaces = com::InterfaceMap<IZelOccupancyNumber>;

  // The writer needs the profile: a number whose profile cannot be made is
  // not made either.
  HRESULT FinalConstruct() { return profile_.Create(); }
  void FinalRelease() { profile_.reset(); }

  QUADREL_PROPERTIES(QUADREL_OCCUPANCY_ROOT)
  QUADREL_PROPERTIES(QUADREL_OCCUPANCY_VALUES)
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  HRESULT get_ConfigType(BSTR* pVal) override { return values::GetText(m_ConfigType, pVal); }
  HRESULT put_ConfigType(BSTR newVal) override {
    m_ConfigType = com::BstrToUtf8(newVal);
    return S_OK;
  }
  HRESULT get_Profile(IZelDataSourceSet** pVal) override { return profile_.HandOut(pVal); }

  CDataSourceSet* profile() const { return profile_.get(); }
  // The owner of the number, the building of its configurable part and of
  // its profile.
  void setRoot(CRootImpl* building);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Start tag, the values, one PROFILE line (no monthly values), end tag.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // Configurable values, Name, Description, the two numbers and a copy of
  // the profile, for owner; the ExternalId stays empty. One reference for
  // the caller, null when it cannot be made.
  static COccupancyNumber* clone(const COccupancyNumber& source, CRootImpl* owner);

 private:
  Owned<CDataSourceSet> profile_;
};

class COccupancyNumberCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<COccupancyNumberCollection, ZelOccupancyNumberCollection::clsid>,
      public CCollection<COccupancyNumberCollection, IZelOccupancyNumberCollection, COccupancyNumber,
                         IZelOccupancyNumber, COccupancyNumberImpl> {
 public:
  static constexpr const char* kClassName = "COccupancyNumberCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelOccupancyNumberCollection>;

  // The first number whose ExternalId is the text (the parameter is named
  // GlobalId in the interface); none: null.
  HRESULT GetWithExternalId(BSTR GlobalId, IZelOccupancyNumber** newVal) override;
};

}  // namespace quadrel
