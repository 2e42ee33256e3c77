/*
 * Wraps a wall model in a COM object without a window: puts change the model, result gets read
 * from it, and PrintToFile draws it into an image file. A put of a layer or climate value that
 * feeds the calculation calls Invalidate, and the result gets call CalculateWhenNeeded first, so a
 * host can set many values in a row before a result is worked out. Where that calculation fails,
 * these gets answer S_FALSE and leave the out value alone. Drawing kind, colour, caption,
 * direction, names and hybrid marks are stored without Invalidate.
 */
#include "CWallStructure.h"

#include "LamelloFields.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <cmath>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "hmqt/Bmp.h"
#include "lamello/draw/CDiagramRenderer.h"

namespace lamello {

namespace {

void log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text.c_str()); }

// The 16-bit value of a VARIANT, or nothing.
bool ShortOf(const VARIANT& v, int& out) {
  // The output is written only on success. PrintToFile relies on this: a Filetype that cannot be
  // converted leaves type at 0, which matches neither format.
  com::Variant converted;
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_I2))) return false;
  out = converted.iVal;
  return true;
}

// Looks for the suffix within the last five characters. The size test keeps the unsigned
// subtraction from wrapping for short names: "a.png" has five characters and is searched from 0,
// "wall.png" has eight and is searched from 3.
bool EndsNear(const std::string& name, const std::string& suffix) {
  const std::size_t from = name.size() > 5 ? name.size() - 5 : 0;
  return name.find(suffix, from) != std::string::npos;
}

}  // namespace

// ------------------------------------------------------------ PrintToFile

HRESULT CWallStructure::PrintToFile(VARIANT Height, VARIANT Width, BSTR FileName, VARIANT Filetype,
                                    VARIANT* pResult) {
  if (pResult == nullptr) return E_POINTER;
  // Reports success or failure through the VARIANT while the call itself returns S_OK.
  // VariantClear releases what the VARIANT held before, so the caller has to pass an initialised
  // one.
  auto result = [pResult](bool ok) {
    VariantClear(pResult);
    pResult->vt = VT_BOOL;
    pResult->boolVal = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  };
  if (model_.layers.empty()) {
    log(zel::LEVEL_ERROR, "CWallStructure::PrintToFile - no layers are set");
    return result(false);
  }
  // A failed calculation returns S_FALSE and leaves *pResult as it was, unlike the other failures
  // below, which store VARIANT_FALSE.
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  int type = 0, height = 0, width = 0;
  std::string name = com::Bstr(FileName).str();
  const char* format = nullptr;
  // The conversion runs in this condition, so the second branch can test type without converting
  // again. A name lacking the extension gets it appended: "wall" with type 1 becomes "wall.png".
  if (ShortOf(Filetype, type) && type == 1) {
    format = "png";
    if (!EndsNear(name, ".png")) name += ".png";
  } else if (type == 2) {
    format = "bmp";
    if (!EndsNear(name, ".bmp")) name += ".bmp";
  } else {
    log(zel::LEVEL_ERROR, "CWallStructure::PrintToFile - unsupported file format");
    return result(false);
  }
  // Both sizes pass through a 16-bit value, so an accepted image measures 1 to 32767 pixels each
  // way.
  if (!ShortOf(Height, height) || !ShortOf(Width, width) || height <= 0 || width <= 0) {
    log(zel::LEVEL_ERROR, "CWallStructure::PrintToFile - writing bitmap failed: no image of that size");
    return result(false);
  }

  // The corner is relaxed before drawing (no event processing).
  if (model_.DrawingType() == CDrawing::KIND_CORNER && !CDiagramRenderer::CornerReady(model_))
    model_.CalculateCorner(nullptr);
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the white fill must come before the renderer paints.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is encoded; a QImage should not be read
    // out while a painter is still active on it.
    QPainter painter(&image);
    CDiagramRenderer renderer;
    renderer.Draw(model_, painter, image.rect());
  }

  std::string content, error;
  if (std::string(format) == "png") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Only a successful write fills content; otherwise the writer's message goes into error, which
    // also keeps the save below from running.
    if (writer.write(image))
      content.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    else
      error = writer.errorString().toStdString();
  } else {
    const std::vector<std::uint8_t> bmp = hmqt::EncodeBmp(image);
    content.assign(bmp.begin(), bmp.end());
  }
  // The save is tried only if encoding left no error, so lastSaveError is asked only after a save
  // that has just failed and never replaces an encoder message.
  if (error.empty() && !zel::CFileUtility::saveFile(name, content)) error = zel::CFileUtility::lastSaveError();
  if (!error.empty()) {
    log(zel::LEVEL_ERROR, "CWallStructure::PrintToFile - writing bitmap failed: " + error);
    return result(false);
  }
  return result(true);
}

// -------------------------------------------------------- layer records

#define WALL_RECORD(name, type, field, calculates)                          \
  HRESULT CWallStructure::get_##name(SHORT index, type* pVal) {             \
    if (pVal == nullptr) return E_POINTER;                                  \
    if (!Valid(index)) return E_INVALIDARG;                                 \
    if (calculates && !model_.CalculateWhenNeeded()) return S_FALSE;        \
    *pVal = static_cast<type>(model_.layers[static_cast<std::size_t>(index)].field); \
    return S_OK;                                                            \
  }                                                                         \
  HRESULT CWallStructure::put_##name(SHORT index, type newVal) {            \
    if (!Valid(index)) return E_INVALIDARG;                                 \
    model_.layers[static_cast<std::size_t>(index)].field = newVal;          \
    model_.Invalidate();                                                    \
    return S_OK;                                                            \
  }
// Lambda is the one record passed with true: its get brings the calculation up to date first and
// can answer S_FALSE, while the other four return the stored field directly. Each put invalidates
// the model, even when the new value equals the old one.
WALL_RECORD(Kind, SHORT, kind, false)
WALL_RECORD(Lambda, DOUBLE, lambda, true)
WALL_RECORD(Mue, DOUBLE, mue1, false)
WALL_RECORD(Mue2, DOUBLE, mue2, false)
WALL_RECORD(Thickness, DOUBLE, d, false)
#undef WALL_RECORD

HRESULT CWallStructure::get_Name(SHORT index, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  return Out(pVal, model_.layers[static_cast<std::size_t>(index)].name);
}
// There is no Invalidate here, so renaming a layer keeps the results already calculated.
HRESULT CWallStructure::put_Name(SHORT index, BSTR newVal) {
  if (!Valid(index)) return E_INVALIDARG;
  model_.layers[static_cast<std::size_t>(index)].name = com::Bstr(newVal).str();
  return S_OK;
}

// The index is checked before the calculation, so a bad one costs no calculation. Both failures
// are logged here, which the other per-layer gets do not do.
HRESULT CWallStructure::get_Sd(SHORT index, DOUBLE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!Valid(index)) {
    log(zel::LEVEL_ERROR, "CWallStructure::get_Sd - index not in range");
    return E_INVALIDARG;
  }
  if (!model_.CalculateWhenNeeded()) {
    log(zel::LEVEL_ERROR, "CWallStructure::get_Sd - not calculation state");
    return S_FALSE;
  }
  *pVal = model_.layers[static_cast<std::size_t>(index)].Sd;
  return S_OK;
}
HRESULT CWallStructure::put_Sd(SHORT index, DOUBLE newVal) {
  if (!Valid(index)) return E_INVALIDARG;
  model_.layers[static_cast<std::size_t>(index)].Sd = newVal;
  model_.Invalidate();
  return S_OK;
}

HRESULT CWallStructure::get_DewInLayer(SHORT index, DOUBLE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // Only a negative index is an error. An index past the last record gets S_OK with *pVal
  // untouched, so a caller that loops too far should preset the variable. The calculation comes
  // before that upper check and can therefore still answer S_FALSE.
  if (index < 0) return E_INVALIDARG;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  if (!Valid(index)) return S_OK;  // no value
  *pVal = model_.layers[static_cast<std::size_t>(index)].condensate;
  return S_OK;
}

// Counts without the two surface records: a model with five records answers 3, while the index
// properties accept 0 to 4.
HRESULT CWallStructure::get_Size(SHORT* pVal) {
  return Out(pVal, LayerCount(model_));
}
HRESULT CWallStructure::put_Size(SHORT newVal) {
  // The smallest wall has one layer; 0 and negative counts are refused before the model is
  // touched.
  if (newVal < 1) {
    log(zel::LEVEL_ERROR, "CLamelloCtrl::SetSize - zero or less than zero stuctures ar not allowed");
    return E_INVALIDARG;
  }
  model_.SetSize(newVal);
  return S_OK;
}

// -------------------------------------------------------------- climates

#define WALL_VALUE(name, type, field)                                            \
  HRESULT CWallStructure::get_##name(type* pVal) { return Out(pVal, model_.field); } \
  HRESULT CWallStructure::put_##name(type newVal) {                              \
    model_.field = newVal;                                                       \
    model_.Invalidate();                                                         \
    return S_OK;                                                                 \
  }
// Expands the shared table into thirteen get/put pairs. The gets return the stored input without
// calculating, and each put invalidates the results.
LAMELLO_CLIMATE_FIELDS(WALL_VALUE)
#undef WALL_VALUE

// --------------------------------------------------------------- results

HRESULT CWallStructure::get_State(SHORT* pVal) {
  // The null test comes first in the result gets, so a call that has nowhere to put its answer
  // does not start a calculation.
  if (pVal == nullptr) return E_POINTER;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  *pVal = static_cast<SHORT>(model_.State());
  return S_OK;
}
// Stores the code as the model's verdict (the next calculation replaces it).
HRESULT CWallStructure::put_State(SHORT newVal) {
  model_.SetState(newVal);
  return S_OK;
}
HRESULT CWallStructure::get_AnalyseText(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  return Out(pVal, model_.AnalyseText());
}
HRESULT CWallStructure::get_Evaporated(DOUBLE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  return Out(pVal, model_.Evaporated());
}
HRESULT CWallStructure::get_DewInWall(DOUBLE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  return Out(pVal, model_.DewInWall());
}
// This get and the two humidity gets after it do not call CalculateWhenNeeded themselves. The
// model is asked before Out tests the pointer, so a null pVal still evaluates the argument.
HRESULT CWallStructure::get_CornerTemperatureValue(DOUBLE* pVal) { return Out(pVal, model_.CornerTemperatureValue()); }
HRESULT CWallStructure::get_CornerCondensationHumidity(DOUBLE* pVal) {
  return Out(pVal, model_.GetCornerCondensationHumidity());
}
HRESULT CWallStructure::get_CondensationHumidity(DOUBLE* pVal) { return Out(pVal, model_.GetCondensationHumidity()); }

// Shared path of the face gets: pointer, index, calculation, then the value picked by the caller's
// function. Each lambda is a type of its own, and the template body is defined here rather than in
// the header, so its callers belong in this source file.
template <class F>
HRESULT CWallStructure::Face(SHORT index, DOUBLE* pVal, F value) {
  if (pVal == nullptr) return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  if (!model_.CalculateWhenNeeded()) return S_FALSE;
  *pVal = value(model_.layers[static_cast<std::size_t>(index)]);
  return S_OK;
}
HRESULT CWallStructure::get_Temperature(SHORT index, SHORT side, DOUBLE* pVal) {
  // Side 0 picks the record's first face and any other value the second; the pressure and humidity
  // gets use the same rule.
  return Face(index, pVal, [side](const CLayerRecord& r) { return side != 0 ? r.T2 : r.T1; });
}
HRESULT CWallStructure::get_SaturationPressure(SHORT index, SHORT side, DOUBLE* pVal) {
  return Face(index, pVal, [side](const CLayerRecord& r) { return side != 0 ? r.ps2 : r.ps1; });
}
HRESULT CWallStructure::get_PartialPressure(SHORT index, SHORT side, DOUBLE* pVal) {
  return Face(index, pVal, [side](const CLayerRecord& r) { return side != 0 ? r.p2 : r.p1; });
}
// p / ps in percent, rounded to one decimal; 0 without saturation pressure.
HRESULT CWallStructure::get_RelativeHumidity(SHORT index, SHORT side, DOUBLE* pVal) {
  return Face(index, pVal, [side](const CLayerRecord& r) {
    const double ps = side != 0 ? r.ps2 : r.ps1, p = side != 0 ? r.p2 : r.p1;
    // Example: p = 1000 and ps = 3000 give 333.33, plus 0.5 and floored 333, times 0.1 about 33.3.
    // The 0.001 limit also keeps the division away from zero.
    return ps <= 0.001 ? 0.0 : std::floor(p / ps * 1000 + 0.5) * 0.1;
  });
}
// Face values are results, so these puts refuse before looking at index or side.
HRESULT CWallStructure::put_Temperature(SHORT, SHORT, DOUBLE) { return E_NOTIMPL; }
HRESULT CWallStructure::put_SaturationPressure(SHORT, SHORT, DOUBLE) { return E_NOTIMPL; }
HRESULT CWallStructure::put_RelativeHumidity(SHORT, SHORT, DOUBLE) { return E_NOTIMPL; }
HRESULT CWallStructure::put_PartialPressure(SHORT, SHORT, DOUBLE) { return E_NOTIMPL; }

// ------------------------------------------------------ kinds and options

HRESULT CWallStructure::get_DrawCondensation(LONG* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_WINTER ? 1 : 0);
}
HRESULT CWallStructure::put_DrawCondensation(LONG newVal) {
  // The three kind switches share one drawing type. A non-zero put selects its kind and thereby
  // turns the others off; zero changes nothing, so a kind is left only by choosing another.
  if (newVal != 0) model_.SetDrawingType(CDrawing::KIND_WINTER);
  return S_OK;
}
HRESULT CWallStructure::get_DrawGlaser(LONG* pVal) {
  // True is -1 here and in get_Color, but 1 in get_DrawCondensation and get_CornerTemperature, so
  // callers should test for non-zero.
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_GLASER ? -1 : 0);
}
HRESULT CWallStructure::put_DrawGlaser(LONG newVal) {
  if (newVal != 0) model_.SetDrawingType(CDrawing::KIND_GLASER);
  return S_OK;
}
HRESULT CWallStructure::get_CornerTemperature(LONG* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_CORNER ? 1 : 0);
}
HRESULT CWallStructure::put_CornerTemperature(LONG newVal) {
  if (newVal != 0) model_.SetDrawingType(CDrawing::KIND_CORNER);
  return S_OK;
}
HRESULT CWallStructure::get_Color(LONG* pVal) { return Out(pVal, model_.colorSwitch ? -1 : 0); }
HRESULT CWallStructure::put_Color(LONG newVal) {
  model_.colorSwitch = newVal != 0;
  return S_OK;
}
HRESULT CWallStructure::get_Caption(BSTR* pVal) { return Out(pVal, model_.caption); }
HRESULT CWallStructure::put_Caption(BSTR newVal) {
  model_.caption = com::Bstr(newVal).str();
  return S_OK;
}
HRESULT CWallStructure::get_Direction(SHORT* pVal) { return Out(pVal, model_.direction); }
HRESULT CWallStructure::put_Direction(SHORT newVal) {
  if (newVal > 2 || model_.direction < 0) return E_INVALIDARG;
  model_.direction = newVal;
  return S_OK;
}

// A negative index reads record 0 or sets every record; a bad index is
// logged and answered with S_OK (the get gives 0).
HRESULT CWallStructure::get_HybridElement(SHORT index, BOOL* pVal) {
  return Out(pVal, GetHybrid(model_, index, "CWallStructure::get_HybridElement"));
}
HRESULT CWallStructure::put_HybridElement(SHORT index, BOOL newVal) {
  // Any non-zero BOOL counts as true. SetHybrid does the range check and returns nothing, so the
  // put has no failure to pass on.
  SetHybrid(model_, index, newVal != FALSE, "CWallStructure::put_HybridElement");
  return S_OK;
}

}  // namespace lamello
