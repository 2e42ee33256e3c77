/*
 * Shows two elements side by side, the document's active one on the left and its variant on the
 * right, each with its values, verdicts, diagram and layer table. ShowElement fills a side's
 * fields and layer box and then calls OnSelchangeLayer, which is also where a choice in the layer
 * box enters. That method hands the element's name, the layer index and viewType_ to the side's
 * CInfoWnd, then fills the verdicts and places the tables. Both sides share viewType_ and the same
 * code, with a bool picking the control ids. The constructor runs OnInitDialog itself, once the
 * controls exist.
 */
#include "pages/CVokFormCompareDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextEdit>

#include <algorithm>

#include "guikit/CPatternEdit.h"
#include "Placing.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CSortStringArray.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "layers/CDiagramConditionsDlg.h"
#include "layers/DialogSupport.h"
#include "layers/DiffusionSettings.h"
#include "pages/CInfoWnd.h"
#include "pages/LayerPages.h"
#include "quadrel.h"
#include "tabulo.h"
#include "guikit/AppProfile.h"
#include "guikit/CPromptDlg.h"
#include "guikit/CStateImageButton.h"
#include "guikit/CZelComboBox.h"
#include "guikit/CZelPopupMenu.h"
#include "guikit/Pictures.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::CDropMenuButton;
using guikit::CPatternEdit;
using guikit::CSelectListDlg;
using guikit::CStateImageButton;
using guikit::CZelComboBox;
using guikit::LayoutEdgeRule;
using guikit::LayoutRule;
using guikit::LoadPicture;
using guikit::LoadString;
using zel::CSortStringArray;

namespace merulin {

namespace {

// The size for which the constructor's coordinates are laid out: the right frame ends at 456 + 436
// = 892 and both frames at 42 + 510 = 552, each 8 pixels from the page's edge.
constexpr int kWidth = 900, kHeight = 560;

// keep / proportional edges against the page, the control's own width
// and height.
constexpr LayoutEdgeRule KL{1, 0, 1}, KT{1, 0, 2}, KR{1, 0, 3}, KB{1, 0, 4}, PL{2, 0, 1}, PR{2, 0, 1},
    W{3, 0, 0}, H{4, 0, 0};

// Each entry holds a control's id and the rules for its left, top, right and bottom edges, with W
// or H in place of an edge to keep the size. The left frame ends and the right one starts at a
// proportional edge, so the two share added width. The tables 1057 and 1058 have no entry, because
// PlaceTables sets their geometry.
const LayoutRule kRules[] = {
    {1046, KL, KT, W, H},  {1048, KL, KT, PR, H}, {1051, KL, KT, W, H},  {1052, KL, KT, W, H},
    {1053, KL, KT, W, H},  {1069, PL, KT, PR, H}, {1062, KL, KT, W, H},  {1063, KL, KT, W, H},
    {1064, KL, KT, W, H},  {1044, KL, KT, PR, KB}, {1042, KL, KT, PR, KB}, {1047, PL, KT, W, H},
    {1049, PL, KT, KR, H}, {1050, KR, KT, W, H},  {1054, PL, KT, W, H},  {1055, PL, KT, W, H},
    {1056, PL, KT, W, H},  {1071, PL, KT, KR, H}, {1065, PL, KT, W, H},  {1066, PL, KT, W, H},
    {1067, PL, KT, W, H},  {1045, PL, KT, KR, KB}, {1043, PL, KT, KR, KB}, {1521, KR, KT, W, H},
    {1522, KR, KT, W, H},  {1524, KR, KT, W, H},  {1523, KR, KT, W, H},
    {1590, KL, KT, W, H},  {1591, KL, KT, PR, H}, {1592, KL, KT, W, H},  {1593, KL, KT, PR, H},
    {1594, PL, KT, W, H},  {1595, PL, KT, KR, H}, {1596, PL, KT, W, H},  {1597, PL, KT, KR, H},
};

const CVokFormCompareDlg* const kNoPage = nullptr;

struct PageError {};
// Turns a failed call into an exception that ShowElement catches. A null object behind a success
// code gets past it and is tested separately.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw PageError{};
}

// Takes over the string and frees it after the conversion, so the caller must not use the argument
// again.
std::string Text(BSTR text) {
  std::string out = com::BstrToUtf8(text);
  SysFreeString(text);
  return out;
}

}  // namespace

CVokFormCompareDlg::CVokFormCompareDlg(const PageContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  (void)kNoPage;
  setObjectName("1505");
  resize(kWidth, kHeight);
  // The view button is as wide as its longest text; the buttons beside it
  // move on by what it takes beyond 180 pixels.
  auto* view = new CDropMenuButton(ViewButtonText(0), this);
  // If the longest text needs 210 pixels, wider is 30: the view button becomes 210 wide and the
  // conditions button starts at 226 instead of 196.
  const int wider = ViewButtonWidth(*view, 180) - 180;
  Place(view, 1003, {8, 8, 180 + wider, 26});
  connect(view, &QPushButton::clicked, this, [this] { OnViewMenu(); });
  auto* conditions = Place(new CStateImageButton(QString::fromUtf8("Randbedingungen ..."), this), 944,
                           {196 + wider, 8, 170, 26});
  connect(conditions, &QPushButton::clicked, this, [this] { OnBoundaryConditions(); });
  // The member pointer ties each button to its CInfoWnd method, so one loop can create and connect
  // all of them.
  const struct {
    int id, icon, tooltip;
    void (CInfoWnd::*command)();
    int x;
  } cameras[] = {{1523, 160, 61492, &CInfoWnd::ShowPerspective, 760},
                 {1521, 162, 61493, &CInfoWnd::ShowOutsideView, 792},
                 {1524, 163, 61495, &CInfoWnd::ShowCrossSection, 824},
                 {1522, 164, 61494, &CInfoWnd::ShowInsideView, 856}};
  for (const auto& c : cameras) {
    auto* button = ImageButton(this, c.id, {c.x, 8, 30, 26}, QString(), c.icon, c.tooltip, false);
    // Copied out of the table, which no longer exists when a click arrives.
    auto command = c.command;
    connect(button, &QPushButton::clicked, this, [this, command] { Cameras(command); });
  }
  conditions->SetImages(LoadPicture(233));
  conditions->SetTooltipText(61521);
  conditions->SetFlat(false);

  // The two sides: the right one lies 448 pixels further.
  const struct {
    int group, descLabel, desc, uLabel, u, uUnit, rLabel, r, rUnit, layer, placeholder, table, moistureLabel,
        moisture, cornerLabel, corner;
    const char* title;
    int dx;
  } sides[] = {{1044, 1046, 1048, 1051, 1052, 1053, 1062, 1063, 1064, 1069, 1042, 1057, 1590, 1591, 1592, 1593,
                "Bestehendes Bauteil", 0},
               {1045, 1047, 1049, 1054, 1055, 1056, 1065, 1066, 1067, 1071, 1043, 1058, 1594, 1595, 1596, 1597,
                "Bauteilvariante", 448}};
  for (const auto& s : sides) {
    const int x = 8 + s.dx;
    Place(new QGroupBox(QString::fromUtf8(s.title), this), s.group, {x, 42, 436, 510});
    Place(new QLabel(QString::fromUtf8("Beschreibung:"), this), s.descLabel, {x + 8, 66, 92, 22});
    // The right side leaves 80 pixels for the selection button: its description ends at 456 + 428
    // - 80 = 804, and the button runs from 812 to 884, in line with the fields below.
    const int descRight = s.dx ? x + 428 - 80 : x + 428;
    Place(new CPatternEdit(this), s.desc, {x + 102, 64, descRight - (x + 102), 24})->setReadOnly(true);
    Place(new QLabel(QString::fromUtf8("U-Wert:"), this), s.uLabel, {x + 8, 96, 92, 22});
    // Wide enough for the dash and the briefest reason ("– keine Schichten").
    Place(new CPatternEdit(this), s.u, {x + 102, 94, 130, 24})->setReadOnly(true);
    Place(new QLabel(QString::fromUtf8("W/m²K"), this), s.uUnit, {x + 236, 96, 50, 22});
    Place(new CZelComboBox(this), s.layer, {x + 288, 94, 140, 24});
    Place(new QLabel(QString::fromUtf8("Rsi / Rse:"), this), s.rLabel, {x + 8, 126, 92, 22});
    Place(new CPatternEdit(this), s.r, {x + 102, 124, 130, 24})->setReadOnly(true);
    Place(new QLabel(QString::fromUtf8("m²K/W"), this), s.rUnit, {x + 236, 126, 60, 22});
    // The element's moisture and corner verdicts: its least favourable
    // section's, named, whichever section the side draws.
    Place(new QLabel(QString::fromUtf8("Feuchteschutz:"), this), s.moistureLabel, {x + 8, 156, 92, 22});
    Place(new CPatternEdit(this), s.moisture, {x + 102, 154, 326, 24})->setReadOnly(true);
    Place(new QLabel(QString::fromUtf8("Ecke:"), this), s.cornerLabel, {x + 8, 186, 92, 22});
    Place(new CPatternEdit(this), s.corner, {x + 102, 184, 326, 24})->setReadOnly(true);
    auto* placeholder = Place(new QTextEdit(this), s.placeholder, {x + 8, 214, 420, 168});
    placeholder->setReadOnly(true);
    // Never shown: its geometry marks the diagram's place. The resize rules move it all the same,
    // and PlaceTables measures from it.
    placeholder->hide();
    Place(new hmqt::ControlHost(this), s.table, {x + 8, 392, 420, 152});
  }
  auto* select = Place(new QPushButton(QString::fromUtf8("Auswahl"), this), 1050, {448 + 8 + 356, 64, 72, 24});
  connect(select, &QPushButton::clicked, this, [this] { OnSollSelect(); });
  // activated fires only when the user picks an entry, not on setCurrentIndex. ShowElement can
  // therefore fill the box without setting off this handler, and calls OnSelchangeLayer itself at
  // its end.
  connect(Control<CZelComboBox>(1069), &QComboBox::activated, this, [this] { OnSelchangeLayerIST(); });
  connect(Control<CZelComboBox>(1071), &QComboBox::activated, this, [this] { OnSelchangeLayerSOLL(); });
  // Has to come last, since it looks the controls up by the ids given above.
  OnInitDialog();
}

// The CInfoWnd objects were given the table hosts, so they go before the tables are destroyed.
CVokFormCompareDlg::~CVokFormCompareDlg() {
  left_.reset();
  right_.reset();
  for (int id : {1057, 1058})
    if (auto* table = Control<hmqt::ControlHost>(id)) table->Destroy();
}

void CVokFormCompareDlg::OnInitDialog() {
  Guarded("CVokFormCompareDlg::OnInitDialog", [&] {
    viewType_ = static_cast<short>(AppProfile().GetDword("CompareView", "ViewType", 1));
    for (int id : {1048, 1049, 1063, 1066, 1591, 1593, 1595, 1597}) Control<CPatternEdit>(id)->SetType(-1);
    for (int id : {1052, 1055}) {
      Control<CPatternEdit>(id)->SetType(4, 3);
      Control<CPatternEdit>(id)->SetDouble(0);
    }
    layout_.Init(this, nullptr, kRules, static_cast<int>(std::size(kRules)));
    const int unit = UnitThickness();
    QString unitText;
    int decimals = -1;
    // The unit is the number of parts in a metre. Metres, decimetres and centimetres get 4, 3 and
    // 2 decimals, which resolves each to 0.1 mm; millimetres get 2, or 0.01 mm. Another value
    // leaves the header empty and decimals at -1, so that no decimal places are set for the
    // column.
    switch (unit) {
      case 1: unitText = "m", decimals = 4; break;
      case 10: unitText = "dm", decimals = 3; break;
      case 100: unitText = "cm", decimals = 2; break;
      case 1000: unitText = "mm", decimals = 2; break;
      default: break;
    }
    const QString thickness = unitText.isEmpty() ? QString() : LoadString(61480).replace("%s", unitText);
    const struct {
      QString name;
      long width;
      DataType type;
      int decimals;
    } columns[] = {{LoadString(61485), 30, DataType_I4, -1},       {LoadString(61479), 75, DataType_BStr, -1},
                   {LoadString(61452), 140, DataType_BStr, -1},    {thickness, 75, DataType_R8, decimals},
                   {LoadString(61456), -95, DataType_I4, -1},      {LoadString(61486), 95, DataType_R8, 3},
                   {LoadString(61457), 95, DataType_R8, -1}};
    for (const auto& [id, section] : {std::pair{1057, "VokFormCompareIST"}, std::pair{1058, "VokFormCompareSOLL"}}) {
      auto* table = Control<hmqt::ControlHost>(id);
      if (table->Create("TABULO.TabuloCtrl.1") != S_OK) {
        LogUnexpected("CVokFormCompareDlg::OnInitDialog");
        // A table that cannot be created is logged and skipped, and the other one is still set up.
        continue;
      }
      _DTabuloClient list(table->dispatch());
      list.put_ReadOnly(TRUE);
      list.put_EditRow(FALSE);
      for (const auto& c : columns) {
        com::ComPtr<IDispatch> column;
        // A hidden column (negative width) stays hidden; the others are at
        // least as wide as their header's text.
        const long width = c.width < 0 ? c.width : std::max(c.width, ListHeaderWidth(*table, c.name, false));
        list.AddColumn(com::Bstr(c.name.toStdString()), width, c.type, ColumnType_Readonly, column.GetAddressOf());
        com::ComPtr<ITabuColumn> as;
        if (c.decimals >= 0 && column && column.As(as) == S_OK) as->put_DecimalPlace(c.decimals);
      }
      // Called once the columns exist, with a section name for each side, so that the two tables
      // do not share one profile.
      list.RestoreProfile(com::Bstr(section));
    }
    // Created last. If an earlier step fails, both pointers stay null, which is why the other
    // methods test them before use.
    left_ = std::make_unique<CInfoWnd>(this, Control<QTextEdit>(1042), *context_.document,
                                       Control<hmqt::ControlHost>(1057));
    right_ = std::make_unique<CInfoWnd>(this, Control<QTextEdit>(1043), *context_.document,
                                        Control<hmqt::ControlHost>(1058));
  });
}

// Textures are reloaded even while the page is hidden. Changed elements are read again only on a
// visible page, because showEvent reads both sides anew when the page next appears.
void CVokFormCompareDlg::OnUpdateDialog(int hint) {
  Guarded("CVokFormCompareDlg::OnUpdateDialog", [&] {
    if (hint == CVokDoc::kTextures) {
      if (left_) left_->LoadTextures(true);
      if (right_) right_->LoadTextures(true);
    } else if ((hint == CVokDoc::kCatalogue || hint == CVokDoc::kConfigurations) && isVisible()) {
      // The elements changed under the shown sides (another catalogue, a
      // stored or deleted element): both sides show the model's again.
      ShowElementIST();
      ShowElementSOLL();
    }
  });
}

void CVokFormCompareDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring a minimized window sends a spontaneous show event, which must not reset the view.
  if (!event->spontaneous()) OnShowWindow(true);
}

void CVokFormCompareDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  viewType_ = 1;
  ShowElementIST();
  ShowElementSOLL();
  SetViewButtonText();
}

void CVokFormCompareDlg::ShowElementIST() { ShowElement(true); }
void CVokFormCompareDlg::ShowElementSOLL() { ShowElement(false); }

// Fills one side from the document, reading the element afresh each time. An error leaves the
// fields set so far and is logged; the diagram and verdicts are then not updated, since
// OnSelchangeLayer is the last step.
void CVokFormCompareDlg::ShowElement(bool left) {
  const int desc = left ? 1048 : 1049, u = left ? 1052 : 1055, r = left ? 1063 : 1066, layer = left ? 1069 : 1071;
  try {
    auto* combo = Control<CZelComboBox>(layer);
    // Emptied before anything else, so a side without an element ends with an empty box, which is
    // disabled below.
    combo->ResetContent(false);
    CVokDoc& doc = *context_.document;
    const std::string name = left ? doc.GetElementActive() : doc.GetElementVariant();
    if (name.empty()) {
      Control<CPatternEdit>(desc)->SetText("");
      Control<CPatternEdit>(r)->SetText("");
      Control<CPatternEdit>(u)->SetText("");  // no element, no U-value
      Control<CPatternEdit>(u)->setToolTip(QString());
    } else {
      com::ComPtr<IDispatch> cfg;
      // Attach takes over the reference GetElementPtr returned, and cfg releases it at the end of
      // the block.
      cfg.Attach(doc.GetElementPtr(name));
      com::ComPtr<IZelElementCfg> element;
      if (!cfg) throw PageError{};
      Check(cfg.As(element));
      BSTR type = nullptr, description = nullptr;
      Check(element->get_ConfigType(&type));
      Check(element->get_Description(&description));
      const std::string typeText = Text(type), descriptionText = Text(description);
      Control<CPatternEdit>(desc)->SetText(typeText + " - " + descriptionText);
      // The U-value the element's page shows, worked out from its layers;
      // the stored rating (as fresh as the last "Speichern", 0 for an
      // element whose layers came into the catalogue otherwise) only when
      // the layers cannot be read.
      com::Variant rating;
      Check(element->get_ThermalRating(&rating));
      // Layers that allow no U-value show the dash and the reason as tip.
      const std::optional<ElementU> computed = ElementUValue(cfg.get());
      auto* uField = Control<CPatternEdit>(u);
      if (computed && !computed->check.Computable()) {
        uField->setText(NoUValueText(computed->check));  // the field's own check would refuse the dash
        uField->setToolTip(QString::fromStdString(computed->check.Reason()));
      } else {
        uField->SetDouble(computed ? computed->u : AsDouble(rating));
        uField->setToolTip(QString());
      }
      com::ComPtr<IZelMaterialLayerSet> set;
      Check(element->get_MaterialLayerSet(set.GetAddressOf()));
      if (!set) throw PageError{};
      com::Variant ri, ra;
      Check(set->get_InternalThermalResistance(&ri));
      Check(set->get_ExternalThermalResistance(&ra));
      Control<CPatternEdit>(r)->SetText(Fixed2(AsDouble(ri)).toStdString() + " / " +
                                        Fixed2(AsDouble(ra)).toStdString());
      BSTR layerName = nullptr;
      Check(set->get_LayerName(&layerName));
      // The keys carry the layer index: the set itself is "0" and sublayer i gets i + 1, so two
      // sublayers give "0", "1" and "2". OnSelchangeLayer turns the key back into the number for
      // SetView.
      combo->AddItem(QString::fromStdString(Text(layerName)), "0");
      com::ComPtr<IZelMaterialSublayerCollection> subs;
      Check(set->get_MaterialSublayers(subs.GetAddressOf()));
      com::Variant count;
      if (!subs) throw PageError{};
      Check(subs->get_Count(&count));
      for (long i = 0, n = AsLong(count); i < n; ++i) {
        com::ComPtr<IZelMaterialSublayer> sub;
        Check(subs->GetAt(com::Variant(static_cast<LONG>(i)), sub.GetAddressOf()));
        BSTR subName = nullptr;
        if (!sub) throw PageError{};
        Check(sub->get_Name(&subName));
        combo->AddItem(QString::fromStdString(Text(subName)), QString::number(i + 1));
      }
      combo->setCurrentIndex(0);
    }
    // With the set's own entry alone there is nothing to choose, so the box opens up from one
    // sublayer on.
    combo->setEnabled(combo->count() > 1);
    // The camera buttons work in view 4 only and the conditions button in views 1 to 3. Both are
    // set only here, so a change of viewType_ has to be followed by ShowElement.
    for (int id : {1521, 1522, 1523, 1524}) Control<QWidget>(id)->setEnabled(viewType_ == 4);
    Control<QWidget>(944)->setEnabled(viewType_ >= 1 && viewType_ <= 3);
    OnSelchangeLayer(left);
  } catch (...) {
    LogUnexpected("CVokFormCompareDlg::ShowElementIST");
  }
}

void CVokFormCompareDlg::OnSelchangeLayerIST() { OnSelchangeLayer(true); }
void CVokFormCompareDlg::OnSelchangeLayerSOLL() { OnSelchangeLayer(false); }

// SetView comes before ShowVerdicts, which reads its verdicts from the same CInfoWnd. With no
// element the name is empty, and it is passed on all the same.
void CVokFormCompareDlg::OnSelchangeLayer(bool left) {
  Guarded("CVokFormCompareDlg::ShowElementIST", [&] {
    QString key;
    Control<CZelComboBox>(left ? 1069 : 1071)->GetCurKey(key);
    const long index = DiffusionSettings::toInteger(key.toStdString());
    CVokDoc& doc = *context_.document;
    CInfoWnd* side = left ? left_.get() : right_.get();
    if (side) side->SetView(left ? doc.GetElementActive() : doc.GetElementVariant(), index, viewType_);
    ShowVerdicts(left);
    PlaceTables();
  });
}

void CVokFormCompareDlg::ShowVerdicts(bool left) {
  CInfoWnd* side = left ? left_.get() : right_.get();
  // Stands in when the side has no CInfoWnd, so that the code below needs no further null test. It
  // is static so that the reference stays valid.
  static const ElementVerdicts kNone;
  const ElementVerdicts& verdicts = side ? side->Verdicts() : kNone;
  auto* moisture = Control<CPatternEdit>(left ? 1591 : 1595);
  auto* corner = Control<CPatternEdit>(left ? 1593 : 1597);
  const SectionVerdict* wet = verdicts.Moisture();
  const SectionVerdict* cold = verdicts.Corner();
  // The field shows the one section that Moisture() returns, or nothing if it returns null, while
  // the tip is built from the whole set of verdicts.
  moisture->setText(wet ? NamedText(MoistureFieldText(*wet), verdicts, verdicts.moisture) : QString());
  moisture->setToolTip(QString::fromStdString(MoistureSections(verdicts)));
  corner->setText(cold ? NamedText(CornerText(cold->corner), verdicts, verdicts.corner) : QString());
  corner->setToolTip(QString::fromStdString(CornerSections(verdicts)));
  // Both sides heated or against the ground: the fields say why nothing is
  // judged, as every other page does.
  const merulin::Usage* usage = side ? side->ShownUsage() : nullptr;
  // Overwrites the texts and tips set above, so it has to stay after them. A null result means
  // there is no such reason and the verdicts stand.
  if (const char* why = merulin::MoistureNotJudged(usage)) {
    for (CPatternEdit* field : {moisture, corner}) {
      field->setText(QString::fromUtf8(why));
      field->setToolTip(QString::fromStdString(NotJudgedSentence(usage)));
    }
  }
}

void CVokFormCompareDlg::OnViewMenu() {
  ChooseView(Control<CDropMenuButton>(1003)->ShowMenu(kViewMenu));
}

// A command without a view kind yields 0 and keeps the present view; the rest still runs, showing
// both sides again and storing the same value.
void CVokFormCompareDlg::ChooseView(int command) {
  Guarded("CVokFormCompareDlg::OnViewMenu", [&] {
    if (const int kind = ViewKindOfCommand(command)) viewType_ = static_cast<short>(kind);
    SetViewButtonText();
    // Both sides are shown anew, not just redrawn, because ShowElement also enables the buttons
    // that fit the view.
    ShowElementIST();
    ShowElementSOLL();
    AppProfile().SetDword("CompareView", "ViewType", static_cast<std::uint32_t>(viewType_));
  });
}

void CVokFormCompareDlg::SetViewButtonText() { Control<QPushButton>(1003)->setText(ViewMenuText(viewType_)); }

// Offers the variants the document allows for the active element. A cancelled dialog changes
// nothing, and after a choice only the right side is shown again, as the active element stays the
// same.
void CVokFormCompareDlg::OnSollSelect() {
  try {
    CVokDoc& doc = *context_.document;
    CSelectListDlg dlg(LoadString(61540), QString(), QString(), 0, this);
    CSortStringArray variants;
    doc.GetPossibleVariants(doc.GetElementActive(), variants);
    for (long i = 0; i < variants.GetSize(); ++i)
      dlg.AddItem(QString::fromStdString(variants.GetTextAt(i)), QString::fromStdString(variants.GetKeyAt(i)));
    if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
    doc.SetElementVariant(dlg.GetSelection().toStdString());
    ShowElementSOLL();
  } catch (...) {
    Log(3, "CVokFormCompareDlg::OnSollSelect");
  }
}

void CVokFormCompareDlg::OnBoundaryConditions() {
  Guarded("CVokFormCompareDlg::OnBoundaryConditions", [&] {
    CVokDoc& doc = *context_.document;
    com::ComPtr<IDispatch> active, variant;
    // Both references are held until the end of the block, so the elements outlive the dialog that
    // writes into them.
    active.Attach(doc.GetElementActive1Ptr());
    variant.Attach(doc.GetElementVariantPtr());
    // The first argument is true in view 3 only.
    CDiagramConditionsDlg dlg(viewType_ == 3, nullptr, active.get(), variant.get(), this);
    if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
    // The dialog wrote into both elements: a change of the catalogue, to
    // be saved or asked about, and of what their reports print.
    if (dlg.Changed()) doc.SetModifiedFlag(true);
    if (left_) left_->Redraw();
    if (right_) right_->Redraw();
    // Read after the redraw, so that the fields show the verdicts the sides hold under the new
    // conditions.
    ShowVerdicts(true);
    ShowVerdicts(false);
  });
}

// Applies the same camera to both sides, so that they are seen from the same direction.
void CVokFormCompareDlg::Cameras(void (CInfoWnd::*command)()) {
  Guarded("CVokFormCompareDlg::OnCamera", [&] {
    // std::unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
    if (left_) (left_.get()->*command)();
    if (right_) (right_.get()->*command)();
  });
}

void CVokFormCompareDlg::PlaceTables() {
  // Each layer table takes the room from below its diagram to the bottom
  // of its side's frame, so that a wall's layers show without scrolling.
  for (const auto& [placeholder, table, group, side] :
       {std::tuple{1042, 1057, 1044, left_.get()}, std::tuple{1043, 1058, 1045, right_.get()}}) {
    const QRect r = Control<QWidget>(placeholder)->geometry();
    if (side) side->Host().Place();
    // QRect::bottom() is the last row inside, hence the + 1; the 10 is the gap. A placeholder at
    // 214 with height 168 has its bottom at 381, so the table starts at 392.
    const int top = r.bottom() + 1 + 10;
    // With the frame's bottom at 551 the height is 551 - 8 - 392 = 151. On a low page it stops
    // shrinking at 100, even if the table then reaches past the frame.
    Control<QWidget>(table)->setGeometry(r.left(), top, r.width(),
                                         std::max(100, Control<QWidget>(group)->geometry().bottom() - 8 - top));
  }
}

void CVokFormCompareDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The rules move the placeholders and frames first; PlaceTables then reads their new geometry,
  // so the order matters.
  layout_.Apply();
  PlaceTables();
}

}  // namespace merulin
