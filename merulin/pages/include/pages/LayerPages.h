// The layer pages as the main page and the zoom dialog use them, and what
// the two share in turning pages into results.
//
// A layer page (one tab of the layer tab control: a grid of layers with
// its own share) is the layer editing's CWallstructureLayerDlg; its owner
// is the page's CLayerPageHost. The owners reach a page through ILayerPage,
// the few questions they ask of it. Pages are made through the makers of
// InstalledLayerPages(), which make the real page (tests may install their
// own); AddLayerPage puts a made page on a tab control and creates it.
#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "guikit/ILayerPageStore.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/UValueCheck.h"
#include "layers/Usages.h"
#include "layers/WallDiagram.h"

namespace guikit {
class CBlinkStatic;
class CXTabCtrl;
}  // namespace guikit
class QWidget;
struct IDispatch;
struct IUnknown;
struct IZelBuildingCfg;

namespace physics {
class CCalc6946;
}
namespace zel {
class CSortStringArray;
}

namespace merulin {

class DiffusionSettings;
class ElementHost;
struct GlaserLayerUse;  // pages/ElementView.h

// What the owner calls of a layer page. Grid columns: 2 material,
// 3 thickness (in the unit of "WallstructureUnitsDlg"/"UnitThickness"),
// 4 λ, 5 µ1, 6 µ2, 7 ρ, 8 Sd, 9 hatching (display-type text), 10 texture name,
// 11 main-layer mark ("1" or "0").
class ILayerPage : public guikit::ILayerPageStore {
 public:
  virtual QWidget* Widget() = 0;
  // Makes the page's content once it is on its tab control.
  virtual void Create() = 0;
  virtual void SetLayerPart(double fraction) = 0;
  virtual double GetLayerPart() = 0;
  virtual void CalcUValue(double rsi, double rse) = 0;
  virtual int GetLayerCount() = 0;
  // Thickness in metres; false for a bad row.
  virtual bool GetLayerValue(int row, double& thickness, double& lambda, int& displayType) = 0;
  virtual QString GetCell(int row, int column) = 0;
  virtual void CopyLayers(ILayerPage& source) = 0;
  virtual void ClearMainLayer() = 0;
  // Shows in a row the sd the Glaser check used (a layer given by its
  // diffusion factors; CWallstructureLayerDlg::ShowUsedSd).
  virtual void ShowUsedSd(int /*row*/, double /*sd*/) {}
};

// The page's three ways of being made, each as a child of the layer tab
// control: empty; over the layers of a catalogue structure or a layer set
// (a layer collection) with a share; a copy of another page.
struct LayerPageMakers {
  std::function<ILayerPage*(CLayerPageHost& host, bool mainLayer, const std::string& caption, bool editable,
                            QWidget* parent)>
      empty;
  std::function<ILayerPage*(CLayerPageHost& host, bool mainLayer, IUnknown* layers, double share, bool editable,
                            const std::string& caption, QWidget* parent)>
      fromLayers;
  std::function<ILayerPage*(CLayerPageHost& host, ILayerPage& source, bool editable, QWidget* parent)> copy;
  // The layer editing's own page.
  static LayerPageMakers Real();
};
LayerPageMakers& InstalledLayerPages();

// Lays every page of a tab control over its pane: 4 in from the left,
// below the tabs, right and bottom in from the other edges.
void PlaceTabPages(const guikit::CXTabCtrl& tabs, int right, int bottom);

// The pages of a layer tab control in tab order.
std::vector<ILayerPage*> PagesOf(const guikit::CXTabCtrl& tabs);
// Adds page as the last tab and creates it; null does nothing.
void AddLayerPage(guikit::CXTabCtrl& tabs, ILayerPage* page, const QString& caption);
// ClearMainLayer on every page of tabs but page.
void ClearOtherMainLayers(const guikit::CXTabCtrl& tabs, const QWidget* page);
// What the user can change on the pages of tabs, as one text: each page's
// caption, its share (the main page's follows from the others and is left
// out) and the cells of its rows a user enters (group to main-layer mark;
// not the number nor the calculated R, nor the Sd of a layer given by its
// diffusion factors, which follows from them and the thickness and shows
// the sd the Glaser check used). Two texts differ exactly when a
// page was added, removed or renamed, a share changed, or a row was
// changed, added or removed: an owner compares it with the text of the
// pages as it made them to know whether they hold the user's edits.
std::string PagesContent(const guikit::CXTabCtrl& tabs);

// "Neuer Aufbau" / "Kopiere Aufbau" of an owner: the share assistant, then
// an empty page with a free caption and the chosen share (with copy the
// selected page's rows), selected. The new page, or null.
ILayerPage* NewStructure(guikit::CXTabCtrl& tabs, CLayerPageHost& host, bool copy, QWidget* parent);
// "Lösche Aufbau": the selected page after a question; false when kept.
bool DeleteStructure(guikit::CXTabCtrl& tabs, QWidget* parent);

// Result colours of the U-value and condensate fields.
QColor NeutralColour();
QColor GoodColour();
QColor WarningColour();
QColor BadColour();

// The shares: the main layer's is 1 minus the others' (1.0 with one
// page); nothing left for it shows 61491 and gives it 0. Then the element
// calculation: every page calculates its own values and adds a section.
// U = the calculator's U-value with Ru, plus dU; 0 plus dU without pages.
struct ElementInput {
  std::string name;
  // The element's usage (merulin::UsageOf), null when it has none: its
  // requirement, the heat flow through its air layers, both sides heated.
  const merulin::Usage* usage = nullptr;
  double rsi = 0.13, rse = 0.04, ru = 0, du = 0;
  int insideFlat = 0;
  // The sections as the rule for light and framed elements reads them
  // (BuildOfPages); none: the usage's own R.
  merulin::ElementBuild build;
  // "Verwendung aus dem Kurznamen angenommen: …" where the element stores
  // no usage and its short name chose one (merulin::AssumedUsageNote).
  std::string usageNote;
};
double CalculateUValue(const std::vector<ILayerPage*>& pages, const ElementInput& input, bool setShares,
                       QWidget* messageParent);
// Whether the pages' rows allow a U-value (UValueCheck): every row a page
// reads, its section the page's index.
UValueCheck CheckPages(const std::vector<ILayerPage*>& pages);
// The one material value check (LayerValues.h) over every row of the
// pages, its section the page's index.
LayerValuesCheck CheckLayerValues(const std::vector<ILayerPage*>& pages);
// One section per page with its share and rows; with pageValues each page
// first calculates its own values with those surface resistances.
void AddSections(physics::CCalc6946& calc, const std::vector<ILayerPage*>& pages, const ElementInput* pageValues);
// The pages' sections for the rule for light and framed elements: each
// page's name, share, the R of its rows (air layers by flow) and Σ ρ·d;
// with more than one page the whole element's R (RT - Rsi - Rse of the
// combined method with the element's rsi, rse and insideFlat, without Ru
// and dU).
merulin::ElementBuild BuildOfPages(const std::vector<ILayerPage*>& pages, physics::CCalc6946::HeatFlow flow,
                                   double rsi, double rse, int insideFlat);

// The U-value the main page shows for an element configuration of the
// model (a wall, slab floor or roof configuration), worked out from the
// model alone the way CalculateUValue works it out from the pages made of
// it: the layer set's own layers one section, each sublayer one more; the
// sublayers' shares, the main section's share what they leave (0 when
// nothing is left); the set's Rsi, Rse, Ru and inside-flat flag, the
// configuration's dU; the configuration's name as the element's code.
// Thicknesses, λ and shares count as a layer page keeps them: at the
// decimals it shows (the thickness in the unit of
// "WallstructureUnitsDlg"/"UnitThickness"). Nothing when the model fails
// or the configuration is of none of the three kinds. The check decides
// by the same values: with a defect, u is 0 and no U-value is shown.
struct ElementU {
  UValueCheck check;
  double u = 0;
};
// The air layers take the heat flow of the element's usage in the
// country of LayerEnvironment().
std::optional<ElementU> ElementUValue(IUnknown* configuration);
// The usage of an element configuration of the model in the country
// (merulin::UsageOf of the usage its layer set stores and of its name);
// null when it has none or the model fails.
const merulin::Usage* ConfigurationUsage(IUnknown* configuration, const std::string& country);
// The country of LayerEnvironment() ("" when none is set).
std::string CurrentCountry();

// A layer as a layer page keeps it from the model: the thickness at the
// decimals of the page's unit (two without a unit of its own), λ at three
// decimals, the display type through its hatching text. Everything that
// works out an element's U-value from the model counts with these values,
// so that it agrees with the pages.
struct KeptLayer {
  double d = 0, lambda = 0;
  int type = 0;
};
KeptLayer KeptLayerValues(double metres, double lambda, long displayType, const ThicknessUnit& unit);
// The thickness unit of the layer pages ("WallstructureUnitsDlg"/"UnitThickness").
ThicknessUnit PageThicknessUnit();
// A share as the page's share field keeps it: a percentage with two decimals.
double KeptShare(double share);

// What the U-values of many elements share, read once for a whole list
// instead of once for every element: the thickness unit of the layer
// pages, the country of LayerEnvironment() and the display types as
// KeptLayerValues keeps them.
struct ElementUBasis {
  ThicknessUnit unit;
  std::string country;
  int keptType[14] = {};  // KeptLayerValues' type of each display type 0..13
};
ElementUBasis CurrentElementUBasis();
// ElementUValue(configuration) with what the basis holds: the same result
// while the profile and the country have not changed since it was read.
std::optional<ElementU> ElementUValue(IUnknown* configuration, const ElementUBasis& basis);

// The width a list column's header needs for its whole text in the font of
// the widget hosting the list (a sortable column also has room for its
// sort mark).
long ListHeaderWidth(const QWidget& host, const QString& title, bool sortable);

// The judged U-value's colour: the country's requirement (61566 shown and
// false for another country) on the basis the building state gives
// (merulin::NewBuildingBasis; "FGT82" without a building), the element's
// build in input.
bool JudgeUValue(double u, const std::string& country, const std::string& useCode, const ElementInput& input,
                 QColor& colour, QWidget* messageParent);
// The judged U-value field's tip: the usage assumed from the short name
// and, for the other country's usage without a counterpart here, why no
// requirement holds; "" for any other element.
QString UValueTip(const ElementInput& input);
// "%.3f W/m²K"; "%.3f kg/m²".
QString UValueText(double u);
// A U-value field's text without a U-value: the dash and the brief defect
// ("– Dicke ≤ 0"); the field's tip gives the whole reason.
QString NoUValueText(const UValueCheck& check);
// A list cell's text: "%.3f", or the dash and the whole reason.
QString UValueCellText(const ElementU& u);
QString MoistureText(double condensate);
QColor MoistureColour(int state, const QColor& previous);
// Why an element with both sides heated (CVokDoc::BothSidesHeated) gets no
// moisture nor corner verdict: the "..." text beside "Feuchteschutz" and
// what the diagrams judging it against an outside climate show instead.
std::string BothSidesHeatedSentence();
// The same for an element against the ground (merulin::AgainstGround):
// "nicht bewertet: erdberührt" and why.
std::string AgainstGroundSentence();
// The sentence of the reason the usage's moisture and corner are not
// judged (merulin::MoistureNotJudged), "" where they are.
std::string NotJudgedSentence(const merulin::Usage* usage);
// A "Feuchteschutz" field of an element whose moisture is not judged:
// without a U-value (noU its reason, brief the short defect) the dash and
// the brief defect, with both sides heated (the element's usage) "beide
// Seiten beheizt", against the ground "nicht bewertet: erdberührt", whole (CBlinkStatic::SetFittedText); the tip gives the
// whole reason, the colour is neutral.
// False, the field untouched, where the moisture is judged.
bool ShowNoMoistureVerdict(guikit::CBlinkStatic& field, const std::string& noU, const std::string& brief,
                           const merulin::Usage* usage);

// A name no page of tabs carries yet: name, else "name (1)", "name (2)", ...
QString FreeCaption(const guikit::CXTabCtrl& tabs, const QString& name);

// Draws the pages into the element view: the wall diagram control from
// the selected page's rows (Size first), the 3D control from all pages.
// state and condensate: the diagram's State and DewInWall (0, 0 for the 3D
// view); false when nothing was drawn on the diagram.
struct PageDrawing {
  std::string kind;  // "wall", "ceiling", "roof"
  // The element's usage: the heat flow through air layers, both sides
  // heated; null when it has none.
  const merulin::Usage* usage = nullptr;
  double rsi = 0, rse = 0;
  int insideFlat = 0;
  std::string diffusionSettings;
  int viewType = 1;
  // Why the pages allow no U-value (NoUValueSentence), "" when they do:
  // then the diagrams worked out from the layers (DiagramNeedsUValue) are
  // not drawn, the element view shows this text instead, and nothing is
  // drawn to read a condensate from.
  std::string noU;
};
// The wall diagram's kinds worked out from the layers' resistances: every
// one (the proportional view (1) draws the temperature and vapour-pressure
// curves with the condensate and evaporation figures, the Glaser diagram
// (2), the temperature profile with the corner check (3)).
bool DiagramNeedsUValue(int viewType);
// Why a view kind draws no diagram of the element, "" where it draws one:
// noU (the no-U sentence, "" with a U-value) for a kind that needs the
// U-value; NotJudgedSentence for the kinds that judge the element
// against an outside climate (the Glaser diagram (2), the temperature
// profile with its corner check (3)) where the element of that usage has
// both sides heated or borders on the ground. The proportional view and the 3D view draw it.
// Every view shows this text in place of such a diagram.
std::string DiagramWithheld(int viewType, const std::string& noU, const merulin::Usage* usage);
// Whether a picture of the view may go out (save, copy, print): a diagram
// or 3D view was made, and it is none the element's diagram is withheld
// from (DiagramWithheld).
bool PictureMayGoOut(const ElementHost& host, const PageDrawing& drawing);
// The corner check of the element drawn (under the conditions of DIN
// 4108-2, whatever the view): valid when the wall diagram gave a corner.
struct CornerResult {
  bool valid = false;
  double temperature = 0;  // lowest inside surface temperature, degC
  short state = 0;         // 1 met, 2 not met
  std::string text;        // the verdict
};
// The corner field's text: "fRsi 0.72 (13.00 °C)", the factor as the
// verdict shows it, θsi as the report prints it.
QString CornerText(const CornerResult& corner);
// What "..." beside the corner field says: the verdict, the figures and
// the conditions they hold under.
std::string CornerSentence(const CornerResult& corner);
// The colour of the corner's verdict: met green, not met orange.
QColor CornerColour(const CornerResult& corner);
// Every section of an element is judged: the Glaser check and the corner
// check of the wall diagram control run on each section's layers under the
// element's surface resistances, climate and usage, and the element's
// moisture and corner verdicts are those of its least favourable section
// (the one with the worse Glaser verdict, at the same verdict the more
// condensate; the one with the coldest corner). An element with more than
// one section names that section wherever it shows the verdict.
struct JudgedSection {
  std::string name;
  std::vector<DiagramLayer> layers;
};
struct SectionVerdict {
  std::string name;
  short moistureState = 0;  // the Glaser check's State: 0 none, 1 met, 2 warning, 3 not met
  double condensate = 0, evaporated = 0;
  // The Glaser check's verdict text, of the rule its state comes from
  // (GlaserResult): what every "..." and the report print.
  std::string moistureText;
  // The inside surface below the dew point (no amount), with the surface
  // and dew point temperatures.
  bool surface = false;
  double surfaceT = 0, dewPointT = 0;
  // What the Glaser check used for each layer (μ, sd) and the condensate
  // of each plane (SectionGlaserUse): the one result the report's layer
  // tables, planes and diagrams of every section read; empty where the
  // section was not judged.
  std::vector<GlaserLayerUse> layers;
  CornerResult corner;
};
// The section's condensate as every page prints it: where it has planes,
// the sum of their amounts as each is printed (three decimals), so the
// printed planes add up to the printed total on screen and on paper; else
// its condensate.
double PrintedCondensate(const SectionVerdict& section);
struct ElementVerdicts {
  std::vector<SectionVerdict> sections;
  // The least favourable section of each check, -1 where none was judged.
  int moisture = -1, corner = -1;
  // Whether the verdicts name their section (more than one section).
  bool Named() const { return sections.size() > 1; }
  const SectionVerdict* Moisture() const { return moisture >= 0 ? &sections[moisture] : nullptr; }
  const SectionVerdict* Corner() const { return corner >= 0 ? &sections[corner] : nullptr; }
};
struct JudgeInput {
  // The element's surface resistances (its U-value). The Glaser check runs
  // under those of DIN 4108-3:2001 (lamello::CDIN4108::kDewRsi, kDewRse).
  double rsi = 0, rse = 0;
  const merulin::Usage* usage = nullptr;
  std::string diffusionSettings;
  // A roof against outside air (RoofAgainstOutsideAir): its surface
  // counts as 20 °C in the evaporation period.
  bool roof = false;
};
// The sections of the layer pages in tab order, each with its rows as the
// wall diagram takes them.
std::vector<JudgedSection> SectionsOfPages(const std::vector<ILayerPage*>& pages);
// Puts a section's layers with the element's values on the wall diagram
// control (hybrid: the element has more than one section), under the
// Glaser check's surface resistances of DIN 4108-3:2001.
void PutSection(IDispatch* lamello, const JudgedSection& section, const JudgeInput& input, bool hybrid);
// What the Glaser check used for each layer of the section (GlaserUse)
// under the element's values, as PutSection has the control check it.
std::vector<GlaserLayerUse> SectionGlaserUse(const JudgedSection& section, const JudgeInput& input);
// Judges every section on a wall diagram control of its own (the corner
// only with withCorner: its relaxation takes a while). Empty when the
// control cannot be made.
ElementVerdicts JudgeSections(const std::vector<JudgedSection>& sections, const JudgeInput& input, bool withCorner);
// The least favourable sections: the worse Glaser state (3 over 2 over 1),
// at the same state an inside surface below the dew point, then the more
// condensate; the lowest corner temperature.
// The first section wins a tie; -1 where none was judged.
int LeastFavourableMoisture(const std::vector<SectionVerdict>& sections);
int LeastFavourableCorner(const std::vector<SectionVerdict>& sections);
// A field's text of the verdicts' section: text, and with more than one
// section " – " and the section's name.
QString NamedText(const QString& text, const ElementVerdicts& verdicts, int section);
// The corner figures of every section, one line each ("„Ständer“: θsi =
// 12.53 °C, fRsi = 0.82"), the least favourable marked; "" with one
// section.
std::string CornerSections(const ElementVerdicts& verdicts);
// The method, its edition and the surface resistances the Glaser check
// runs under, as the "..." of the moisture field says them with its
// verdict.
std::string GlaserConditionsText();
// What a moisture field shows of a section: its condensate ("0.123
// kg/m²"), or that its inside surface lies below the dew point (no Glaser
// amount).
QString MoistureFieldText(const SectionVerdict& section);
// The moisture figures of every section, one line each, the least
// favourable marked; "" with one section.
std::string MoistureSections(const ElementVerdicts& verdicts);
// What the verdicts call a section: its name; a main section stored
// without one (older catalogues, the free entry) as its tab is called.
std::string SectionCalled(const std::string& name, bool main);

// The tip of the corner check's "..." button, on the main page and in the
// zoom.
inline constexpr char kCornerCheckTip[] = "Überprüfung Mindestwärmeschutz in der Ecke";

// The verdict fields of an element whose moisture and corner are judged,
// as the main page and the zoom dialog both show them:
// "Feuchteschutz": the condensate of the Glaser state (0: none judged, the
// field empty) named with the least favourable section (NamedText), the
// state's colour (MoistureColour), as tip every section's figures
// (MoistureSections) and, where not empty, note (the climate assumed).
void ShowMoistureVerdict(guikit::CBlinkStatic& field, short state, double condensate,
                         const ElementVerdicts& verdicts, const std::string& note);
// "Mindestwärmeschutz Ecke": the corner's text (CornerText), named with the
// least favourable section where the corner shown is that section's, its
// colour (CornerColour), as tip the conditions the figure holds under and
// every section's figures (CornerSections).
void ShowCornerVerdict(guikit::CBlinkStatic& field, const CornerResult& corner, const ElementVerdicts& verdicts);
// What "..." beside the corner field says (CornerSentence); with more
// than one section the least favourable named first and every section's
// figures after it.
std::string CornerDetails(const CornerResult& corner, const ElementVerdicts& verdicts);

// Whether two climates (DiffusionSettings texts) give the same ten values.
bool SameClimate(const std::string& a, const std::string& b);
// The climate of a DiffusionSettings text, as the page names it, one line
// per period: "Tauperiode innen 20 °C/50 %, außen -10 °C/80 %, 1440 h",
// "Verdunstung innen 12 °C/70 %, außen 12 °C/70 %, 2160 h".
std::string ClimateText(const std::string& diffusionSettings);
// The mark of a climate assumed in show mode, with the climate used:
// "Angenommenes Klima, nicht beim Bauteil gespeichert:" and the climate on
// the lines below.
std::string AssumedClimateText(const std::string& diffusionSettings);

// Draws the element's view from the pages. For a wall diagram state and
// condensate are the Glaser check's in every kind (read before the
// temperature profile, whose corner check replaces the control's State).
bool DrawPages(ElementHost& host, const guikit::CXTabCtrl& tabs, const PageDrawing& drawing,
               const zel::CSortStringArray& textures, short& state, double& condensate);
// The corner check of the wall diagram control's layers, worked out now
// in any kind (its verdict then replaces the control's State); invalid
// without a control or a corner.
CornerResult ReadCorner(IDispatch* lamello);

}  // namespace merulin
