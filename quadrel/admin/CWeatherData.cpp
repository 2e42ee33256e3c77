/*
 * Builds, edits, reads, writes and copies the weather data of a site. A quantity has the same
 * index in values_ and kTags, so reading, writing and the getters must agree on that order. The
 * values get the building through setRoot, while the parameter list belongs to the weather data
 * object itself.
 */
#include "CWeatherData.h"

#include "com/Bstr.h"

namespace quadrel {

HRESULT CWeatherData::FinalConstruct() {
  for (Owned<CDataSourceSet>& value : values_)
    if (HRESULT h = value.Create(); FAILED(h)) return h;
  if (HRESULT h = parameters_.Create(); FAILED(h)) return h;
  // The same pointer that parent() gives to the list when a parameter is added or removed.
  parameters_->set_Owner(static_cast<IZelWeatherData*>(this));
  return S_OK;
}

void CWeatherData::FinalRelease() {
  for (Owned<CDataSourceSet>& value : values_) value.reset();
  // A caller may still hold the list from get_ComputationParameters, so its parameters are
  // released explicitly and not left to the reset.
  if (parameters_) parameters_->releaseAll();
  parameters_.reset();
}

HRESULT CWeatherData::NewComputationParameter(BSTR Name, IZelParameter** pVal) {
  return Guard("NewComputationParameter", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!parameters_) return Unexpected("NewComputationParameter");
    HRESULT h = S_OK;
    CParameter* p = parameters_->newParameter(com::BstrToUtf8(Name), parent(), &h);
    if (p == nullptr) return h;
    return HandOut(p, pVal);
  });
}

HRESULT CWeatherData::DeleteComputationParameter(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteComputationParameter", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteComputationParameter", "invalid pointer!");
    BSTR id = nullptr;
    if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    // The parameter is found by its GlobalId, not by its pointer. An unknown one is reported as a
    // failure, whereas CTariffList::deleteTariff answers S_OK with false.
    if (!parameters_ || !parameters_->removeParameter(text, parent()))
      return ReportFailure("DeleteComputationParameter", "unknown pointer!");
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

void CWeatherData::setRoot(CRootImpl* building) {
  set_Owner(building);
  for (Owned<CDataSourceSet>& value : values_)
    if (value) value->setRoot(building);
}

zel::CXmlHandler* CWeatherData::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (tag != kTags[i]) continue;
    com::ComObject<CDataSourceSet>* value = nullptr;
    if (FAILED(CreateHeld(&value))) return zel::gSwallowTagSet;
    ReadValueWithSource(event, *value, false);
    // The owner may not be set yet at this point; a later setRoot then passes the building on to
    // the value.
    value->setRoot(get_Owner());
    values_[i].Adopt(value);
    return zel::gSwallowTagSet;
  }
  if (tag == "COMPUTATIONPARAMETER"sv) return parameters_ ? parameters_->readParameter(event) : zel::gSwallowTagSet;
  return CWeatherDataImpl::startElement(event);
}

bool CWeatherData::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CWeatherDataImpl::streamElement(out, tag, depth)) return false;
    for (std::size_t i = 0; i < kTags.size(); ++i)
      if (!values_[i] || !WriteValueWithSource(out, kTags[i], depth + 1, *values_[i], false)) return false;
    return !parameters_ || parameters_->streamParameters(out, "COMPUTATIONPARAMETER", depth + 1);
  });
}

CWeatherData* CWeatherData::clone(const CWeatherData& source, CRootImpl* building) {
  return NewHeldWith<CWeatherData>([&](CWeatherData& copy) {
    copy.copyFrom(source);
    for (std::size_t i = 0; i < kTags.size(); ++i) {
      if (!source.values_[i]) return false;
      CDataSourceSet* value = CDataSourceSet::clone(*source.values_[i], building);
      if (value == nullptr) return false;
      // Takes the place of the value that FinalConstruct made, at the same index as in the source.
      copy.values_[i].Adopt(value);
    }
    if (source.parameters_ && copy.parameters_)
      for (CParameterImpl* parameter : source.parameters_->items()) {
        CParameter* p = CParameter::clone(*parameter);
        if (p == nullptr) return false;
        copy.parameters_->append(p);
      }
    // Needed for the owner of the copy itself; its values already got the building when they were
    // cloned.
    copy.setRoot(building);
    return true;
  });
}

}  // namespace quadrel
