// What the three element views share (the element view host, the main
// page's view and the zoom dialog): making the wall diagram or 3D control
// over a placeholder, the view kinds and their texts, the climate and
// layer puts on the wall diagram control, the textures and the cameras of
// the 3D control, and the sound and fire sentences.
//
// View kinds: 1 proportional wall diagram, 2 Glaser diagram, 3 temperature
// profile (the wall diagram control), 4 3D model (the 3D control), 5 sound
// text, 6 fire text.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/oleauto.h"

#include "hmqt/ControlHost.h"

class QTextEdit;
class QWidget;

namespace zel {
class CSortStringArray;
}

namespace merulin {

class DiffusionSettings;
struct DiagramLayer;
struct Usage;

constexpr const char* kLamelloClsid = "{B455F186-DF7F-4D2E-B697-EE69ACE0CD27}";
constexpr const char* kStereonClsid = "{1159FE19-5ACB-413A-8E8F-B75686DE200A}";
constexpr int kLamelloId = 103, kStereonId = 104;
constexpr int kViewMenu = 1122;

// Makes a control in a host: its dispatch interface, or null. The real
// control by class id until replaced (tests register recording objects in
// place of the controls this way).
using ControlMaker = std::function<com::ComPtr<IDispatch>(hmqt::ControlHost& host, const char* clsid)>;
ControlMaker& ElementControlMaker();

// The kind a view menu command chooses (32785 ... 32795), 0 for another.
int ViewKindOfCommand(int command);
// The text of the "Ansicht ..." button for a kind ("Ansicht ..." for 0).
QString ViewButtonText(int kind);
// The menu's own text of a kind ("2D - Proportionalansicht" ...), "" else.
QString ViewMenuText(int kind);
// The width the drop-down view button needs to show each text it can
// carry (the button's texts and the menu's) whole beside its arrow, and at
// least least.
int ViewButtonWidth(const QPushButton& button, int least);

QString SoundText(double rw);
// The class compared without regard to case with the fire-class table.
QString FireText(const std::string& fireClass);
// The texture id of a layer: with a texture name its position in the
// texture list (exact comparison, -1 when missing), else the display type.
long TextureId(const zel::CSortStringArray& textures, const std::string& texture, long displayType);
// "WallstructureUnitsDlg"/"UnitThickness", 1000 when missing.
int UnitThickness();

// The ten climate values in the host's put order.
void PutClimate(IDispatch* lamello, const DiffusionSettings& climate);

// Whether the Glaser check takes the element as a roof that closes rooms
// off against the outside air, whose outer surface counts as 20 °C in the
// evaporation period: an element of a roof usage other than a ceiling
// under an attic; without a usage, an element of the kind "roof".
bool RoofAgainstOutsideAir(const merulin::Usage* usage, const std::string& kind);
// The sentence the climate is printed with where that rule applies.
inline constexpr const char* kRoofEvaporationNote =
    "Dach, das Aufenthaltsräume gegen die Außenluft abschließt: in der Verdunstungsperiode gilt nach "
    "DIN 4108-3:2001-07 eine Temperatur der Dachoberfläche von 20 °C.";
// Tells the wall diagram control whether it draws such a roof.
void PutRoof(IDispatch* lamello, bool roof);

// The wood class the Glaser check judges a layer of a material group by
// (lamello::WoodClass): "Holz" wood (5 %), a group naming wood-based
// materials ("Holzwerkstoffe") wood-based (3 %); any other group does not
// say (a wood-fibre insulation is filed with the insulation materials).
int WoodClassOfGroup(const std::string& group);

// One layer of a section as the Glaser check takes it: the diffusion
// factor it used (of a pair the less favourable one; 0 for a layer given
// by its sd alone), the sd it used, m, and the condensate on its outside
// face, kg/m² (0 where no plane lies).
struct GlaserLayerUse {
  double mue = 0;
  double sd = 0;
  double condensate = 0;
};
// The Glaser check of the layers (as the wall diagram control is given
// them, inside first) under the element's surface resistances, heat-flow
// direction, climate and roof rule, worked out as the control works it
// out: what it used for each layer; empty without layers or when the
// check cannot be made.
std::vector<GlaserLayerUse> GlaserUse(short direction, const DiffusionSettings& climate, bool roof,
                                      const std::vector<DiagramLayer>& layers);
// The whole Glaser check of a section, as every page prints it: what it
// used for each layer, the state (1 no condensate, 2 acceptable, 3 not),
// its rule and verdict text (lamello::CDIN4108::VerdictText, with the wood
// layers' moisture increase and the surface and dew point temperatures),
// the amounts, and the surface resistances it ran under. The check runs
// under the surface resistances of the condensation period of DIN
// 4108-3:2001 (Rsi 0.25, Rse 0.04), whatever the element's for its
// U-value; an inside surface below the dew point gives no amount (surface).
struct GlaserResult {
  std::vector<GlaserLayerUse> layers;
  short state = 0;
  int rule = 0;
  double condensate = 0, evaporated = 0;
  std::string text;
  bool surface = false;
  double surfaceT = 0, dewPointT = 0;  // degC, in the condensation period
  double rsi = 0, rse = 0;
};
GlaserResult JudgeGlaser(short direction, const DiffusionSettings& climate, bool roof,
                         const std::vector<DiagramLayer>& layers);
// The drawing of kinds 1 to 3 for the element of that usage:
// WinterDrawSteamDiffusion, DrawGlaser, CornerTemperature. Kind 1 of an
// element with both sides heated (merulin::BothSidesHeated) draws its
// layers alone (NotDrawSteamDiffusion): no moisture curve nor amount
// worked out against an outside climate. Every place that draws the
// element, the report's picture among them, takes its drawing from here.
void PutDrawFlags(IDispatch* lamello, int kind, const merulin::Usage* usage);

// ClearTextures, then one AddTexture per entry with its position as id.
void LoadTextures(IDispatch* stereon, const zel::CSortStringArray& textures);

// The fixed cameras by element kind ("wall", "ceiling" a slab floor,
// "roof"; any case); another kind sends nothing. The perspective with
// Control held offers the current angles in the view selection dialog
// and looks there on OK.
enum class Camera { CrossSection, Outside, Perspective, Inside };
void SendCamera(IDispatch* stereon, const std::string& kind, Camera camera, QWidget* dialogParent);

// The control of an element view, laid over a placeholder (a hidden
// read-only text field of the parent that shows the sound and fire texts
// and "Ansicht nicht verfügbar" when a control cannot be made).
class ElementHost {
 public:
  ElementHost(QWidget* parent, QTextEdit* placeholder);
  ~ElementHost();
  ElementHost(const ElementHost&) = delete;
  ElementHost& operator=(const ElementHost&) = delete;

  // Releases both controls and destroys the host window.
  void Release();
  // Kinds 1-3 the wall diagram control (id 103), 4 the 3D control (id
  // 104), over the placeholder, BorderStyle 1, the placeholder hidden.
  // False when the control could not be made: a level-3 line naming who,
  // and the placeholder shows "Ansicht nicht verfügbar".
  bool Create(int kind, const std::string& who);
  IDispatch* Lamello() const { return lamello_.get(); }
  IDispatch* Stereon() const { return stereon_.get(); }
  hmqt::ControlHost* Host() const { return host_; }
  // Moves the host window onto the placeholder.
  void Place();
  void ShowPlaceholder(bool show);
  void SetPlaceholderText(const QString& text);
  QTextEdit* Placeholder() const { return placeholder_; }
  void Invalidate();
  // The output commands of an element view, for whichever control is
  // shown: save as bitmap (the chooser starts in the folder of the last
  // picture saved), copy to the clipboard, print (the wall diagram after
  // the page set-up dialog).
  void SaveBitmap();
  void CopyToClipboard();
  void Print();

 private:
  QWidget* parent_;
  QTextEdit* placeholder_;
  QPointer<hmqt::ControlHost> host_;
  com::ComPtr<IDispatch> lamello_, stereon_;
};

// Conversions of a model's or control's VARIANT (0 or "" when it does
// not convert), and a 4-byte float VARIANT.
double AsDouble(const VARIANT& value);
long AsLong(const VARIANT& value);
std::string AsText(const VARIANT& value);
com::Variant Float(float value);

// A level-3 "<who> - unexpected error" for a handler that caught anything.
void LogUnexpected(const std::string& who);
// Runs a handler inside a catch-all that logs "<who> - unexpected error".
void Guarded(const std::string& who, const std::function<void()>& body);

}  // namespace merulin
