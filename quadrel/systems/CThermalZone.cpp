/*
 * Builds a thermal zone, edits its lists of spaces and heating devices, and reads, writes and
 * copies it. The zone holds its use case and criteria itself and registers with each as a
 * dependent, so their change notices come back through notifyDependents. Spaces and devices are
 * looked up by GlobalId in a building: the edit methods reach it through the zone's model, the
 * file reader through the zone's owner. Both links must therefore be set before the matching path
 * is used. Edits fire events and mark the building modified, while reading and cloning fill the
 * zone without doing either here.
 */
#include "CThermalZone.h"

#include "CBuilding.h"
#include "CSimulationMembers.h"
#include "CSystems.h"
#include "CThermalModel.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

namespace {

// Result sets hand out thermal zones as their units.
const bool kZoneIsResultUnit = [] {
  // Runs during static initialisation, so the test is registered before any result set asks for it
  // at run time. The bool exists only to give the initialiser something to set.
  ResultUnitKinds().push_back([](CSimulatingUnitImpl* unit) { return dynamic_cast<CThermalZone*>(unit) != nullptr; });
  return true;
}();

}  // namespace

// ------------------------------------------------------------ record
zel::CXmlHandler* CThermalZoneImpl::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  // The configuration type is matched first, then the values of the zone record, and only tags
  // that neither knows go on to the simulating unit.
  if (tag == "CONFIGTYPE"sv) return &m_ConfigType;
  if (zel::CXmlHandler* h = readValue(tag)) return h;
  return CSimulatingUnitImpl::startElement(event);
}

bool CThermalZoneImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  // The && chain fixes the order of the output and stops at the first part that fails, so nothing
  // more is written after an error.
  return m_ConfigType.streamElement(out, "CONFIGTYPE", depth + 1) && streamValues(out, depth) &&
         CSimulatingUnitImpl::streamElement(out, tag, depth);
}

// ------------------------------------------------------------ life
HRESULT CThermalZone::FinalConstruct() {
  // A part that cannot be made stays empty.
  spaces_.Create();
  // Each part goes through its adopt method rather than straight into its field, because adopting
  // also registers the zone for change notices.
  com::ComObject<CLoadDesignCriteria>* load = nullptr;
  if (SUCCEEDED(CreateHeld(&load))) adoptLoad(load);
  com::ComObject<CGeometricCriteria>* geometric = nullptr;
  if (SUCCEEDED(CreateHeld(&geometric))) adoptGeometric(geometric);
  com::ComObject<CThermalZoneUseCase>* useCase = nullptr;
  if (SUCCEEDED(CreateHeld(&useCase))) adoptUseCase(useCase);
  products_.Create();
  return S_OK;
}

void CThermalZone::FinalRelease() {
  // The list is emptied before it is let go, because a caller of get_Spaces may still hold the
  // collection; it then finds no entries instead of those of an ended zone.
  if (spaces_) spaces_->clear();
  spaces_.reset();
  if (products_) products_->clear();
  products_.reset();
  load_.reset();
  geometric_.reset();
  useCase_.reset();
}

void CThermalZone::adoptUseCase(CThermalZoneUseCase* useCase) {
  useCase_.Adopt(useCase);
  // The null test matters for clone, which passes on the result of copying the part without
  // checking it.
  if (useCase != nullptr) useCase->addDependent(this);
}

void CThermalZone::adoptLoad(CLoadDesignCriteria* criteria) {
  load_.Adopt(criteria);
  if (criteria != nullptr) criteria->addDependent(this);
}

void CThermalZone::adoptGeometric(CGeometricCriteria* criteria) {
  geometric_.Adopt(criteria);
  if (criteria != nullptr) {
    criteria->addDependent(this);
    // The criteria call back through this parent for the equivalent area and length, which depend
    // on the zone's own geometry.
    criteria->setCalcParent(this);
  }
}

// Pushes one owner down to every part that exists. It has to run again after a part is replaced,
// unless the new part was given the owner separately, as startElement does.
void CThermalZone::setRoot(CRootImpl* owner) {
  set_Owner(owner);
  set_Building(owner);
  if (load_) load_->setRoot(owner);
  if (useCase_) useCase_->setRoot(owner);
  if (geometric_) geometric_->set_Owner(owner);
  if (spaces_) spaces_->set_Building(owner);
}

void CThermalZone::notifyDependents() { Fire_OnModified(this); }

// The link is held as a plain root, so the cast yields null both when no model is set and when the
// root is of another type.
CThermalModel* CThermalZone::thermalModel() const { return dynamic_cast<CThermalModel*>(model_.get()); }

CRootImpl* CThermalZone::modelBuilding() const {
  CThermalModel* m = thermalModel();
  return m ? m->get_Owner() : nullptr;
}

// ------------------------------------------------------------ values
HRESULT CThermalZone::put_Name(BSTR newVal) {
  return Guard("put_Name", [&] {
    if (changeName(com::BstrToUtf8(newVal))) Fire_OnNameChange(this);
    return S_OK;
  });
}

HRESULT CThermalZone::put_Description(BSTR newVal) {
  return Guard("put_Description", [&] {
    if (changeDescription(com::BstrToUtf8(newVal))) Fire_OnDescriptionChange(this);
    return S_OK;
  });
}

HRESULT CThermalZone::get_ThermalModel(IZelThermalModel** pVal) {
  // A zone without a model is not an error: the caller gets S_OK and a null pointer.
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return thermalModel() ? HandOut(thermalModel(), pVal) : S_OK;
}

HRESULT CThermalZone::get_Products(IZelProductCollection** pVal) {
  return Guard("get_Products", [&] { return products_.HandOut(pVal); });
}

// ------------------------------------------------------------ spaces and products
HRESULT CThermalZone::AddSpace(IZelSpace* pVal, VARIANT* Successful) {
  return Guard("AddSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    SetBool(Successful, false);
    CThermalModel* model = thermalModel();
    // The space is looked up by id and the building's own object is what gets stored, not the
    // caller's pointer. A null argument, a zone without a model and an unknown id all end in the
    // same refusal: S_OK with Successful false.
    CSpace* space = pVal && model ? GetSpaceById(model->get_Owner(), IdOf(pVal)) : nullptr;
    if (space == nullptr) {
      LogLine(kLevelError, "AddSpace", "space do not belong to building");
      return S_OK;
    }
    if (!spaces_) return Unexpected("AddSpace");
    const std::string id = space->get_GlobalId().get();
    // Keeps a space in one zone at a time. If zone A holds the space and B.AddSpace is called, A
    // loses it and fires its remove event, then B appends it and fires its add event. The search
    // also covers this zone, so adding a space again moves it to the end of the list and fires
    // both events. If the removal fails, nothing is added.
    if (model->zones())
      for (CThermalZoneImpl* z : model->zones()->items()) {
        auto* zone = dynamic_cast<CThermalZone*>(z);
        CSpaceImpl* held = zone && zone->spaces() ? zone->spaces()->withGlobalId(id) : nullptr;
        if (held == nullptr) continue;
        if (!zone->spaces()->remove(held)) {
          LogLine(kLevelError, "AddSpace", "error removing space from zone");
          return S_OK;
        }
        Fire_OnRemoveSpace(zone, pVal);
        break;
      }
    spaces_->push_back(space);
    Fire_OnAddSpace(this, pVal);
    MarkBuildingModified(model->get_Owner(), 3);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CThermalZone::RemoveSpace(IZelSpace* pVal, VARIANT* Successful) {
  return Guard("RemoveSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    // Matching is by GlobalId within this zone only. A null or unlisted space gives S_OK with
    // false, and no event is fired.
    CSpaceImpl* held = pVal && spaces_ ? spaces_->withGlobalId(IdOf(pVal)) : nullptr;
    if (held == nullptr) {
      SetBool(Successful, false);
      return S_OK;
    }
    spaces_->remove(held);
    Fire_OnRemoveSpace(this, pVal);
    MarkBuildingModified(modelBuilding(), 3);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CThermalZone::AddProduct(IZelRoot* pVal, VARIANT* Successful) {
  return Guard("AddProduct", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    auto* building = dynamic_cast<CBuilding*>(modelBuilding());
    if (pVal == nullptr || !products_) return Unexpected("AddProduct");
    // Only products found under the building's heating systems are accepted. Unlike AddSpace, no
    // other zone is searched, so one device may serve several zones.
    auto* device = building ? dynamic_cast<CProductImpl*>(building->getSystemProduct(IdOf(pVal), "HeatingSystem"))
                            : nullptr;
    if (device == nullptr) {
      LogLine(kLevelError, "AddProduct", "product do not belong to building");
      SetBool(Successful, false);
      return S_OK;
    }
    products_->push_back(device);
    Fire_OnAddProduct(this, pVal);
    MarkBuildingModified(building, 3);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CThermalZone::RemoveProduct(IZelRoot* pVal, VARIANT* Successful) {
  return Guard("RemoveProduct", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    // A null product is reported as an unexpected call, whereas a product that is simply not
    // listed gives S_OK with false.
    if (pVal == nullptr || !products_) return Unexpected("RemoveProduct");
    CProductImpl* held = products_->withGlobalId(IdOf(pVal));
    if (held == nullptr) {
      SetBool(Successful, false);
      return S_OK;
    }
    products_->remove(held);
    Fire_OnRemoveProduct(this, pVal);
    MarkBuildingModified(modelBuilding(), 3);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CThermalZone::BelongSpaceToThermalZone(IZelSpace* Space, VARIANT* retVal) {
  return Guard("BelongSpaceToThermalZone", [&]() -> HRESULT {
    if (HRESULT h = InitOut(retVal); FAILED(h)) return h;
    SetBool(retVal, Space != nullptr && hasSpace(IdOf(Space)));
    return S_OK;
  });
}

// ------------------------------------------------------------ file
zel::CXmlHandler* CThermalZone::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  if (tag == "THERMALZONEUSECASE"sv) {
    com::ComObject<CThermalZoneUseCase>* useCase = nullptr;
    {
      // The inner block ends fromElement right after the creation, so it does not affect objects
      // made later while the children are read.
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&useCase))) return &zel::gNullHandler;
    }
    useCase->readIdAttribute(event);
    useCase->setRoot(get_Owner());
    adoptUseCase(useCase);
    return useCase;
  }
  if (tag == "LOADDESIGNCRITERIA"sv) {
    com::ComObject<CLoadDesignCriteria>* load = nullptr;
    {
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&load))) return &zel::gNullHandler;
    }
    load->readIdAttribute(event);
    load->setRoot(get_Owner());
    adoptLoad(load);
    return load;
  }
  if (tag == "GEOMETRICCRITERIA"sv) {
    com::ComObject<CGeometricCriteria>* geometric = nullptr;
    {
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&geometric))) return &zel::gNullHandler;
    }
    geometric->readIdAttribute(event);
    geometric->set_Owner(get_Owner());
    adoptGeometric(geometric);
    return geometric;
  }
  if (tag == "SPACE"sv) {
    // The owner must already be the building when this runs, and its spaces must have been read. A
    // reference that finds no space is skipped, and the rest of the zone still loads.
    CSpace* space = spaces_ ? GetSpaceById(get_Owner(), referenceOf(event)) : nullptr;
    if (space == nullptr) return &zel::gNullHandler;
    spaces_->push_back(space);
    return zel::gSwallowTagSet;
  }
  if (tag == "PRODUCT"sv) {
    auto* building = dynamic_cast<CBuilding*>(get_Owner());
    // Applies the same heating-system lookup as AddProduct, so a stored reference to any other
    // product is dropped.
    auto* device = building && products_
                       ? dynamic_cast<CProductImpl*>(building->getSystemProduct(referenceOf(event), "HeatingSystem"))
                       : nullptr;
    if (device == nullptr) return &zel::gNullHandler;
    products_->push_back(device);
    return zel::gSwallowTagSet;
  }
  return CThermalZoneImpl::startElement(event);
}

bool CThermalZone::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    const int d = depth + 1;
    // The qualified call writes the zone's record; an unqualified one would enter this override
    // again without end.
    if (!CThermalZoneImpl::streamElement(out, tag, depth)) return false;
    if (useCase_ && !useCase_->streamElement(out, "THERMALZONEUSECASE", d)) return false;
    if (load_ && !load_->streamElement(out, "LOADDESIGNCRITERIA", d)) return false;
    if (geometric_ && !geometric_->streamElement(out, "GEOMETRICCRITERIA", d)) return false;
    // Spaces and products are written as id references only, since the building owns the objects;
    // startElement resolves them again.
    if (spaces_)
      for (CSpaceImpl* s : spaces_->items())
        if (!WriteReference(out, "SPACE", d, s->get_GlobalId().get())) return false;
    if (products_)
      for (CProductImpl* p : products_->items())
        if (!WriteReference(out, "PRODUCT", d, p->get_GlobalId().get())) return false;
    return true;
  });
}

CThermalZone* CThermalZone::clone(const CThermalZone& source, CRootImpl* owner) {
  return NewHeldWith<CThermalZone>([&](CThermalZone& copy) {
    copy.CThermalZoneImpl::copyFrom(source);
    if (source.useCase_) copy.adoptUseCase(CThermalZoneUseCase::clone(*source.useCase_, owner));
    if (source.load_) copy.adoptLoad(CLoadDesignCriteria::clone(*source.load_, owner));
    if (source.geometric_) copy.adoptGeometric(CGeometricCriteria::clone(*source.geometric_, owner));
    // Comes after the adoptions so that the copied parts receive the new owner along with the
    // zone.
    copy.setRoot(owner);
    return true;
  });
}

}  // namespace quadrel
