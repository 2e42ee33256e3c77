/*
 * Lets the user examine one building element enlarged: a drawing in a choice of views, the climate
 * conditions behind it, copies of the layer pages, and the judged U-value, moisture and corner
 * results. The constructor places the controls, and OnInitDialog then fills them, copies the pages
 * and opens the view. From there a change of conditions runs OnConditionsChanged and DrawInfo,
 * while a change of layers goes through OnLayersChanged and Recalculate, which settles the U-value
 * before it calls DrawInfo. DrawInfo draws, judges the sections and leaves the slower corner check
 * to JudgeCorner on a later turn of the event loop. The edits stay in conditions_ and in the
 * copied pages, which Changed compares with the state at opening.
 */
#include "pages/CZoomDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

#include "guikit/CPatternEdit.h"
#include "Placing.h"
#include "com/Bstr.h"
#include "app/CVokDoc.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "layers/DiffusionSettings.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/CUValuesDlg.h"
#include "layers/DialogSupport.h"
#include "physics/CCalc6946.h"
#include "stereon.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CPageSetupDlg.h"
#include "guikit/CStateImageButton.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/CZelPopupMenu.h"
#include "guikit/Pictures.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CDropMenuButton;
using guikit::CPatternEdit;
using guikit::CResizeDialog;
using guikit::CStateImageButton;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::LayoutEdgeRule;
using guikit::LayoutEdges;
using guikit::LayoutRule;

namespace merulin {

namespace {

// The rectangles in the constructor are written for this size. Layout().Init later takes them as
// the starting positions, so a change here means moving the controls at the right and bottom as
// well.
constexpr int kWidth = 1000, kHeight = 720;
// In the K rules the last number names the edge of the dialog that is followed: 1 left, 2 top, 3
// right, 4 bottom. W and H stand in the right and bottom places of a rule where the control keeps
// its width or height.
constexpr LayoutEdgeRule KL{1, 0, 1}, KT{1, 0, 2}, KR{1, 0, 3}, KB{1, 0, 4}, W{3, 0, 0}, H{4, 0, 0};

// The condition lists by field of the conditions text (0-3, 5-8), and
// the hours edits (4, 9).
const int kLists[] = {1266, 1265, 1269, 1268, 0, 1273, 1271, 1277, 1275, 0};
// Reached as kHours[field / 5]: field 4 gives index 0 and so 947, field 9 gives index 1 and so
// 962. The gaps in kLists have to stay at exactly these two fields.
const int kHours[] = {947, 962};

// One line of a conditions group: the ids of its label, its unit and its input control, then the
// two texts.
struct ConditionRow {
  int label, unit, field;
  const char* text;
  const char* unitText;
};
// The first index is the group, 0 for the condensation period in box 1075 and 1 for the
// evaporation period in box 1076. The last row of a group has to be the duration, because the
// constructor makes a number edit for row 4 and a list for the others. Control<> asks for these
// types by id later.
const ConditionRow kRows[2][5] = {
    {{1088, 1089, 1266, "Temperatur innen", "°C"},
     {1077, 1090, 1265, "Temperatur außen", "°C"},
     {1091, 1092, 1269, "rel. Feuchte innen", "%"},
     {1093, 1094, 1268, "rel. Feuchte außen", "%"},
     {1095, 1096, 947, "Dauer", "h"}},
    {{1079, 1080, 1273, "Temperatur innen", "°C"},
     {1078, 1081, 1271, "Temperatur außen", "°C"},
     {1082, 1083, 1277, "rel. Feuchte innen", "%"},
     {1084, 1085, 1275, "rel. Feuchte außen", "%"},
     {1086, 1087, 962, "Dauer", "h"}},
};

// Built on the first call and kept in a static, so the pointer to the rules that OnInitDialog
// hands to Layout().Init stays valid after this function returns.
const std::vector<LayoutRule>& Rules() {
  static const std::vector<LayoutRule> rules = [] {
    std::vector<LayoutRule> r;
    const int rightTop[] = {994, 936, 937, 1521, 1522, 1524, 1523, 1075, 1088, 1089, 1077, 1266, 1090, 1265, 1091,
                            1092, 1269, 1093, 1268, 1094, 1095, 947, 1096, 1076, 1079, 1080, 1078, 1273, 1081, 1271,
                            1082, 1083, 1277, 1084, 1275, 1085, 1086, 962, 1087, 1097};
    // These controls move with the right edge and keep their size, while 1006 below is tied to
    // four edges and takes up the change in both directions.
    for (int id : rightTop) r.push_back({id, {1, 0, 3}, KT, W, H});
    r.push_back({1006, KL, KT, KR, KB});
    r.push_back({1023, KL, {1, 0, 4}, KR, H});
    for (int id : {1004, 1037, 1012, 1038, 1013, 1039, 941, 945, 942}) r.push_back({id, KL, {1, 0, 4}, W, H});
    // The name of the section drawn spans the drawing.
    r.push_back({1040, KL, KT, KR, H});
    // OK and Cancel stay in the lower right corner, whereas the structure buttons of the same row
    // stay at the left.
    for (int id : {1, 2}) r.push_back({id, {1, 0, 3}, {1, 0, 4}, W, H});
    // The top edge of 1023 and of the bottom row follows the bottom edge.
    for (LayoutRule& rule : r)
      if (rule.top.edge == 4) rule.top = {1, 0, 4};
    return r;
  }();
  return rules;
}

CStateImageButton* IconButton(QWidget* parent, int id, const QRect& rect, int icon, int tooltip,
                              const QString& text = QString()) {
  return ImageButton(parent, id, rect, text, icon, tooltip, false);
}

}  // namespace

// Only builds and connects the controls. Values, layer pages and the drawing control follow in
// OnInitDialog, since they need the lists filled and the layout rules in place.
CZoomDlg::CZoomDlg(Source source, QWidget* parent) : CResizeDialog(1500, parent), source_(std::move(source)) {
  setWindowTitle(QString::fromUtf8("Ausschnittsvergrößerung"));
  conditions_ = source_.diffusionSettings;
  // Qt holds back the resize event of a widget that is not shown yet, so resizeEvent, which uses
  // host_ and tabs_, does not run before both are made further down.
  resize(kWidth, kHeight);
  // The view button is as wide as its longest text; the buttons beside it
  // move on by what it takes beyond 180 pixels.
  auto* view = new CDropMenuButton(ViewButtonText(0), this);
  // With a view button 200 pixels wide, wider is 20: the button ends at 208 and the table button
  // starts at 216, which keeps the gap of 8 pixels.
  const int wider = ViewButtonWidth(*view, 180) - 180;
  Place(view, 1003, {8, 8, 180 + wider, 26});
  connect(view, &QPushButton::clicked, this, [this] { OnViewMenu(); });
  auto* table = IconButton(this, 946, {196 + wider, 8, 170, 26}, 240, 61531, QString::fromUtf8("Tabelle anzeigen"));
  connect(table, &QPushButton::clicked, this, [this] { OnToggleTable(); });
  auto* conditions = IconButton(this, 944, {374 + wider, 8, 190, 26}, 233, 61521, QString::fromUtf8("Randbedingungen an"));
  connect(conditions, &QPushButton::clicked, this, [this] { OnToggleConditions(); });
  connect(IconButton(this, 994, {760, 8, 30, 26}, 242, 61552), &QPushButton::clicked, this, [this] { OnSaveBitmap(); });
  connect(IconButton(this, 936, {792, 8, 30, 26}, 228, 61550), &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(IconButton(this, 937, {824, 8, 30, 26}, 243, 61551), &QPushButton::clicked, this, [this] { OnPrint(); });
  const struct {
    int id, icon, tooltip, x;
    Camera camera;
  } cameras[] = {{1523, 160, 61492, 868, Camera::Perspective}, {1521, 162, 61493, 900, Camera::Outside},
                 {1524, 163, 61495, 932, Camera::CrossSection}, {1522, 164, 61494, 964, Camera::Inside}};
  for (const auto& c : cameras) {
    // A copy for the lambda to hold by value; the cameras array is gone once the constructor
    // returns, long before a button is clicked.
    const Camera camera = c.camera;
    connect(IconButton(this, c.id, {c.x, 8, 30, 26}, c.icon, c.tooltip), &QPushButton::clicked, this,
            [this, camera] { OnCamera(camera); });
  }
  // Over the drawing the section it shows, so no figure stands without it.
  Place(new QLabel(this), 1040, {8, 42, 702, 20});
  placeholder_ = Place(new QTextEdit(this), 1006, {8, 66, 702, 355});
  placeholder_->setReadOnly(true);
  placeholder_->hide();
  // The host draws in the place of the placeholder, which is therefore created first and appears
  // only where a view has text or no control to show.
  host_ = std::make_unique<ElementHost>(this, placeholder_);

  const char* titles[] = {"Randbedingungen der Tauperiode", "Randbedingungen der Verdunstungsperiode"};
  // The conditions end above the pages also where a notebook's screen
  // (1366 × 768) leaves the dialog 32 pixels less than its own height.
  for (int g = 0; g < 2; ++g) {
    // The second group starts at 42 + 162 = 204 and ends at 204 + 158 = 362, just above the button
    // for the standard conditions at 366. That button ends at 390, clear of the pages at 426.
    const int top = 42 + g * 162;
    Place(new QGroupBox(QString::fromUtf8(titles[g]), this), g == 0 ? 1075 : 1076, {718, top, 274, 158});
    for (int i = 0; i < 5; ++i) {
      const ConditionRow& row = kRows[g][i];
      // The fifth row of the first group lies at 42 + 22 + 4 * 26 = 168 and ends at 192, inside
      // the box that ends at 200. A sixth row would not fit.
      const int y = top + 22 + i * 26;
      Place(new QLabel(QString::fromUtf8(row.text), this), row.label, {728, y, 152, 24});
      if (i == 4) {
        auto* hours = Place(new CPatternEdit(this), row.field, {886, y, 70, 24});
        connect(hours, &QLineEdit::textChanged, this, [this] { OnConditionsChanged(); });
      } else {
        auto* list = Place(new CZelComboBox(this), row.field, {886, y, 70, 24});
        connect(list, &QComboBox::currentIndexChanged, this, [this] { OnConditionsChanged(); });
      }
      Place(new QLabel(QString::fromUtf8(row.unitText), this), row.unit, {960, y, 28, 24});
    }
  }
  auto* standard = Place(new QPushButton(QString::fromUtf8("Normbedingungen"), this), 1097, {718, 366, 274, 24});
  connect(standard, &QPushButton::clicked, this, [this] { OnStandardConditions(); });

  tabs_ = Place(new CXTabCtrl(this), 1023, {8, 426, 984, 220});
  // The page of a newly chosen tab is fitted here, as it may still have the size from before the
  // last resize.
  tabs_->SetSelChangeHandler([this](int) { PlacePages(); });
  // The results in a row of their own below the pages, in the main page's
  // order: U-value, moisture, corner, each with its "...". The row fits the
  // smallest width the dialog takes.
  auto* u = Place(new CBlinkStatic(this), 1004, {8, 652, 150, 26});
  auto* moisture = Place(new CBlinkStatic(this), 1012, {196, 652, 270, 26});
  auto* corner = Place(new CBlinkStatic(this), 1013, {504, 652, 270, 26});
  for (CBlinkStatic* field : {u, moisture, corner}) {
    field->SetFontSize(12, 800);
    field->setAlignment(Qt::AlignCenter);
    field->SetBkColor(NeutralColour());
  }
  auto* uDetails = Place(new CStateImageButton(QString("..."), this), 1037, {162, 652, 28, 26});
  uDetails->SetTooltipText(61533);
  auto* mDetails = Place(new CStateImageButton(QString("..."), this), 1038, {470, 652, 28, 26});
  mDetails->SetTooltipText(61549);
  auto* cDetails = Place(new CStateImageButton(QString("..."), this), 1039, {778, 652, 28, 26});
  cDetails->setToolTip(QString::fromUtf8(kCornerCheckTip));
  connect(uDetails, &QPushButton::clicked, this, [this] { OnUValueDetails(); });
  connect(mDetails, &QPushButton::clicked, this, [this] { OnMoistureDetails(); });
  connect(cDetails, &QPushButton::clicked, this, [this] { OnCornerDetails(); });
  connect(IconButton(this, 941, {8, 686, 120, 26}, 237, 61525, QString::fromUtf8("Neuer Aufbau")),
          &QPushButton::clicked, this, [this] { OnNewStructure(false); });
  connect(IconButton(this, 945, {132, 686, 120, 26}, 238, 61527, QString::fromUtf8("Kopiere Aufbau")),
          &QPushButton::clicked, this, [this] { OnNewStructure(true); });
  connect(IconButton(this, 942, {256, 686, 120, 26}, 239, 61526, QString::fromUtf8("Lösche Aufbau")),
          &QPushButton::clicked, this, [this] { OnDeleteStructure(); });
  auto* ok = Place(new QPushButton(QString::fromUtf8("&OK"), this), 1, {820, 686, 80, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = Place(new QPushButton(QString::fromUtf8("&Abbrechen"), this), 2, {906, 686, 86, 26});
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The top row of view buttons and the bottom row of structure and dialog
  // buttons need this much room; the diagram area takes what is left.
  SetMinTrackSize(820, 560);
}

// The drawing control is released while the dialog and its child widgets still exist; Qt deletes
// the children only after this body, in the base class.
CZoomDlg::~CZoomDlg() { host_->Release(); }

// The order matters: lists before values, values before the layout, pages before the view. While
// initialising_ is set, OnConditionsChanged ignores the signals that filling the controls sends,
// so conditions_ keeps the text it came with.
void CZoomDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  Guarded("CZoomDlg::OnInitDialog", [&] {
    initialising_ = true;
    // Fields 4 and 9 have no list and are skipped by their 0 in kLists; the hours edits get their
    // type and range below.
    for (int field = 0; field < 10; ++field) {
      if (!kLists[field]) continue;
      auto* list = Control<CZelComboBox>(kLists[field]);
      for (const std::string& entry : DiffusionSettings::listEntries(field))
        list->AddString(QString::fromStdString(entry));
    }
    for (int id : kHours) {
      Control<CPatternEdit>(id)->SetType(1);
      Control<CPatternEdit>(id)->SetIntRange(0, 5000);
    }
    // The standard values go in first, so the controls are filled even when the settings passed in
    // are empty or do not split into ten parts. In that case conditions_ itself stays as it was
    // until the user changes something.
    OnStandardConditions();
    const std::vector<std::string> parts = DiffusionSettings::split(conditions_);
    if (!conditions_.empty() && parts.size() == 10) {
      for (int field = 0; field < 10; ++field) {
        if (field == 4 || field == 9) {
          Control<CPatternEdit>(kHours[field / 5])->SetInt(DiffusionSettings::toInteger(parts[field]));
          continue;
        }
        auto* list = Control<CZelComboBox>(kLists[field]);
        // The number is parsed and formatted again, so that a different spelling of the same value
        // in the settings still matches the key in the list.
        const QString key = QString::fromStdString(DiffusionSettings::formatReal(DiffusionSettings::toDouble(parts[field])));
        // A value the list does not offer becomes an extra entry, so that
        // it is shown and kept instead of reading as 0 later.
        if (!list->SelectKey(key)) list->setCurrentIndex(list->AddString(key));
      }
    }
    hmqt::Profile profile = AppProfile();
    tableShown_ = profile.GetDword("ZoomDlg", "ShowTable", 0) != 0;
    conditionsShown_ = profile.GetDword("ZoomDlg", "ShowConditions", 0) != 0;
    // Has to come before FitScreenArea and RestoreWindowPlacement. The rules work from the
    // positions the constructor set, and ShowTable and ShowConditions later read and change those
    // same starting rectangles.
    Layout().Init(this, nullptr, Rules().data(), static_cast<int>(Rules().size()));
    initialising_ = false;
    for (int id : {941, 942, 945}) Control<QWidget>(id)->setEnabled(source_.editMode);
    // The pages before the view: the view opens drawn from them.
    CopyLayerPages();
    SetView(viewType_ = source_.viewType);
    // Opened the first time on a small screen (a notebook's 1366 × 768)
    // the dialog takes no more than the screen leaves, frame and all; a
    // placement kept is fitted to the screen as it is restored.
    FitScreenArea();
    RestoreWindowPlacement("ZoomDlg");
    ShowTable(tableShown_);
    ShowConditions(conditionsShown_);
  });
  // Repeated for the case that the guarded block was left before its own reset. With the flag
  // still set, OnConditionsChanged would ignore what the user enters.
  initialising_ = false;
}

// Runs at start-up and from its button. On a click initialising_ is off, so the signals of the
// controls that change carry the new values through OnConditionsChanged into conditions_ and the
// drawing.
void CZoomDlg::OnStandardConditions() {
  const DiffusionSettings standard;
  // In the field order of kLists. The two zeros only hold the places of the durations, which the
  // loop skips and the two SetInt calls set.
  const double values[] = {standard.insideTemperatureWinter, standard.outsideTemperatureWinter,
                           standard.insideRelativeHumidityWinter, standard.outsideRelativeHumidityWinter, 0,
                           standard.insideTemperatureSummer, standard.outsideTemperatureSummer,
                           standard.insideRelativeHumiditySummer, standard.outsideRelativeHumiditySummer, 0};
  for (int field = 0; field < 10; ++field)
    if (kLists[field])
      Control<CZelComboBox>(kLists[field])->SelectKey(QString::fromStdString(DiffusionSettings::formatReal(values[field])));
  Control<CPatternEdit>(947)->SetInt(standard.durationWinter);
  Control<CPatternEdit>(962)->SetInt(standard.durationSummer);
}

// Reads the whole set of controls again, whichever one changed, and rebuilds the settings text
// from it. source_.diffusionSettings is left alone, so Changed can still tell the difference.
void CZoomDlg::OnConditionsChanged() {
  if (initialising_) return;
  Guarded("CZoomDlg::OnConditionsChanged", [&] {
    auto list = [&](int id) {
      QString key;
      Control<CZelComboBox>(id)->GetCurKey(key);
      return DiffusionSettings::toDouble(key.toStdString());
    };
    DiffusionSettings s;
    s.insideTemperatureWinter = list(1266);
    s.outsideTemperatureWinter = list(1265);
    s.insideRelativeHumidityWinter = list(1269);
    s.outsideRelativeHumidityWinter = list(1268);
    s.durationWinter = Control<CPatternEdit>(947)->GetInt();
    s.insideTemperatureSummer = list(1273);
    s.outsideTemperatureSummer = list(1271);
    s.insideRelativeHumiditySummer = list(1277);
    s.outsideRelativeHumiditySummer = list(1275);
    s.durationSummer = Control<CPatternEdit>(962)->GetInt();
    conditions_ = s.format();
    DrawInfo();
  });
}

// Replaces the drawing control by one for the given kind. Kinds 1 to 4 get a control from the
// host; the other kinds, and a control that could not be made, leave the placeholder visible. Then
// the buttons and inputs are enabled to suit, before DrawInfo fills the view.
void CZoomDlg::SetView(int kind) {
  Guarded("CZoomDlg::SetView", [&] {
    host_->Release();
    viewType_ = static_cast<short>(kind);
    Control<QPushButton>(1003)->setText(ViewButtonText(kind));
    bool made = false;
    if (kind >= 1 && kind <= 4) {
      made = host_->Create(kind, "CZoomDlg::SetView");
      if (made && kind == 4 && source_.document) LoadTextures(host_->Stereon(), source_.document->Textures());
    }
    for (int id : {1521, 1522, 1523, 1524}) Control<QWidget>(id)->setEnabled(kind == 4 && made);
    // DrawInfo decides on these buttons again by whether the picture may go out. This setting is
    // the one that stands when DrawInfo returns early, without a document or a current
    // configuration.
    for (int id : {994, 936, 937}) Control<QWidget>(id)->setEnabled(kind >= 1 && kind <= 4 && made);
    for (int field = 0; field < 10; ++field) {
      // Kinds 1 and 2 enable the ten inputs. Kind 3 enables just 1266 and 1265, the inside and
      // outside temperature of the first period, and the remaining kinds none.
      const int id = kLists[field] ? kLists[field] : kHours[field / 5];
      const bool temperatureOnly = id == 1266 || id == 1265;
      Control<QWidget>(id)->setEnabled(kind == 1 || kind == 2 || (kind == 3 && temperatureOnly));
    }
    Control<QWidget>(1097)->setEnabled(kind >= 1 && kind <= 3);
    if (kind == 5 || kind == 6 || !made) host_->ShowPlaceholder(true);
    DrawInfo();
    // Sent last, once the textures are loaded and DrawInfo has put the element into the control.
    if (kind == 4 && made) OnCamera(Camera::CrossSection);
  });
}

void CZoomDlg::OnViewMenu() {
  // A result of 0 stands for no view, and the present one stays without being rebuilt.
  const int kind = ViewKindOfCommand(Control<CDropMenuButton>(1003)->ShowMenu(kViewMenu));
  if (kind) SetView(kind);
}

// Draws the pages into the current view and brings the result fields up to date. It relies on noU_
// being settled, which is why Recalculate calls SetUValue or SetNoUValue first. Without a document
// or a current configuration it returns at once and the fields keep what they show.
void CZoomDlg::DrawInfo() {
  if (!source_.document || source_.document->GetCurCfg().empty()) return;
  Guarded("CZoomDlg::DrawInfo", [&] {
    PageDrawing drawing;
    drawing.kind = source_.kind;
    drawing.usage = source_.element.usage;
    // A roof against outside air evaporates with its surface at 20 °C: the
    // evaporation period's conditions say so.
    const bool roof = RoofAgainstOutsideAir(drawing.usage, drawing.kind);
    if (auto* evaporation = Control<QGroupBox>(1076)) {
      evaporation->setTitle(QString::fromUtf8(roof ? "Verdunstungsperiode, Dachoberfläche 20 °C"
                                                   : "Randbedingungen der Verdunstungsperiode"));
      evaporation->setToolTip(roof ? QString::fromUtf8(kRoofEvaporationNote) : QString());
    }
    drawing.rsi = source_.element.rsi;
    drawing.rse = source_.element.rse;
    drawing.insideFlat = source_.element.insideFlat;
    drawing.diffusionSettings = conditions_;
    drawing.viewType = viewType_;
    if (!noU_.empty()) drawing.noU = NoUValueSentence(noU_);
    short state = 0;
    double condensate = 0;
    // state and condensate come back for the drawn section. They serve further down as the
    // fallback when the judged sections yield no moisture verdict.
    const bool drawn = DrawPages(*host_, *tabs_, drawing, source_.document->Textures(), state, condensate);
    // Without a U-value no picture of the diagram goes out either.
    for (int id : {994, 936, 937}) Control<QWidget>(id)->setEnabled(PictureMayGoOut(*host_, drawing));
    ShowDrawnSection(drawn);
    if (drawn) {
      // Every section is judged, whichever tab is open: the fields give the
      // least favourable, named (the drawn section's where none could be
      // judged). The Glaser checks at once; the corner is relaxed once the
      // drawings of this round are done, until then the field shows none.
      verdicts_ = JudgeSections(SectionsOfPages(PagesOf(*tabs_)),
                                JudgeInput{drawing.rsi, drawing.rse, drawing.usage, conditions_, roof}, false);
      if (const SectionVerdict* worst = verdicts_.Moisture())
        SetMoisture(worst->moistureState, worst->condensate);
      else
        SetMoisture(state, condensate);
      SetCorner({});
      // The flag folds several rounds into one: if three condition changes redraw before the event
      // loop runs again, a single JudgeCorner follows, working with the last conditions. Nothing
      // is queued where the view has no Lamello control or the diagram is withheld.
      if (!cornerQueued_ && host_->Lamello() && DiagramWithheld(viewType_, drawing.noU, drawing.usage).empty()) {
        cornerQueued_ = true;
        // Passing this as the context makes Qt drop the call if the dialog is destroyed before the
        // timer fires.
        QTimer::singleShot(0, this, [this] {
          // Cleared before the judging, so that a redraw during it can queue another round and a
          // failure does not block later ones.
          cornerQueued_ = false;
          Guarded("CZoomDlg::JudgeCorner", [&] { JudgeCorner(); });
        });
      }
      return;
    }
    // Emptied before the two setters below, which hand verdicts_ on to the result fields and would
    // otherwise name sections of the previous drawing.
    verdicts_ = {};
    // An empty page has no moisture result.
    if (viewType_ == 5) host_->SetPlaceholderText(SoundText(source_.rw));
    if (viewType_ == 6) host_->SetPlaceholderText(FireText(source_.fireClass));
    SetMoisture(0, 0);
    SetCorner({});
  });
}

// Runs after DrawInfo has returned, so it builds its input again from the current members. If the
// view has meanwhile changed to one without a Lamello control, it leaves the fields as the later
// DrawInfo set them.
void CZoomDlg::JudgeCorner() {
  if (!host_->Lamello()) return;
  const JudgeInput input{source_.element.rsi, source_.element.rse, source_.element.usage, conditions_,
                         RoofAgainstOutsideAir(source_.element.usage, source_.kind)};
  // The last argument now asks for the corner too. The new verdicts replace those of DrawInfo, and
  // the moisture field is therefore set again from the same set as the corner.
  verdicts_ = JudgeSections(SectionsOfPages(PagesOf(*tabs_)), input, true);
  if (const SectionVerdict* worst = verdicts_.Moisture()) SetMoisture(worst->moistureState, worst->condensate);
  // Without a control of its own to judge with, the drawn section's corner.
  if (const SectionVerdict* worst = verdicts_.Corner())
    SetCorner(worst->corner);
  else
    SetCorner(ReadCorner(host_->Lamello()));
}

// Kind 4 shows the sections together: with three pages the label says so, with a single page it
// gives that page's name. The diagram views name the selected tab. If nothing was drawn, or no tab
// is selected, the text is empty and the label is cleared.
void CZoomDlg::ShowDrawnSection(bool diagramDrawn) {
  QString text;
  const std::vector<ILayerPage*> pages = PagesOf(*tabs_);
  const int drawn = tabs_->GetCurSel();
  if (viewType_ == 4 && host_->Stereon() && pages.size() > 1) {
    text = QString::fromUtf8("Dargestellt: alle Bereiche");
  } else if ((diagramDrawn || (viewType_ == 4 && host_->Stereon())) && drawn >= 0 &&
             drawn < static_cast<int>(pages.size())) {
    text = QString::fromUtf8("Dargestellter Bereich: „%1“")
               .arg(QString::fromStdString(SectionCalled(pages[drawn]->GetLayerName(), drawn == 0)));
  }
  Control<QLabel>(1040)->setText(text);
}

// Expects verdicts_ to be up to date, since the field's text is made from it. A state of 0 means
// no result, and then the details button is disabled as well.
void CZoomDlg::SetMoisture(short state, double condensate) {
  condensateShown_ = condensate;
  auto* field = Control<CBlinkStatic>(1012);
  field->setToolTip(QString());
  if (ShowNoMoistureVerdict(*field, noU_, noUBrief_, source_.element.usage)) {
    // No U-value, or both sides heated: no figure nor verdict, nor the
    // analysis behind "...".
    condensateShown_ = 0;
    Control<QWidget>(1038)->setEnabled(false);
    return;
  }
  ShowMoistureVerdict(*field, state, condensate, verdicts_, "");
  Control<QWidget>(1038)->setEnabled(state != 0);
}

// Keeps the result for OnCornerDetails. An empty CornerResult, as DrawInfo passes while the check
// is pending, is not valid and so disables the details button until JudgeCorner delivers one.
void CZoomDlg::SetCorner(const CornerResult& corner) {
  corner_ = corner;
  auto* field = Control<CBlinkStatic>(1013);
  if (ShowNoMoistureVerdict(*field, noU_, noUBrief_, source_.element.usage)) {
    // No U-value, or both sides heated: no corner figure, the field says why.
    corner_ = CornerResult{};
    Control<QWidget>(1039)->setEnabled(false);
    return;
  }
  ShowCornerVerdict(*field, corner, verdicts_);
  Control<QWidget>(1039)->setEnabled(corner.valid);
}

void CZoomDlg::OnCornerDetails() {
  Guarded("CZoomDlg::OnCornerDetails", [&] {
    hmqt::ShowMessage(this, guikit::LoadString(57344).toStdString(), CornerDetails(corner_, verdicts_),
                      QMessageBox::Information);
  });
}

// Works out the U-value from the pages as they are now and then redraws. CheckPages decides
// whether the number is shown: with no pages u is 0.0, and the field gives the reason instead of
// that figure.
void CZoomDlg::Recalculate() {
  Guarded("CZoomDlg::Recalculate", [&] {
    const std::vector<ILayerPage*> pages = PagesOf(*tabs_);
    // An element without pages has no layers: the check says so.
    const double u = pages.empty() ? 0.0 : CalculateUValue(pages, source_.element, true, this);
    const UValueCheck check = CheckPages(pages);
    if (check.Computable())
      SetUValue(u);
    else
      SetNoUValue(check);
    DrawInfo();
  });
}

// Returns the element as passed in, but with the build taken from the pages of this dialog, so
// judgement and tooltip follow the edited layers. source_.element itself is not changed.
ElementInput CZoomDlg::Element() const {
  ElementInput in = source_.element;
  in.build = BuildOfPages(PagesOf(*tabs_), HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
  return in;
}

void CZoomDlg::SetUValue(double u) {
  // Clearing the reason marks the U-value as available again: DrawInfo, SetMoisture and SetCorner
  // look at noU_ and noUBrief_. This happens even if JudgeUValue returns false, when the field
  // keeps its previous text.
  noU_.clear();
  noUBrief_.clear();
  QColor colour;
  const ElementInput in = Element();
  if (!JudgeUValue(u, source_.country, source_.useCode, in, colour, this)) return;
  // Kept to three decimals: 0.23456 becomes 234.56, rounds to 235 and is stored as 0.235.
  uShown_ = std::round(u * 1000.0) / 1000.0;
  auto* field = Control<CBlinkStatic>(1004);
  field->setText(UValueText(u));
  field->setToolTip(UValueTip(in));
  field->SetBkColor(colour);
}

// The counterpart of SetUValue. The reason stored in noU_ also reaches the diagram and the
// moisture and corner fields, which show no figures as long as it is set.
void CZoomDlg::SetNoUValue(const UValueCheck& check) {
  uShown_ = 0;
  noU_ = check.Reason();
  noUBrief_ = check.Brief();
  auto* field = Control<CBlinkStatic>(1004);
  field->setText(NoUValueText(check));
  field->setToolTip(QString::fromStdString(check.Reason()));
  field->SetBkColor(NeutralColour());
}

void CZoomDlg::OnUValueDetails() {
  Guarded("CZoomDlg::OnUValueDetails", [&] {
    const std::vector<ILayerPage*> pages = PagesOf(*tabs_);
    const UValueCheck check = CheckPages(pages);
    if (!check.Computable()) {
      hmqt::ShowMessage(this, guikit::LoadString(57344).toStdString(),
                        "Für dieses Bauteil lässt sich kein U-Wert berechnen: " + check.Reason() + ".",
                        QMessageBox::Information);
      return;
    }
    const ElementInput in = Element();
    // The calculation is set up afresh from the pages instead of reusing the number in the field.
    // The dialog gets a pointer to it; calc is declared before dlg and so is destroyed after it.
    physics::CCalc6946 calc(HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
    AddSections(calc, pages, &in);
    // With the unheated space's Ru, as the field's U (its dU below).
    calc.calcUValue(in.ru);
    // The dialog opens on the basis the field judges by.
    const bool existing = !merulin::NewBuildingBasis(source_.useCode);
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(source_.country, existing ? 1 : 0, 1, in.name,
                                                               in.usage != nullptr ? in.usage->name : "", &calc, this);
    // No dialog may come back for the country; the user then gets a message instead.
    if (!dlg) {
      hmqt::ShowMessage(this, guikit::LoadString(57344).toStdString(), guikit::LoadString(61566).toStdString(),
                        QMessageBox::Information);
      return;
    }
    dlg->SetBuild(in.build);
    dlg->SetUsageNote(in.usageNote);
    dlg->SetCorrection(in.du);
    hmqt::CurrentRunners().execDialog(*dlg);
  });
}

void CZoomDlg::OnMoistureDetails() {
  Guarded("CZoomDlg::OnMoistureDetails", [&] {
    // The analysis needs the Lamello control, so in a view without one the button does nothing.
    if (!host_->Lamello() || !source_.document) return;
    std::string text;
    if (const SectionVerdict* worst = verdicts_.Moisture()) {
      // The least favourable section's verdict, whichever tab is open.
      text = worst->moistureText;
      if (verdicts_.Named())
        text = "Ungünstigster Bereich: „" + worst->name + "“.\n" + text + "\n\n" + MoistureSections(verdicts_);
    } else {
      host_->Lamello()->AddRef();  // the document releases the reference it gets
      text = source_.document->GetAnalyseText(host_->Lamello());
    }
    text += "\n\n" + GlaserConditionsText();
    CMoistureInfoDlg dlg(QString::fromStdString(text), this);
    hmqt::CurrentRunners().execDialog(dlg);
  });
}

void CZoomDlg::OnCamera(Camera camera) {
  Guarded("CZoomDlg::OnCamera", [&] { SendCamera(host_->Stereon(), source_.kind, camera, this); });
}

// Besides hiding the controls it changes the starting rectangle of the drawing, because
// Layout().Apply() computes the positions from there and would undo a direct move. With the table
// shown, the pages start at 426 and the drawing ends at 426 - 5 = 421. The host and the pages are
// fitted afterwards, to the new rectangles.
void CZoomDlg::ShowTable(bool show) {
  Control<QPushButton>(946)->setText(QString::fromUtf8(show ? "Tabelle ausblenden" : "Tabelle anzeigen"));
  for (int id : {1023, 941, 942, 945, 1004, 1037, 1012, 1038, 1013, 1039}) Control<QWidget>(id)->setVisible(show);
  LayoutEdges view, tabs, results;
  if (Layout().GetInitialRect(1006, view) && Layout().GetInitialRect(1023, tabs) &&
      Layout().GetInitialRect(1004, results)) {
    // Without the table the drawing takes the room of the pages and the
    // results.
    view.bottom = show ? tabs.top - 5 : results.bottom;
    Layout().SetInitialRect(1006, view);
  }
  Layout().Apply();
  host_->Place();
  PlacePages();
}

// Works like ShowTable, but on the right edge: with the groups shown at 718 the drawing ends at
// 718 - 10 = 708, and without them it reaches to the groups' right edge. The label 1040 gets the
// same right edge.
void CZoomDlg::ShowConditions(bool show) {
  Control<QPushButton>(944)->setText(QString::fromUtf8(show ? "Randbedingungen aus" : "Randbedingungen an"));
  for (int g = 0; g < 2; ++g) {
    Control<QWidget>(g == 0 ? 1075 : 1076)->setVisible(show);
    for (const ConditionRow& row : kRows[g])
      for (int id : {row.label, row.unit, row.field}) Control<QWidget>(id)->setVisible(show);
  }
  Control<QWidget>(1097)->setVisible(show);
  LayoutEdges view, group, drawn;
  if (Layout().GetInitialRect(1006, view) && Layout().GetInitialRect(1075, group) &&
      Layout().GetInitialRect(1040, drawn)) {
    view.right = show ? group.left - 10 : group.right;
    Layout().SetInitialRect(1006, view);
    // The section's name spans the drawing.
    drawn.right = view.right;
    Layout().SetInitialRect(1040, drawn);
  }
  Layout().Apply();
  host_->Place();
}

void CZoomDlg::OnToggleTable() {
  tableShown_ = !tableShown_;
  // Stored at the moment of the click, so the choice holds for the next opening even if this
  // dialog is cancelled. OnInitDialog reads it back, with hidden as the default.
  AppProfile().SetDword("ZoomDlg", "ShowTable", tableShown_ ? 1 : 0);
  ShowTable(tableShown_);
}

void CZoomDlg::OnToggleConditions() {
  conditionsShown_ = !conditionsShown_;
  AppProfile().SetDword("ZoomDlg", "ShowConditions", conditionsShown_ ? 1 : 0);
  ShowConditions(conditionsShown_);
}

// Fills the tab control with copies of the caller's pages, so edits here do not touch the
// originals. Without source pages or an installed copy function the tab control stays empty.
void CZoomDlg::CopyLayerPages() {
  const LayerPageMakers& makers = InstalledLayerPages();
  if (source_.pages && makers.copy) {
    for (ILayerPage* source : PagesOf(*source_.pages)) {
      ILayerPage* copy = makers.copy(*this, *source, source_.editMode, tabs_);
      AddLayerPage(*tabs_, copy, QString::fromStdString(source->GetLayerName()));
    }
  }
  if (tabs_->GetItemCount() > 0) {
    tabs_->SelectTab(0);
    // The first tab is selected now, and the first structure cannot be deleted. OnLayersChanged
    // enables the button once a later tab is current.
    Control<QWidget>(942)->setEnabled(false);
    // The pages may have recalculated while they were added, each time
    // with the pages so far; the element's U-value takes them all.
    Recalculate();
  }
  PlacePages();
  // Taken last, after the copies are complete and calculated, as the state against which Changed
  // compares. Taken earlier, an untouched dialog could count as changed.
  pagesMade_ = PagesContent(*tabs_);
}

// In edit mode the delete button follows the current tab: index 0 disables it, index 1 enables it.
// Outside edit mode it stays as OnInitDialog left it.
void CZoomDlg::OnLayersChanged(bool recalculate) {
  if (source_.editMode) Control<QWidget>(942)->setEnabled(tabs_->GetCurSel() > 0);
  if (recalculate) Recalculate();
}

IZelBuildingCfg* CZoomDlg::GetBuildingCfg() {
  return source_.document ? source_.document->GetBuildingCfg() : nullptr;
}

void CZoomDlg::ClearMainLayers(CWallstructureLayerDlg* page) { ClearOtherMainLayers(*tabs_, page); }

void CZoomDlg::OnNewStructure(bool copy) {
  Guarded("CZoomDlg::OnNewStructure", [&] {
    if (NewStructure(*tabs_, *this, copy, this)) PlacePages();
  });
}

void CZoomDlg::OnDeleteStructure() {
  Guarded("CZoomDlg::OnDeleteStructure", [&] {
    // After a deletion both the delete button and the results have to follow the pages that
    // remain; a deletion that did not take place changes neither.
    if (DeleteStructure(*tabs_, this)) OnLayersChanged(true);
  });
}

void CZoomDlg::OnSaveBitmap() {
  Guarded("CZoomDlg::OnSaveBitmap", [&] { host_->SaveBitmap(); });
}

void CZoomDlg::OnCopy() {
  Guarded("CZoomDlg::OnCopy", [&] { host_->CopyToClipboard(); });
}

void CZoomDlg::OnPrint() {
  Guarded("CZoomDlg::OnPrint", [&] { host_->Print(); });
}

void CZoomDlg::PlacePages() {
  PlaceTabPages(*tabs_, 4, 4);
}

// The base class goes first, as the drawing and the pages are fitted to controls whose places
// depend on the new size.
void CZoomDlg::resizeEvent(QResizeEvent* event) {
  CResizeDialog::resizeEvent(event);
  host_->Place();
  PlacePages();
}

// Saves the window placement while the dialog is still open. Also reached from reject when the
// user chooses to keep the changes.
void CZoomDlg::accept() {
  SaveWindowPlacement("ZoomDlg");
  CResizeDialog::accept();
}

// Asks only in edit mode and only after a change. Yes ends as OK would, No discards the edits, and
// Cancel returns before anything is saved and leaves the dialog open.
void CZoomDlg::reject() {
  if (source_.editMode && Changed()) {
    const auto answer = hmqt::AskQuestion(
        this, guikit::LoadString(57344).toStdString(),
        "Sie haben in der Ausschnittsvergrößerung Änderungen vorgenommen. Sollen die Änderungen übernommen werden?",
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::Yes) {
      accept();
      return;
    }
  }
  SaveWindowPlacement("ZoomDlg");
  CResizeDialog::reject();
}

// Compares the conditions as text and the pages by their content with what the dialog started
// from. View, table and window size do not count as changes.
bool CZoomDlg::Changed() const {
  return conditions_ != source_.diffusionSettings || PagesContent(*tabs_) != pagesMade_;
}

}  // namespace merulin
