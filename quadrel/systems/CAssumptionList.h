// The simplified assumptions of a system or model: a parameter list whose
// events name the holder.
#pragma once

#include <ostream>
#include <string>

#include "CParameter.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

// The simplified assumptions of a system or model (a parameter list whose
// events name the holder). Kept here in one place until the simulation
// model part holds them.
class CAssumptionList {
 public:
  HRESULT create(IDispatch* holder);
  void release();
  CParameterCollection* list() const { return list_.get(); }
  HRESULT handOut(IZelParameterCollection** pVal) const { return list_.HandOut(pVal); }
  // A new parameter named Name, OnNewParameter(holder, parameter).
  HRESULT add(BSTR Name, IZelParameter** pVal);
  // Takes out the parameter with pParameter's GlobalId (OnDeleteParameter);
  // Owner's texts "DeleteSimplifiedAssumption - invalid pointer!" and
  // "... - unknown pointer!" for a null or unknown one.
  template <class Owner>
  HRESULT remove(IZelParameter* pParameter, VARIANT* IsDeleted);
  zel::CXmlHandler* read(const zel::StartElementEvent& event) {
    return list_ ? list_->readParameter(event) : &zel::gNullHandler;
  }
  bool write(std::ostream& out, int depth) { return !list_ || list_->streamParameters(out, "PARAMETER", depth); }
  // Appends copies of source's parameters; false when one cannot be made.
  bool copyFrom(const CAssumptionList& source);

 private:
  IUnknown* holder_ = nullptr;
  Owned<CParameterCollection> list_;
};

template <class Owner>
HRESULT CAssumptionList::remove(IZelParameter* pParameter, VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (pParameter == nullptr) return Owner::ReportFailure("DeleteSimplifiedAssumption", "invalid pointer!");
  BSTR id = nullptr;
  if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  if (!list_ || !list_->removeParameter(text, holder_))
    return Owner::ReportFailure("DeleteSimplifiedAssumption", "unknown pointer!");
  SetBool(IsDeleted, true);
  return S_OK;
}

}  // namespace quadrel
