/*
 * Implements what the space devices share: renaming, finding their space, placement from five
 * numbers, reading and writing as XML, and cloning. The template CSpaceDevice runs each of these
 * sequences and calls the derived class through static_cast for its own parts: readPart while
 * reading, streamParts while writing, copyParts while cloning. Fixtures, appliances and light
 * fixtures add a profile and consumption relationships there, furniture its acoustic properties.
 * The meter is no space device and has a shorter clone of its own. BuildingSpaceOfDevice is the
 * common test for whether a device stands in a space its building lists; both Space and the
 * written REFERENCE depend on it.
 */
#include "CElectricalFixture.h"

#include "CBuilding.h"
#include "CDevice.h"
#include "CGeometry.h"
#include "CSpace.h"
#include "CSimulationMembers.h"
#include "Children.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {
// Result sets hand out fixtures, appliances, light fixtures and meters as
// their units.
const bool kFixturesAreResultUnits = [] {
  // Runs during static initialization, and the constant exists only to trigger it. Furniture is
  // not matched by the predicate, so a new device kind counts as a result unit only when it is
  // added here.
  ResultUnitKinds().push_back([](CSimulatingUnitImpl* unit) {
    return dynamic_cast<CElectricalFixture*>(unit) != nullptr || dynamic_cast<CElectricalAppliance*>(unit) != nullptr ||
           dynamic_cast<CLightFixture*>(unit) != nullptr || dynamic_cast<CMeter*>(unit) != nullptr;
  });
  return true;
}();
}  // namespace

// ------------------------------------------------------------ shared parts
bool WriteDeviceStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id,
                         std::string_view reference) {
  // A negative depth is clamped to 0 first, because cast to size_t it would ask for an enormous
  // string. Depth 2 gives two tabs.
  std::string line(static_cast<std::size_t>(depth > 0 ? depth : 0), '\t');
  line.append("<").append(tag).append(" ID=\"");
  zel::CXmlText::appendEscaped(line, id, true);
  line.append("\" REFERENCE=\"");
  zel::CXmlText::appendEscaped(line, reference, true);
  line.append("\">\n");
  out << line;
  return static_cast<bool>(out);
}

// Without an owner the linked space is returned unchecked, so a caller that needs a listed space
// must test the owner as well.
CRootImpl* BuildingSpaceOfDevice(const CElementImpl& device) {
  CRootImpl* space = device.get_Space();
  if (space == nullptr) return nullptr;
  CRootImpl* building = device.get_Owner();
  if (building == nullptr) return space;
  return BuildingSpaceWithId(building, space->get_GlobalId().get());
}

// Stops at the first failure: if args[3] does not convert, 3 is returned, out[0] to out[2] are
// already written and the rest is untouched. A VT_R8 result owns no memory, so converted needs no
// VariantClear.
int ConvertPlacementArgs(const VARIANT* const (&args)[5], double (&out)[5]) {
  for (int i = 0; i < 5; ++i) {
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, args[i], 0, VT_R8))) return i;
    out[i] = converted.dblVal;
  }
  return -1;
}

// ------------------------------------------------------------ template
template <class Derived, class Impl, class Itf>
HRESULT CSpaceDevice<Derived, Impl, Itf>::put_Name(BSTR newVal) {
  return Guard("put_Name", [&]() -> HRESULT {
    if (!this->changeName(com::BstrToUtf8(newVal))) return S_OK;
    // The cast gives null both for a missing system and for one that is no host, so either case
    // ends in the warning. The new name is kept and S_OK returned all the same.
    if (auto* host = dynamic_cast<CSpaceDeviceHost*>(system_.get()))
      host->fireRenameDevice(unknown(), newVal);
    else
      this->LogLine(kLevelWarning, "put_Name", Row::kSystemNotSet);
    return S_OK;
  });
}

template <class Derived, class Impl, class Itf>
HRESULT CSpaceDevice<Derived, Impl, Itf>::get_Space(IZelSpace** pVal) {
  // The early return matters, as the next statement dereferences pVal.
  if (HRESULT h = HandOutSpace(BuildingSpaceOfDevice(*this), pVal); FAILED(h)) return h;
  // In a space the building does not list (the system's default space):
  // E_FAIL; a device made on its own stands in none (null, S_OK).
  return *pVal != nullptr || CElementImpl::get_Space() == nullptr ? S_OK : E_FAIL;
}

template <class Derived, class Impl, class Itf>
HRESULT CSpaceDevice<Derived, Impl, Itf>::NewPlacementEx(VARIANT X, VARIANT Y, VARIANT ScaleX, VARIANT ScaleY,
                                                         VARIANT Angle, VARIANT /*TransformationType*/,
                                                         IZelPlacement** pVal) {
  return Guard("NewPlacementEx", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // Chosen at compile time by the class's row. The caller gets S_OK with a null placement, so
    // success alone does not mean that one was made.
    if constexpr (!Row::kPlacementEx) {
      this->LogLine(kLevelCritical, "NewPlacementEx", "not implemented");
      return S_OK;
    } else {
      static constexpr const char* kNames[5] = {"X", "Y", "ScaleX", "ScaleY", "Angle"};
      const VARIANT* const args[5] = {&X, &Y, &ScaleX, &ScaleY, &Angle};
      double v[5] = {};
      // Conversion comes before the old placement is dropped, so a bad argument leaves the device
      // as it was. With ScaleX unconvertible, bad is 2 and the log names kNames[2].
      if (const int bad = ConvertPlacementArgs(args, v); bad >= 0) {
        this->LogLine(kLevelError, "NewPlacementEx", std::string(kNames[bad]) + " is no VT_R8");
        return E_INVALIDARG;
      }
      // From here the old placement is gone: if creating the new one fails, the device is left
      // without any.
      this->setPlacement(nullptr);
      com::ComObject<CPlacement>* p = nullptr;
      if (HRESULT h = CreateHeld(&p); FAILED(h)) {
        this->LogLine(kLevelError, "NewPlacementEx", "error creating placement");
        return h;
      }
      this->setPlacement(p);
      // Uses the linked space, not the building's view of it, so a device in the default space is
      // still calculated against that space. It is null for a device in no space.
      auto* space = dynamic_cast<CProductImpl*>(CElementImpl::get_Space());
      // A failed calculation is only logged; the new placement stays set and is handed out.
      if (!p->calcTransformationStandard(v[0], v[1], v[2], v[3], v[4], space))
        this->LogLine(kLevelError, "NewPlacementEx", "error calcTransformationStandard");
      return HandOut(static_cast<CPlacement*>(p), pVal);
    }
  });
}

template <class Derived, class Impl, class Itf>
zel::CXmlHandler* CSpaceDevice<Derived, Impl, Itf>::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = this->getString(event);
  // The derived class is asked first, and null means the tag is not its own. Whatever no step
  // claims, including a PLACEMENT without an ID, goes on to Impl.
  if (zel::CXmlHandler* h = static_cast<Derived*>(this)->readPart(tag, event)) return h;
  // A placement without an ID makes no placement.
  if (tag != "PLACEMENT"sv || !zel::CXmlHandler::getAttribute(event, "ID").empty())
    if (zel::CXmlHandler* h = this->readProductPart(event)) return h;
  return Impl::startElement(event);
}

template <class Derived, class Impl, class Itf>
bool CSpaceDevice<Derived, Impl, Itf>::streamElement(std::ostream& out, const std::string& tag, int depth) {
  CRootImpl* space = BuildingSpaceOfDevice(*this);
  // The owner is tested too because a device without a building still gets its linked space back,
  // and that must not be written as a reference.
  const std::string reference = space && this->get_Owner() ? space->get_GlobalId().get() : std::string();
  return WriteDeviceStartTag(out, tag, depth, this->get_GlobalId().get(), reference) &&
         Impl::streamElement(out, tag, depth) && this->writeProductParts(out, depth + 1) &&
         static_cast<Derived*>(this)->streamParts(out, depth + 1) && WriteEndTag(out, tag, depth);
}

template <class Derived, class Impl, class Itf>
Derived* CSpaceDevice<Derived, Impl, Itf>::clone(const Derived& source, CRootImpl* building) {
  // When the lambda returns false, the whole clone is given up and the caller gets null, so a
  // failed placement or part never yields a half-filled copy.
  return NewHeldWith<Derived>([&](Derived& copy) {
    copy.copyFrom(source);
    copy.set_Parent(building);
    if (auto* placement = dynamic_cast<CPlacementImpl*>(source.CProductImpl::get_Placement())) {
      CPlacement* p = CPlacement::clone(*placement);
      if (p == nullptr) return false;
      copy.setPlacement(p);
    }
    CopyGeometricRepresentation(const_cast<Derived&>(source), copy);
    return copy.copyParts(source, building);
  });
}

// ------------------------------------------------------------ fixtures
template <class Derived, class Impl, class Itf>
zel::CXmlHandler* CFixtureDevice<Derived, Impl, Itf>::readPart(const std::string& tag,
                                                               const zel::StartElementEvent& event) {
  if (tag == "PROFILE"sv) {
    com::ComObject<CDataSourceSet>* set = NewHeld<CDataSourceSet>();
    // If no set can be made, the element's content is ignored and the earlier profile stays, since
    // Adopt is reached only with a filled set.
    if (set == nullptr) return &zel::gNullHandler;
    ReadValueWithSource(event, *set, false);
    profile_.Adopt(set);
    return zel::gSwallowTagSet;
  }
  if (this->isRelationshipTag(tag)) {
    this->readRelationship(event);
    return &zel::gNullHandler;
  }
  return nullptr;
}

template <class Derived, class Impl, class Itf>
bool CFixtureDevice<Derived, Impl, Itf>::copyParts(const Derived& source, CRootImpl* building) {
  // A source without a profile leaves the copy with the one createParts gave it. Relationships are
  // not copied here.
  if (source.profile() != nullptr) {
    CDataSourceSet* copy = CDataSourceSet::clone(*source.profile(), building);
    if (copy == nullptr) return false;
    profile_.Adopt(copy);
  }
  return true;
}

// ------------------------------------------------------------ furniture
zel::CXmlHandler* CFurniture::readPart(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != "ACOUSTICPROPERTIES"sv) return nullptr;
  zel::CXmlHandler* h = ReadOwnedPart(acoustic_, event);
  // Set again after reading, because createParts could only pass on the owner known at
  // construction.
  if (acoustic_) acoustic_->set_Owner(get_Owner());
  return h;
}

bool CFurniture::copyParts(const CFurniture& source, CRootImpl* building) {
  // Nothing to copy counts as success; the copy keeps the record made by createParts.
  if (source.acousticProperties() == nullptr) return true;
  CAcousticProperties* copy = CAcousticProperties::clone(*source.acousticProperties(), building);
  if (copy == nullptr) return false;
  acoustic_.Adopt(copy);
  return true;
}

// ------------------------------------------------------------ meter
CMeter* CMeter::clone(const CMeter& source, CRootImpl* building) {
  return NewHeldWith<CMeter>([&](CMeter& copy) {
    copy.copyFrom(source);
    copy.set_Parent(building);
    return true;
  });
}

// The member templates are defined only in this source file, so each device class needs its
// instantiation here or its users fail to link. Furniture has no CFixtureDevice line because it
// derives from CSpaceDevice directly.
template class CSpaceDevice<CElectricalFixture, CElectricalFixtureImpl, IZelElectricalFixture>;
template class CSpaceDevice<CElectricalAppliance, CElectricalApplianceImpl, IZelElectricalAppliance>;
template class CSpaceDevice<CLightFixture, CLightFixtureImpl, IZelLightFixture>;
template class CSpaceDevice<CFurniture, CFurnitureImpl, IZelFurniture>;
template class CFixtureDevice<CElectricalFixture, CElectricalFixtureImpl, IZelElectricalFixture>;
template class CFixtureDevice<CElectricalAppliance, CElectricalApplianceImpl, IZelElectricalAppliance>;
template class CFixtureDevice<CLightFixture, CLightFixtureImpl, IZelLightFixture>;

}  // namespace quadrel
