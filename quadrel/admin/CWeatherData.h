// The weather data of a site: eight outdoor quantities as values with
// source, a switch for measurements and computation parameters. The owner
// is the site's building; its values mark that building wherever the
// weather data has one (made, read or copied).
#pragma once

#include <array>
#include <string>

#include "CDataSourceSet.h"
#include "CParameter.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_WEATHER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsUseMeasurement, "ISUSEMEASUREMENT", Bool, Marked, 2, 0)

class CWeatherDataImpl : public CRecordImpl<CWeatherDataImpl> {
  QUADREL_VALUES(QUADREL_WEATHER_VALUES)
 public:
  void copyFrom(const CWeatherDataImpl& source) {
    copyValues(source);
    copyNameAndDescription(source);
  }
};

class CWeatherData : public com::ComObjectRoot,
                     public com::ComCoClass<CWeatherData, WeatherData::clsid>,
                     public CWeatherDataImpl,
                     public com::DispatchImpl<IZelWeatherData>,
                     public CModelClass<CWeatherData> {
 public:
  using Impl_ = CWeatherDataImpl;
  static constexpr const char* kClassName = "CWeatherData";
  using Interfaces = com::InterfaceMap<IZelWeatherData>;
  // The eight quantities in file order.
  static constexpr std::array<const char*, 8> kTags{"TEMPERATURE", "HUMIDITY",      "DIRRADHOR", "DIFFRADHOR",
                                                    "CLOUDCOVER",  "WINDDIRECTION", "WINDSPEED", "AIRPRESSURE"};

  // Every value and the parameter list are needed by the writer: when one
  // cannot be made the weather data is not made either.
  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT get_Temperature(IZelDataSourceSet** pVal) override { return values_[0].HandOut(pVal); }
  HRESULT get_Humidity(IZelDataSourceSet** pVal) override { return values_[1].HandOut(pVal); }
  HRESULT get_DirRadHor(IZelDataSourceSet** pVal) override { return values_[2].HandOut(pVal); }
  HRESULT get_DiffRadHor(IZelDataSourceSet** pVal) override { return values_[3].HandOut(pVal); }
  HRESULT get_CloudCover(IZelDataSourceSet** pVal) override { return values_[4].HandOut(pVal); }
  HRESULT get_WindDirection(IZelDataSourceSet** pVal) override { return values_[5].HandOut(pVal); }
  HRESULT get_WindSpeed(IZelDataSourceSet** pVal) override { return values_[6].HandOut(pVal); }
  HRESULT get_AirPressure(IZelDataSourceSet** pVal) override { return values_[7].HandOut(pVal); }
  HRESULT get_ComputationParameters(IZelParameterCollection** pVal) override { return parameters_.HandOut(pVal); }
  HRESULT NewComputationParameter(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteComputationParameter(IZelParameter* pParameter, VARIANT* IsDeleted) override;
  QUADREL_PROPERTIES(QUADREL_WEATHER_VALUES)

  // Outside the interface, which has no GlobalId.
  HRESULT get_GlobalId(BSTR* pVal) { return values::GetText(CRootImpl::get_GlobalId(), pVal); }
  using CRootImpl::get_GlobalId;

  CDataSourceSet* value(std::size_t i) const { return values_[i].get(); }
  CParameterCollection* parameters() const { return parameters_.get(); }

  // The owner of the weather data and the building of its eight values.
  void setRoot(CRootImpl* building);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Start tag, ISUSEMEASUREMENT and the root values, the eight value lines,
  // the computation parameters, end tag.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // Name, Description, IsUseMeasurement, copies of the eight values and of
  // the parameters, all for building; one reference for the caller, null
  // when it cannot be made.
  static CWeatherData* clone(const CWeatherData& source, CRootImpl* building);

 private:
  IUnknown* parent() { return static_cast<IZelWeatherData*>(this); }
  std::array<Owned<CDataSourceSet>, 8> values_;
  Owned<CParameterCollection> parameters_;
};

}  // namespace quadrel
