/*
 * Supplies what the element views share: variant conversion, view and verdict texts, settings for
 * the lamello and stereon drawing controls, and a Glaser calculation on a lamello::CDrawing model
 * that needs no control. ElementHost holds at most one control at a time. Its Create releases the
 * previous control, asks ElementControlMaker for a new one (lamello for kinds 1 to 3, stereon for
 * 4) and lays it over the placeholder, which shows a message instead when no control can be made.
 * Saving, copying and printing then go to whichever control is held.
 */
#include "pages/ElementView.h"

#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "app/CVokDoc.h"
#include "layers/Usages.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "layers/DiffusionSettings.h"
#include "layers/WallDiagram.h"
#include "lamello/CDrawing.h"
#include "pages/CViewSelectDlg.h"
#include "stereon.h"
#include "guikit/AppProfile.h"
#include "corelet/CSortStringArray.h"
#include "guikit/CPageSetupDlg.h"
#include "guikit/CZelPopupMenu.h"

using guikit::AppFileFolder;
using guikit::AppProfile;
using guikit::CDropMenuButton;
using guikit::CPageSetupDlg;
using zel::CSortStringArray;

namespace merulin {

namespace {

// Ignores case byte by byte. The cast to unsigned char is needed because tolower is undefined for
// the negative values that UTF-8 bytes have where char is signed.
bool SameText(const std::string& a, const char* b) {
  std::string x = a, y = b;
  for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return x == y;
}

com::Variant Double(double value) { return com::Variant(value); }

}  // namespace

// A value of the asked type as it is (what its change of type would give,
// without the copy): the model hands most of its numbers so.
double AsDouble(const VARIANT& value) {
  if (value.vt == VT_R8) return value.dblVal;
  com::Variant out;
  // A value that cannot be converted reads as 0, so callers cannot tell it from a stored 0. AsLong
  // does the same.
  if (FAILED(VariantChangeType(&out, &value, 0, VT_R8))) return 0.0;
  return out.dblVal;
}

long AsLong(const VARIANT& value) {
  if (value.vt == VT_I4) return value.lVal;
  com::Variant out;
  if (FAILED(VariantChangeType(&out, &value, 0, VT_I4))) return 0;
  return out.lVal;
}

std::string AsText(const VARIANT& value) {
  com::Variant out;
  // A null BSTR is a valid empty string, so it gives empty text just as a failed conversion does.
  if (FAILED(VariantChangeType(&out, &value, 0, VT_BSTR)) || !out.bstrVal) return {};
  return com::BstrToUtf8(out.bstrVal);
}

// The tag is set by hand so that the value travels as VT_R4; DrawPages passes layer thicknesses to
// the stereon control this way.
com::Variant Float(float value) {
  com::Variant v;
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}

// Returns a reference to one static function object, so assigning to it changes how
// ElementHost::Create makes its controls from then on. The default returns null unless the host
// reports exactly S_OK.
ControlMaker& ElementControlMaker() {
  static ControlMaker maker = [](hmqt::ControlHost& host, const char* clsid) -> com::ComPtr<IDispatch> {
    if (host.Create(clsid) != S_OK) return nullptr;
    return com::ComPtr<IDispatch>(host.dispatch());
  };
  return maker;
}

// Gives 0 for a command that is not a view. The ids have gaps, and ViewMenuText holds the same
// list the other way round, so a new view must be entered in both.
int ViewKindOfCommand(int command) {
  switch (command) {
    case 32785: return 1;
    case 32786: return 2;
    case 32787: return 3;
    case 32792: return 4;
    case 32794: return 5;
    case 32795: return 6;
    default: return 0;
  }
}

// Entry 0 is the text without a chosen view; a kind outside 0..6 falls back on it instead of
// reading past the table.
QString ViewButtonText(int kind) {
  static const char* const texts[] = {"Ansicht ...",         "2D - Proportional", "2D - Glaser-Diagramm",
                                      "2D - Temperaturverlauf", "3D - Bauteilansicht", "Schallschutz",
                                      "Brandschutz"};
  return QString::fromUtf8(kind >= 0 && kind <= 6 ? texts[kind] : texts[0]);
}

// Goes from kind to command id and takes the text from the menu resource, for example kind 4 to
// 32792. Kind 0, kinds above 6 and ids missing from the menu give an empty text.
QString ViewMenuText(int kind) {
  static const int commands[] = {0, 32785, 32786, 32787, 32792, 32794, 32795};
  if (kind < 1 || kind > 6) return {};
  for (const auto& [id, text] : CDropMenuButton::MenuResource(kViewMenu))
    if (id == commands[kind]) return text;
  return {};
}

int ViewButtonWidth(const QPushButton& button, int least) {
  // The drop-down button writes its text centred between 5 pixels from
  // the left and its arrow, which takes the 20 pixels on the right: a text
  // stays clear of the arrow when the button is 30 pixels (and a margin)
  // wider than the text.
  int width = least;
  // Every text the button can show is measured, so its width need not change with the chosen view.
  // With a least width of 140 and a widest text of 120 pixels the result is 156.
  for (int kind = 0; kind <= 6; ++kind)
    for (const QString& text : {ViewButtonText(kind), ViewMenuText(kind)})
      width = std::max(width, button.fontMetrics().horizontalAdvance(text) + 36);
  return width;
}

// Exactly 0 counts as no value being set; any other number is printed.
QString SoundText(double rw) {
  if (rw == 0) return QString::fromUtf8("Für das gewählte Bauteil ist kein Schalldämm-Maß festgelegt.");
  return QString::fromUtf8("Für das gewählte Bauteil ist das Schalldämm-Maß Rw = %1 dB festgelegt.")
      .arg(QString::fromStdString(DiffusionSettings::formatReal(rw)));
}

// The class is printed as it was given, then explained if the table has it in any letter case:
// "f90-a" gets the F90-A sentence, while a class that is not listed keeps the first sentence
// alone.
QString FireText(const std::string& fireClass) {
  if (fireClass.empty())
    return QString::fromUtf8("Für das gewählte Bauteil ist keine Feuerwiderstandsklasse festgelegt.");
  static const struct {
    const char* fireClass;
    const char* sentence;
  } table[] = {
      {"F30-A", "Feuerwiderstandsdauer >= 30 min. Herstellung unter Verwendung nicht brennbarer Baustoffe der "
                "Klassen A1 und A2."},
      {"F30-B", "Feuerwiderstandsdauer >= 30 min. Herstellung unter Verwendung nicht brennbarer Baustoffe der "
                "Klassen B1 und B2."},
      {"F60-AB", "Feuerwiderstandsdauer >= 60 min. Herstellung des Bauteils in den wesentlichen Bestandteilen aus "
                 "nichtbrennbaren Stoffen."},
      {"F90-A", "Feuerwiderstandsdauer >= 90 min. Herstellung des Bauteils ausschließlich aus nichtbrennbaren "
                "Stoffen."},
      {"F90-B", "Feuerwiderstandsdauer >= 90 min. Herstellung aus brennbaren Stoffen der Klassen B1 oder B2."},
      {"F90-AB", "Feuerwiderstandsdauer >= 90 min. Herstellung des Bauteils in den wesentlichen Bestandteilen aus "
                 "nichtbrennbaren Stoffen."},
  };
  QString text = QString::fromUtf8("Für das gewählte Bauteil ist die Feuerwiderstandsklasse %1 festgelegt.")
                     .arg(QString::fromStdString(fireClass));
  for (const auto& row : table)
    if (SameText(fireClass, row.fireClass)) text += "\r\n\r\n" + QString::fromUtf8(row.sentence);
  return text;
}

// For a named texture the id is its index in the array, the same number LoadTextures registers the
// path under. Both must therefore work on the same array in the same order. A layer without a
// texture uses its display type as the id.
long TextureId(const CSortStringArray& textures, const std::string& texture, long displayType) {
  if (texture.empty()) return displayType;
  return textures.Find(texture, true);
}

// Units per metre, so 1000 means millimetres. Callers divide by it, which is why 0, or a stored
// number that turns negative as an int, is replaced by 1000.
int UnitThickness() {
  const int unit = static_cast<int>(AppProfile().GetDword("WallstructureUnitsDlg", "UnitThickness", 1000));
  return unit > 0 ? unit : 1000;
}

// JudgeGlaser copies the same ten values into its own model. A climate value added here has to be
// added there as well, or the drawing and the verdict would rest on different conditions.
void PutClimate(IDispatch* lamello, const DiffusionSettings& s) {
  _DLamelloClient c(lamello);
  c.put_InsideTemperatureWinter(s.insideTemperatureWinter);
  c.put_InsideRelativeHumidityWinter(s.insideRelativeHumidityWinter);
  c.put_DurationWinter(s.durationWinter);
  c.put_OutsideTemperatureWinter(s.outsideTemperatureWinter);
  c.put_OutsideRelativeHumidityWinter(s.outsideRelativeHumidityWinter);
  c.put_InsideTemperatureSummer(s.insideTemperatureSummer);
  c.put_InsideRelativeHumiditySummer(s.insideRelativeHumiditySummer);
  c.put_DurationSummer(s.durationSummer);
  c.put_OutsideTemperatureSummer(s.outsideTemperatureSummer);
  c.put_OutsideRelativeHumiditySummer(s.outsideRelativeHumiditySummer);
}

// A known usage decides alone; the element's kind counts only when there is none.
bool RoofAgainstOutsideAir(const merulin::Usage* usage, const std::string& kind) {
  if (!usage) return SameText(kind, "roof");
  // A ceiling under a ventilated or uninsulated attic is filed with the
  // roofs but has no roof surface of its own.
  return SameText(usage->kind, "roof") && !SameText(usage->name, "Decke gegen Dachraum");
}

void PutRoof(IDispatch* lamello, bool roof) {
  if (lamello) _DLamelloClient(lamello).put_Roof(roof ? TRUE : FALSE);
}

// Case and outer blanks are ignored. The test for "holzwerkstoff" comes first and matches anywhere
// in the name, so a group naming both materials never reaches the test for solid wood.
int WoodClassOfGroup(const std::string& group) {
  std::string lower;
  for (const char ch : group) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  while (!lower.empty() && lower.back() == ' ') lower.pop_back();
  while (!lower.empty() && lower.front() == ' ') lower.erase(0, 1);
  // A group of both ("Holz und Holzwerkstoffe") takes the stricter limit.
  if (lower.find("holzwerkstoff") != std::string::npos) return lamello::WOOD_BASED;
  // "holz" must be the whole name or be followed by a blank or comma: "Holz, Fichte" is solid
  // wood, "Holzfaser" stays unknown.
  if (lower == "holz" || lower.rfind("holz ", 0) == 0 || lower.rfind("holz,", 0) == 0) return lamello::WOOD_SOLID;
  return lamello::WOOD_UNKNOWN;
}

std::vector<GlaserLayerUse> GlaserUse(short direction, const DiffusionSettings& climate, bool roof,
                                      const std::vector<DiagramLayer>& layers) {
  return JudgeGlaser(direction, climate, roof, layers).layers;
}

// Works out the moisture verdict without a control. The layers and climate are copied into the
// model, calculate runs, and only then are the figures read back. No layers, or a calculation that
// fails, gives a default result with an empty layer list, so callers must not expect one entry per
// input layer.
GlaserResult JudgeGlaser(short direction, const DiffusionSettings& climate, bool roof,
                         const std::vector<DiagramLayer>& layers) {
  GlaserResult result;
  if (layers.empty()) return result;
  // The control's own model, filled as its puts fill it, under the
  // method's surface resistances.
  lamello::CDrawing model;
  model.SetSize(static_cast<int>(layers.size()));
  model.Ri = result.rsi = lamello::CDIN4108::kDewRsi;
  model.Ra = result.rse = lamello::CDIN4108::kDewRse;
  model.direction = direction;
  model.roof = roof;
  model.dewClimate = {climate.outsideTemperatureWinter, climate.outsideRelativeHumidityWinter,
                      climate.insideTemperatureWinter, climate.insideRelativeHumidityWinter, climate.durationWinter};
  model.evaporationClimate = {climate.outsideTemperatureSummer, climate.outsideRelativeHumiditySummer,
                              climate.insideTemperatureSummer, climate.insideRelativeHumiditySummer,
                              climate.durationSummer};
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The model counts its layer records from 1, so layers[0] fills record 1; the read-back below
    // shifts by one in the same way.
    lamello::CLayerRecord& r = model.layers[i + 1];
    const DiagramLayer& l = layers[i];
    r.name = l.name;
    r.d = l.thicknessMm;
    r.lambda = l.lambda;
    r.mue1 = l.mue;
    r.mue2 = l.mue2;
    // Without putSd the record's Sd is left to the model. What it holds after calculate is what
    // the result reports as sd.
    if (l.putSd) r.Sd = l.sd;
    r.kind = l.kind >= 0 && l.kind <= 7 ? l.kind : 0;
    r.rho = l.density;
    r.wood = WoodClassOfGroup(l.group);
  }
  // A fresh result is returned here so that the resistances already entered do not pass for a
  // partly valid verdict.
  if (!model.calculate()) return {};
  for (std::size_t i = 0; i < layers.size(); ++i)
    result.layers.push_back({model.layers[i + 1].mue, model.layers[i + 1].Sd, model.layers[i + 1].condensate});
  result.state = static_cast<short>(model.State());
  result.rule = model.Rule();
  result.condensate = model.DewInWall();
  result.evaporated = model.Evaporated();
  result.text = model.VerdictText();
  result.surface = model.SurfaceCondensation();
  result.surfaceT = model.InsideSurfaceT();
  result.dewPointT = model.DewPointT();
  return result;
}

// Writes all four flags on each call, so none is left over from the previous view. Kind 1 has two
// forms: the layers with steam diffusion, or the layers alone when MoistureNotJudged gives a
// reason. Kind 2 is the Glaser diagram and kind 3 the corner temperature.
void PutDrawFlags(IDispatch* lamello, int kind, const merulin::Usage* usage) {
  _DLamelloClient c(lamello);
  const bool layersAlone = kind == 1 && merulin::MoistureNotJudged(usage) != nullptr;
  c.put_NotDrawSteamDiffusion(layersAlone ? TRUE : FALSE);
  c.put_WinterDrawSteamDiffusion(kind == 1 && !layersAlone ? TRUE : FALSE);
  c.put_DrawGlaser(kind == 2 ? TRUE : FALSE);
  c.put_CornerTemperature(kind == 3 ? TRUE : FALSE);
}

void LoadTextures(IDispatch* stereon, const CSortStringArray& textures) {
  if (!stereon) return;
  _DStereonClient c(stereon);
  com::Variant success;
  // Cleared first because the ids start again at 0 and must match the indexes TextureId returns
  // for this array.
  c.ClearTextures(success);
  for (long i = 0; i < textures.GetSize(); ++i) {
    // By reference: the control may hand back another text, which the
    // holder takes over.
    com::Bstr path(textures.GetKeyAt(i));
    com::Variant ok;
    c.AddTexture(com::Variant(static_cast<LONG>(i)), path, ok);
  }
}

// The element's kind picks the set of views: a wall uses the control's named views, ceiling and
// roof use angles. An unknown kind leaves the camera where it is.
void SendCamera(IDispatch* stereon, const std::string& kind, Camera camera, QWidget* dialogParent) {
  if (!stereon) return;
  int column = -1;
  if (SameText(kind, "wall")) column = 0;
  else if (SameText(kind, "ceiling")) column = 1;
  else if (SameText(kind, "roof")) column = 2;
  if (column < 0) return;
  _DStereonClient c(stereon);
  // For each of the three kinds, a perspective asked for while ControlHeld reports true opens a
  // dialog that starts from the current angles. The return after it is unconditional, so
  // cancelling does not fall through to the standard perspective.
  if (camera == Camera::Perspective && CVokDoc::ControlHeld()()) {
    CViewSelectDlg dlg(dialogParent);
    com::Variant x, y, z;
    c.get_CurrentX(&x);
    c.get_CurrentY(&y);
    c.get_CurrentZ(&z);
    dlg.m_dX = AsDouble(x);
    dlg.m_dY = AsDouble(y);
    dlg.m_dZ = AsDouble(z);
    if (hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted)
      c.LookAt(Double(dlg.m_dX), Double(dlg.m_dY), Double(dlg.m_dZ));
    return;
  }
  // The slab floor and the roof look from fixed angles; the wall has its
  // own views.
  struct Angles {
    double x, y;
  };
  // Indexed by the camera's integer value, so the rows must follow the order of the enum and a new
  // Camera value needs a row.
  static const Angles angles[] = {{270, 0}, {0, 0}, {25, 335}, {0, 180}};
  const int row = static_cast<int>(camera);
  if (column == 0) {
    switch (camera) {
      case Camera::CrossSection: c.LookAtBottom(); break;
      case Camera::Outside: c.LookAtFront(); break;
      case Camera::Perspective: c.LookInclined(); break;
      case Camera::Inside: c.LookAtBack(); break;
    }
    return;
  }
  // Ceiling and roof share the first two angles and differ in the third: row 2 sends 25, 335, 90
  // for a ceiling and 25, 335, 45 for a roof.
  c.LookAt(Double(angles[row].x), Double(angles[row].y), Double(column == 1 ? 90.0 : 45.0));
}

// ---------------------------------------------------------------- ElementHost

ElementHost::ElementHost(QWidget* parent, QTextEdit* placeholder) : parent_(parent), placeholder_(placeholder) {}

ElementHost::~ElementHost() { Release(); }

// The interface pointers are dropped before the host destroys the control they refer to. host_
// reads as null once its widget is deleted, so calling this again, as Create and the destructor
// do, has no further effect.
void ElementHost::Release() {
  stereon_ = nullptr;
  lamello_ = nullptr;
  if (host_) {
    host_->Destroy();
    delete host_.data();
  }
}

// The old control goes even when the new kind has none: kinds 5 and 6 (Schallschutz, Brandschutz)
// return false with nothing held. who only names the caller in the log.
bool ElementHost::Create(int kind, const std::string& who) {
  Release();
  if (kind < 1 || kind > 4) return false;
  host_ = new hmqt::ControlHost(parent_);
  host_->setObjectName(QString::number(kind == 4 ? kStereonId : kLamelloId));
  Place();
  com::ComPtr<IDispatch> made = ElementControlMaker()(*host_, kind == 4 ? kStereonClsid : kLamelloClsid);
  if (!made) {
    zel::CMonitor::getMonitor()->send(3, who + " - control not available");
    // Deleted before the placeholder is shown, so that no empty host stays behind and Lamello()
    // and Stereon() both remain null.
    delete host_.data();
    SetPlaceholderText(QString::fromUtf8("Ansicht nicht verfügbar"));
    ShowPlaceholder(true);
    return false;
  }
  (kind == 4 ? stereon_ : lamello_) = made;
  _DLamelloClient(made.get()).put_BorderStyle(1);
  host_->show();
  host_->raise();
  ShowPlaceholder(false);
  return true;
}

// The host does not follow the placeholder by itself; this has to run again whenever the
// placeholder is moved or resized.
void ElementHost::Place() {
  if (host_ && placeholder_) host_->setGeometry(placeholder_->geometry());
}

// Placeholder and control swap visibility, so a view shows either the text or the drawing.
void ElementHost::ShowPlaceholder(bool show) {
  if (placeholder_) placeholder_->setVisible(show);
  // Shown over a control, the text covers it (the control keeps its place).
  if (placeholder_ && show) placeholder_->raise();
  if (host_) host_->setVisible(!show);
}

// setAlignment acts on the paragraphs the cursor selects, hence selectAll first. The selection is
// cleared afterwards so that the message does not appear highlighted.
void ElementHost::SetPlaceholderText(const QString& text) {
  if (!placeholder_) return;
  placeholder_->setPlainText(text);
  placeholder_->selectAll();
  placeholder_->setAlignment(Qt::AlignCenter);
  QTextCursor cursor = placeholder_->textCursor();
  cursor.clearSelection();
  placeholder_->setTextCursor(cursor);
}

void ElementHost::Invalidate() {
  if (host_) host_->update();
}

void LogUnexpected(const std::string& who) { zel::CMonitor::getMonitor()->send(3, who + " - unexpected error"); }

// No exception leaves this function, but steps the body finished before it threw stay done.
void Guarded(const std::string& who, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    LogUnexpected(who);
  }
}

// Does nothing when the file dialog is cancelled. The two controls report through different types,
// BOOL and LONG, which is why there are two result variables.
void ElementHost::SaveBitmap() {
  hmqt::FileChoice choice;
  choice.mode = hmqt::FileChoice::Mode::Save;
  choice.filter = "Bitmap (*.bmp)";
  const std::optional<std::string> path = hmqt::ChooseFile(parent_, choice, AppFileFolder("Bitmaps"));
  if (!path) return;
  BOOL saved = FALSE;
  LONG stored = 0;
  if (Lamello())
    _DLamelloClient(Lamello()).SaveToBitmap(com::Bstr(*path).get(), &saved);
  else if (Stereon())
    _DStereonClient(Stereon()).SaveToBitmap(com::Bstr(*path).get(), &stored);
}

// Create fills only one of the two pointers, so at most one of these calls runs.
void ElementHost::CopyToClipboard() {
  if (Lamello()) _DLamelloClient(Lamello()).CopyToClipboard();
  if (Stereon()) _DStereonClient(Stereon()).CopyToClipboard();
}

// Only the lamello control takes margins: the page setup is asked first and cancelling it stops
// the printing. The stereon control prints straight away.
void ElementHost::Print() {
  if (Lamello()) {
    CPageSetupDlg setup(parent_);
    if (hmqt::CurrentRunners().execDialog(setup) != QDialog::Accepted) return;
    _DLamelloClient c(Lamello());
    c.put_Top(static_cast<SHORT>(setup.m_nTop));
    c.put_Left(static_cast<SHORT>(setup.m_nLeft));
    c.Print();
  } else if (Stereon()) {
    _DStereonClient(Stereon()).Print();
  }
}

}  // namespace merulin
