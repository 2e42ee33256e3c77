// The calculations of thermal zones and thermal models, computed on each
// call from the zones' spaces, the building's envelope elements, the use
// cases and the criteria. Nothing here changes the model.
#include <cmath>

#include "CBuilding.h"
#include "CBuildingElement.h"
#include "CBuildingStorey.h"
#include "CCoveringDoor.h"
#include "CEnvelopeElement.h"
#include "CGeometry.h"
#include "COccupancyNumber.h"
#include "CThermalModel.h"

namespace quadrel {

namespace {

// A value that cannot be coerced to a double counts as 0.0. The caller's VARIANT is left as it was
// and stays the caller's to clear.
double R8Of(const VARIANT& v) {
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_R8))) return 0.0;
  return converted.dblVal;
}

void SetR8(VARIANT* out, double value) {
  VariantInit(out);
  out->vt = VT_R8;
  out->dblVal = value;
}

// The envelope elements the zone calculations tell apart.
enum class Envelope { Wall, Window, SlabFloor, Door, Roof, Covering, ThermalBridge, Other };

// Null is accepted and gives Other, which GetAdjacentZoneForElementWithID relies on when its
// search finds nothing.
Envelope KindOf(CRootImpl* element) {
  auto* e = dynamic_cast<CElementImpl*>(element);
  const char* kind = e ? e->elementKind() : nullptr;
  if (kind == nullptr) return Envelope::Other;
  const std::string k = kind;
  if (k == "Wall") return Envelope::Wall;
  if (k == "Window") return Envelope::Window;
  if (k == "SlabFloor") return Envelope::SlabFloor;
  if (k == "Door") return Envelope::Door;
  if (k == "Roof") return Envelope::Roof;
  if (k == "Covering") return Envelope::Covering;
  if (k == "ThermalBridge") return Envelope::ThermalBridge;
  return Envelope::Other;
}

// The related elements of every space the zone holds, in order.
template <class F>
bool ForEachElement(const CThermalZone& zone, F&& visit) {
  // A visitor that returns true ends the walk and makes the result true; false means the walk ran
  // to its end. Elements come by relationship, so one that several spaces relate to is visited
  // once for each of them.
  if (zone.spaces() == nullptr) return false;
  for (CSpaceImpl* space : zone.spaces()->items()) {
    const auto* relationships = space->get_ElementRelationships();
    if (relationships == nullptr) continue;
    for (CElementRelationshipImpl* r : relationships->items())
      if (CRootImpl* element = r->get_Element())
        if (visit(*space, element)) return true;
  }
  return false;
}

// Whether an internal element's exterior flag is false (walls: not
// external; windows, doors, slab floors: not exterior).
bool IsInterior(CRootImpl* element, Envelope kind) {
  // Kinds without a flag here give false, so a caller that also wants coverings or thermal bridges
  // must test for them itself, as IsAdjacentZone does.
  switch (kind) {
    case Envelope::Wall:
      if (auto* w = dynamic_cast<CWallImpl*>(element)) return !w->m_IsExternalWall.get();
      return false;
    case Envelope::Window:
      if (auto* w = dynamic_cast<CWindowImpl*>(element)) return !w->m_IsExterior.get();
      return false;
    case Envelope::Door:
      if (auto* d = dynamic_cast<CDoorImpl*>(element)) return !d->m_IsExterior.get();
      return false;
    case Envelope::SlabFloor:
      if (auto* s = dynamic_cast<CSlabFloorImpl*>(element)) return !s->m_IsExternalSlabFloor.get();
      return false;
    default:
      return false;
  }
}

}  // namespace

// ------------------------------------------------------------ zone
bool CThermalZone::isHeated() const {
  // Heated means that the use case has a dry bulb temperature source with a non-empty channel id;
  // the heating power in load_ plays no part. After a false, calcA and calcVe return 0.0.
  try {
    CDataSourceSet* dryBulb = useCase_ ? useCase_->set(CThermalZoneUseCase::kDryBulbTemperature) : nullptr;
    return dryBulb != nullptr && !dryBulb->channelId().empty();
  } catch (...) {
    LogLine(kLevelError, "isHeated", "unexpected error");
    return false;
  }
}

// Sums the areas that bound the heated volume. Roofs count in full; the other four kinds count
// when a side has no space, or when the two spaces are not both in this zone and one of them is
// unheated. A wall of area 10 inside the zone adds 0, one of 12 towards another heated zone adds
// 0, and one of 15 towards an unheated space adds 15.
double CThermalZone::calcA(const HeatedSpaceIndex* index) const {
  if (!isHeated()) return 0.0;
  CThermalModel* model = thermalModel();
  // The index saves a scan of the model's zones for each question. A space missing from the index,
  // or a zone without a model, counts as unheated, so the element beside it is added.
  auto heated = [&](CRootImpl* space) {
    const std::string& id = space->get_GlobalId().get();
    if (index != nullptr) {
      auto it = index->find(id);
      return it != index->end() && it->second;
    }
    return model != nullptr && model->isSpaceHeated(id);
  };
  double area = 0.0;
  ForEachElement(*this, [&](CSpaceImpl&, CRootImpl* element) {
    const Envelope kind = KindOf(element);
    auto* e = dynamic_cast<CBuildingElementImpl*>(element);
    if (e == nullptr) return false;
    bool counts = false;
    if (kind == Envelope::Roof) {
      counts = true;
    } else if (kind == Envelope::Wall || kind == Envelope::Window || kind == Envelope::SlabFloor ||
               kind == Envelope::Door) {
      CRootImpl* first = e->get_Space();
      CRootImpl* other = e->get_OtherSpace();
      if (first == nullptr || other == nullptr)
        counts = true;
      else if (hasSpace(first->get_GlobalId().get()) && hasSpace(other->get_GlobalId().get()))
        counts = false;
      else
        counts = !heated(first) || !heated(other);
    }
    if (counts) area += e->m_AreaQuantity.get();
    return false;
  });
  return area;
}

// A space whose volume cannot be read adds nothing and does not fail the sum. Heating is not asked
// about here; calcVe does that.
double CThermalZone::calcV() const {
  double volume = 0.0;
  if (spaces_)
    for (CSpaceImpl* s : spaces_->items())
      if (auto* space = dynamic_cast<CSpace*>(s)) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(space->get_TotalVolume(&v))) volume += R8Of(v);
        VariantClear(&v);
      }
  return volume;
}

// Scales the space volume by a factor that depends on the number of storeys: with up to 3 storeys
// 760 becomes 1000, with 4 or more it becomes 950. Without a CBuilding the count is 0, so the
// larger factor applies.
double CThermalZone::calcVe() const {
  if (!isHeated()) return 0.0;
  const double v = calcV();
  auto* building = dynamic_cast<CBuilding*>(modelBuilding());
  const std::size_t storeys = building ? building->storeys().size() : 0;
  return storeys > 3 ? v * 1.25 : v * 1.3157894736842106;
}

double CThermalZone::calcAN() const {
  double area = 0.0;
  if (spaces_)
    for (CSpaceImpl* s : spaces_->items()) area += s->value_TotalArea().get();
  return area;
}

// The expression runs only after InitOut has accepted newVal, so a rejected out pointer ends the
// call before anything is calculated.
#define QUADREL_ZONE_CALC(Method, expression)                  \
  HRESULT CThermalZone::Method(VARIANT* newVal) {              \
    return Guard(#Method, [&]() -> HRESULT {                   \
      if (HRESULT h = InitOut(newVal); FAILED(h)) return h;    \
      SetR8(newVal, expression);                               \
      return S_OK;                                             \
    });                                                        \
  }
QUADREL_ZONE_CALC(CalcA, calcA(nullptr))
QUADREL_ZONE_CALC(CalcV, calcV())
QUADREL_ZONE_CALC(CalcVe, calcVe())
QUADREL_ZONE_CALC(CalcAN, calcAN())
#undef QUADREL_ZONE_CALC

HRESULT CThermalZone::get_PossibleConditioning(BSTR* pVal) {
  // A stored text wins over the derived one. The derived text is not stored, so it follows later
  // changes of the use case and the load criteria.
  return Guard("get_PossibleConditioning", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    std::string text = m_PossibleConditioning.get();
    if (text.empty()) {
      if (!isHeated())
        text = "NOTCONDITIONED";
      else if (!load_ || load_->m_HeatingPowerMax.get() == 0.0)
        text = "COOLED";
      else if (load_->m_CoolingPowerMax.get() == 0.0)
        text = "HEATED";
      else
        text = "HEATEDANDCOOLED";
    }
    *pVal = com::AllocBstr(text);
    return S_OK;
  });
}

// Process names are compared exactly. Heating and cooling need a heated zone and a power maximum
// other than 0.0, ventilation goes by the air conditioning text alone, and the others need one
// space that passes. An unsupported name is logged and answered with false and S_OK.
HRESULT CThermalZone::HasDemand(BSTR bstrProcess, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  try {
    const std::string process = com::BstrToUtf8(bstrProcess);
    const std::string airConditioning = load_ ? load_->m_AirConditioning.get() : std::string();
    auto anySpace = [&](auto&& test) {
      if (spaces_)
        for (CSpaceImpl* s : spaces_->items())
          if (auto* space = dynamic_cast<CSpace*>(s); space && test(*space)) return true;
      return false;
    };
    bool demand = false;
    if (process == "HEATING") {
      demand = isHeated() && load_ && load_->m_HeatingPowerMax.get() != 0.0;
    } else if (process == "COOLING") {
      demand = isHeated() && load_ && load_->m_CoolingPowerMax.get() != 0.0;
    } else if (process == "DOMESTICWATER") {
      demand = anySpace([](CSpace& s) {
        const std::string profile = s.domesticwaterCriteria() ? s.domesticwaterCriteria()->m_NormProfile.get() : "";
        return !profile.empty() && profile != "NODEMAND";
      });
    } else if (process == "VENTILATION_HEATING") {
      demand = airConditioning == "SIMPLEACWITHHEATEXCHANGERSWITHOUTCONTROLS" ||
               airConditioning == "ACTEMPERATURCONTROLLEDWITHHEATINGFUNCTION" ||
               airConditioning == "ACTEMPERATURCONTROLLEDWITHHEATINGANDCOOLINGFUNCTION";
    } else if (process == "VENTILATION_COOLING") {
      demand = airConditioning == "ACTEMPERATURCONTROLLEDWITHHEATINGANDCOOLINGFUNCTION";
    } else if (process == "OCCUPANCY") {
      demand = anySpace([](CSpace& s) {
        if (s.occupancyNumbers() == nullptr) return false;
        for (auto* o : s.occupancyNumbers()->items())
          if (o->m_ActualOccupancyNumber.get() >= 1) return true;
        return false;
      });
    } else if (process == "ARTIFICIALLIGHT") {
      demand = anySpace([](CSpace& s) { return s.lightCriteria() && s.lightCriteria()->m_EN.get() > 0.0; });
    } else {
      LogLine(kLevelError, "HasDemand", "process not supported: ", process);
    }
    SetBool(pVal, demand);
    return S_OK;
  } catch (...) {
    LogLine(kLevelError, "HasDemand", "unexpected error");
    return E_FAIL;
  }
}

bool CThermalZone::belongsElement(std::string_view elementId) const {
  return ForEachElement(*this, [&](CSpaceImpl&, CRootImpl* element) { return element->get_GlobalId().get() == elementId; });
}

HRESULT CThermalZone::BelongElementWithIDToThermalZone(BSTR GlobalId, VARIANT* retVal) {
  return Guard("BelongElementWithIDToThermalZone", [&]() -> HRESULT {
    if (HRESULT h = InitOut(retVal); FAILED(h)) return h;
    SetBool(retVal, belongsElement(com::BstrToUtf8(GlobalId)));
    return S_OK;
  });
}

// Zones are adjacent when a covering, a thermal bridge or an interior element of the other zone
// also belongs to this one, matched by id. The early false answers for a zone the model does not
// know and for this zone itself.
HRESULT CThermalZone::IsAdjacentZone(IZelThermalZone* Zone, VARIANT* retVal) {
  return Guard("IsAdjacentZone", [&]() -> HRESULT {
    if (HRESULT h = InitOut(retVal); FAILED(h)) return h;
    SetBool(retVal, false);
    CThermalModel* model = thermalModel();
    CThermalZone* other = model ? model->zoneOf(Zone) : nullptr;
    if (other == nullptr || other == this) return S_OK;
    const bool adjacent = ForEachElement(*other, [&](CSpaceImpl&, CRootImpl* element) {
      const Envelope kind = KindOf(element);
      const bool candidate = kind == Envelope::Covering || kind == Envelope::ThermalBridge || IsInterior(element, kind);
      return candidate && belongsElement(element->get_GlobalId().get());
    });
    SetBool(retVal, adjacent);
    return S_OK;
  });
}

// Of the element's two spaces, the one outside this zone leads to the neighbour. Where no
// neighbour can be named, pVal stays null and the result is still S_OK.
HRESULT CThermalZone::GetAdjacentZoneForElementWithID(BSTR GlobalId, IZelThermalZone** pVal) {
  return Guard("GetAdjacentZoneForElementWithID", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    CRootImpl* found = nullptr;
    ForEachElement(*this, [&](CSpaceImpl&, CRootImpl* element) {
      if (element->get_GlobalId().get() != id) return false;
      found = element;
      return true;
    });
    const Envelope kind = KindOf(found);
    auto* e = dynamic_cast<CBuildingElementImpl*>(found);
    if (e == nullptr || (kind != Envelope::Wall && kind != Envelope::SlabFloor && kind != Envelope::Door &&
                         kind != Envelope::Window))
      return S_OK;
    CRootImpl* first = e->get_Space();
    CRootImpl* other = e->get_OtherSpace();
    CThermalModel* model = thermalModel();
    if (first == nullptr || other == nullptr || model == nullptr) return S_OK;
    const bool holdsFirst = hasSpace(first->get_GlobalId().get());
    const bool holdsOther = hasSpace(other->get_GlobalId().get());
    // Equal flags mean that both spaces lie in this zone or neither does, so there is no far side
    // to look up.
    if (holdsFirst == holdsOther) return S_OK;
    CThermalZone* zone = model->zoneForSpace((holdsFirst ? other : first)->get_GlobalId().get());
    return zone ? HandOut(zone, pVal) : S_OK;
  });
}

double CThermalZone::CalcEquivalentArea(const std::string&) { return calcAN(); }

// Adds up the longest profile edge of each space and ignores the argument: profiles of 5 by 4 and
// 6 by 3 give 5 + 6 = 11. A space without an extruded polyline profile adds nothing.
double CThermalZone::CalcEquivalentLength(const std::string&) {
  try {
    double length = 0.0;
    if (spaces_)
      for (CSpaceImpl* s : spaces_->items()) {
        auto* solid = dynamic_cast<CExtrudedAreaSolidImpl*>(s->get_GeometricRepresentation());
        const CPolylineImpl* profile = solid ? solid->profile() : nullptr;
        const auto* points = profile ? profile->vertices() : nullptr;
        if (points == nullptr) continue;
        double longest = 0.0;
        // The test is i + 1 < size because size() - 1 would wrap round on an empty list. The edge
        // from the last point to the first is measured only if the list repeats its first point.
        for (std::size_t i = 0; i + 1 < points->size(); ++i)
          longest = std::max(longest, (*points)[i]->distanceTo(*(*points)[i + 1]));
        length += longest;
      }
    return length;
  } catch (...) {
    LogLine(kLevelError, "CalcEquivalentLength", "unexpected error");
    return 0.0;
  }
}

// ------------------------------------------------------------ model
bool CThermalModel::isSpaceHeated(std::string_view spaceId) const {
  try {
    if (zones_)
      for (CThermalZoneImpl* z : zones_->items())
        if (auto* zone = dynamic_cast<CThermalZone*>(z); zone && zone->hasSpace(spaceId) && zone->isHeated())
          return true;
    return false;
  } catch (...) {
    LogLine(kLevelError, "isSpaceHeated", "unexpected exception");
    return false;
  }
}

// Gathers in one pass what isSpaceHeated answers for a single space, so the two must keep the same
// rule. Spaces in no zone get no entry, which calcA reads as unheated.
HeatedSpaceIndex CThermalModel::heatedSpaces() const {
  HeatedSpaceIndex index;
  if (zones_)
    for (CThermalZoneImpl* z : zones_->items()) {
      auto* zone = dynamic_cast<CThermalZone*>(z);
      if (zone == nullptr || zone->spaces() == nullptr) continue;
      const bool heated = zone->isHeated();
      for (CSpaceImpl* s : zone->spaces()->items()) {
        // A new entry starts as false and the or keeps an earlier true, so a space listed in a
        // heated and an unheated zone is heated in either order.
        bool& entry = index[s->get_GlobalId().get()];
        entry = entry || heated;
      }
    }
  return index;
}

// Divides the summed areas by the summed volumes and does not average the zones' ratios: areas 300
// and 100 over volumes 400 and 100 give 400 / 500 = 0.8. Without volume the result is 0.0, which
// avoids dividing by zero.
HRESULT CThermalModel::CalcAV(VARIANT* newVal) {
  if (HRESULT h = InitOut(newVal); FAILED(h)) return h;
  try {
    double a = 0.0;
    double v = 0.0;
    if (zones_) {
      // One index of the heated spaces for every zone's envelope test.
      const HeatedSpaceIndex index = heatedSpaces();
      for (CThermalZoneImpl* z : zones_->items())
        if (auto* zone = dynamic_cast<CThermalZone*>(z)) {
          a += zone->calcA(&index);
          v += zone->calcVe();
        }
    }
    SetR8(newVal, v > 0.0 ? a / v : 0.0);
    return S_OK;
  } catch (...) {
    return ReportFailure("CalcAV", "unexpected exception calculating A/V !");
  }
}

// Takes the first storey at level 0 and ignores the argument. An area that cannot be read gives
// 0.0, just as a missing storey does, and CalcEquivalentLength then stops.
double CThermalModel::CalcEquivalentArea(const std::string&) {
  try {
    auto* building = dynamic_cast<CBuilding*>(get_Owner());
    if (building == nullptr) {
      LogLine(kLevelWarning, "CalcEquivalentArea", "building not set");
      return 0.0;
    }
    for (CRootImpl* s : building->storeys().items()) {
      auto* storey = dynamic_cast<CBuildingStorey*>(s);
      if (storey == nullptr || storey->get_Level() != 0) continue;
      VARIANT v;
      VariantInit(&v);
      const double area = SUCCEEDED(storey->get_TotalArea(&v)) ? R8Of(v) : 0.0;
      VariantClear(&v);
      return area;
    }
    LogLine(kLevelWarning, "CalcEquivalentArea", "buildingstorey with level 0 not found");
    return 0.0;
  } catch (...) {
    LogLine(kLevelError, "CalcEquivalentArea", "unknown error");
    return 0.0;
  }
}

// Returns the longer side of a rectangle with area a and perimeter p. Its sides add up to p / 2
// and multiply to a, so the longer one is p / 4 + sqrt(p * p / 16 - a): p = 40 and a = 96 give 10
// + sqrt(4) = 12, the other side being 8.
double CThermalModel::CalcEquivalentLength(const std::string& method) {
  try {
    auto* building = dynamic_cast<CBuilding*>(get_Owner());
    if (building == nullptr) {
      LogLine(kLevelWarning, "CalcEquivalentLength", "building not set");
      return 0.0;
    }
    const double a = CalcEquivalentArea(method);
    if (ValuesEqual(a, 0.0)) {
      LogLine(kLevelWarning, "CalcEquivalentLength", "area is 0.0");
      return 0.0;
    }
    VARIANT v;
    VariantInit(&v);
    double p = SUCCEEDED(building->get_TotalExtent(&v)) ? R8Of(v) : 0.0;
    VariantClear(&v);
    // Without a usable extent a square of the same area is assumed, so the root vanishes and a =
    // 100 gives 10.
    if (ValuesEqual(p, 0.0)) p = 4.0 * std::sqrt(a);
    double d = p * p * 0.0625 - a;
    // No rectangle with perimeter p has more area than p * p / 16, so a negative value means that
    // extent and area do not fit together. With d at 0 the result is p / 4, and sqrt does not see
    // a negative number.
    if (d < 0.0) {
      LogLine(kLevelWarning, "CalcEquivalentLength",
              "Discriminant less then zero, not possible to accurately calculate characteristic length and widht of "
              "the building.");
      d = 0.0;
    }
    return p * 0.25 + std::sqrt(d);
  } catch (...) {
    LogLine(kLevelError, "CalcEquivalentLength", "unknown error");
    return 0.0;
  }
}

}  // namespace quadrel
