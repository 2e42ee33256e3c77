/*
 * Implements the parts of the plant devices that the value tables cannot express: owned children,
 * the heat pump's link to an exchanger, values with source, and the lookups of spaces and energy
 * sources in the building. A COM getter prepares its out argument first and then looks at the
 * device, so a later failure or a missing object leaves a defined result. The read functions
 * answer null for a tag that is not theirs and a swallowing handler once they have taken the
 * element. The link of a heat pump is resolved through the parent system, which therefore has to
 * be set before an exchanger is added or read.
 */
#include "Devices.h"

#include "CBuilding.h"
#include "CSpace.h"

namespace quadrel {

// The log gets the text as it stands and the COM error gets what WithoutTrailingBang makes of it,
// so the two wordings can differ. The result is the HRESULT of com::ReportError.
HRESULT ReportDeviceFailure(const CLSID& clsid, const IID& iid, const char* text) {
  SendLog(kLevelError, text);
  return com::ReportError(clsid, WithoutTrailingBang(text), iid);
}

namespace {
// The owned burner of a device, or the failure every burner owner reports.
template <class Device>
HRESULT HandOutBurner(Device& device, IZelBurner** pVal) {
  // Works for a device class that has child(), Guard and ReportFailure. A device without a burner
  // is a failure here, unlike a heat pump without an exchanger, which answers S_OK.
  return Device::Guard("get_Burner", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (device.child() == nullptr) return Device::ReportFailure("get_Burner", "no burner defined!");
    return HandOut(device.child(), pVal);
  });
}

}  // namespace

HRESULT CHallHeating::get_Burner(IZelBurner** pVal) { return HandOutBurner(*this, pVal); }
HRESULT CLiquidOrGasFuelBoiler::get_Burner(IZelBurner** pVal) { return HandOutBurner(*this, pVal); }

// ------------------------------------------------------------ heat pump
namespace {
// The heat exchanger of the device's heating system with that GlobalId:
// only a heat exchanger counts, whatever else has the id.
CHeatExchanger* FindExchanger(CDistributionFlowElementImpl& device, std::string_view id) {
  // A cast across to the host interface: a null parent, or a parent that is no CDeviceHost, gives
  // null. The host returns its first match, so another kind of product that carries the id earlier
  // hides the exchanger.
  auto* host = dynamic_cast<CDeviceHost*>(device.getParentSystem());
  return host ? dynamic_cast<CHeatExchanger*>(host->findProduct(id)) : nullptr;
}
}  // namespace

// The object passed in serves only to supply its GlobalId; the link goes to the system's own
// product with that id. A failure leaves an earlier link in place, a success replaces it.
HRESULT CHeatPump::AddHeatExchanger(IZelHeatExchanger* pVal, VARIANT* IsAdded) {
  return Guard("AddHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsAdded); FAILED(h)) return h;
    if (pVal == nullptr) return ReportFailure("AddHeatExchanger", "Invalid pointer of HeatExchanger");
    BSTR id = nullptr;
    if (HRESULT h = pVal->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    // The getter hands the string over to the caller, so it is freed as soon as the UTF-8 copy
    // exists and before the returns below.
    SysFreeString(id);
    CHeatExchanger* exchanger = FindExchanger(*this, text);
    if (exchanger == nullptr) return ReportFailure("AddHeatExchanger", "HeatExchanger not found in heating system!");
    exchanger_.set(exchanger);
    SetBool(IsAdded, true);
    return S_OK;
  });
}

HRESULT CHeatPump::RemoveHeatExchanger(VARIANT* IsRemoved) {
  return Guard("RemoveHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    // Taken before the link is cleared, since it is the answer. Two calls in a row on a linked
    // pump give true and then false, both with S_OK.
    const bool linked = exchanger_.get() != nullptr;
    if (!linked) LogLine(kLevelWarning, "RemoveHeatExchanger", "no heat exchanger set!");
    exchanger_.set(nullptr);
    SetBool(IsRemoved, linked);
    return S_OK;
  });
}

HRESULT CHeatPump::HasHeatExchanger(VARIANT* pVal) {
  return Guard("HasHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, exchanger_.get() != nullptr);
    return S_OK;
  });
}

HRESULT CHeatPump::get_HeatExchanger(IZelHeatExchanger** pVal) {
  return Guard("get_HeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // The link holds a CRootImpl, so the class is checked again here. Null covers both no link and
    // an exchanger that has ended.
    auto* exchanger = dynamic_cast<CHeatExchanger*>(exchanger_.get());
    if (exchanger == nullptr) {
      LogLine(kLevelWarning, "get_HeatExchanger", "no heat exchanger associated!");
      return S_OK;
    }
    return HandOut(exchanger, pVal);
  });
}

// The exchanger has to be among the system's products already when this element is read, because
// nothing resolves the reference later. An unknown reference keeps the link as it was, and the
// element is swallowed all the same.
zel::CXmlHandler* CHeatPump::readChild(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != "HEATEXCHANGER"sv) return nullptr;
  if (CHeatExchanger* exchanger = FindExchanger(*this, referenceOf(event)))
    exchanger_.set(exchanger);
  else
    LogLine(kLevelError, "startElement", "heatexchanger not found in product list!");
  return zel::gSwallowTagSet;
}

bool CHeatPump::streamChild(std::ostream& out, int depth) {
  CRootImpl* exchanger = exchanger_.get();
  // Having nothing to write counts as success; false comes only from a failed write.
  return exchanger == nullptr || WriteReference(out, "HEATEXCHANGER", depth, exchanger->get_GlobalId().get());
}

// ------------------------------------------------------------ values with source
zel::CXmlHandler* CDeviceValueWithSource::replace(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != tag_) return nullptr;
  com::ComObject<CDataSourceSet>* made = nullptr;
  // Without a new set the old one stays, and the element is still consumed, by the null handler.
  if (FAILED(CreateHeld(&made))) return &zel::gNullHandler;
  // Adopted before it is filled, so the device already owns the set while the attributes are read.
  value_.Adopt(made);
  ReadValueWithSource(event, *made, true);
  return zel::gSwallowTagSet;
}

zel::CXmlHandler* CDeviceValueWithSource::readInto(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != tag_) return nullptr;
  // The set object stays the same, so a pointer from get() remains the current one. Without a set
  // the element is skipped.
  if (value_) ReadValueWithSource(event, *value_, true);
  return zel::gSwallowTagSet;
}

bool CDeviceValueWithSource::write(std::ostream& out, int depth) const {
  return !value_ || WriteValueWithSource(out, tag_, depth, *value_, true);
}

bool CDeviceValueWithSource::copy(const CDeviceValueWithSource& source, CRootImpl* owner) {
  // An empty source is no error, and the copy keeps the set it was made with.
  if (!source.value_) return true;
  CDataSourceSet* copy = CDataSourceSet::clone(*source.value_, owner);
  if (copy == nullptr) return false;
  value_.Adopt(copy);
  return true;
}

HRESULT CWaterTransferDevice::get_Consumption(IZelDataSourceSet** pVal) {
  return Guard("get_Consumption", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // Checked before handOut so that a missing set is reported as a failure and not passed on as
    // an empty result.
    if (consumption() == nullptr) return ReportFailure("get_Consumption", "invalid data source set pointer!");
    return consumption_.handOut(pVal);
  });
}

// ------------------------------------------------------------ links
CRootImpl* BuildingSpace(CRootImpl* building, IZelSpace* pSpace) {
  // The building's own lookup (which logs a null pointer); a device
  // without building finds none.
  auto* b = dynamic_cast<CBuilding*>(building);
  return b ? b->getSpace(pSpace) : nullptr;
}

// Null at any stage (no building, no space collection, no such id) gives null.
CRootImpl* BuildingSpaceWithId(CRootImpl* building, std::string_view id) {
  auto* b = dynamic_cast<CBuilding*>(building);
  CSpaceCollection* spaces = b ? b->spaces() : nullptr;
  return spaces ? spaces->withGlobalId(id) : nullptr;
}

// A null space, or one that is no CSpace, is S_OK with the out pointer as NullOut left it.
HRESULT HandOutSpace(CRootImpl* space, IZelSpace** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* com = dynamic_cast<CSpace*>(space);
  return com ? HandOut(com, pVal) : S_OK;
}

// Makes consumption relationships from one element. A reference to no known energy source adds
// nothing and logs nothing here.
void ReadDeviceRelationships(CRootImpl* building, const zel::StartElementEvent& event,
                             CEnergySourceConsumptionRelationshipCollection& list) {
  const std::string reference = CRootImpl::referenceOf(event);
  CEnergySourceCollection* sources = SiteEnergySources(building);
  // The index answers the usual case (no source or one); only a found id is
  // looked for again among the others.
  if (sources == nullptr || sources->findGlobalId(reference) == nullptr) return;
  // There is no break after a match: if two sources carry the id, two relationships are appended,
  // both read from the same element.
  for (CEnergySourceImpl* source : sources->items()) {
    if (source->get_GlobalId().get() != reference) continue;
    if (CEnergySourceConsumptionRelationship* relationship = CEnergySourceConsumptionRelationship::make(source)) {
      relationship->readConsumption(event);
      list.push_back(relationship);
    }
  }
}

}  // namespace quadrel
