/*
 * Builds up and tears down a building with its owned parts and lists, reads and writes its XML
 * element, and keeps its modification mark. Reading passes each child tag along a chain of readers
 * until one returns a handler, ending in the base classes; writing joins the parts in a fixed
 * order and stops at the first failure. Changes reach the mark through markModified and
 * put_IsModified, which store it, fire the event and pass it on to the project. The free functions
 * give classes that know the building only as a CRootImpl a way to its events, elements and mark.
 * FinalConstruct has to succeed before anything is read, because reading uses the storey and part
 * lists without testing them.
 */
#include "CBuilding.h"

#include "CEnvelopeElement.h"

#include "CProject.h"
#include "CSpace.h"
#include "CSystems.h"
#include "com/Bstr.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

zel::CXmlHandler* CBuildingImpl::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "COPYOF"sv) return &value_CopyOf();
  if (tag == "ELEVATIONOFTERRAIN"sv) return &m_ElevationOfRefHeight;
  // A null from readValue means that the tag is not one of the building's values, and the product
  // base gets its turn.
  if (zel::CXmlHandler* h = readValue(tag)) return h;
  return CProductImpl::startElement(event);
}

bool CBuildingImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  // The base writes into the same element and so gets the same depth, while COPYOF is a child one
  // level deeper. The chain ends at the first part that fails.
  return value_CopyOf().streamElement(out, "COPYOF", depth + 1) && streamValues(out, depth) &&
         CProductImpl::streamElement(out, tag, depth);
}

// The first step that fails ends the construction with its error. Each part gets its link back to
// the building right after it is made.
HRESULT CBuilding::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = configParameters_.Create(); FAILED(h)) return h;
  configParameters_->set_Owner(static_cast<IZelBuilding*>(this));
  if (HRESULT h = location_.Create(); FAILED(h)) return h;
  location_->set_Owner(this);
  if (HRESULT h = site_.Create(); FAILED(h)) return h;
  site_->setRoot(this);
  if (HRESULT h = costs_.Create(); FAILED(h)) return h;
  costs_->set_Owner(this);
  if (HRESULT h = buildingCfg_.Create(); FAILED(h)) return h;
  buildingCfg_->set_Building(this);
  com::ComObject<CSpaceCollection>* spaces = nullptr;
  if (HRESULT h = CreateHeld(&spaces); FAILED(h)) return h;
  // The list is kept as a plain pointer, so the reference from CreateHeld stays with the building
  // until FinalRelease gives it back.
  spaces_ = spaces;
  spaces_->set_Building(this);
  if (HRESULT h = storeys_.Create(); FAILED(h)) return h;
  if (HRESULT h = parts_.Create(); FAILED(h)) return h;
  return createServiceLists();
}

// The items of a list are released before the list itself, since afterwards nothing would lead to
// them. The tests let this run for a building in which a list was never made.
void CBuilding::FinalRelease() {
  releaseServiceLists();
  if (storeys_) ReleaseItems<CBuildingStorey>(*storeys_);
  storeys_.reset();
  if (spaces_ != nullptr) {
    ReleaseItems<CSpace>(*spaces_);
    com::detail::DefaultUnknown(spaces_)->Release();
    spaces_ = nullptr;
  }
  releaseProductParts();
  location_.reset();
  site_.reset();
  costs_.reset();
  buildingCfg_.reset();
  if (configParameters_) configParameters_->releaseAll();
  configParameters_.reset();
  releaseAttributes();
  if (parts_) ReleaseItems<CBuildingPart>(*parts_);
  parts_.reset();
}

HRESULT CBuilding::get_Project(IZelProject** pVal) { return HandOutProject(project_.get(), pVal); }

HRESULT CBuilding::get_IsModified(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, CBuildingImpl::get_IsModified());
  return S_OK;
}

HRESULT CBuilding::put_IsModified(VARIANT newVal) {
  return Guard("put_IsModified", [&]() -> HRESULT {
    LONG value = 0;
    if (HRESULT h = ArgToI4(newVal, value); FAILED(h)) return h;
    // A false from take means that the value only switches the suspension or arrives during it.
    // After a 10, a markModified(3) neither stores, fires nor reaches the project, yet the caller
    // gets S_OK.
    if (!marks_.take(value)) return S_OK;
    set_IsModified(value);
    VARIANT mark;
    SetI4(&mark, value);
    Fire_OnModified(this, mark);
    // Putting 0 clears the mark and still fires the event, but does not touch the project.
    if (value > 0) MarkProjectModified(ProjectInterface(project_.get()));
    return S_OK;
  });
}

HRESULT CBuilding::get_IsVirtual(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, CBuildingImpl::get_IsVirtual());
  return S_OK;
}

// The numbers are those in the last column of the value tables in the header: 2 serves both
// Description and ShortDescription. A value given a new number there needs a case here, otherwise
// its change stays silent.
void CBuilding::fireValueEvent(int dispid) {
  switch (dispid) {
    case 1: Fire_OnNameChange(this); break;
    case 2: Fire_OnDescriptionChange(this); break;
    case 17: Fire_OnExternalIdChange(this); break;
    case 19: Fire_OnTotalHeightChange(this); break;
    default: break;
  }
}

// Going through put_IsModified makes suspension, event and project mark apply to internal changes
// too. The HRESULT is dropped.
void CBuilding::markModified(int n) {
  VARIANT mark;
  SetI4(&mark, n);
  put_IsModified(mark);
}

zel::CXmlHandler* CBuilding::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "PARAMETER"sv) return configParameters_ ? configParameters_->readParameter(event) : &zel::gNullHandler;
  if (tag == "GEOGRAPHICALLOCATION"sv) return readPart(location_, event);
  if (tag == "SITE"sv) return readPart(site_, event);
  if (tag == "COSTS"sv) return readPart(costs_, event);
  if (tag == "BUILDINGCFG"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(buildingCfg_, event);
    // This part is linked by set_Building, so it cannot go through readPart, which knows only
    // setRoot and set_Owner.
    if (buildingCfg_) buildingCfg_->set_Building(this);
    return h;
  }
  if (zel::CXmlHandler* h = readProductPart(event)) return h;
  if (zel::CXmlHandler* h = readElementChild(event)) return h;
  if (tag == "BUILDINGSTOREY"sv) {
    zel::CXmlHandler* h = ReadNewChild<CBuildingStorey>(this, event, *storeys_);
    // Any handler but the null one means that the new storey is now the last item; with the null
    // handler back() would not be a new storey.
    if (h != &zel::gNullHandler) static_cast<CBuildingStorey*>(storeys_->back())->set_Parent(this);
    return h;
  }
  if (tag == "BUILDINGPART"sv) {
    zel::CXmlHandler* h = ReadNewChild<CBuildingPart>(this, event, *parts_);
    if (h != &zel::gNullHandler) static_cast<CBuildingPart*>(parts_->back())->set_Parent(this);
    return h;
  }
  // These readers return null for tags that are not theirs, so the base class is asked only when
  // none of them has claimed the tag.
  if (zel::CXmlHandler* h = readSystemOrModel(tag, event)) return h;
  if (zel::CXmlHandler* h = ReadAcousticModel(this, acousticModels_, event)) return h;
  return CBuildingImpl::startElement(event);
}

bool CBuilding::streamElement(std::ostream& out, const std::string& tag, int depth) {
  // A part that is not there counts as written; a part that fails ends the chain, so nothing after
  // it is written and the failure is the result.
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return (!configParameters_ || configParameters_->streamParameters(out, "PARAMETER", depth + 1)) &&
           CBuildingImpl::streamElement(out, tag, depth) &&
           attributes()->streamAdditionalAttributes(out, depth + 1) &&
           (!buildingCfg_ || buildingCfg_->streamElement(out, "BUILDINGCFG", depth + 1)) &&
           (!location_ || location_->streamElement(out, "GEOGRAPHICALLOCATION", depth + 1)) &&
           (!site_ || site_->streamElement(out, "SITE", depth + 1)) &&
           (!costs_ || costs_->streamElement(out, "COSTS", depth + 1)) && writeProductParts(out, depth + 1) &&
           writeElements(out, depth + 1) &&
           StreamItems(*storeys_, out, "BUILDINGSTOREY", depth + 1) &&
           StreamItems(*parts_, out, "BUILDINGPART", depth + 1) && streamSystemsAndModels(out, depth + 1) &&
           StreamAcousticModels(acousticModels_, out, depth + 1);
  });
}

// The choice between setRoot and set_Owner falls at compile time, by whether the part type has a
// setRoot. The link is set on every read, so it also holds for a part that the read has just made.
template <class T>
zel::CXmlHandler* CBuilding::readPart(Owned<T>& part, const zel::StartElementEvent& event) {
  zel::CXmlHandler* h = ReadOwnedPart(part, event);
  if (!part) return h;
  // A part that holds values of its own (the site) hands the building on.
  if constexpr (requires { part->setRoot(this); })
    part->setRoot(this);
  else
    part->set_Owner(this);
  return h;
}

void FireConfigurationChange(CRootImpl* building, std::string_view configType) {
  // The temporary Bstr lives until the end of the whole call, so its text is valid while the
  // listeners run. A root that is no CBuilding is passed over silently.
  if (auto* b = dynamic_cast<CBuilding*>(building)) b->Fire_OnConfigurationChange(b, com::Bstr(configType).get());
}

void FireBuildingElementEvent(CRootImpl* building, bool isNew, IUnknown* element, std::string_view globalId) {
  auto* b = dynamic_cast<CBuilding*>(building);
  if (b == nullptr) return;
  com::Bstr id(globalId);
  if (isNew)
    b->Fire_OnNewBuildingElement(b, element, id.get());
  else
    b->Fire_OnDeleteBuildingElement(b, element, id.get());
}

void FireElementConfigurationChange(CRootImpl* building, IUnknown* element) {
  if (auto* b = dynamic_cast<CBuilding*>(building)) b->Fire_OnElementConfigurationChange(b, element);
}

// A null or foreign root is no error: the caller gets S_OK and a null pointer. Otherwise the
// caller receives a reference of its own and has to release it.
HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (auto* b = dynamic_cast<CBuilding*>(building)) {
    *pVal = b;
    static_cast<IZelBuilding*>(b)->AddRef();
  }
  return S_OK;
}

// The result points into the building and holds no reference, so it must not outlive the building.
CCollectionImpl<CRootImpl*>* BuildingElementsOf(CRootImpl* building) {
  auto* b = dynamic_cast<CBuildingImpl*>(building);
  return b ? &b->buildingElements() : nullptr;
}

bool MarkBuildingModified(CRootImpl* building, int n) {
  auto* b = dynamic_cast<CBuilding*>(building);
  if (b == nullptr) return false;
  b->markModified(n);
  return true;
}

void CGeographicalLocation::fireValueEvent(int) {
  // The cast below rests on this answer, which is true only when the owner is a CBuilding. Without
  // one the change is neither marked nor announced.
  if (MarkBuildingModified(get_Owner(), 2)) {
    auto* b = static_cast<CBuilding*>(get_Owner());
    b->Fire_OnTrueNorthChange(b);
  }
}

// The copy carries the one reference from its creation, which passes to the caller; null means
// that it could not be made. The owner is set after the values.
CGeographicalLocation* CGeographicalLocation::clone(const CGeographicalLocationImpl& source, CRootImpl* building) {
  com::ComObject<CGeographicalLocation>* p = nullptr;
  if (FAILED(CreateHeld(&p))) return nullptr;
  p->m_Latitude = source.latitude();
  p->m_Longitude = source.longitude();
  p->set_Owner(building);
  return p;
}

}  // namespace quadrel

namespace quadrel {

HRESULT CBuilding::ExportTerminals(BSTR FileName, VARIANT* IsExported) {
  return Guard("ExportTerminals", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsExported); FAILED(h)) return h;
    // A building without a site answers false, just like a failed export, and the HRESULT is S_OK
    // in both cases.
    SetBool(IsExported, site_ && site_->exportTerminals(com::BstrToUtf8(FileName)));
    return S_OK;
  });
}

HRESULT CBuilding::ImportTerminals(BSTR FileName, VARIANT Overwrite, VARIANT* IsImported) {
  return Guard("ImportTerminals", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsImported); FAILED(h)) return h;
    SetBool(IsImported, site_ && site_->importTerminals(com::BstrToUtf8(FileName), OverwriteOf(Overwrite)));
    return S_OK;
  });
}

int CBuilding::openFlags() const {
  auto* project = dynamic_cast<CProjectImpl*>(project_.get());
  return project ? project->get_OpenParam() : 0;
}

}  // namespace quadrel
