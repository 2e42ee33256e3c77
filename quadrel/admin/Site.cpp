/*
 * Runs a building's site: its energy sources and water terminals, its weather data and its true
 * north. The COM methods wrap their work in Guard and turn the incoming object into a GlobalId, so
 * connections are matched by id and not by pointer. Whether an energy source is in use is worked
 * out on demand from two places, the consumers reached through s_forEachConsumer and the channels
 * of the building's project, both found through the site's owner. Saving, loading, cloning and the
 * terminal file share the same lists, so new items must get their owner as well as a place in the
 * list. Energy source relationships and their main source follow at the end.
 */
#include "Site.h"

#include <algorithm>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CBuildingElement.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace quadrel {

// ------------------------------------------------------------ consumer kinds
std::span<const ConsumerKind> ConsumerKinds() {
  // The array is static because the returned span only points at it. The names must match the
  // consumers' exactClass text letter for letter, including spellings such as "Supplay"; a changed
  // letter makes that kind drop out of counting and checking without any message. In these rows
  // each counted kind is also checked, but not the other way round.
  static const ConsumerKind kKinds[] = {
      // Heating list A: counted and checked.
      {"CSolidFuelBoiler", true, true},
      {"CLiquidOrGasFuelBoiler", true, true},
      {"CDistrictHeatDeliveryStation", true, true},
      {"CCombinedHeatPower", true, true},
      {"CHeatPump", true, true},
      {"CSolarHeatingPlant", true, true},
      {"CHeatExchanger", true, true},
      {"CTubeRegister", true, true},
      {"CChillerGenerator", true, true},
      {"CElectricWarmWaterHeating", true, true},
      {"COven", true, true},
      {"CHallHeating", true, true},
      {"CLocalColdGenerator", true, true},
      {"CHeatGenerationDevice", true, true},
      {"CElectricDirectHeatAppliance", true, true},
      {"CElectricStorageHeater", true, true},
      {"CElectricUnderfloorHeating", true, true},
      {"CCentralHotWaterSupplayDevice", true, true},
      {"CLocalHotWaterSupplayDevice", true, true},
      {"CFluidMovingDevice", true, true},
      // The rest of heating list B: checked only.
      {"CTiledStove", false, true},
      {"CACSteamMoistener", false, true},
      {"CACWaterMoistener", false, true},
      {"CColdGenerator", false, true},
      // Electrical kinds: both.
      {"CElectricalFixture", true, true},
      {"CLightFixture", true, true},
      {"CElectricalAppliance", true, true},
      {"CMeter", true, true},
  };
  return kKinds;
}

const ConsumerKind* FindConsumerKind(std::string_view exactClass) {
  // Compares the whole name, so a class derived from a listed one is not found under its base's
  // row.
  for (const ConsumerKind& kind : ConsumerKinds())
    if (exactClass == kind.exactClass) return &kind;
  return nullptr;
}

namespace {
// How many relationships of consumers accepted by take name the source.
template <class Take>
long CountRelationships(CRootImpl* building, const std::string& globalId, Take&& take, bool stopAtFirst) {
  // The visitor cannot end the walk over the consumers, so stopAtFirst only makes the later visits
  // return at once. The inner loop still finishes the consumer it is in, so the result can exceed
  // 1 and callers should test for > 0. Without a building or an installed s_forEachConsumer the
  // count is 0.
  long count = 0;
  if (building == nullptr || CSite::s_forEachConsumer == nullptr) return 0;
  CSite::s_forEachConsumer(building, [&](const Consumer& consumer) {
    if (stopAtFirst && count > 0) return;
    const ConsumerKind* kind = consumer.exactClass ? FindConsumerKind(consumer.exactClass) : nullptr;
    // A class name that is null or not in the table is passed over, as is a consumer without
    // relationships.
    if (kind == nullptr || !take(*kind) || consumer.relationships == nullptr) return;
    for (CEnergySourceConsumptionRelationshipImpl* r : consumer.relationships->items())
      if (r->energySource() != nullptr && r->energySource()->get_GlobalId().get() == globalId) ++count;
  });
  return count;
}
}  // namespace

// ------------------------------------------------------------ helpers of the supply connections
bool IsBuilding(CRootImpl* object) { return dynamic_cast<CBuilding*>(object) != nullptr; }

CSite* SiteOf(CRootImpl* building) {
  // dynamic_cast gives null for a null pointer too, so the helpers built on SiteOf accept a null
  // building or an object of another kind and answer false or null.
  auto* b = dynamic_cast<CBuilding*>(building);
  return b ? b->site() : nullptr;
}

bool IsEnergySourceUsed(CRootImpl* building, const std::string& globalId) {
  CSite* site = SiteOf(building);
  return site != nullptr && site->isEnergySourceUsed(globalId);
}

bool IsWaterTerminalUsed(CRootImpl* building, const std::string& globalId) {
  CSite* site = SiteOf(building);
  return site != nullptr && site->isWaterTerminalUsed(globalId);
}

CEnergySourceCollection* SiteEnergySources(CRootImpl* building) {
  CSite* site = SiteOf(building);
  return site ? site->energySources() : nullptr;
}

CEnergySourceImpl* SiteEnergySource(CRootImpl* building, const std::string& globalId) {
  CEnergySourceCollection* sources = SiteEnergySources(building);
  // An empty id gives null without a search, so it can never match an item.
  return sources && !globalId.empty() ? sources->findGlobalId(globalId) : nullptr;
}

// ------------------------------------------------------------ CSite
HRESULT CSite::FinalConstruct() {
  // Stops at the first part that fails and returns its code.
  if (HRESULT h = energySources_.Create(); FAILED(h)) return h;
  if (HRESULT h = waterTerminals_.Create(); FAILED(h)) return h;
  return weatherData_.Create();
}

void CSite::FinalRelease() {
  // The items are released through their concrete class while the list can still name them;
  // resetting the list first would lose the pointers. The tests cover a list that was never made.
  if (energySources_) ReleaseItems<CEnergySource>(*energySources_);
  energySources_.reset();
  if (waterTerminals_) ReleaseItems<CWaterTerminal>(*waterTerminals_);
  waterTerminals_.reset();
  weatherData_.reset();
}

void CSite::setRoot(CRootImpl* building) {
  // The owner is set on the site and then on each item, because items keep their own root and do
  // not ask the site for it.
  set_Owner(building);
  if (energySources_)
    for (CEnergySourceImpl* item : energySources_->items()) static_cast<CEnergySource*>(item)->setRoot(building);
  if (waterTerminals_)
    for (CWaterTerminalImpl* item : waterTerminals_->items()) static_cast<CWaterTerminal*>(item)->setRoot(building);
  if (weatherData_) weatherData_->setRoot(building);
}

int CSite::normalizeAzimuth(int v) {
  // In C++ the remainder takes the sign of v, so a negative one needs a full turn added: -90 gives
  // -90 and then 270, 725 gives 5, and -360 gives 0.
  const int r = v % 360;
  return r < 0 ? r + 360 : r;
}

HRESULT CSite::put_TrueNorth(VARIANT newVal) {
  return Guard("put_TrueNorth", [&]() -> HRESULT {
    VARIANT converted;
    // The converted VARIANT holds a plain VT_I4, which owns no memory, so it needs no
    // VariantClear.
    VariantInit(&converted);
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    const int value = converted.lVal;
    // Setting the same angle again ends here, without marking the building or firing the event.
    if (value == m_TrueNorth.get()) return S_OK;
    // Old minus new, so facades turn against the change of north: from 0 to 30 the turn is -30,
    // and a wall at 10 goes to -20, stored as 340. The subtraction is done in long long because
    // the difference of two ints may not fit an int.
    const long long turn = static_cast<long long>(m_TrueNorth.get()) - value;
    // The angle is stored as given, not brought into 0..359, and it is kept even when the site has
    // no building to turn.
    m_TrueNorth = value;
    auto* building = dynamic_cast<CBuilding*>(get_Owner());
    if (building == nullptr) return S_OK;
    for (CRootImpl* element : building->buildingElements().items()) {
      const int kind = ElementKindOf(element);
      // Other element kinds keep their azimuth.
      if (kind < 0 || kind > 3) continue;  // Wall, Window, Door, Roof
      // The sum stays in long long until % 360 has made it small enough for the cast to int.
      if (auto* e = dynamic_cast<CBuildingElementImpl*>(element))
        e->m_Azimuth = normalizeAzimuth(static_cast<int>((e->m_Azimuth.get() + turn) % 360));
    }
    // Marking and the event come after the loop, so a handler sees all facades already turned and
    // is called once, not per element.
    building->markModified(2);
    building->Fire_OnTrueNorthChange(building);
    return S_OK;
  });
}

CEnergySource* CSite::newEnergySource(std::string_view name) {
  if (!energySources_) return nullptr;
  CEnergySource* source = NewHeld<CEnergySource>();
  if (source == nullptr) return nullptr;
  source->set_Name(name);
  // The root is set before the item enters the list, so whoever walks the list finds it with its
  // owner.
  source->setRoot(get_Owner());
  energySources_->push_back(source);
  return source;
}

CWaterTerminal* CSite::newWaterTerminal(std::string_view name) {
  if (!waterTerminals_) return nullptr;
  CWaterTerminal* terminal = NewHeld<CWaterTerminal>();
  if (terminal == nullptr) return nullptr;
  terminal->set_Name(name);
  terminal->setRoot(get_Owner());
  waterTerminals_->push_back(terminal);
  return terminal;
}

HRESULT CSite::NewEnergySource(BSTR Name, IZelEnergySource** pVal) {
  return Guard("NewEnergySource", [&]() -> HRESULT {
    // The out pointer is checked before anything is created, so a failure here leaves the list
    // unchanged. If HandOut fails later, the new source stays in the list.
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CEnergySource* source = newEnergySource(com::BstrToUtf8(Name));
    return source ? HandOut(source, pVal) : E_FAIL;
  });
}

HRESULT CSite::NewWaterTerminal(BSTR Name, IZelWaterTerminal** pVal) {
  return Guard("NewWaterTerminal", [&]() -> HRESULT {
    // As in NewEnergySource, a failing out pointer must end the call before a terminal is added.
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CWaterTerminal* terminal = newWaterTerminal(com::BstrToUtf8(Name));
    return terminal ? HandOut(terminal, pVal) : E_FAIL;
  });
}

namespace {
// Whether a channel of the building's project links a supply connection
// with that GlobalId through link.
template <class Link>
bool NamedByChannel(CRootImpl* building, const std::string& globalId, Link&& link) {
  auto* b = dynamic_cast<CBuilding*>(building);
  bool named = false;
  if (b != nullptr)
    ForEachProjectChannel(b->project(), [&](CChannelinfo& channel) {
      const CRootImpl* linked = link(channel);
      // Each channel overwrites named, so the walk has to end at the first match, which returning
      // false asks for. If it went on, a later channel with another link would set named back to
      // false.
      named = linked != nullptr && linked->get_GlobalId().get() == globalId;
      return !named;
    });
  return named;
}
}  // namespace

bool CSite::isEnergySourceUsed(const std::string& globalId) const {
  // Consumers are asked first; the project's channels are only walked when no checked consumer
  // names the source.
  if (CountRelationships(get_Owner(), globalId, [](const ConsumerKind& k) { return k.checked; }, true) > 0)
    return true;
  return NamedByChannel(get_Owner(), globalId, [](CChannelinfo& c) -> CRootImpl* { return c.energySource(); });
}

bool CSite::isWaterTerminalUsed(const std::string& globalId) const {
  // Consumer relationships name energy sources only, so the channels are the one place to look for
  // a terminal.
  return NamedByChannel(get_Owner(), globalId, [](CChannelinfo& c) -> CRootImpl* { return c.waterTerminal(); });
}

HRESULT CSite::DeleteEnergySource(IZelEnergySource* EnergySource, VARIANT* IsDeleted) {
  return Guard("DeleteEnergySource", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (EnergySource == nullptr) return ReportFailure("DeleteEnergySource", "invalid energy source pointer!");
    HRESULT h = S_OK;
    const std::string id = IdOf(EnergySource, h);
    if (FAILED(h)) return h;
    // A source in use is an ordinary answer: the call succeeds with IsDeleted false, and only a
    // log line tells why. A caller must read IsDeleted and not just the HRESULT.
    if (isEnergySourceUsed(id)) {
      LogLine(kLevelWarning, "DeleteEnergySource", "energy source is in use!");
      SetBool(IsDeleted, false);
      return S_OK;
    }
    // The list's own item is looked up by id, so an object that belongs to another site is
    // reported as unknown unless this site has an item with the same id.
    CEnergySourceImpl* found = energySources_ ? energySources_->withGlobalId(id) : nullptr;
    if (found == nullptr) return ReportFailure("DeleteEnergySource", "unknown energy source pointer!");
    // Taken out of the list before its reference is given up, so the list never holds a pointer to
    // a released item.
    energySources_->remove(found);
    ReleaseItem<CEnergySource>(found);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CSite::DeleteWaterTerminal(IZelWaterTerminal* WaterTerminal, VARIANT* IsDeleted) {
  return Guard("DeleteWaterTerminal", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (WaterTerminal == nullptr) return ReportFailure("DeleteWaterTerminal", "invalid pointer!");
    BSTR id = nullptr;
    if (HRESULT h = WaterTerminal->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    // get_GlobalId hands over a string that the caller must free; it is copied into text first.
    SysFreeString(id);
    CWaterTerminalImpl* found = waterTerminals_ ? waterTerminals_->withGlobalId(text) : nullptr;
    if (found == nullptr) return ReportFailure("DeleteWaterTerminal", "unknown pointer!");
    // Channels that name the terminal lose the link, as a save and reopen
    // would leave them.
    if (auto* b = dynamic_cast<CBuilding*>(get_Owner()))
      ForEachProjectChannel(b->project(), [&](CChannelinfo& channel) {
        // Unlike an energy source, a terminal in use is not refused: its links are cut instead.
        // This must happen before the release below, while found is still valid. Returning true
        // keeps the walk going, since several channels may name the same terminal.
        channel.forgetSupply(found);
        return true;
      });
    waterTerminals_->remove(found);
    ReleaseItem<CWaterTerminal>(found);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CSite::CountProductsForEnergySource(IZelEnergySource* EnergySource, VARIANT* Count) {
  return Guard("CountProductsForEnergySource", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Count); FAILED(h)) return h;
    if (EnergySource == nullptr)
      return ReportFailure("CountProductsForEnergySource", "invalid energy source pointer!");
    HRESULT h = S_OK;
    const std::string id = IdOf(EnergySource, h);
    if (FAILED(h)) return h;
    // Counts relationships, not devices: one boiler with two relationships to the source adds 2.
    // Checked-only kinds are left out, so a source named only by a CTiledStove gives 0 here and
    // still cannot be deleted.
    SetI4(Count, CountRelationships(get_Owner(), id, [](const ConsumerKind& k) { return k.counted; }, false));
    return S_OK;
  });
}

zel::CXmlHandler* CSite::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  if (tag == "ENERGYSOURCE"sv && energySources_) {
    zel::CXmlHandler* h = ReadNewChild<CEnergySource>(get_Owner(), event, *energySources_);
    // gNullHandler is taken to mean that no child was added; back() would then be an older item
    // or, in an empty list, nothing at all. Otherwise back() is the child just made, which gets
    // its root before its content is read.
    if (h != &zel::gNullHandler) static_cast<CEnergySource*>(energySources_->back())->setRoot(get_Owner());
    return h;
  }
  if (tag == "WATERTERMINAL"sv && waterTerminals_) {
    zel::CXmlHandler* h = ReadNewChild<CWaterTerminal>(get_Owner(), event, *waterTerminals_);
    if (h != &zel::gNullHandler) static_cast<CWaterTerminal*>(waterTerminals_->back())->setRoot(get_Owner());
    return h;
  }
  if (tag == "WEATHERDATA"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(weatherData_, event);
    // The weather data is a single part of the site, so it is reached through its member and not
    // through a list.
    if (h != &zel::gNullHandler) weatherData_->setRoot(get_Owner());
    return h;
  }
  if (zel::CXmlHandler* h = readValue(tag)) return h;
  // A tag that is neither a part nor a value still needs a handler, so that an unknown element
  // does not end the reading.
  return zel::gSwallowTagSet;
}

bool CSite::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // With terminalsOnly_ the values are skipped here and the weather data at the end; both lists
    // are written either way. The first write that fails ends the element with false.
    if (!terminalsOnly_ && !streamValues(out, depth)) return false;
    if (energySources_ && !StreamItems(*energySources_, out, "ENERGYSOURCE", depth + 1)) return false;
    if (waterTerminals_ && !StreamItems(*waterTerminals_, out, "WATERTERMINAL", depth + 1)) return false;
    return terminalsOnly_ || !weatherData_ || weatherData_->streamElement(out, "WEATHERDATA", depth + 1);
  });
}

CSite* CSite::clone(const CSite& source, CRootImpl* building) {
  return NewHeldWith<CSite>([&](CSite& copy) {
    // The values are copied straight across and not through put_TrueNorth, so cloning turns no
    // facades and fires no event.
    copy.copyValues(source);
    copy.set_Owner(building);
    if (source.waterTerminals_)
      for (CWaterTerminalImpl* item : source.waterTerminals_->items()) {
        CWaterTerminal* terminal = CWaterTerminal::clone(*static_cast<CWaterTerminal*>(item), building);
        if (terminal == nullptr) return false;
        copy.waterTerminals_->push_back(terminal);
      }
    if (source.weatherData_) {
      CWeatherData* weather = CWeatherData::clone(*source.weatherData_, building);
      if (weather == nullptr) return false;
      // Replaces the weather data that the new site made for itself in FinalConstruct.
      copy.weatherData_.Adopt(weather);
    }
    return true;
  });
}

bool CSite::cloneEnergySources(const CSite& source, CRootImpl* building) {
  // A missing list on either side counts as failure, not as nothing to copy. When a later clone
  // fails, the copies appended so far stay in the list, so the caller should drop the whole site.
  if (!energySources_ || !source.energySources_) return false;
  for (CEnergySourceImpl* item : source.energySources_->items()) {
    CEnergySource* copy = CEnergySource::clone(*static_cast<CEnergySource*>(item), building);
    if (copy == nullptr) return false;
    energySources_->push_back(copy);
  }
  return true;
}

// ------------------------------------------------------------ lookups
CEnergySourceImpl* CBuilding::getEnergySource(std::string_view globalId) const {
  return site_ && site_->energySources() ? site_->energySources()->findGlobalId(globalId) : nullptr;
}

CWaterTerminalImpl* CBuilding::getWaterTerminal(std::string_view globalId) const {
  return site_ && site_->waterTerminals() ? site_->waterTerminals()->withGlobalId(globalId) : nullptr;
}

namespace {
// Item appears only in the return type and cannot be deduced, so callers name it. The first
// building with a match wins, in list order.
template <class Item, class Get>
Item* InBuildings(const CBuildingCollection* buildings, Get&& get) {
  if (buildings == nullptr) return nullptr;
  for (CBuildingImpl* b : buildings->items())
    if (auto* building = dynamic_cast<CBuilding*>(b))
      if (Item* found = get(*building)) return found;
  return nullptr;
}
}  // namespace

CEnergySourceImpl* CProject::getEnergySource(std::string_view globalId) const {
  return InBuildings<CEnergySourceImpl>(buildings(), [&](CBuilding& b) { return b.getEnergySource(globalId); });
}

CWaterTerminalImpl* CProject::getWaterTerminal(std::string_view globalId) const {
  return InBuildings<CWaterTerminalImpl>(buildings(), [&](CBuilding& b) { return b.getWaterTerminal(globalId); });
}

// ------------------------------------------------------------ terminal files
bool CSite::exportTerminals(const std::string& path) const {
  // The work is done on a copy because terminalsOnly_ has to be switched on for the writer, and
  // this site must go on saving in full.
  CSite* copy = clone(*this, get_Owner());
  if (copy == nullptr) return false;
  // clone leaves the energy sources out, so they are added here; without this step the file would
  // hold water terminals only.
  bool written = copy->cloneEnergySources(*this, get_Owner());
  if (written) {
    copy->setTerminalsOnly(true);
    zel::CXmlTreeBuilder builder(copy, "1.0");
    written = builder.WriteDataFile(path, "TERMINALCFG", true, true);
  }
  // Reached whether or not the writing worked, so the copy's one reference is given up on both
  // paths. The builder, which was given the copy, has gone out of scope by then. The cast picks
  // one interface, as the class has more than one base with a Release.
  static_cast<IZelSite*>(copy)->Release();
  return written;
}

namespace {
// Takes the connections of from into to by short description.
template <class Com, class List, class Make>
bool TakeConnections(const List& from, List& to, bool overwrite, Make&& make) {
  // Walks a copy of the item list, so changes to the list cannot upset the loop.
  for (auto* item : std::vector(from.items())) {
    auto& source = static_cast<Com&>(*item);
    const std::string& shortDescription = source.m_ShortDescription.get();
    // The search covers the list as it grows, so an item added earlier in this run can be the
    // match for a later one from the file.
    auto* target = to.withShortDescription(shortDescription);
    // Leaving an existing connection alone is not a failure; the loop goes on with the next.
    if (target != nullptr && !overwrite) continue;
    Com* into = target ? static_cast<Com*>(target) : make(source.get_Name().get());
    // A failure ends the loop at once, and what was taken before it stays.
    if (into == nullptr || !into->copyFrom(source)) return false;
  }
  return true;
}
}  // namespace

bool CSite::importTerminals(const std::string& path, bool overwrite) {
  if (!energySources_ || !waterTerminals_) return false;
  com::ComObject<CSite>* file = nullptr;
  if (FAILED(CreateHeld(&file))) return false;
  struct Release {
    CSite* site;
    ~Release() { static_cast<IZelSite*>(site)->Release(); }
  } release{file};
  // From here each return runs the Release guard, which gives up the temporary site. A file that
  // cannot be read ends the import before this site's lists are touched.
  if (!ReadFileLogged(file, "importTerminals", path)) return false;
  // Water terminals go first, and && skips the energy sources when they fail. New items are made
  // by this site's own methods, so they belong to its building and not to the temporary site.
  const bool taken =
      TakeConnections<CWaterTerminal>(*file->waterTerminals_, *waterTerminals_, overwrite,
                                      [&](const std::string& name) { return newWaterTerminal(name); }) &&
      TakeConnections<CEnergySource>(*file->energySources_, *energySources_, overwrite,
                                     [&](const std::string& name) { return newEnergySource(name); });
  // Marked even when taken is false, because a failure half way may already have changed or added
  // connections.
  if (CRootImpl* building = get_Owner()) building->markModified(2);
  return taken;
}

// ------------------------------------------------------------ relationships
HRESULT CEnergySourceConsumptionRelationship::get_EnergySource(IZelEnergySource** pVal) {
  return Guard("get_EnergySource", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CEnergySourceImpl* source = energySource();
    // A relationship can be without a source, for example after clone, so this is reported as a
    // failure instead of handing out null with success.
    if (source == nullptr) return ReportFailure("get_EnergySource", "invalid energy source pointer!");
    return HandOut(static_cast<CEnergySource*>(source), pVal);
  });
}

HRESULT CEnergySourceConsumptionRelationship::get_Consumption(IZelDataSourceSet** pVal) {
  return Guard("get_Consumption", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!consumption_) return ReportFailure("get_Consumption", "invalid data source set pointer!");
    return consumption_.HandOut(pVal);
  });
}

CEnergySourceConsumptionRelationship* CEnergySourceConsumptionRelationship::make(CEnergySourceImpl* source) {
  return NewHeldWith<CEnergySourceConsumptionRelationship>([&](CEnergySourceConsumptionRelationship& r) {
    // The relationship only stores a pointer to a source that the site's list keeps.
    r.setEnergySource(source);
    return true;
  });
}

CEnergySourceConsumptionRelationship* CEnergySourceConsumptionRelationship::clone(
    const CEnergySourceConsumptionRelationshipImpl& source, CRootImpl* building) {
  return NewHeldWith<CEnergySourceConsumptionRelationship>([&](CEnergySourceConsumptionRelationship& r) {
    // Only the consumption is copied. The source's energy source belongs to the old building, so
    // the caller has to link the copy to the matching one with setEnergySource. Without a
    // consumption the clone fails.
    if (source.consumption() == nullptr) return false;
    CDataSourceSet* value = CDataSourceSet::clone(*source.consumption(), building);
    if (value == nullptr) return false;
    r.consumption_.Adopt(value);
    return true;
  });
}

HRESULT CEnergySourceConsumptionRelationshipCollection::get_MainSource(BSTR* Source) {
  return Guard("get_MainSource", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Source); FAILED(h)) return h;
    std::string main;
    for (CEnergySourceConsumptionRelationshipImpl* r : items()) {
      CEnergySourceImpl* source = r->energySource();
      if (source == nullptr) {
        // A relationship whose source has gone: the line, and an empty text.
        Unexpected("get_MainSource");
        main.clear();
        break;
      }
      main = source->get_Name().get();
      // The first name other than "POWER" wins: POWER, GAS, OIL gives GAS. If all are POWER the
      // result is POWER, and an empty collection gives an empty text. A missing source counts only
      // when the loop gets to it: POWER followed by a missing one gives an empty text, while GAS
      // before it has already ended the search.
      if (main != "POWER") break;
    }
    *Source = com::AllocBstr(main);
    return S_OK;
  });
}

// A relationship that is skipped returns true, since false means a failed write and would stop the
// rest of the output.
bool WriteRelationship(std::ostream& out, int depth, const CEnergySourceConsumptionRelationshipImpl& relationship) {
  // A relationship whose source has gone names nothing a reader could find.
  if (relationship.energySource() == nullptr || relationship.consumption() == nullptr) return true;
  return WriteLinkWithSource(out, "ENERGYSOURCECONSUMPTIONRELATIONSHIP", depth,
                             relationship.energySource()->get_GlobalId().get(), *relationship.consumption());
}

}  // namespace quadrel
