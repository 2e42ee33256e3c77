// The part every system of the building shares with the simulation
// models: the simplified assumptions (a parameter list whose events name
// the model) and the building the model belongs to.
//
// The simulations themselves are kept by the simulation part
// (CSimulationModelPart, CSimulationMembers.h), which the models that
// offer them (thermal model, heating-system thermal model, acoustic model,
// electrical system) derive from next to their record: it answers their
// simulation members and reads and writes their "SIMULATION" elements.
#pragma once

#include "CLink.h"
#include "CParameter.h"
#include "Children.h"

namespace quadrel {

// Appends a copy of every parameter of from to to, in order (no events);
// false when one cannot be made. Assumptions and attributes of copies.
inline bool AppendParameterCopies(const CParameterCollection* from, CParameterCollection* to) {
  for (std::size_t i = 0; from != nullptr && i < from->size(); ++i) {
    CParameter* copy = CParameter::clone(*(*from)[i]);
    if (copy == nullptr) return false;
    to->append(copy);
  }
  return true;
}

class CSimulationModelImpl {
 public:
  CSimulationModelImpl() = default;
  // A copy of the part copies nothing: a copied model gets its own lists.
  CSimulationModelImpl(const CSimulationModelImpl&) {}
  CSimulationModelImpl& operator=(const CSimulationModelImpl&) { return *this; }
  virtual ~CSimulationModelImpl() = default;

  // The building that owns the model (no reference); null until set and
  // once the building has ended.
  CRootImpl* getRoot() const { return root_.get(); }
  void setRoot(CRootImpl* building) { root_.set(building); }

  // The simplified assumptions of a model that keeps them (null otherwise).
  CParameterCollection* assumptions() const { return assumptions_.get(); }

 protected:
  // Makes the assumption list; its events carry owner as Parent.
  HRESULT createAssumptions(IDispatch* owner) {
    if (HRESULT h = assumptions_.Create(); FAILED(h)) return h;
    assumptions_->set_Owner(owner);
    return S_OK;
  }
  // Gives back every assumption, then the list.
  void releaseAssumptions() {
    if (assumptions_) assumptions_->releaseAll();
    assumptions_.reset();
  }
  Owned<CParameterCollection>& assumptionList() { return assumptions_; }

 private:
  Owned<CParameterCollection> assumptions_;
  CLink<CRootImpl> root_;
};

// The three assumption members of a model's interface, for the COM class
// Derived (a CModelClass whose simulation part keeps assumptions) with the
// failure texts "Derived::DeleteSimplifiedAssumption - invalid pointer!"
// and "... - unknown pointer!". Nothing is marked.
#define QUADREL_SIMPLIFIED_ASSUMPTION_MEMBERS                                                           \
  HRESULT get_SimplifiedAssumptions(IZelParameterCollection** pVal) override {                          \
    return this->assumptionList().HandOut(pVal);                                                        \
  }                                                                                                     \
  HRESULT NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) override {                           \
    return this->Guard("NewSimplifiedAssumption", [&]() -> HRESULT {                                    \
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;                                               \
      if (!this->assumptions()) return this->Unexpected("NewSimplifiedAssumption");                    \
      HRESULT h = S_OK;                                                                                 \
      CParameter* p = this->assumptions()->newParameter(com::BstrToUtf8(Name), this->unknown(), &h);    \
      if (p == nullptr) return h;                                                                       \
      return HandOut(p, pVal);                                                                          \
    });                                                                                                 \
  }                                                                                                     \
  HRESULT DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) override {          \
    return this->Guard("DeleteSimplifiedAssumption", [&]() -> HRESULT {                                 \
      if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;                                          \
      if (pParameter == nullptr) return this->ReportFailure("DeleteSimplifiedAssumption", "invalid pointer!"); \
      BSTR id = nullptr;                                                                                \
      if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;                               \
      const std::string text = com::BstrToUtf8(id);                                                     \
      SysFreeString(id);                                                                                \
      if (!this->assumptions() || !this->assumptions()->removeParameter(text, this->unknown()))        \
        return this->ReportFailure("DeleteSimplifiedAssumption", "unknown pointer!");                   \
      SetBool(IsDeleted, true);                                                                         \
      return S_OK;                                                                                      \
    });                                                                                                 \
  }

}  // namespace quadrel
