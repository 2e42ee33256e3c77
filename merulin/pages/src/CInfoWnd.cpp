/*
 * Shows one building element of the document in a single view: as a drawing in a hosted lamello or
 * stereon control, or as sound or fire text, with its layers listed in a table beside it. SetView
 * stores the element name, layer index and view type and swaps the hosted control; Redraw,
 * LoadTextures and the camera methods work on that stored state. DrawInfo does the main work: it
 * reads the model through COM interfaces, judges the sections, then feeds whichever control the
 * host holds. It appends table rows, so the table must be cleared before it runs. A failing model
 * call throws ModelError and abandons the drawing midway.
 */
#include "pages/CInfoWnd.h"

#include <QTextEdit>
#include <QWidget>

#include "app/CVokDoc.h"
#include "corelet/CMathUtility.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "lamello.h"
#include "lamello/CDIN4108.h"
#include "physics/CCalc6946.h"
#include "layers/DiffusionSettings.h"
#include "layers/LayerValues.h"
#include "layers/UValueCheck.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "layers/WallDiagram.h"
#include "quadrel.h"
#include "stereon.h"
#include "layers/DialogSupport.h"
#include "tabulo.h"

using physics::CCalc6946;

namespace merulin {

namespace {

struct ModelError {
  HRESULT hr;
};
// Turns a failed HRESULT into an exception. FAILED is true for negative codes alone, so S_FALSE
// passes as success.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw ModelError{hr};
}
// Covers a getter that reports success but hands back null. It returns the pointer it was given,
// so the test can stand inside a call expression.
template <class T>
T* Need(T* p) {
  if (!p) throw ModelError{E_POINTER};
  return p;
}

// Takes ownership of the BSTR: it is freed here after conversion, so the caller must not use or
// free it again.
std::string Text(BSTR text) {
  std::string out = com::BstrToUtf8(text);
  SysFreeString(text);
  return out;
}

// A template because the wall, floor and roof interfaces offer the same getters as separate types.
// The caller supplies the kind word that DrawInfo later tests.
template <class Cfg>
ElementValues Read(Cfg* cfg, const char* kind) {
  ElementValues v;
  v.kind = kind;
  BSTR diffusion = nullptr, fire = nullptr;
  com::Variant sound;
  Check(cfg->get_DiffusionSettings(&diffusion));
  v.diffusionSettings = Text(diffusion);
  Check(cfg->get_FireResistanceClass(&fire));
  v.fireClass = Text(fire);
  Check(cfg->get_SoundReductionIndex(&sound));
  v.soundReduction = AsDouble(sound);
  return v;
}

long Count(const VARIANT& count) { return AsLong(count); }

// The cast to LONG settles which Variant constructor is chosen for an index.
com::Variant Index(long i) { return com::Variant(static_cast<LONG>(i)); }

// VT_ERROR with DISP_E_PARAMNOTFOUND is the COM convention for an optional argument that was left
// out.
com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// One layer as the model holds it.
struct ModelLayer {
  std::string name, type, texture;
  // Thickness is in metres: diagramLayer multiplies it by 1000 to get millimetres.
  double thickness = 0, lambda = 0;
  // Kept as variants: density and sd reach the table cells without a conversion to a number, while
  // the diagram converts them with AsDouble.
  com::Variant mue, mue2, sd, density, main;
  long displayType = 0;
};

// Thickness and the main mark belong to the layer, everything else to its material. A layer
// without a material throws E_POINTER instead of giving a half-filled record.
ModelLayer ReadLayer(IZelMaterialLayer* layer) {
  ModelLayer out;
  com::Variant thickness;
  Check(layer->get_Thickness(&thickness));
  out.thickness = AsDouble(thickness);
  Check(layer->get_Main(&out.main));
  com::ComPtr<IZelMaterial> material;
  Check(layer->get_Material(material.GetAddressOf()));
  Need(material.get());
  BSTR name = nullptr, type = nullptr, texture = nullptr;
  Check(material->get_Name(&name));
  out.name = Text(name);
  Check(material->get_Type(&type));
  out.type = Text(type);
  Check(material->get_Texture(&texture));
  out.texture = Text(texture);
  com::Variant lambda, displayType;
  Check(material->get_ThermalConductivityCoefficient(&lambda));
  out.lambda = AsDouble(lambda);
  Check(material->get_LowerMoistureResistenceValue(&out.mue));
  Check(material->get_UpperMoistureResistenceValue(&out.mue2));
  Check(material->get_Sd(&out.sd));
  Check(material->get_MassDensity(&out.density));
  Check(material->get_DisplayType(&displayType));
  out.displayType = AsLong(displayType);
  return out;
}

// Reads by zero-based index in collection order. An empty collection gives an empty vector; a null
// collection or a single unreadable layer throws, so no partial list is returned.
std::vector<ModelLayer> ReadLayers(IZelMaterialLayerCollection* layers) {
  std::vector<ModelLayer> out;
  com::Variant count;
  Check(Need(layers)->get_Count(&count));
  for (long i = 0, n = Count(count); i < n; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    Check(layers->GetAt(Index(i), layer.GetAddressOf()));
    out.push_back(ReadLayer(Need(layer.get())));
  }
  return out;
}

com::Variant NullVariant() {
  com::Variant v;
  v.vt = VT_NULL;
  return v;
}

}  // namespace

// Finds the kind by asking for the wall, floor and roof interfaces in turn. A null pointer or an
// object with none of the three gives an empty kind, which DrawInfo takes as an unknown element.
ElementValues ReadElementValues(IDispatch* configuration) {
  com::ComPtr<IDispatch> cfg(configuration);
  com::ComPtr<IZelWallCfg> wall;
  com::ComPtr<IZelSlabFloorCfg> floor;
  com::ComPtr<IZelRoofCfg> roof;
  if (cfg && cfg.As(wall) == S_OK) return Read(wall.get(), "wall");
  if (cfg && cfg.As(floor) == S_OK) return Read(floor.get(), "ceiling");
  if (cfg && cfg.As(roof) == S_OK) return Read(roof.get(), "roof");
  return {};
}

// The table may be null: the methods that use it test it, and its dispatch pointer, first.
CInfoWnd::CInfoWnd(QWidget* parent, QTextEdit* placeholder, CVokDoc& document, hmqt::ControlHost* table)
    : host_(parent, placeholder), parent_(parent), document_(document), table_(table) {}

CInfoWnd::~CInfoWnd() { host_.Release(); }

void CInfoWnd::ClearTable() {
  if (table_ && table_->dispatch()) _DTabuloClient(table_->dispatch()).DeleteAll();
}

// The new state is stored before any early return, so a later Redraw works on this call's element.
// The old control is released before another is created. If Create fails, the method returns with
// the table already cleared and nothing drawn.
void CInfoWnd::SetView(const std::string& name, long layerIndex, short viewType) {
  viewType_ = viewType;
  layerIndex_ = layerIndex;
  name_ = name;
  host_.Release();
  ClearTable();
  verdicts_ = {};
  if (name.empty()) {
    // No element on this side: the view is empty, without the text of the
    // one shown before (a reason why it draws nothing, its sound or fire
    // value).
    host_.SetPlaceholderText(QString());
    host_.ShowPlaceholder(true);
    return;
  }
  if (viewType >= 1 && viewType <= 4) {
    if (!host_.Create(viewType, "CInfoWnd::SetView")) return;
    // False, because DrawInfo below draws once the textures are in; true would draw twice.
    if (viewType == 4) LoadTextures(false);
  } else if (viewType == 5 || viewType == 6) {
    host_.ShowPlaceholder(true);
  }
  DrawInfo(name);
}

// Keeps the hosted control and the stored state. Without the clearing, DrawInfo would append the
// same rows a second time.
void CInfoWnd::Redraw() {
  ClearTable();
  DrawInfo(name_);
}

void CInfoWnd::LoadTextures(bool redraw) {
  if (!host_.Stereon()) return;
  // The namespace must be spelled out: inside the class, the plain name finds this method and not
  // the free function.
  merulin::LoadTextures(host_.Stereon(), document_.Textures());
  if (redraw) {
    ClearTable();
    DrawInfo(name_);
  }
}

// The thickness arrives already scaled to the display unit. The column number decides the cell,
// not the order of the calls: density goes to column 4 and resistance to column 5, though
// resistance is written first.
void CInfoWnd::AddTableRow(long number, const std::string& group, const std::string& material, double thickness,
                           const VARIANT& density, const VARIANT& resistance, const VARIANT& sd) {
  if (!table_ || !table_->dispatch()) return;
  _DTabuloClient list(table_->dispatch());
  com::ComPtr<IDispatch> added;
  Check(list.AddRow(Missing(), Missing(), added.GetAddressOf()));
  com::ComPtr<ITabuRow> row;
  Check(Need(added.get()) ? added.As(row) : E_POINTER);
  Check(row->put_Value(0, com::Variant(static_cast<LONG>(number))));
  Check(row->put_Value(1, com::Variant(group)));
  Check(row->put_Value(2, com::Variant(material)));
  Check(row->put_Value(3, com::Variant(thickness)));
  Check(row->put_Value(5, resistance));
  Check(row->put_Value(4, density));
  Check(row->put_Value(6, sd));
}

void CInfoWnd::SelectFirstRow() {
  if (!table_ || !table_->dispatch()) return;
  _DTabuloClient list(table_->dispatch());
  // Starts at 0 so that a failed count, whose result is not checked, selects nothing.
  LONG rows = 0;
  list.get_RowCount(&rows);
  BOOL done = FALSE;
  if (rows > 0) list.SetSelectedRow(0, &done);
}

void CInfoWnd::DrawInfo(const std::string& name) {
  if (name.empty()) return;
  // Factor from metres to the table's unit; with a factor of 100, a layer of 0.24 m would be
  // listed as 24.
  const int unit = UnitThickness();
  com::ComPtr<IDispatch> cfg;
  // Attach takes over the reference that GetElementPtr returns, and the smart pointer releases it
  // on every way out, exceptions included.
  cfg.Attach(document_.GetElementPtr(name));
  if (!cfg) return;
  const merulin::Usage* usage = ConfigurationUsage(cfg.get(), CurrentCountry());
  CCalc6946 calc(HeatFlowOf(usage), 0, 0, 0);
  com::ComPtr<IZelElementCfg> element;
  Check(cfg.As(element));
  com::ComPtr<IZelMaterialLayerSet> set;
  Check(element->get_MaterialLayerSet(set.GetAddressOf()));
  const ElementValues values = ReadElementValues(cfg.get());
  if (values.kind.empty()) {
    Log(3, "CInfoWnd::DrawInfo - unknown element ptr");
    return;
  }
  Need(set.get());
  const DiffusionSettings climate = DiffusionSettings::read(values.diffusionSettings);
  com::ComPtr<IZelMaterialSublayerCollection> sublayers;
  Check(set->get_MaterialSublayers(sublayers.GetAddressOf()));
  com::Variant sublayerCount;
  Check(Need(sublayers.get())->get_Count(&sublayerCount));
  const long subs = Count(sublayerCount);

  // Index 0 means the element's own layers, index k the sublayer at k - 1, so index 2 reads
  // GetAt(1). layerIndex_, the judged sections and the stereon components share this numbering.
  auto layersOf = [&](long index) {
    com::ComPtr<IZelMaterialLayerCollection> layers;
    if (index == 0) {
      Check(set->get_MaterialLayers(layers.GetAddressOf()));
    } else {
      com::ComPtr<IZelMaterialSublayer> sub;
      Check(sublayers->GetAt(Index(index - 1), sub.GetAddressOf()));
      Check(Need(sub.get())->get_MaterialLayers(layers.GetAddressOf()));
    }
    return ReadLayers(layers.get());
  };
  // These stored resistances go to JudgeSections alone; the lamello diagram gets fixed ones below.
  com::Variant ri, ra;
  Check(set->get_InternalThermalResistance(&ri));
  Check(set->get_ExternalThermalResistance(&ra));
  const bool roof = RoofAgainstOutsideAir(usage, values.kind);
  // A layer as the wall diagram takes it.
  auto diagramLayer = [](const ModelLayer& l) {
    DiagramLayer put;
    put.name = l.name;
    // Metres to millimetres: 0.175 becomes 175.
    put.thicknessMm = l.thickness * 1000.0;
    put.lambda = l.lambda;
    put.mue = AsDouble(l.mue);
    put.mue2 = AsDouble(l.mue2);
    put.sd = AsDouble(l.sd);
    put.kind = static_cast<short>(l.displayType);
    put.group = l.type;
    put.density = AsDouble(l.density);
    return put;
  };
  auto diagramLayers = [&](const std::vector<ModelLayer>& layers) {
    std::vector<DiagramLayer> out;
    for (const ModelLayer& l : layers) out.push_back(diagramLayer(l));
    return out;
  };
  // Every section judged, whichever one the side shows: the element's
  // moisture and corner verdicts are its least favourable section's. None
  // without a U-value or with both sides heated.
  verdicts_ = {};
  usage_ = usage;
  {
    const std::optional<ElementU> u = ElementUValue(cfg.get());
    // An absent U-value result does not stop the judging; one that is present but not computable
    // does, and so does a usage for which MoistureNotJudged gives a reason.
    if ((!u || u->check.Computable()) && merulin::MoistureNotJudged(usage) == nullptr) {
      std::vector<JudgedSection> sections;
      // Runs up to and including subs because section 0 is the element itself: two sublayers give
      // three sections.
      for (long k = 0; k <= subs; ++k) {
        JudgedSection section;
        BSTR sectionName = nullptr;
        if (k == 0) {
          Check(set->get_LayerName(&sectionName));
        } else {
          com::ComPtr<IZelMaterialSublayer> sub;
          Check(sublayers->GetAt(Index(k - 1), sub.GetAddressOf()));
          Check(Need(sub.get())->get_Name(&sectionName));
        }
        section.name = Text(sectionName);
        section.layers = diagramLayers(layersOf(k));
        sections.push_back(std::move(section));
      }
      verdicts_ = JudgeSections(
          sections, JudgeInput{AsDouble(ri), AsDouble(ra), usage, values.diffusionSettings, roof}, true);
    }
  }
  // The sd column: the sd the Glaser check used (of a μ pair the less
  // favourable factor), as the main page and the Glaser diagram show it;
  // the stored sd where the check gives none (both sides heated, no
  // U-value).
  auto addRows = [&](const std::vector<ModelLayer>& layers, bool checked) {
    // Left empty when unchecked, which makes the size test below fail for each row and so selects
    // the stored sd. Otherwise entry i belongs to layer i, so both lists must keep the same order.
    const std::vector<GlaserLayerUse> used =
        checked ? GlaserUse(DiagramDirection(HeatFlowOf(usage)), climate, roof, diagramLayers(layers))
                : std::vector<GlaserLayerUse>();
    long number = 1;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const ModelLayer& l = layers[i];
      // A layer without a thickness or λ above 0 has no resistance: its
      // cell stays empty (a null value, which the number column does not
      // take, rather than 0).
      AddTableRow(number++, l.type, l.name, l.thickness * unit, l.density,
                  LayerDefect(l.thickness, l.lambda).empty()
                      ? com::Variant(calc.calcLayerResistance(l.thickness, l.lambda, l.displayType))
                      : NullVariant(),
                  i < used.size() ? com::Variant(zel::CMathUtility::RoundDouble(used[i].sd, 3)) : l.sd);
    }
  };
  const std::optional<ElementU> elementU = ElementUValue(cfg.get());
  // The same condition as for the verdicts above, written the other way round, so the sd column
  // follows the check exactly when sections are judged.
  const bool checked = merulin::MoistureNotJudged(usage) == nullptr && !(elementU && !elementU->check.Computable());

  // The branch depends on the control the host holds, not on the view type; the text views 5 and 6
  // are reached when there is neither control.
  if (IDispatch* lamello = host_.Lamello()) {
    // Counts the element's own layers even when a sublayer is on show: with none of its own,
    // neither diagram nor rows are produced.
    com::ComPtr<IZelMaterialLayerCollection> own;
    Check(set->get_MaterialLayers(own.GetAddressOf()));
    com::Variant ownCount;
    Check(Need(own.get())->get_Count(&ownCount));
    // Layers without a U-value give no diagram worked out from them, an
    // element with both sides heated no Glaser diagram nor temperature
    // profile: the view says why (as the main page does).
    const std::optional<ElementU> u = ElementUValue(cfg.get());
    const std::string withheld = DiagramWithheld(
        viewType_, u && !u->check.Computable() ? NoUValueSentence(u->check.Reason()) : std::string(), usage);
    if (!withheld.empty()) {
      // Empties the diagram before the reason replaces it. The rows are still added, so the layers
      // stay listed.
      _DLamelloClient(lamello).put_Size(0);
      host_.SetPlaceholderText(QString::fromStdString(withheld));
      host_.ShowPlaceholder(true);
      addRows(layersOf(layerIndex_), checked);
    } else if (Count(ownCount) >= 1) {
      _DLamelloClient c(lamello);
      // The moisture check's surface resistances, not the U-value's.
      c.put_Ri(lamello::CDIN4108::kDewRsi);
      c.put_Ra(lamello::CDIN4108::kDewRse);
      c.put_Direction(DiagramDirection(HeatFlowOf(usage)));
      PutClimate(lamello, climate);
      PutRoof(lamello, roof);
      const std::vector<ModelLayer> shown = layersOf(layerIndex_);
      c.put_Size(static_cast<SHORT>(shown.size()));
      // The size re-initialises the control's layer records, the hybrid
      // marks among them: the mark goes after it.
      c.put_HybridElement(-1, subs > 0 ? TRUE : FALSE);
      // The control's layer positions start at 1, unlike the zero-based model collections: three
      // layers go to 1, 2 and 3.
      short index = 1;
      for (const ModelLayer& l : shown) PutDiagramLayer(lamello, index++, diagramLayer(l));
      addRows(shown, checked);
      PutDrawFlags(lamello, viewType_, usage);
    }
  } else if (IDispatch* stereon = host_.Stereon()) {
    _DStereonClient c(stereon);
    com::Variant success;
    // A redraw meets the same control again, so the components of the previous drawing must go
    // before new ones are added.
    c.ClearComponents(success);
    com::Variant flat;
    Check(set->get_IsInsideFlat(&flat));
    c.put_LeftsideFlat(AsLong(flat) != 0 ? TRUE : FALSE);
    com::Variant part;
    Check(set->get_LayerPart(&part));
    c.AddComponent(Index(0), part, success);
    for (long j = 0; j < subs; ++j) {
      com::ComPtr<IZelMaterialSublayer> sub;
      Check(sublayers->GetAt(Index(j), sub.GetAddressOf()));
      com::Variant share;
      Check(Need(sub.get())->get_SublayerPart(&share));
      // Component 0 is the element's own part, so sublayer j becomes component j + 1, matching the
      // index layersOf expects.
      c.AddComponent(Index(j + 1), share, success);
    }
    for (long component = 0; component <= subs; ++component) {
      const std::vector<ModelLayer> layers = layersOf(component);
      // Layer numbers restart at 0 within each component.
      long i = 0;
      for (const ModelLayer& l : layers) {
        const long texture = TextureId(document_.Textures(), l.texture, l.displayType);
        c.AddLayer(Index(i++), Index(component), Float(static_cast<float>(l.thickness)),
                   Index(texture), Index(AsLong(l.main)), success);
      }
      // The picture takes the layers of all components, the table just those of the selected one.
      if (component == layerIndex_) addRows(layers, checked);
    }
    host_.Invalidate();
  } else if (viewType_ == 5) {
    host_.SetPlaceholderText(SoundText(values.soundReduction));
  } else if (viewType_ == 6) {
    host_.SetPlaceholderText(FireText(values.fireClass));
  }
  // Comes last because it needs the rows in place; the text views add none, so nothing is selected
  // there.
  SelectFirstRow();
}

// Does nothing unless a stereon control is hosted. The kind words match those of
// ReadElementValues; for an element of none of the three types the kind is sent empty.
void CInfoWnd::Look(merulin::Camera camera) {
  if (!host_.Stereon()) return;
  std::string kind;
  if (document_.IsElementOf(name_, "WallCfg")) kind = "wall";
  else if (document_.IsElementOf(name_, "SlabFloorCfg")) kind = "ceiling";
  else if (document_.IsElementOf(name_, "RoofCfg")) kind = "roof";
  SendCamera(host_.Stereon(), kind, camera, parent_);
}

void CInfoWnd::ShowCrossSection() { Look(merulin::Camera::CrossSection); }
void CInfoWnd::ShowOutsideView() { Look(merulin::Camera::Outside); }
void CInfoWnd::ShowPerspective() { Look(merulin::Camera::Perspective); }
void CInfoWnd::ShowInsideView() { Look(merulin::Camera::Inside); }

}  // namespace merulin
