// The site of a building: address, orientation (true north), wind, soil
// and outside-temperature design data, the supply connections (energy
// sources, water terminals) and the weather data. The building makes it,
// owns it and is its owner.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "CConsumptionRelationship.h"
#include "CSupply.h"
#include "CWeatherData.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// The 25 values in writer order. Texts mark 2 and tell the dependants on a
// change, numbers mark 2; TrueNorth turns the facades (CSite::put_TrueNorth).
#define QUADREL_SITE_VALUES(QUADREL_PROPERTY)                                                        \
  QUADREL_PROPERTY(Try, "TRY", Text, Notifying, 2, 1)                                                \
  QUADREL_PROPERTY(SummerTry, "SUMMERTRY", Text, Notifying, 2, 1)                                    \
  QUADREL_PROPERTY(TrueNorth, "TRUENORTH", I4, Hidden, 0, 0)                                         \
  QUADREL_PROPERTY(Town, "TOWN", Text, Notifying, 2, 1)                                              \
  QUADREL_PROPERTY(Street, "STREET", Text, Notifying, 2, 1)                                          \
  QUADREL_PROPERTY(BuildingPart, "BUILDINGPART", Text, Notifying, 2, 1)                              \
  QUADREL_PROPERTY(State, "STATE", Text, Notifying, 2, 1)                                            \
  QUADREL_PROPERTY(PostalCode, "POSTALCODE", Text, Notifying, 2, 1)                                  \
  QUADREL_PROPERTY(Country, "COUNTRY", Text, Notifying, 2, 1)                                        \
  QUADREL_PROPERTY(WindspeedType, "WINDSPEEDTYPE", Text, Notifying, 2, 1)                            \
  QUADREL_PROPERTY(Windspeed10, "WINDSPEED10", R8, Marked, 2, 0)                                     \
  QUADREL_PROPERTY(WindlocationType, "WINDLOCATIONTYPE", Text, Notifying, 2, 1)                      \
  QUADREL_PROPERTY(WindshieldingFactor, "WINDSHIELDINGFACTOR", R8, Marked, 2, 0)                     \
  QUADREL_PROPERTY(WindProtectionCoefficientE, "WINDPROTECTIONCOEFFICIENTE", R8, Marked, 2, 0)       \
  QUADREL_PROPERTY(WindProtectionCoefficientF, "WINDPROTECTIONCOEFFICIENTF", R8, Marked, 2, 0)       \
  QUADREL_PROPERTY(AirChangeRate50, "AIRCHANGERATE50", R8, Marked, 2, 0)                             \
  QUADREL_PROPERTY(StandardOutsideTemperature, "STANDARDOUTSIDETEMPERATURE", R8, Marked, 2, 0)       \
  QUADREL_PROPERTY(ThermalConductivitySoil, "THERMALCONDUCTIVITYSOIL", R8, Marked, 2, 0)             \
  QUADREL_PROPERTY(DensitySoil, "DENSITYSOIL", R8, Marked, 2, 0)                                     \
  QUADREL_PROPERTY(SpecificHeatSoil, "SPECIFICHEATSOIL", R8, Marked, 2, 0)                           \
  QUADREL_PROPERTY(SoilType, "SOILTYPE", Text, Notifying, 2, 1)                                      \
  QUADREL_PROPERTY(EnclosureNumber, "ENCLOSURENUMBER", Text, Notifying, 2, 1)                        \
  QUADREL_PROPERTY(AdministrativeUnit, "ADMINISTRATIVEUNIT", Text, Notifying, 2, 1)                  \
  QUADREL_PROPERTY(MiddleOutsideTemperature, "MIDDLEOUTSIDETEMPERATURE", R8, Marked, 2, 0)           \
  QUADREL_PROPERTY(CoolingloadZone, "COOLINGLOADZONE", I4, Marked, 2, 0)

class CSiteImpl : public CValueElementImpl<CSiteImpl> {
  QUADREL_VALUES(QUADREL_SITE_VALUES)
 public:
  int trueNorth() const { return m_TrueNorth.get(); }
  void set_TrueNorth(int degrees) { m_TrueNorth = degrees; }
};

// ------------------------------------------------------------ consumers
// The consumer kinds the site counts, by exact class name: heating list A
// (counted and checked), the four more of list B (checked only) and the
// electrical kinds (both). A later consumer kind is one more row.
struct ConsumerKind {
  const char* exactClass;
  bool counted;  // CountProductsForEnergySource counts its relationships
  bool checked;  // isEnergySourceUsed looks at them
};
std::span<const ConsumerKind> ConsumerKinds();
const ConsumerKind* FindConsumerKind(std::string_view exactClass);

// One consumer of a building as the site sees it: its exact class name and
// its relationships.
struct Consumer {
  const char* exactClass;
  const CEnergySourceConsumptionRelationshipCollection* relationships;
};

class CSite : public com::ComObjectRoot,
              public com::ComCoClass<CSite, ZelSite::clsid>,
              public CSiteImpl,
              public com::DispatchImpl<IZelSite>,
              public com::SupportErrorInfo<IZelSite>,
              public CModelClass<CSite> {
 public:
  using Impl_ = CSiteImpl;
  static constexpr const char* kClassName = "CSite";
  using Interfaces = com::InterfaceMap<IZelSite, ISupportErrorInfo>;

  // The lists and the weather data are needed by the writer: when one
  // cannot be made the site is not made either.
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_SITE_VALUES)
  using CRootImpl::get_GlobalId;
  HRESULT get_TrueNorth(VARIANT* pVal) override { return values::GetVariant<values::I4>(m_TrueNorth, pVal); }
  // A new angle turns walls, windows, doors and roofs (exact kinds) by the
  // difference, normalised into 0..359; marks the building (2) and fires
  // its OnTrueNorthChange once.
  HRESULT put_TrueNorth(VARIANT newVal) override;

  HRESULT get_EnergySources(IZelEnergySourceCollection** pVal) override { return energySources_.HandOut(pVal); }
  HRESULT NewEnergySource(BSTR Name, IZelEnergySource** pVal) override;
  HRESULT DeleteEnergySource(IZelEnergySource* EnergySource, VARIANT* IsDeleted) override;
  HRESULT CountProductsForEnergySource(IZelEnergySource* EnergySource, VARIANT* Count) override;
  HRESULT get_WaterTerminals(IZelWaterTerminalCollection** pVal) override { return waterTerminals_.HandOut(pVal); }
  HRESULT NewWaterTerminal(BSTR Name, IZelWaterTerminal** pVal) override;
  HRESULT DeleteWaterTerminal(IZelWaterTerminal* WaterTerminal, VARIANT* IsDeleted) override;
  HRESULT get_WeatherData(IZelWeatherData** pVal) override { return weatherData_.HandOut(pVal); }

  // A changed text tells the dependants.
  void fireValueEvent(int) { notifyDependents(); }

  CEnergySourceCollection* energySources() const { return energySources_.get(); }
  CWaterTerminalCollection* waterTerminals() const { return waterTerminals_.get(); }
  CWeatherData* weatherData() const { return weatherData_.get(); }

  // The site's owner (its building) and that of everything the site holds.
  void setRoot(CRootImpl* building);
  // A new energy source or water terminal named name (short description
  // empty), owned by the site's building, appended; null when it cannot be
  // made. Nothing is marked, no duplicate test.
  CEnergySource* newEnergySource(std::string_view name);
  CWaterTerminal* newWaterTerminal(std::string_view name);
  // Whether a checked consumer's relationship or (later) a channel names
  // the energy source; false without a building.
  bool isEnergySourceUsed(const std::string& globalId) const;
  // Whether a channel of the building's project names the water terminal.
  bool isWaterTerminalUsed(const std::string& globalId) const;
  // v + 360 k in 0..359.
  static int normalizeAzimuth(int v);

  // Only the supply connections are written (the terminal file).
  bool terminalsOnly() const { return terminalsOnly_; }
  void setTerminalsOnly(bool on) { terminalsOnly_ = on; }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // The 25 values, copies of the water terminals and the weather data, for
  // building; no energy sources (the caller appends copies). One reference
  // for the caller, null when it cannot be made.
  static CSite* clone(const CSite& source, CRootImpl* building);
  // Appends copies of every energy source of source, owned by building.
  bool cloneEnergySources(const CSite& source, CRootImpl* building);

  // The terminal file: a copy of the site with copies of its energy
  // sources, written with only its supply connections under the root
  // "TERMINALCFG" (through the save helper). False when it cannot be
  // written.
  bool exportTerminals(const std::string& path) const;
  // Reads a terminal file into a temporary site, then takes its water
  // terminals and energy sources by short description: one the site has
  // is left alone unless overwrite, then it takes the file's values; one
  // it lacks is added under the file's Name. Marks the building with 2.
  // False (nothing changed, the reason logged) when the file cannot be
  // read.
  bool importTerminals(const std::string& path, bool overwrite);

  // The consumers of a building (its systems' devices, appliances,
  // fixtures, meters), handed one by one to visit; the systems set it.
  // Null: the building has no consumers.
  static inline void (*s_forEachConsumer)(CRootImpl* building, const std::function<void(const Consumer&)>& visit) =
      nullptr;

 private:
  Owned<CEnergySourceCollection> energySources_;
  Owned<CWaterTerminalCollection> waterTerminals_;
  Owned<CWeatherData> weatherData_;
  bool terminalsOnly_ = false;
};

// The site of a building (null for another object or a building without
// one).
CSite* SiteOf(CRootImpl* building);

}  // namespace quadrel
