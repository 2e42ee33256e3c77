// The windowless wall structure object: its own wall model with the
// layers, climates and results of the control, per-face results, and
// PrintToFile, which renders the current diagram into a PNG or BMP file.
#pragma once

#include <string>

#include "com/object.h"
#include "lamello.h"
#include "lamello/CDrawing.h"

namespace lamello {

// Each instance has a model of its own, so walls in different objects do not affect each other.
// The inputs can be put in any order once the layer records exist; until then no index is valid.
// Results are worked out when a get needs them, so the first result get after a change can take
// much longer than the next one.
class CWallStructure : public com::ComObjectRoot,
                       public com::ComCoClass<CWallStructure, WallStructure::clsid>,
                       public com::DispatchImpl<IWallStructure> {
 public:
  using Interfaces = com::InterfaceMap<IWallStructure>;

  // Filetype 1 writes a PNG and 2 a BMP. S_OK alone does not mean the file exists: the boolean in
  // *pResult tells. S_FALSE means that the calculation failed and *pResult was not set.
  HRESULT PrintToFile(VARIANT Height, VARIANT Width, BSTR FileName, VARIANT Filetype, VARIANT* pResult) override;
  HRESULT get_Kind(SHORT index, SHORT* pVal) override;
  HRESULT put_Kind(SHORT index, SHORT newVal) override;
  // The only one of the material properties whose get may calculate and so answer S_FALSE.
  HRESULT get_Lambda(SHORT index, DOUBLE* pVal) override;
  HRESULT put_Lambda(SHORT index, DOUBLE newVal) override;
  HRESULT get_Mue(SHORT index, DOUBLE* pVal) override;
  HRESULT put_Mue(SHORT index, DOUBLE newVal) override;
  HRESULT get_Mue2(SHORT index, DOUBLE* pVal) override;
  HRESULT put_Mue2(SHORT index, DOUBLE newVal) override;
  HRESULT get_Name(SHORT index, BSTR* pVal) override;
  HRESULT put_Name(SHORT index, BSTR newVal) override;
  HRESULT get_Thickness(SHORT index, DOUBLE* pVal) override;
  HRESULT put_Thickness(SHORT index, DOUBLE newVal) override;
  // Size leaves out the first and last records, but the index properties include them: the last
  // valid index is Size + 1.
  HRESULT get_Size(SHORT* pVal) override;
  HRESULT put_Size(SHORT newVal) override;
  HRESULT get_DurationSummer(LONG* pVal) override;
  HRESULT put_DurationSummer(LONG newVal) override;
  HRESULT get_Roof(BOOL* pVal) override;
  HRESULT put_Roof(BOOL newVal) override;
  HRESULT get_DurationWinter(LONG* pVal) override;
  HRESULT put_DurationWinter(LONG newVal) override;
  HRESULT get_InsideRelativeHumiditySummer(DOUBLE* pVal) override;
  HRESULT put_InsideRelativeHumiditySummer(DOUBLE newVal) override;
  HRESULT get_InsideRelativeHumidityWinter(DOUBLE* pVal) override;
  HRESULT put_InsideRelativeHumidityWinter(DOUBLE newVal) override;
  HRESULT get_InsideTemperatureSummer(DOUBLE* pVal) override;
  HRESULT put_InsideTemperatureSummer(DOUBLE newVal) override;
  HRESULT get_InsideTemperatureWinter(DOUBLE* pVal) override;
  HRESULT put_InsideTemperatureWinter(DOUBLE newVal) override;
  HRESULT get_OutsideRelativeHumiditySummer(DOUBLE* pVal) override;
  HRESULT put_OutsideRelativeHumiditySummer(DOUBLE newVal) override;
  HRESULT get_OutsideRelativeHumidityWinter(DOUBLE* pVal) override;
  HRESULT put_OutsideRelativeHumidityWinter(DOUBLE newVal) override;
  HRESULT get_OutsideTemperatureSummer(DOUBLE* pVal) override;
  HRESULT put_OutsideTemperatureSummer(DOUBLE newVal) override;
  HRESULT get_OutsideTemperatureWinter(DOUBLE* pVal) override;
  HRESULT put_OutsideTemperatureWinter(DOUBLE newVal) override;
  // The get calculates when needed, so a value put here is returned only as long as no calculation
  // is due.
  HRESULT get_State(SHORT* pVal) override;
  HRESULT put_State(SHORT newVal) override;
  HRESULT get_AnalyseText(BSTR* pVal) override;
  HRESULT get_DrawCondensation(LONG* pVal) override;
  // Passing 0 does not switch the drawing off; see DrawGlaser and CornerTemperature for the other
  // kinds.
  HRESULT put_DrawCondensation(LONG newVal) override;
  HRESULT get_Caption(BSTR* pVal) override;
  HRESULT put_Caption(BSTR newVal) override;
  // Accepts an index above the last record without an error and then leaves *pVal as it was.
  HRESULT get_DewInLayer(SHORT index, DOUBLE* pVal) override;
  HRESULT get_Sd(SHORT index, DOUBLE* pVal) override;
  HRESULT put_Sd(SHORT index, DOUBLE newVal) override;
  HRESULT get_DrawGlaser(LONG* pVal) override;
  HRESULT put_DrawGlaser(LONG newVal) override;
  HRESULT get_Ri(DOUBLE* pVal) override;
  HRESULT put_Ri(DOUBLE newVal) override;
  HRESULT get_Ra(DOUBLE* pVal) override;
  HRESULT put_Ra(DOUBLE newVal) override;
  HRESULT get_Direction(SHORT* pVal) override;
  HRESULT put_Direction(SHORT newVal) override;
  HRESULT get_CornerTemperature(LONG* pVal) override;
  HRESULT put_CornerTemperature(LONG newVal) override;
  // The side argument is 0 for a record's first face and non-zero for its second. The same holds
  // for both pressures and the relative humidity.
  HRESULT get_Temperature(SHORT index, SHORT side, DOUBLE* pVal) override;
  // The interface demands a put for each face value; all four answer E_NOTIMPL.
  HRESULT put_Temperature(SHORT index, SHORT side, DOUBLE newVal) override;
  HRESULT get_SaturationPressure(SHORT index, SHORT side, DOUBLE* pVal) override;
  HRESULT put_SaturationPressure(SHORT index, SHORT side, DOUBLE newVal) override;
  HRESULT get_RelativeHumidity(SHORT index, SHORT side, DOUBLE* pVal) override;
  HRESULT put_RelativeHumidity(SHORT index, SHORT side, DOUBLE newVal) override;
  HRESULT get_PartialPressure(SHORT index, SHORT side, DOUBLE* pVal) override;
  HRESULT put_PartialPressure(SHORT index, SHORT side, DOUBLE newVal) override;
  // Reads -1 or 0, whatever non-zero number was put.
  HRESULT get_Color(LONG* pVal) override;
  HRESULT put_Color(LONG newVal) override;
  HRESULT get_CornerTemperatureValue(DOUBLE* pVal) override;
  HRESULT get_CornerCondensationHumidity(DOUBLE* pVal) override;
  HRESULT get_CondensationHumidity(DOUBLE* pVal) override;
  // Follows index rules of its own, shared with the control: a negative index is allowed, and a
  // too large one gives FALSE with S_OK instead of E_INVALIDARG.
  HRESULT get_HybridElement(SHORT index, BOOL* pVal) override;
  HRESULT put_HybridElement(SHORT index, BOOL newVal) override;
  HRESULT get_Evaporated(DOUBLE* pVal) override;
  HRESULT get_DewInWall(DOUBLE* pVal) override;

  // Gives direct access to the model. Inputs changed this way skip the Invalidate that the puts
  // call, so the caller has to see to it.
  CDrawing& model() { return model_; }

 private:
  // Testing for negative values first keeps them out of the unsigned comparison. With five records
  // 0 to 4 pass; with none, nothing does.
  bool Valid(SHORT index) const { return index >= 0 && static_cast<std::size_t>(index) < model_.layers.size(); }
  // A face value of a calculated record: E_INVALIDARG for a bad index,
  // S_FALSE when the calculation fails.
  template <class F>
  HRESULT Face(SHORT index, DOUBLE* pVal, F value);

  // Held by value, so references obtained from model() end with this object.
  CDrawing model_;
};

}  // namespace lamello
