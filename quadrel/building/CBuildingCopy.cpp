// The building's copies: the deep copy of a building's whole object tree
// (CBuilding::clone), Clone and Copy that put it into the project, the
// variant questions HasCopy and CopyLevel, the real estate of a building
// and CloneSpace.
#include <functional>
#include <set>
#include <typeinfo>

#include "BuildingCopies.h"
#include "CCoveringDoor.h"
#include "CEnvelopeElement.h"
#include "CProject.h"
#include "CSpace.h"
#include "CSpaceDevice.h"
#include "CSystems.h"

namespace quadrel {

// The texts for 101 and 102 end in a space because MakeCopy puts the building's name straight
// behind them: 101 and "Haus" give "Kopie von Haus". The views point at string literals and so
// stay valid; an unknown id gives an empty view, which would leave a name without prefix.
std::string_view ServerString(int id) {
  switch (id) {
    case 101: return "Kopie von ";
    case 102: return "Variante von ";
    case 103: return " (Kopie)";
    default: return {};
  }
}

namespace {

// A missing collection on either side means there is nothing to copy and is no failure. A
// parameter whose clone answers null is left out while the rest are still copied.
void CopyParameters(CParameterCollection* from, CParameterCollection* to) {
  if (from == nullptr || to == nullptr) return;
  for (CParameterImpl* p : from->items())
    if (CParameter* copy = CParameter::clone(*p)) to->append(copy);
}

// ------------------------------------------------------------ elements
// The seven envelope kinds in the order of ElementKinds(): each copies an
// element of exactly its class (the copy holds the references of its kind)
// and lets a space list it.
template <class T>
CRootImpl* CloneElement(CRootImpl& element) {
  auto* source = dynamic_cast<T*>(&element);
  // The cast also accepts classes derived from T, so the dynamic type is compared with the
  // concrete ComObject<T>. A derived class answers null here instead of being cut down to a T, and
  // CopyElements then passes over it.
  if (source == nullptr || typeid(*source) != typeid(com::ComObject<T>)) return nullptr;
  return T::clone(*source);
}
using ElementCloner = CRootImpl* (*)(CRootImpl&);
// Indexed directly by the result of ElementKindOf, so the rows must keep that order. kRoofKind,
// the constants in CopyElementLinks and the indices of maps.elements rely on the same numbering.
constexpr ElementCloner kElementCloners[7] = {&CloneElement<CWall>,     &CloneElement<CWindow>,
                                              &CloneElement<CDoor>,     &CloneElement<CRoof>,
                                              &CloneElement<CSlabFloor>, &CloneElement<CCovering>,
                                              &CloneElement<CThermalBridge>};
constexpr int kRoofKind = 3;

// Lets space list the element copy and makes it the copy's Space (or
// OtherSpace); the space's list takes a reference of its own.
bool ListInSpace(CRootImpl* spaceObject, CRootImpl* copy, bool other) {
  // A space or element that is null fails its cast too, so callers may pass the result of
  // maps.find unchecked; false then means that no reference was taken.
  auto* space = dynamic_cast<CSpace*>(spaceObject);
  auto* element = dynamic_cast<CBuildingElementImpl*>(copy);
  if (space == nullptr || element == nullptr) return false;
  IUnknown* u = element->unknown();
  // The reference is taken before the call because the list keeps it on success; when
  // addWallSilent fails it is given back, so the count is as before.
  u->AddRef();
  if (FAILED(space->addWallSilent(copy))) {
    u->Release();
    return false;
  }
  if (other)
    element->set_OtherSpace(space);
  else
    element->set_Space(space);
  return true;
}

bool CopyElements(CBuilding& source, CBuilding& copy, CopyMaps& maps) {
  // The loop runs over its own copy of the pointer list, so a change to the building's list during
  // the cloning cannot invalidate the iteration.
  for (CRootImpl* element : std::vector<CRootImpl*>(source.buildingElements().items())) {
    const int kind = ElementKindOf(element);
    auto* from = dynamic_cast<CBuildingElementImpl*>(element);
    if (kind < 0 || kind >= 7 || from == nullptr) continue;
    CRootImpl* made = kElementCloners[kind](*element);
    if (made == nullptr) continue;  // of another class: not copied
    // Filed under the id of the source element, not of the copy: CopyElementLinks starts from
    // source ids to find the copies of hosts and openings.
    maps.elements[kind][element->get_GlobalId().get()] = made;
    // The clone holds the references of its kind; the spaces that list the
    // copy take one each instead, and one stays only for a copy no space
    // lists (the building's, as for such an element read from a file).
    IUnknown* u = static_cast<CBuildingElementImpl*>(made)->unknown();
    // AddRef returns the count after adding, so one less is what the clone held on its own. It
    // must be read before ListInSpace adds the references of the spaces; the Release that follows
    // undoes the probe.
    const ULONG held = u->AddRef() - 1;
    u->Release();
    int listed = 0;
    if (CRootImpl* s = from->get_Space())
      listed += ListInSpace(maps.find(maps.spaces, s->get_GlobalId().get()), made, false) ? 1 : 0;
    // A roof is listed through its Space alone; its OtherSpace is not looked at.
    if (kind != kRoofKind)
      if (CRootImpl* s = from->get_OtherSpace())
        listed += ListInSpace(maps.find(maps.spaces, s->get_GlobalId().get()), made, true) ? 1 : 0;
    copy.buildingElements().push_back(made);
    if (auto* record = dynamic_cast<CEnvelopeRecord*>(made)) record->set_BuildingCfg(copy.buildingCfg());
    // Drops the clone's own references once the spaces have theirs. With held 2 and listed 1 or 2,
    // the loop starts at 0 and releases both, leaving those of the spaces. With held 1 and listed
    // 0 it starts at 1 and releases nothing, so the copy stays alive. Releasing before the listing
    // could destroy the copy.
    for (ULONG i = listed > 0 ? 0 : 1; i < held; ++i) u->Release();
  }
  return true;
}

// Every window and door set into a wall or roof of source is set into the
// copy of that wall or roof.
void CopyElementLinks(CBuilding& source, CopyMaps& maps) {
  // Positions in kElementCloners, used to pick the map of the right kind. CopyElements must have
  // filled these maps before this function runs.
  constexpr int kWall = 0, kWindow = 1, kDoor = 2;
  for (CRootImpl* host : source.buildingElements().items()) {
    auto* product = dynamic_cast<CSpatialElementImpl*>(host);
    if (product == nullptr || product->get_ElementRelationships() == nullptr) continue;
    const std::string& h = host->get_GlobalId().get();
    // The host is sought among the walls first, then among the roofs. An element of another kind
    // is in neither map, finds no copy and is passed over.
    CRootImpl* hostCopy = maps.find(maps.elements[kWall], h);
    if (hostCopy == nullptr) hostCopy = maps.find(maps.elements[kRoofKind], h);
    auto* boundary = dynamic_cast<CSpaceBoundary*>(hostCopy);
    if (boundary == nullptr) continue;
    for (CElementRelationshipImpl* r : product->get_ElementRelationships()->items()) {
      CRootImpl* opening = r->get_Element();
      if (opening == nullptr) continue;
      const std::string& o = opening->get_GlobalId().get();
      CRootImpl* openingCopy = maps.find(maps.elements[kDoor], o);
      if (openingCopy == nullptr) openingCopy = maps.find(maps.elements[kWindow], o);
      // An opening that got no copy in CopyElements is left out; the host copy keeps its other
      // openings.
      if (openingCopy != nullptr) boundary->addOpening(openingCopy);
    }
  }
}

}  // namespace

// ------------------------------------------------------------ copyFrom
void CBuilding::copyFrom(const CBuilding& source) {
  CProductImpl::copyFrom(source);
  copyValues(source);
  // The project is shared, not copied: the new building points at the source's project, though it
  // enters that project's list only in MakeCopy.
  set_Project(source.project());
  set_IsModified(1);
}

// ------------------------------------------------------------ the deep copy
CBuilding* CBuilding::clone(CBuilding& source) {
  com::ComObject<CBuilding>* made = NewHeld<CBuilding>();
  if (made == nullptr) {
    LogLine(kLevelError, "clone", "error creating building object");
    return nullptr;
  }
  CBuilding& n = *made;
  // Each map leads from a source object's GlobalId to its copy. Earlier steps fill the maps and
  // later ones read them to turn references within the source into references within the copy, so
  // storeys and parts must precede spaces, spaces must precede elements, and the services come
  // last.
  CopyMaps maps;
  // The steps in order; the first that answers false ends the copy.
  const std::function<bool()> steps[] = {
      [&] {
        n.copyFrom(source);
        return true;
      },
      [&] {  // building configuration
        // A part the source does not have counts as done; a part that exists but cannot be cloned
        // ends the whole copy.
        if (!source.buildingCfg_) return true;
        CBuildingCfg* cfg = CBuildingCfg::clone(*source.buildingCfg_, &n);
        if (cfg == nullptr) return false;
        n.buildingCfg_.Adopt(cfg);
        cfg->set_Building(&n);
        return true;
      },
      [&] {  // site (without energy sources), costs
        if (source.site_) {
          CSite* site = CSite::clone(*source.site_, &n);
          if (site == nullptr) return false;
          n.site_.Adopt(site);
          site->setRoot(&n);
        }
        if (source.costs_) {
          CCosts* costs = CCosts::clone(*source.costs_, &n);
          if (costs == nullptr) return false;
          n.costs_.Adopt(costs);
        }
        return true;
      },
      [&] {  // energy sources
        if (!source.site_ || !n.site_ || !source.site_->energySources()) return true;
        if (!n.site_->cloneEnergySources(*source.site_, &n)) return false;
        const auto& from = source.site_->energySources()->items();
        const auto& to = n.site_->energySources()->items();
        // Sources and copies are paired by position, which relies on cloneEnergySources keeping
        // the order. CopyServices reads this map to tie copied devices to the copied sources.
        for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
          maps.energySources[from[i]->get_GlobalId().get()] = to[i];
        return true;
      },
      [&] {  // placement, representation, location
        if (CPlacement* p = source.placement()) n.setPlacement(CPlacement::clone(*p));
        CopyGeometricRepresentation(source, n);
        if (source.location_) {
          CGeographicalLocation* location = CGeographicalLocation::clone(*source.location_, &n);
          if (location == nullptr) return false;
          n.location_.Adopt(location);
        }
        return true;
      },
      [&] {  // storeys
        for (CBuildingStoreyImpl* s : source.storeys().items()) {
          auto* storey = dynamic_cast<CBuildingStorey*>(s);
          // A storey that is no CBuildingStorey or cannot be cloned ends the copy, unlike an
          // envelope element, which is merely skipped.
          CBuildingStorey* copy = storey ? storey->clone() : nullptr;
          if (copy == nullptr) return false;
          n.storeys().push_back(copy);
          copy->set_Parent(&n);
          maps.storeys[s->get_GlobalId().get()] = copy;
        }
        return true;
      },
      [&] {  // building parts
        for (CBuildingPartImpl* p : source.buildingParts()->items()) {
          auto* part = dynamic_cast<CBuildingPart*>(p);
          CBuildingPart* copy = part ? part->clone() : nullptr;
          if (copy == nullptr) return false;
          n.buildingParts()->push_back(copy);
          copy->set_Parent(&n);
          maps.parts[p->get_GlobalId().get()] = copy;
        }
        return true;
      },
      [&] {  // additional attributes, configuration parameters
        CopyParameters(source.attributes(), n.attributes());
        CopyParameters(source.configParameters(), n.configParameters());
        return true;
      },
      [&] {  // spaces with their storey, regions and building part
        for (CSpaceImpl* s : source.spaces()->items()) {
          auto* space = dynamic_cast<CSpace*>(s);
          CSpace* copy = space ? CSpace::clone(*space, &n) : nullptr;
          if (copy == nullptr) return false;
          n.spaces()->push_back(copy);
          maps.spaces[s->get_GlobalId().get()] = copy;
          // The source's storey is translated into its copy through the map. Without a match the
          // space is still in the building's list, just not in a storey; the building part below
          // is handled likewise.
          if (CRootImpl* storey = s->get_Storey())
            if (auto* t = dynamic_cast<CBuildingStorey*>(maps.find(maps.storeys, storey->get_GlobalId().get())))
              t->addSpace(copy);
          if (space->regions() && copy->regions())
            for (CRegionImpl* r : space->regions()->items())
              if (auto* region = dynamic_cast<CRegion*>(r))
                if (CRegion* regionCopy = region->clone(&n)) {
                  copy->regions()->push_back(regionCopy);
                  regionCopy->set_Space(copy);
                }
          if (CRootImpl* part = s->get_BuildingPart())
            if (auto* p = dynamic_cast<CBuildingPart*>(maps.find(maps.parts, part->get_GlobalId().get())))
              p->addSpace(copy);
        }
        return true;
      },
      [&] { return CopyElements(source, n, maps); },
      [&] {
        CopyElementLinks(source, maps);
        return true;
      },
      [&] { return CopyServices(source, n, maps); },
  };
  try {
    for (const auto& step : steps)
      if (!step()) {
        // Gives back the one reference held since NewHeld, so the caller gets null and no
        // half-filled building. On success that reference passes to the caller instead.
        com::detail::DefaultUnknown(made)->Release();
        return nullptr;
      }
  } catch (...) {
    LogLine(kLevelError, "clone", "unexpected error");
    com::detail::DefaultUnknown(made)->Release();
    return nullptr;
  }
  return made;
}

// ------------------------------------------------------------ Clone, Copy
namespace {

struct CopyKind {
  const char* method;  // "Clone", "Copy"
  int prefix;          // the server string of the name's prefix
  bool variant;        // the copy remembers its source (CopyOf)
};
constexpr CopyKind kClone{"Clone", 102, true};
constexpr CopyKind kCopy{"Copy", 101, false};

}  // namespace

static HRESULT MakeCopy(CBuilding& self, const CopyKind& kind, IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* project = dynamic_cast<CProject*>(self.project());
  // A building of no project has no list to put the copy in.
  if (project == nullptr || project->buildings() == nullptr)
    return CBuilding::ReportFailure(kind.method, "no project!");
  // Cloning starts only after the project check, so a building without a project fails before
  // anything is built.
  CBuilding* copy = CBuilding::clone(self);
  if (copy == nullptr) return CBuilding::ReportFailure(kind.method, "error cloning building!");
  // This id is what get_HasCopy and get_CopyLevel search for later.
  if (kind.variant) copy->set_CopyOf(self.get_GlobalId().get());
  copy->set_Name(std::string(ServerString(kind.prefix)) + self.get_Name().get());
  // The interface is handed out before the copy joins the project, so a failure here needs just
  // the release and leaves the project's list untouched.
  if (HRESULT h = HandOut(copy, pVal); FAILED(h)) {
    com::detail::DefaultUnknown(static_cast<CBuilding*>(copy))->Release();
    return CBuilding::ReportFailure(kind.method, "error getting building interface!");
  }
  project->buildings()->push_back(copy);
  // The event fires after the copy is in the list, so a listener can already find it there. The
  // event for Copy also passes the source building.
  if (kind.variant)
    project->Fire_OnCloneBuilding(project, copy);
  else
    project->Fire_OnCopyBuilding(project, copy, &self);
  return S_OK;
}

HRESULT CBuilding::Clone(IZelBuilding** pVal) {
  return Guard("Clone", [&] { return MakeCopy(*this, kClone, pVal); });
}

HRESULT CBuilding::Copy(IZelBuilding** pVal) {
  return Guard("Copy", [&] { return MakeCopy(*this, kCopy, pVal); });
}

// Answers true when some building of the project carries this GlobalId as its CopyOf. Without a
// project or building list the answer is false with S_OK.
HRESULT CBuilding::get_HasCopy(VARIANT* pVal) {
  return Guard("get_HasCopy", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    bool has = false;
    if (auto* project = dynamic_cast<CProject*>(this->project()); project && project->buildings())
      for (CBuildingImpl* b : project->buildings()->items())
        if (b->get_CopyOf().get() == get_GlobalId().get()) has = true;
    SetBool(pVal, has);
    return S_OK;
  });
}

// Counts the steps along CopyOf up to a building that has none. If C is a variant of B and B of A,
// C starts with B (count 1), goes on to A (count 2), finds an empty CopyOf and answers 2.
HRESULT CBuilding::get_CopyLevel(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  int count = 0;
  try {
    auto* project = dynamic_cast<CProject*>(this->project());
    std::string id = get_CopyOf().get();
    // A chain read from a file may return to a building already passed.
    std::set<std::string> seen{get_GlobalId().get()};
    while (project != nullptr && project->buildings() != nullptr && !id.empty()) {
      // The set starts with this building's own id, so a building naming itself stops at 0. If A
      // names B and B names A, A counts B, meets its own id again and stops at 1.
      if (!seen.insert(id).second) {
        LogLine(kLevelError, "get_CopyLevel", "CopyOf loops!");
        break;
      }
      ++count;
      CBuildingImpl* next = project->buildings()->withGlobalId(id);
      // An id that no building of the project carries is a failure, and the count reached so far
      // is not stored.
      if (next == nullptr) return ReportFailure("get_CopyLevel", "unknown CopyOf id!");
      id = next->get_CopyOf().get();
    }
  } catch (...) {
    LogLine(kLevelError, "get_CopyLevel", "unexpected error");
  }
  // Also reached after a loop or an exception: the caller then gets the count so far with S_OK,
  // and the log line is the sole sign of trouble.
  SetI4(pVal, count);
  return S_OK;
}

// ------------------------------------------------------------ real estate
HRESULT CBuilding::get_RealEstate(IZelRealEstate** pVal) {
  return Guard("get_RealEstate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    auto* project = dynamic_cast<CProject*>(this->project());
    CRealEstate* estate = project ? project->getRealEstateForBuilding(get_GlobalId().get()) : nullptr;
    // A building without real estate is no error: the result stays null and S_OK is returned.
    return estate ? HandOut(estate, pVal) : S_OK;
  });
}

HRESULT CBuilding::get_HasRealEstate(VARIANT* pVal) {
  return Guard("get_HasRealEstate", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    auto* project = dynamic_cast<CProject*>(this->project());
    // Uses the same lookup as get_RealEstate, so the two agree; a missing project answers false.
    SetBool(pVal, project != nullptr && project->getRealEstateForBuilding(get_GlobalId().get()) != nullptr);
    return S_OK;
  });
}

}  // namespace quadrel
