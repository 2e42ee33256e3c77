#include "pages/CVokFormMainDlg.h"

#include <algorithm>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

#include "app/CVokDoc.h"
#include "layers/Usages.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/Runners.h"
#include "hmqt/UserText.h"
#include "lamello.h"
#include "lamello/CornerConditions.h"
#include "physics/CCalc6946.h"
#include "layers/CDiagramConditionsDlg.h"
#include "layers/CExtendedSettingsDlg.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/CUValuesDlg.h"
#include "layers/DialogSupport.h"
#include "Catalogue.h"
#include "Placing.h"
#include "pages/ElementView.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokView.h"
#include "pages/CZoomDlg.h"
#include "quadrel.h"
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
using guikit::CStateImageButton;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::ILayerPageStore;
using guikit::LayoutEdgeRule;
using guikit::LayoutRule;
using guikit::LoadPicture;
using guikit::LoadString;
using physics::CCalc6946;

namespace merulin {

namespace {

struct ModelError {};
void Check(HRESULT hr) {
  if (FAILED(hr)) throw ModelError{};
}
template <class T>
T* Need(T* p) {
  if (!p) throw ModelError{};
  return p;
}
std::string Text(BSTR text) {
  std::string out = com::BstrToUtf8(text);
  SysFreeString(text);
  return out;
}
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
com::Variant Index(long i) { return com::Variant(static_cast<LONG>(i)); }

// The size the controls' places below are made for.
constexpr int kDesignWidth = 1000, kDesignHeight = 600;
// The element view's bottom, and the top of the mark of an assumed climate
// that takes the view's last lines while it is shown.
constexpr int kViewBottom = 264 + 286, kAssumedTop = 490;

constexpr LayoutEdgeRule L{1, 0, 1}, T{1, 0, 2}, R{1, 0, 3}, B{1, 0, 4}, W{3, 0, 0}, H{4, 0, 0}, RL{1, 0, 3},
    BT{1, 0, 4};

const std::vector<LayoutRule>& Rules() {
  static const std::vector<LayoutRule> rules = [] {
    std::vector<LayoutRule> r;
    for (int id : {1020, 1022, 310, 307, 594}) r.push_back({id, L, T, R, H});
    for (int id : {1000, 1001, 1002, 1008, 1011}) r.push_back({id, L, T, W, H});
    for (int id : {1019, 1004, 1009, 1010, 1012, 1013, 1017, 1018, 1025, 1026, 1027, 1028, 1029, 1037, 1038, 1039,
                   994, 936, 937, 1003, 1521, 1522, 1523, 1524})
      r.push_back({id, RL, T, W, H});
    for (int id : {1024, 1023}) r.push_back({id, L, T, R, B});
    r.push_back({1006, RL, T, W, B});
    r.push_back({1530, RL, BT, W, H});
    for (int id : {944, 1525, 943}) r.push_back({id, RL, BT, W, H});
    for (int id : {941, 945, 942}) r.push_back({id, L, BT, W, H});
    return r;
  }();
  return rules;
}

CStateImageButton* Button(QWidget* parent, int id, const QRect& rect, const char* text, int icon, int tooltip) {
  return ImageButton(parent, id, rect, QString::fromUtf8(text), icon, tooltip, true);
}

}  // namespace

CVokFormMainDlg::CVokFormMainDlg(const PageContext& context, CVokView* view, QWidget* parent)
    : QWidget(parent), context_(context), view_(view) {
  setObjectName("1504");
  resize(kDesignWidth, kDesignHeight);
  Place(new QGroupBox(QString::fromUtf8("Bauteilübersicht"), this), 1020, {8, 4, 732, 200});
  const struct {
    int id;
    const char* text;
    int icon, tooltip;
    void (CVokFormMainDlg::*command)();
  } elements[] = {{1011, "Anzeigen", 167, 61519, &CVokFormMainDlg::OnShowCancel},
                  {1008, "Bearbeiten", 166, 61518, &CVokFormMainDlg::OnEditSave},
                  {1000, "Neues Bauteil", 134, 61516, &CVokFormMainDlg::OnNewElement},
                  {1001, "Kopiere Bauteil", 244, 61573, &CVokFormMainDlg::OnCopyElement},
                  {1002, "Lösche Bauteil", 165, 61517, &CVokFormMainDlg::OnDeleteElement}};
  int y = 24;
  for (const auto& e : elements) {
    auto command = e.command;
    connect(Button(this, e.id, {16, y, 150, 30}, e.text, e.icon, e.tooltip), &QPushButton::clicked, this,
            [this, command] { Guarded("CVokFormMainDlg::OnCommand", [&] { (this->*command)(); }); });
    y += 34;
  }
  listTabs_ = Place(new CXTabCtrl(this), 1022, {174, 22, 558, 176});
  listTabs_->SetSelChangeHandler([this](int) { PlacePages(); });

  Place(new QGroupBox(QString::fromUtf8("Info"), this), 1019, {748, 4, 244, 200});
  // The results with a figure each under its label; the corner check's
  // below the moisture's. Sound and fire, short values, stand beside their
  // labels, so the box keeps its height.
  const struct {
    int label, field, button, picture;
    const char* text;
    bool beside;
  } results[] = {{1025, 1004, 1037, 0, "U-Wert:", false},
                 {1028, 1012, 1038, 0, "Feuchteschutz:", false},
                 {1029, 1013, 1039, 0, "Mindestwärmeschutz Ecke:", false},
                 {1026, 1009, 0, 1017, "Schallschutz:", true},
                 {1027, 1010, 0, 1018, "Brandschutz:", true}};
  y = 22;
  for (const auto& r : results) {
    Place(new QLabel(QString::fromUtf8(r.text), this), r.label,
          r.beside ? QRect{756, y + 3, 92, 18} : QRect{756, y, 200, 18});
    auto* field = Place(new CBlinkStatic(this), r.field, r.beside ? QRect{850, y, 102, 24} : QRect{756, y + 18, 196, 24});
    field->SetFontSize(18, 800);
    field->setAlignment(Qt::AlignCenter);
    field->SetBkColor(NeutralColour());
    const int row = r.beside ? y : y + 18;
    if (r.button) Place(new CStateImageButton(QString("..."), this), r.button, {956, row, 30, 24});
    if (r.picture) Place(new QLabel(this), r.picture, {956, row, 30, 24});
    y += r.beside ? 25 : 44;
  }
  Control<CStateImageButton>(1037)->SetTooltipText(61533);
  Control<CStateImageButton>(1038)->SetTooltipText(61549);
  Control<QPushButton>(1039)->setToolTip(QString::fromUtf8(kCornerCheckTip));
  connect(Control<QPushButton>(1037), &QPushButton::clicked, this, [this] { OnUValueDetails(); });
  connect(Control<QPushButton>(1038), &QPushButton::clicked, this, [this] { OnMoistureDetails(); });
  connect(Control<QPushButton>(1039), &QPushButton::clicked, this, [this] { OnCornerDetails(); });

  Place(new QGroupBox(this), 1024, {8, 210, 984, 384});
  const struct {
    int label, id;
    const char* text;
  } rows[] = {{0, 310, "Gruppe:"}, {0, 307, "Aufbau:"}, {0, 594, "Beschreibung:"}};
  y = 232;
  for (const auto& r : rows) {
    Place(new QLabel(QString::fromUtf8(r.text), this), 0, {16, y + 2, 96, 22})->setObjectName(QString());
    if (r.id == 594) {
      auto* edit = Place(new QLineEdit(this), r.id, {116, y, 520, 26});
      connect(edit, &QLineEdit::textEdited, this, [this] { OnChangeDescription(); });
    } else {
      auto* combo = Place(new CZelComboBox(this), r.id, {116, y, 520, 26});
      combo->SetSorted(r.id == 310);
      combo->SetDropWidth(r.id == 310 ? 300 : 400);
      connect(combo, &QComboBox::activated, this, [this, id = r.id] {
        Guarded("CVokFormMainDlg::OnSelchange", [&] { OnChooseTemplate(id); });
      });
    }
    y += 30;
  }
  layerTabs_ = Place(new CXTabCtrl(this), 1023, {16, 326, 620, 224});
  layerTabs_->SetSelChangeHandler([this](int) { PlacePages(); });
  connect(Button(this, 941, {16, 556, 130, 30}, "Neuer Aufbau", 237, 61525), &QPushButton::clicked, this,
          [this] { OnNewStructure(false); });
  connect(Button(this, 945, {150, 556, 130, 30}, "Kopiere Aufbau", 238, 61527), &QPushButton::clicked, this,
          [this] { OnNewStructure(true); });
  connect(Button(this, 942, {284, 556, 130, 30}, "Lösche Aufbau", 239, 61526), &QPushButton::clicked, this,
          [this] { OnDeleteStructure(); });

  // The view button ends before the camera buttons and is as wide as its
  // longest text; the group list beside it gives way.
  auto* viewButton = new CDropMenuButton(ViewButtonText(0), this);
  const int viewWidth = ViewButtonWidth(*viewButton, 150);
  Place(viewButton, 1003, {794 - viewWidth, 232, viewWidth, 26});
  Control<QWidget>(310)->setGeometry(116, 232, std::min(520, 794 - viewWidth - 8 - 116), 26);
  connect(viewButton, &QPushButton::clicked, this, [this] { OnViewMenu(); });
  const struct {
    int id, icon, tooltip, x;
    Camera camera;
  } cameras[] = {{1523, 160, 61492, 798, Camera::Perspective}, {1521, 162, 61493, 828, Camera::Outside},
                 {1524, 163, 61495, 858, Camera::CrossSection}, {1522, 164, 61494, 888, Camera::Inside}};
  for (const auto& c : cameras) {
    const Camera camera = c.camera;
    connect(Button(this, c.id, {c.x, 232, 28, 26}, "", c.icon, c.tooltip), &QPushButton::clicked, this,
            [this, camera] { OnCamera(camera); });
  }
  connect(Button(this, 994, {922, 232, 22, 26}, "", 242, 61552), &QPushButton::clicked, this, [this] { OnSaveBitmap(); });
  connect(Button(this, 936, {946, 232, 22, 26}, "", 228, 61550), &QPushButton::clicked, this,
          [this] { OnCopyToClipboard(); });
  connect(Button(this, 937, {970, 232, 22, 26}, "", 243, 61551), &QPushButton::clicked, this, [this] { OnPrint(); });
  placeholder_ = Place(new QTextEdit(this), 1006, {644, 264, 340, 286});
  placeholder_->setReadOnly(true);
  placeholder_->setFont(QFont(placeholder_->font().family(), 11, QFont::ExtraBold));
  host_ = std::make_unique<ElementHost>(this, placeholder_);
  // The mark of a climate assumed in show mode ("Randbedingungen ..."):
  // below the drawing, which it then shortens.
  auto* assumed = Place(new QLabel(this), 1530, {644, kAssumedTop, 340, kViewBottom - kAssumedTop});
  assumed->setWordWrap(true);
  assumed->setFont(QFont(assumed->font().family(), 8));
  assumed->setAutoFillBackground(true);
  assumed->setFrameShape(QFrame::Box);
  assumed->setStyleSheet("QLabel { background: #ffff99; color: black; padding: 1px 3px; }");
  assumed->hide();
  connect(Button(this, 944, {644, 556, 140, 30}, "Randbedingungen ...", 233, 61521), &QPushButton::clicked, this,
          [this] { OnBoundaryConditions(); });
  connect(Button(this, 1525, {788, 556, 100, 30}, "Vergrößern", 236, 61524), &QPushButton::clicked, this,
          [this] { OnZoom(); });
  connect(Button(this, 943, {892, 556, 92, 30}, "Erweitert ...", 234, 61522), &QPushButton::clicked, this,
          [this] { OnExtended(); });

  // OnInitDialog
  Guarded("CVokFormMainDlg::OnInitDialog", [&] {
    layout_.Init(this, nullptr, Rules().data(), static_cast<int>(Rules().size()));
    const struct {
      const char* type;
      int caption;
    } lists[] = {{"WallCfg", 61446}, {"SlabFloorCfg", 61447}, {"RoofCfg", 61448}};
    for (const auto& l : lists) {
      auto* list = new CTabKatalogDlg(*context_.document, l.type, listTabs_);
      list->OnInitDialog();
      list->SetChoiceGuard([this] { return mode_ == 2; },
                           [this, list](const std::string& chosen) { return OnChooseElement(*list, chosen); });
      listTabs_->AddTab(list, LoadString(l.caption).replace("&&", "&"), 0);
      // A catalogue opened before the view was made is listed at once.
      list->FillConfigList();
    }
    std::vector<std::string> hidden;
    AppProfile().GetStringList("ConfigManager", "ConfigWallstructure", hidden);
    for (const std::string& name : hidden) hidden_.Add(name);
    SetMode(0);
    ResetView();
    PlacePages();
  });
  // Below the design size the element area's controls would overlap.
  setMinimumSize(kDesignWidth, kDesignHeight);
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

CVokFormMainDlg::~CVokFormMainDlg() { host_->Release(); }

CTabKatalogDlg* CVokFormMainDlg::List(int index) const {
  return dynamic_cast<CTabKatalogDlg*>(listTabs_->GetTabWnd(index));
}

CTabKatalogDlg* CVokFormMainDlg::SelectedList() const { return List(listTabs_->GetCurSel()); }

ElementInput CVokFormMainDlg::Element() const {
  ElementInput in;
  // The element shown, not the list's current row: a single click in a
  // list makes another element current without showing it.
  in.name = shown_;
  // The element is judged by the usage it stores (by its short name where
  // it stores none) in the country now chosen.
  in.usage = UsageOf(context_.Country(), storedUsage_, shown_);
  in.rsi = rsi_;
  in.rse = rse_;
  in.ru = ru_;
  in.du = du_;
  in.insideFlat = insideFlat_;
  in.usageNote = AssumedUsageNote(context_.Country(), storedUsage_, shown_);
  in.build = BuildOfPages(PagesOf(*layerTabs_), HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
  return in;
}

bool CVokFormMainDlg::eventFilter(QObject* watched, QEvent* event) {
  // Return never ends the page; on a button that has the focus it presses
  // the button, as the space bar does.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (button && button->hasFocus() && button->isEnabled() && !key->isAutoRepeat()) button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- updates

void CVokFormMainDlg::OnUpdateDialog(int hint) {
  Guarded("CVokFormMainDlg::OnUpdateDialog", [&] {
    Log(6, "CVokFormMainDlg::OnUpdateDialog");
    CVokDoc& doc = *context_.document;
    if (hint == CVokDoc::kTextures) {
      LoadTextures(host_->Stereon(), doc.Textures());
      DrawElementView();
      return;
    }
    if (hint == CVokDoc::kCountry) {
      // The edit is left before the country changes (QueryLeaveElement);
      // one still open is kept, judged by the new country's rules. A shown
      // element is shown again from the model; no element stays none.
      if (mode_ == 2)
        Recalculate();
      else if (mode_ == 1)
        ShowElement(doc.HasCfg(shown_) ? shown_ : std::string(), doc.HasCfg(shown_) ? 1 : 0);
      return;
    }
    const bool refilled = hint == CVokDoc::kConfigurations || hint == CVokDoc::kCatalogue;
    if (refilled)
      for (int i = 0; i < listTabs_->GetItemCount(); ++i) List(i)->FillConfigList();
    name_ = doc.GetCurCfg();
    // kind_ stays the shown element's: the current one is only selected.
    const std::string kind = doc.GetCurCfgKind();
    if (kind == "wall") listTabs_->SelectTab(0);
    else if (kind == "ceiling") listTabs_->SelectTab(1);
    else if (kind == "roof") listTabs_->SelectTab(2);
    // A refilled list selects its first row: the current element stays the
    // selected one, so that the commands that take the list's selection
    // ("Speichern" among them) go on with it.
    if (refilled && !name_.empty())
      if (CTabKatalogDlg* list = SelectedList(); list && list->GetSelectedCfg() != name_)
        list->SetSelectedConfig(name_);
    if (hint == CVokDoc::kCatalogue && mode_ != 0) {
      // Another catalogue: what the page showed belonged to the one before.
      // It shows the new catalogue's current element, or nothing.
      ShowElement(name_, name_.empty() ? 0 : 1);
      SetMode(mode_);
    } else if (name_.empty()) {
      ShowElement("", 0);
      SetMode(0);
    } else {
      SetMode(mode_);
    }
  });
}

void CVokFormMainDlg::ShowElement(const std::string& name, int mode) {
  CVokDoc& doc = *context_.document;
  // The row of the element left may show the U-value of an edit given up:
  // it shows the model's again.
  if (!shown_.empty() && shown_ != name) ShowModelUValueInList(shown_);
  doc.SetCurCfg(name);
  doc.SetElementActive(name);
  mode_ = mode;
  name_ = name;
  shown_ = name;
  storedUsage_ = doc.GetCfgUsage(name);
  kind_ = doc.GetCurCfgKind();
  auto* group = Control<QGroupBox>(1024);
  if (!name.empty()) {
    group->setTitle(QString::fromUtf8(mode == 1 ? "Zur Ansicht: " : "In Bearbeitung: ") +
                    hmqt::ShownAsTyped(QString::fromStdString(name + " - " + doc.GetCfgDescription(name))));
    OnUpdateListgroups();
    if (kind_ == "wall" || kind_ == "ceiling" || kind_ == "roof")
      SetCurrentValues();
    else
      Log(3, "CWallStructureDlg::OnInitDialog - unknown type:" + kind_);
    Recalculate();
    SetView(viewKind_);
  } else {
    group->setTitle(QString());
    Control<CZelComboBox>(310)->ResetContent(false);
    Control<CZelComboBox>(307)->ResetContent(false);
    Control<QLineEdit>(594)->clear();
    DeletePages();
    RememberPages();
    ClearUValue();
    SetMoisture(0, 0);
    SetCorner({});
    SetSoundReduction(0);
    SetFireClass("");
    ResetView();
  }
  RememberChoices();
  RefreshMode();
  // An edit begins with the element as stored: leaving it unchanged asks
  // nothing (QueryLeaveElement).
  editBegun_ = mode == 2 ? EditedState() : std::string();
}

void CVokFormMainDlg::SetMode(int mode) {
  mode_ = mode;
  const bool hasCurrent = !context_.document->GetCurCfg().empty();
  if (view_) view_->SetLock(mode != 1);
  auto set = [this](int id, const char* text, int icon, int tooltip) {
    auto* b = Control<CStateImageButton>(id);
    b->setText(QString::fromUtf8(text));
    b->SetImages(LoadPicture(icon));
    b->SetTooltipText(tooltip);
  };
  if (mode == 2) {
    set(1011, "Abbrechen", 165, 61520);
    set(1008, "Speichern", 168, 61515);
  } else {
    set(1011, "Anzeigen", 167, 61519);
    set(1008, "Bearbeiten", 166, 61518);
  }
  Control<QWidget>(1000)->setEnabled(mode != 2);
  for (int id : {1001, 1002}) Control<QWidget>(id)->setEnabled(mode == 1 || (mode == 0 && hasCurrent));
  for (int id : {1008, 1011}) Control<QWidget>(id)->setEnabled(mode != 0 || hasCurrent);
  for (int id : {310, 307, 594, 941, 945}) Control<QWidget>(id)->setEnabled(mode == 2);
  Control<QWidget>(942)->setEnabled(mode == 2 && layerTabs_->GetCurSel() > 0);
  for (int id : {943, 1525, 1003, 1037}) Control<QWidget>(id)->setEnabled(mode != 0);
  Control<QWidget>(1017)->setEnabled(mode != 0 && !Control<QLabel>(1009)->text().isEmpty());
  Control<QWidget>(1018)->setEnabled(mode != 0 && !Control<QLabel>(1010)->text().isEmpty());
  // While editing, the edited element's own list stays usable: choosing
  // another element there asks first (OnChooseElement).
  for (int i = 0; i < listTabs_->GetItemCount(); ++i)
    listTabs_->EnableTab(i, mode != 2 || i == listTabs_->GetCurSel());
  // An edit stores the climate it is shown under: no longer an assumption.
  ShowClimateAssumed();
}

std::string CVokFormMainDlg::GetSelectedKind() const {
  CTabKatalogDlg* list = SelectedList();
  if (!list) return {};
  const QString type = QString::fromStdString(list->ConfigType());
  if (type.compare("WallCfg", Qt::CaseInsensitive) == 0) return "wall";
  if (type.compare("RoofCfg", Qt::CaseInsensitive) == 0) return "roof";
  if (type.compare("SlabFloorCfg", Qt::CaseInsensitive) == 0) return "ceiling";
  return {};
}

// ---------------------------------------------------------------- catalogue lists

void CVokFormMainDlg::OnUpdateListgroups() {
  const std::string kind = GetSelectedKind();
  auto* combo = Control<CZelComboBox>(310);
  combo->ResetContent(true);
  try {
    for (const CatalogueGroup& group : CatalogueGroups(context_))
      if (group.type == kind && hidden_.Find(group.name, true) < 0)
        combo->AddString(QString::fromStdString(group.name));
  } catch (...) {
    LogUnexpected("CVokFormMainDlg::OnUpdateListgroups");
  }
  if (!combo->RestoreSelection() && combo->count() > 0) OnSelchangeListgroups();
}

void CVokFormMainDlg::OnSelchangeListgroups() {
  QString key;
  if (Control<CZelComboBox>(310)->GetCurKey(key)) OnUpdateListstructures(key.toStdString());
  RefreshMode();
}

void CVokFormMainDlg::OnUpdateListstructures(const std::string& group) {
  auto* combo = Control<CZelComboBox>(307);
  combo->ResetContent(true);
  const QString free = LoadString(61478);
  combo->AddItem(free, free);
  std::vector<CatalogueStructure> structures;
  try {
    structures = CatalogueStructures(context_);
  } catch (...) {
    LogUnexpected("CVokFormMainDlg::OnUpdateListstructures");
  }
  for (const CatalogueStructure& s : structures) {
    if (s.group != group || hidden_.Find(s.name, true) >= 0) continue;
    const std::string key = Trim(s.name);
    // A structure whose layers allow no U-value shows the dash and why.
    const QString text =
        !s.noU.empty()   ? QString::fromStdString(key) + QString::fromUtf8(" [") + QString::fromUtf8(kNoUValue) + " " +
                               QString::fromStdString(s.noU) + "]"
        : s.uValue != 0 ? QString::fromStdString(key) + " [" + Fixed2(s.uValue) + QString::fromUtf8(" W/m²K]")
                        : QString::fromStdString(s.name);
    combo->AddItem(text, QString::fromStdString(key));
  }
  if (!combo->RestoreSelection()) OnSelchangeListstructures();
}

void CVokFormMainDlg::OnSelchangeListstructures() {
  QString key;
  if (Control<CZelComboBox>(307)->GetCurKey(key)) {
    // Both keys replace the pages.
    if (askBeforeReplacing_ && !QueryReplaceLayers()) {
      replaceRefused_ = true;
      return;
    }
    if (key == LoadString(61478)) {
      DeletePages();
      if (InstalledLayerPages().empty) {
        const std::string caption = LoadString(61490).toStdString();
        AddPage(InstalledLayerPages().empty(*this, true, caption, mode_ == 2, layerTabs_), caption);
      }
      PlacePages();
      RememberPages();
    } else {
      try {
        const StructurePages pages = CatalogueStructurePages(context_, key.toStdString());
        SetSoundReduction(pages.rw);
        SetFireClass(pages.fireClass);
        CreatePages(pages);
      } catch (...) {
        Log(3, "CVokFormMainDlg::OnSelchangeListstructures - selected structure not found");
      }
    }
  }
  Recalculate();
}

// ---------------------------------------------------------------- pages

void CVokFormMainDlg::DeletePages() {
  for (int i = layerTabs_->GetItemCount() - 1; i >= 0; --i) layerTabs_->DeleteTab(i);
}

void CVokFormMainDlg::AddPage(ILayerPage* page, const std::string& caption) {
  if (!page) return;
  AddLayerPage(*layerTabs_, page, QString::fromStdString(caption));
  page->Widget()->installEventFilter(this);
}

void CVokFormMainDlg::PlacePages() {
  // Layer pages: inset 4 on three sides; element lists 4, 6 and 7.
  PlaceTabPages(*layerTabs_, 4, 4);
  PlaceTabPages(*listTabs_, 6, 7);
}

void CVokFormMainDlg::CreatePages(const StructurePages& from) {
  DeletePages();
  insideFlat_ = from.insideFlat ? 1 : 0;
  const LayerPageMakers& makers = InstalledLayerPages();
  bool main = true;
  for (const PageSource& source : from.pages) {
    std::string caption = source.caption;
    if (main && caption.empty()) caption = LoadString(61490).toStdString();
    if (makers.fromLayers)
      AddPage(makers.fromLayers(*this, main, source.layers.get(), source.share, mode_ == 2, caption, layerTabs_),
              caption);
    main = false;
  }
  layerTabs_->SelectTab(0);
  PlacePages();
  RememberPages();
}

void CVokFormMainDlg::CreatePagesFromLayerSet(IUnknown* layerSet) {
  com::ComPtr<IUnknown> keep(layerSet);
  com::ComPtr<IZelMaterialLayerSet> set;
  Check(keep.As(set));
  StructurePages pages;
  BSTR layerName = nullptr;
  com::Variant flat, part;
  Check(set->get_LayerName(&layerName));
  Check(set->get_IsInsideFlat(&flat));
  Check(set->get_LayerPart(&part));
  pages.insideFlat = AsLong(flat) != 0;
  com::ComPtr<IZelMaterialLayerCollection> own;
  Check(set->get_MaterialLayers(own.GetAddressOf()));
  pages.pages.push_back({Text(layerName), AsDouble(part), com::ComPtr<IUnknown>(own.get())});
  com::ComPtr<IZelMaterialSublayerCollection> subs;
  Check(set->get_MaterialSublayers(subs.GetAddressOf()));
  com::Variant count;
  Check(Need(subs.get())->get_Count(&count));
  for (long i = 0, n = AsLong(count); i < n; ++i) {
    com::ComPtr<IZelMaterialSublayer> sub;
    Check(subs->GetAt(Index(i), sub.GetAddressOf()));
    com::ComPtr<IZelMaterialLayerCollection> subLayers;
    BSTR name = nullptr;
    com::Variant share;
    Check(Need(sub.get())->get_MaterialLayers(subLayers.GetAddressOf()));
    Check(sub->get_SublayerPart(&share));
    Check(sub->get_Name(&name));
    pages.pages.push_back({Text(name), AsDouble(share), com::ComPtr<IUnknown>(subLayers.get())});
  }
  CreatePages(pages);
  com::Variant ri, ra, ru;
  Check(set->get_InternalThermalResistance(&ri));
  Check(set->get_ExternalThermalResistance(&ra));
  Check(set->get_UnheatedThermalResistance(&ru));
  rsi_ = AsDouble(ri);
  rse_ = AsDouble(ra);
  ru_ = AsDouble(ru);
}

namespace {

// The values every configuration kind holds under its own interface.
template <class Cfg>
struct Loaded {
  static bool Read(IDispatch* disp, std::string& description, std::string& group, std::string& structure,
                   double& du, double& rating, double& rw, std::string& fire, std::string& diffusion,
                   com::ComPtr<IZelMaterialLayerSet>& set) {
    com::ComPtr<IDispatch> keep(disp);
    com::ComPtr<Cfg> cfg;
    if (!keep || keep.As(cfg) != S_OK) return false;
    com::ComPtr<IZelElementCfg> element;
    Check(keep.As(element));
    BSTR text = nullptr;
    Check(element->get_Description(&text));
    description = Text(text);
    Check(element->get_TemplateGroup(&text));
    group = Text(text);
    Check(element->get_TemplateSubgroup(&text));
    structure = Text(text);
    com::Variant v;
    Check(cfg->get_ThermalRatingFacade(&v));
    du = AsDouble(v);
    Check(element->get_ThermalRating(&v));
    rating = AsDouble(v);
    Check(cfg->get_SoundReductionIndex(&v));
    rw = AsDouble(v);
    Check(cfg->get_FireResistanceClass(&text));
    fire = Text(text);
    Check(cfg->get_DiffusionSettings(&text));
    diffusion = Text(text);
    Check(element->get_MaterialLayerSet(set.GetAddressOf()));
    return true;
  }
};

}  // namespace

void CVokFormMainDlg::SetCurrentValues() {
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(context_.document->GetElementPtr(name_));
    std::string description, group, structure, fire, diffusion;
    double du = 0, rating = 0, rw = 0;
    com::ComPtr<IZelMaterialLayerSet> set;
    const bool read =
        kind_ == "wall"      ? Loaded<IZelWallCfg>::Read(disp.get(), description, group, structure, du, rating, rw,
                                                         fire, diffusion, set)
        : kind_ == "ceiling" ? Loaded<IZelSlabFloorCfg>::Read(disp.get(), description, group, structure, du, rating,
                                                              rw, fire, diffusion, set)
                             : Loaded<IZelRoofCfg>::Read(disp.get(), description, group, structure, du, rating, rw,
                                                         fire, diffusion, set);
    if (!read) return;
    Control<QLineEdit>(594)->setText(QString::fromStdString(description));
    // A group the catalogue shown has not (an element of the other
    // country, a group hidden since) is shown as stored, and stored again
    // as it is: the first group of the list would replace it.
    auto* groups = Control<CZelComboBox>(310);
    const QString storedGroup = QString::fromStdString(group);
    if (!groups->SelectKey(storedGroup) && !storedGroup.isEmpty()) {
      groups->AddString(storedGroup);
      groups->SelectKey(storedGroup);
    }
    OnSelchangeListgroups();
    // An element without a structure of the list (a new one, a free
    // entry) shows the free entry, not the structure shown before; a
    // structure the catalogue has not in that group is shown as stored
    // and keeps the element's stored layers.
    auto* structures = Control<CZelComboBox>(307);
    const QString storedStructure = QString::fromStdString(structure);
    const QString free = LoadString(61478);
    bool storedOnly = false;
    if (!structures->SelectKey(storedStructure)) {
      storedOnly = !storedStructure.isEmpty() && storedStructure != free;
      if (storedOnly) {
        structures->AddItem(storedStructure, storedStructure);
        structures->SelectKey(storedStructure);
      } else {
        structures->SelectKey(free);
      }
    }
    if (!storedOnly) OnSelchangeListstructures();
    // The pages the structure choice makes are what choosing a structure
    // (or the free entry) again would put back: stored layers that differ
    // from them are the user's work, and replacing them asks first
    // (QueryReplaceLayers), as an edit made since does. A structure shown
    // as stored puts nothing back: replacing its layers always asks.
    const std::string structurePages = storedOnly ? std::string() : pagesMade_;
    CreatePagesFromLayerSet(Need(set.get()));
    pagesMade_ = structurePages;
    du_ = du;
    SetUValue(rating);
    SetSoundReduction(rw);
    SetFireClass(fire);
    diffusion_ = diffusion;
    storedDiffusion_ = diffusion;
  } catch (...) {
    Log(3, "CVokFormMainDlg::SetCurrentValues - error getting configuration");
  }
}

// ---------------------------------------------------------------- results

std::string CVokFormMainDlg::UseCode() {
  try {
    std::string code;
    return context_.document->GetCodeUseType(code) ? code : "FGT82";
  } catch (...) {
    return "FGT82";
  }
}

void CVokFormMainDlg::Recalculate() {
  Guarded("CVokFormMainDlg::Recalculate", [&] {
    const std::vector<ILayerPage*> pages = PagesOf(*layerTabs_);
    if (shown_.empty()) {
      // No element shown (a row only selected, an empty list): no figure
      // and no reason of an element, the view empty.
      ClearUValue();
      SetMoisture(0, 0);
      SetCorner({});
      host_->SetPlaceholderText(QString());
      return;
    }
    if (context_.document->GetCurCfg().empty()) {
      DrawElementView();
      return;
    }
    // An element without pages has no layers: the check says so.
    const double u = pages.empty() ? 0.0 : CalculateUValue(pages, Element(), true, this);
    const UValueCheck check = CheckPages(pages);
    if (check.Computable())
      SetUValue(u);
    else
      SetNoUValue(check);
    ShowUValueInList(ElementU{check, u});
    RefreshMode();
    DrawElementView();
  });
}

void CVokFormMainDlg::SetUValue(double u) {
  noU_.clear();
  noUBrief_.clear();
  auto* field = Control<CBlinkStatic>(1004);
  QColor colour;
  const ElementInput in = Element();
  if (!JudgeUValue(u, context_.Country(), UseCode(), in, colour, this)) return;
  u_ = std::round(u * 1000.0) / 1000.0;
  field->setText(UValueText(u));
  field->setToolTip(UValueTip(in));
  field->SetBkColor(colour);
}

void CVokFormMainDlg::ClearUValue() {
  // No element: no figure at all.
  u_ = 0;
  noU_.clear();
  noUBrief_.clear();
  auto* field = Control<CBlinkStatic>(1004);
  field->setText(QString());
  field->setToolTip(QString());
  field->SetBkColor(NeutralColour());
}

void CVokFormMainDlg::SetNoUValue(const UValueCheck& check) {
  // No U-value: none is judged, and "Speichern" stores none.
  u_ = 0;
  noU_ = check.Reason();
  noUBrief_ = check.Brief();
  auto* field = Control<CBlinkStatic>(1004);
  field->setText(NoUValueText(check));
  field->setToolTip(QString::fromStdString(check.Reason()));
  field->SetBkColor(NeutralColour());
}

void CVokFormMainDlg::SetMoisture(short state, double condensate) {
  condensate_ = condensate;
  auto* field = Control<CBlinkStatic>(1012);
  if (ShowNoMoistureVerdict(*field, noU_, noUBrief_, Element().usage)) {
    // No U-value, or both sides heated: no figure nor verdict, the field
    // says why ("..." says it whole).
    condensate_ = 0;
    for (int id : {1038, 1028}) Control<QWidget>(id)->setEnabled(true);
    return;
  }
  // The least favourable section named; the tip gives every section's
  // figures and the climate assumed.
  ShowMoistureVerdict(*field, state, condensate, verdicts_, ClimateAssumed() ? AssumedClimateText(diffusion_) : "");
  for (int id : {1038, 1028}) Control<QWidget>(id)->setEnabled(state != 0);
}

void CVokFormMainDlg::SetCorner(const CornerResult& corner) {
  corner_ = corner;
  auto* field = Control<CBlinkStatic>(1013);
  const bool shown = !shown_.empty();
  if (shown && ShowNoMoistureVerdict(*field, noU_, noUBrief_, Element().usage)) {
    // No U-value, or both sides heated: no corner figure, the field says
    // why ("..." says it whole).
    corner_ = CornerResult{};
    for (int id : {1039, 1029}) Control<QWidget>(id)->setEnabled(true);
    return;
  }
  ShowCornerVerdict(*field, corner, verdicts_);
  for (int id : {1039, 1029}) Control<QWidget>(id)->setEnabled(corner.valid);
}

void CVokFormMainDlg::OnCornerDetails() {
  Guarded("CVokFormMainDlg::OnCornerDetails", [&] {
    if (ToldWhyNotJudged()) return;
    hmqt::ShowMessage(this, LoadString(57344).toStdString(), CornerDetails(corner_, verdicts_),
                      QMessageBox::Information);
  });
}

void CVokFormMainDlg::SetSoundReduction(double rw) {
  rw_ = rw;
  Control<QLabel>(1009)->setText(rw != 0 ? Fixed2(rw) + " dB" : QString());
  for (int id : {1009, 1026, 1017}) Control<QWidget>(id)->setEnabled(rw != 0);
}

void CVokFormMainDlg::SetFireClass(const std::string& fireClass) {
  fireClass_ = fireClass;
  Control<QLabel>(1010)->setText(QString::fromStdString(fireClass));
  for (int id : {1010, 1027, 1018}) Control<QWidget>(id)->setEnabled(!fireClass.empty());
}

void CVokFormMainDlg::OnUValueDetails() {
  Guarded("CVokFormMainDlg::OnUValueDetails", [&] {
    if (shown_.empty()) return;
    if (!noU_.empty()) {
      hmqt::ShowMessage(this, LoadString(57344).toStdString(), NoUValueSentence(noU_), QMessageBox::Information);
      return;
    }
    const ElementInput in = Element();
    CCalc6946 calc(HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
    AddSections(calc, PagesOf(*layerTabs_), &in);
    // With the unheated space's Ru, as the field's U (its dU below).
    calc.calcUValue(in.ru);
    // The dialog opens on the basis the field judges by; "Bestand" stays
    // to be read where that is the basis.
    const bool existing = !merulin::NewBuildingBasis(UseCode());
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(
        context_.Country(), existing ? 1 : 0, 1, in.name, in.usage != nullptr ? in.usage->name : "", &calc, this);
    if (!dlg) {
      hmqt::ShowMessage(this, LoadString(57344).toStdString(), LoadString(61566).toStdString(),
                        QMessageBox::Information);
      return;
    }
    dlg->SetBuild(in.build);
    dlg->SetUsageNote(in.usageNote);
    dlg->SetCorrection(in.du);
    hmqt::CurrentRunners().execDialog(*dlg);
  });
}

bool CVokFormMainDlg::ToldWhyNotJudged() {
  const std::string why = !noU_.empty() ? NoUValueSentence(noU_) : NotJudgedSentence(Element().usage);
  if (why.empty()) return false;
  hmqt::ShowMessage(this, LoadString(57344).toStdString(), why, QMessageBox::Information);
  return true;
}

void CVokFormMainDlg::OnMoistureDetails() {
  Guarded("CVokFormMainDlg::OnMoistureDetails", [&] {
    if (ToldWhyNotJudged() || !host_->Lamello()) return;
    std::string text;
    if (const SectionVerdict* worst = verdicts_.Moisture()) {
      // The least favourable section's verdict, whichever tab is open.
      text = worst->moistureText;
      if (verdicts_.Named()) text = "Ungünstigster Bereich: „" + worst->name + "“.\n" + text + "\n\n" + MoistureSections(verdicts_);
    } else {
      host_->Lamello()->AddRef();  // the document releases the reference it gets
      text = context_.document->GetAnalyseText(host_->Lamello());
    }
    // The climate of a roof's evaporation period is said with its verdict.
    if (RoofAgainstOutsideAir(Element().usage, kind_)) text += std::string("\n\n") + kRoofEvaporationNote;
    if (ClimateAssumed()) text += "\n\n" + AssumedClimateText(diffusion_);
    text += "\n\n" + GlaserConditionsText();
    CMoistureInfoDlg dlg(QString::fromStdString(text), this);
    hmqt::CurrentRunners().execDialog(dlg);
  });
}

void CVokFormMainDlg::OnExtended() {
  Guarded("CVokFormMainDlg::OnExtended", [&] {
    const ElementInput in = Element();
    CCalc6946 calc(HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
    AddSections(calc, PagesOf(*layerTabs_), nullptr);
    CExtendedSettingsDlg dlg(rsi_, rse_, ru_, du_, &calc, mode_ != 2, this);
    // The pages' own check: without a U-value the dialog gives the reason.
    if (const UValueCheck check = CheckPages(PagesOf(*layerTabs_)); !check.Computable()) dlg.noU = check.Reason();
    if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
    rsi_ = dlg.m_dRsi;
    rse_ = dlg.m_dRse;
    ru_ = dlg.m_dRu;
    du_ = dlg.m_dU;
    insideFlat_ = dlg.m_bInsideFlat;
    Recalculate();
  });
}

void CVokFormMainDlg::OnNewStructure(bool copy) {
  Guarded("CVokFormMainDlg::OnNewStructure", [&] {
    if (ILayerPage* page = NewStructure(*layerTabs_, *this, copy, this)) {
      page->Widget()->installEventFilter(this);
      PlacePages();
    }
  });
}

void CVokFormMainDlg::OnDeleteStructure() {
  Guarded("CVokFormMainDlg::OnDeleteStructure", [&] {
    if (DeleteStructure(*layerTabs_, this)) OnLayersChanged(true);
  });
}

void CVokFormMainDlg::UpdateTable(const CXTabCtrl& source) {
  if (mode_ != 2) return;
  try {
    DeletePages();
    const LayerPageMakers& makers = InstalledLayerPages();
    for (ILayerPage* page : PagesOf(source))
      if (makers.copy) AddPage(makers.copy(*this, *page, true, layerTabs_), page->GetLayerName());
    layerTabs_->SelectTab(0);
    Control<QWidget>(942)->setEnabled(false);
    PlacePages();
    Recalculate();
  } catch (...) {
    Log(3, "CVokFormMainDlg::UpdateTable - unexpected error");
  }
}

void CVokFormMainDlg::OnLayersChanged(bool recalculate) {
  if (mode_ == 2) Control<QWidget>(942)->setEnabled(layerTabs_->GetCurSel() > 0);
  if (recalculate) Recalculate();
}

physics::CCalc6946::HeatFlow CVokFormMainDlg::GetHeatFlow() { return HeatFlowOf(Element().usage); }

IZelBuildingCfg* CVokFormMainDlg::GetBuildingCfg() { return context_.document->GetBuildingCfg(); }

void CVokFormMainDlg::ClearMainLayers(CWallstructureLayerDlg* page) { ClearOtherMainLayers(*layerTabs_, page); }

// ---------------------------------------------------------------- element commands

void CVokFormMainDlg::OnNewElement() {
  CVokDoc& doc = *context_.document;
  com::ComPtr<IZelBuildingCfg> building;
  building.Attach(doc.GetBuildingCfg());
  NewElementChoice choice;
  if (!RunNewElementDialog(context_, building.get(), this, choice)) return;
  // A name taken since the dialog proposed it (by another client of the
  // model) makes nothing; the page stays as it was.
  if (!doc.NewCfg(choice.kind, choice.usage, choice.code, choice.rsi, choice.rse)) {
    if (doc.HasCfg(choice.code))
      hmqt::ShowMessage(this, LoadString(57344).toStdString(), LoadString(61477).toStdString(),
                        QMessageBox::Warning);
    return;
  }
  const int tab = choice.kind == "wall" ? 0 : choice.kind == "ceiling" ? 1 : choice.kind == "roof" ? 2 : -1;
  if (tab >= 0) listTabs_->SelectTab(tab);
  if (CTabKatalogDlg* list = SelectedList()) list->SetSelectedConfig(choice.code);
  mode_ = 2;
  ShowElement(doc.GetCurCfg(), 2);
  SetMode(2);
}

void CVokFormMainDlg::OnCopyElement() {
  CTabKatalogDlg* list = SelectedList();
  const std::string selected = list ? list->GetSelectedCfg() : std::string();
  if (selected.empty()) return;
  CVokDoc& doc = *context_.document;
  const std::string copy = doc.CopyCfg(selected);
  if (list && !copy.empty()) list->SetSelectedConfig(copy);
  mode_ = 2;
  ShowElement(doc.GetCurCfg(), 2);
  SetMode(2);
}

void CVokFormMainDlg::OnDeleteElement() {
  if (hmqt::AskQuestion(this, LoadString(57344).toStdString(), LoadString(61475).toStdString(),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  CTabKatalogDlg* list = SelectedList();
  if (list) context_.document->DeleteCfg(list->GetSelectedCfg());
  ShowElement("", 0);
  SetMode(0);
}

void CVokFormMainDlg::OnEditSave() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Guarded("CVokFormMainDlg::OnEditSave", [&] {
    if (mode_ == 2) {
      CVokDoc::CfgValues values;
      QString group, structure;
      Control<CZelComboBox>(310)->GetCurKey(group);
      Control<CZelComboBox>(307)->GetCurKey(structure);
      values.uValue = u_;
      values.dU = du_;
      values.rw = rw_;
      values.fireClass = fireClass_;
      values.group = group.toStdString();
      values.structure = structure.toStdString();
      values.description = Control<QLineEdit>(594)->text().toStdString();
      values.diffusionSettings = diffusion_;
      values.rsi = rsi_;
      values.rse = rse_;
      values.ru = ru_;
      values.insideFlat = insideFlat_;
      std::vector<ILayerPageStore*> stores;
      for (ILayerPage* page : PagesOf(*layerTabs_)) stores.push_back(page);
      // Layers or shares a user could not have typed ("+" leaves a
      // thickness and λ of 0, "Neuer Aufbau" a share of 0) are not stored:
      // the edit stays open until they are filled in.
      if (const UValueCheck check = CheckPages(PagesOf(*layerTabs_)); check.RefusesStore()) {
        hmqt::ShowMessage(this, LoadString(57344).toStdString(), RefusedStoreText(check), QMessageBox::Warning);
        return;
      }
      // Nor a row with a λ, µ or ρ no material may have: "+" leaves µ and ρ
      // 0 once d and λ are typed, and so does a free material name.
      if (const LayerValuesCheck layerValues = CheckLayerValues(PagesOf(*layerTabs_)); layerValues.Refuses()) {
        hmqt::ShowMessage(this, LoadString(57344).toStdString(), layerValues.RefusedStoreText(),
                          QMessageBox::Warning);
        return;
      }
      if (!context_.document->SaveCurCfg(stores, values)) {
        // Nothing was stored: the edit stays open with its pages.
        hmqt::ShowMessage(this, LoadString(57344).toStdString(), LoadString(61620).toStdString(),
                          QMessageBox::Warning);
        return;
      }
      mode_ = 1;
    } else {
      mode_ = 2;
    }
    CTabKatalogDlg* list = SelectedList();
    ShowElement(list ? list->GetSelectedCfg() : std::string(), mode_);
    SetMode(mode_);
  });
  QApplication::restoreOverrideCursor();
}

void CVokFormMainDlg::OnShowCancel() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Guarded("CVokFormMainDlg::OnShowCancel", [&] {
    mode_ = 1;
    CTabKatalogDlg* list = SelectedList();
    ShowElement(list ? list->GetSelectedCfg() : std::string(), 1);
    SetMode(1);
  });
  QApplication::restoreOverrideCursor();
}

bool CVokFormMainDlg::QueryLeaveElement(std::string* dropped) {
  if (mode_ != 2) return true;
  // Nothing to store or drop: the edit ends as "Abbrechen" ends it.
  if (!ElementEdited()) {
    OnShowCancel();
    return mode_ != 2;
  }
  const auto answer = hmqt::AskQuestion(this, LoadString(57344).toStdString(), "Bauteil speichern?",
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) {
    OnEditSave();  // a refused store keeps mode 2
  } else if (answer == QMessageBox::No) {
    if (dropped) *dropped = name_;
    OnShowCancel();
  }
  return mode_ != 2;
}

std::string CVokFormMainDlg::EditedState() const {
  QString group, structure;
  Control<CZelComboBox>(310)->GetCurKey(group);
  Control<CZelComboBox>(307)->GetCurKey(structure);
  const auto number = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
  const char mark = '\x1f';
  return PagesContent(*layerTabs_) + mark + group.toStdString() + mark + structure.toStdString() + mark +
         Control<QLineEdit>(594)->text().toStdString() + mark + number(rsi_) + mark + number(rse_) + mark +
         number(ru_) + mark + number(du_) + mark + std::to_string(insideFlat_) + mark + number(rw_) + mark +
         fireClass_ + mark + diffusion_;
}

bool CVokFormMainDlg::ElementEdited() const { return mode_ == 2 && EditedState() != editBegun_; }

bool CVokFormMainDlg::OnChooseElement(CTabKatalogDlg& list, const std::string& chosen) {
  if (!QueryLeaveElement()) return false;
  // The store refilled the lists and showed the stored element: the chosen
  // row is selected again, which makes it current, and shown.
  if (list.GetSelectedCfg() != chosen) list.SetSelectedConfig(chosen);
  if (shown_ != chosen || mode_ != 1) ShowElement(chosen, 1);
  return true;
}

void CVokFormMainDlg::OnChooseTemplate(int id) {
  const QString group = groupShown_, structure = structureShown_;
  askBeforeReplacing_ = true;
  replaceRefused_ = false;
  struct Done {
    bool& asking;
    ~Done() { asking = false; }
  } done{askBeforeReplacing_};
  if (id == 310)
    OnSelchangeListgroups();
  else
    OnSelchangeListstructures();
  if (replaceRefused_) {
    // The pages stay: the lists show what they were made from.
    auto* groups = Control<CZelComboBox>(310);
    auto* structures = Control<CZelComboBox>(307);
    if (id == 310) {
      groups->SelectKey(group);
      // The free entry selected for the other group is kept by the refill
      // and then replaced by the structure shown before.
      OnUpdateListstructures(group.toStdString());
    }
    structures->SelectKey(structure);
  }
  RememberChoices();
  RefreshMode();
}

bool CVokFormMainDlg::QueryReplaceLayers() {
  if (mode_ != 2 || !LayersEdited()) return true;
  return hmqt::AskQuestion(this, LoadString(57344).toStdString(),
                           "Die bearbeiteten Schichten werden durch die des gewählten Aufbaus ersetzt, Ihre "
                           "Änderungen an den Schichten gehen dabei verloren. Schichten ersetzen?",
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool CVokFormMainDlg::LayersEdited() const {
  // Pages without a layer hold nothing to lose (a new element, whose empty
  // layer set may carry another caption than the free entry's page).
  bool anyLayer = false;
  for (ILayerPage* page : PagesOf(*layerTabs_)) anyLayer = anyLayer || page->GetLayerCount() > 0;
  return anyLayer && PagesContent(*layerTabs_) != pagesMade_;
}

void CVokFormMainDlg::RememberPages() { pagesMade_ = PagesContent(*layerTabs_); }

void CVokFormMainDlg::RememberChoices() {
  if (!Control<CZelComboBox>(310)->GetCurKey(groupShown_)) groupShown_.clear();
  if (!Control<CZelComboBox>(307)->GetCurKey(structureShown_)) structureShown_.clear();
}

void CVokFormMainDlg::ShowUValueInList(const ElementU& u) {
  if (shown_.empty() || shown_ != context_.document->GetCurCfg()) return;
  const std::string text = UValueCellText(u).toStdString();
  for (int i = 0; i < listTabs_->GetItemCount(); ++i)
    if (CTabKatalogDlg* list = List(i)) list->ShowUValue(shown_, text);
}

void CVokFormMainDlg::ShowModelUValueInList(const std::string& name) {
  com::ComPtr<IDispatch> element;
  element.Attach(context_.document->GetElementPtr(name));
  if (!element) return;
  const std::optional<ElementU> u = ElementUValue(element.get());
  if (!u) return;
  const std::string text = UValueCellText(*u).toStdString();
  for (int i = 0; i < listTabs_->GetItemCount(); ++i)
    if (CTabKatalogDlg* list = List(i)) list->ShowUValue(name, text);
}

void CVokFormMainDlg::OnChangeDescription() {
  if (mode_ != 2) return;
  Control<QGroupBox>(1024)->setTitle(QString::fromUtf8("In Bearbeitung: ") +
                                     hmqt::ShownAsTyped(QString::fromStdString(name_) + " - " +
                                                        Control<QLineEdit>(594)->text()));
  RefreshMode();
}

// ---------------------------------------------------------------- element view

void CVokFormMainDlg::OnViewMenu() {
  const int kind = ViewKindOfCommand(Control<CDropMenuButton>(1003)->ShowMenu(kViewMenu));
  if (kind) SetView(kind);
  AppProfile().SetDword("VokView", "ViewType", static_cast<std::uint32_t>(viewKind_));
}

void CVokFormMainDlg::SetView(int kind) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Guarded("CVokFormMainDlg::SetView", [&] {
    host_->Release();
    viewKind_ = static_cast<short>(kind);
    viewShown_ = true;
    Control<QPushButton>(1003)->setText(ViewButtonText(kind));
    bool made = false;
    if (kind >= 1 && kind <= 4) {
      made = host_->Create(kind, "CVokFormMainDlg::SetView");
      if (made && kind == 4) LoadTextures(host_->Stereon(), context_.document->Textures());
    }
    for (int id : {1521, 1522, 1523, 1524}) Control<QWidget>(id)->setEnabled(kind == 4 && made);
    for (int id : {994, 936, 937}) Control<QWidget>(id)->setEnabled(kind <= 4 && made);
    Control<QWidget>(944)->setEnabled(kind <= 3 && made);
    host_->ShowPlaceholder(kind >= 5 || !made);
    DrawElementView();
    if (kind == 4 && made) OnCamera(Camera::CrossSection);
  });
  QApplication::restoreOverrideCursor();
}

void CVokFormMainDlg::ResetView() {
  host_->Release();
  viewKind_ = 1;
  viewShown_ = false;
  Control<QPushButton>(1003)->setText(ViewButtonText(0));
  for (int id : {1521, 1522, 1523, 1524, 994, 936, 937, 944}) Control<QWidget>(id)->setEnabled(false);
  // No element: the view is empty, without the text of the one shown before.
  host_->SetPlaceholderText(QString());
  host_->ShowPlaceholder(true);
  ShowClimateAssumed();
}

void CVokFormMainDlg::DrawElementView() {
  if (shown_.empty() || !viewShown_) return;
  Guarded("CVokFormMainDlg::DrawElementView", [&] {
    PageDrawing drawing;
    drawing.kind = kind_;
    drawing.usage = Element().usage;
    drawing.rsi = rsi_;
    drawing.rse = rse_;
    drawing.insideFlat = insideFlat_;
    drawing.diffusionSettings = diffusion_;
    drawing.viewType = viewKind_;
    if (!noU_.empty()) drawing.noU = NoUValueSentence(noU_);
    short state = 0;
    double condensate = 0;
    const bool drawn = DrawPages(*host_, *layerTabs_, drawing, context_.document->Textures(), state, condensate);
    // Without a U-value no picture of the diagram goes out either.
    for (int id : {994, 936, 937}) Control<QWidget>(id)->setEnabled(PictureMayGoOut(*host_, drawing));
    // The diagram draws the open tab's section: named where there are
    // several, as the verdicts beside it name theirs.
    const std::vector<ILayerPage*> pages = PagesOf(*layerTabs_);
    const int selected = layerTabs_->GetCurSel();
    drawnSection_ = drawn && viewKind_ <= 3 && pages.size() > 1 && selected >= 0 &&
                            selected < static_cast<int>(pages.size())
                        ? QString::fromUtf8("Dargestellter Bereich: „%1“")
                              .arg(QString::fromStdString(SectionCalled(pages[selected]->GetLayerName(), selected == 0)))
                        : QString();
    ShowClimateAssumed();
    // The verdicts are the element's, whatever the view draws: a view
    // without the wall diagram (3D, sound, fire) judges the sections on
    // controls of their own, as every view does.
    const bool judged = drawn || (noU_.empty() && merulin::MoistureNotJudged(drawing.usage) == nullptr &&
                                  !SectionsOfPages(PagesOf(*layerTabs_)).empty() && !host_->Lamello());
    if (viewKind_ == 5) host_->SetPlaceholderText(SoundText(rw_));
    if (viewKind_ == 6) host_->SetPlaceholderText(FireText(fireClass_));
    if (judged) {
      // Every section is judged, whichever tab is open; the Glaser checks
      // at once.
      JudgeElement(false, state, condensate);
      // The corner is relaxed once the drawings of this round are done
      // (a relaxation takes a while): until then the field shows none.
      SetCorner({});
      if (!cornerQueued_ && DiagramWithheld(viewKind_, drawing.noU, drawing.usage).empty()) {
        cornerQueued_ = true;
        QTimer::singleShot(0, this, [this] {
          cornerQueued_ = false;
          Guarded("CVokFormMainDlg::ReadCorner", [&] {
            if (!shown_.empty() && viewShown_) JudgeElement(true, 0, 0);
          });
        });
      }
      return;
    }
    verdicts_ = {};
    // An empty page has no moisture result.
    SetMoisture(0, 0);
    SetCorner({});
  });
}

void CVokFormMainDlg::JudgeElement(bool withCorner, short drawnState, double drawnCondensate) {
  const JudgeInput input{rsi_, rse_, Element().usage, diffusion_, RoofAgainstOutsideAir(Element().usage, kind_)};
  verdicts_ = JudgeSections(SectionsOfPages(PagesOf(*layerTabs_)), input, withCorner);
  if (const SectionVerdict* worst = verdicts_.Moisture())
    SetMoisture(worst->moistureState, worst->condensate);
  else if (!withCorner)
    SetMoisture(drawnState, drawnCondensate);
  if (!withCorner) return;
  // Without a control of its own to judge with, the drawn section's corner.
  if (const SectionVerdict* worst = verdicts_.Corner())
    SetCorner(worst->corner);
  else if (IDispatch* lamello = host_->Lamello())
    SetCorner(ReadCorner(lamello));
  else
    SetCorner({});
}

bool CVokFormMainDlg::ClimateAssumed() const {
  return mode_ == 1 && !shown_.empty() && !SameClimate(diffusion_, storedDiffusion_);
}

void CVokFormMainDlg::ShowClimateAssumed() {
  const bool assumed = ClimateAssumed();
  if (shown_.empty() || !viewShown_) drawnSection_.clear();
  QStringList said;
  if (!drawnSection_.isEmpty()) said << drawnSection_;
  if (assumed) said << QString::fromStdString(AssumedClimateText(diffusion_));
  const bool marked = !said.isEmpty();
  auto* mark = Control<QLabel>(1530);
  mark->setText(said.join(QString::fromUtf8(" · ")));
  mark->setToolTip(mark->text());
  // Yellow for an assumption; the section's name alone is no warning.
  mark->setStyleSheet(QString("QLabel { background: %1; color: black; padding: 1px 3px; }")
                          .arg(assumed ? "#ffff99" : "#f4f4f4"));
  Control<QLabel>(1028)->setText(QString::fromUtf8(assumed ? "Feuchteschutz (Annahme):" : "Feuchteschutz:"));
  if (mark->isVisibleTo(this) == marked) return;
  mark->setVisible(marked);
  // The drawing gives the mark room below it.
  guikit::LayoutEdges view;
  if (layout_.GetInitialRect(1006, view)) {
    view.bottom = marked ? kAssumedTop - 4 : kViewBottom;
    layout_.SetInitialRect(1006, view);
    layout_.Apply();
    host_->Place();
  }
}

void CVokFormMainDlg::OnCamera(Camera camera) {
  Guarded("CVokFormMainDlg::OnCamera", [&] { SendCamera(host_->Stereon(), kind_, camera, this); });
}

void CVokFormMainDlg::OnBoundaryConditions() {
  Guarded("CVokFormMainDlg::OnBoundaryConditions", [&] {
    QString text = QString::fromStdString(diffusion_);
    CDiagramConditionsDlg dlg(viewKind_ == 3, &text, nullptr, nullptr, this);
    if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
    diffusion_ = text.toStdString();
    DrawElementView();
  });
}

void CVokFormMainDlg::OnZoom() {
  Guarded("CVokFormMainDlg::OnZoom", [&] {
    CZoomDlg::Source source;
    source.document = context_.document;
    source.country = context_.Country();
    source.useCode = UseCode();
    source.element = Element();
    source.kind = kind_;
    source.fireClass = fireClass_;
    source.rw = rw_;
    source.editMode = mode_ == 2;
    source.diffusionSettings = diffusion_;
    source.viewType = viewKind_;
    source.pages = layerTabs_;
    source.programFolder = context_.programFolder;
    CZoomDlg dlg(source, this);
    if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
    diffusion_ = dlg.Conditions();
    if (mode_ == 2) UpdateTable(*dlg.Tabs());
    else DrawElementView();
  });
}

void CVokFormMainDlg::OnSaveBitmap() {
  Guarded("CVokFormMainDlg::OnSaveBitmap", [&] { host_->SaveBitmap(); });
}

void CVokFormMainDlg::OnCopyToClipboard() {
  Guarded("CVokFormMainDlg::OnCopyToClipboard", [&] { host_->CopyToClipboard(); });
}

void CVokFormMainDlg::OnPrint() {
  Guarded("CVokFormMainDlg::OnPrint", [&] { host_->Print(); });
}

void CVokFormMainDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_.Apply();
  host_->Place();
  PlacePages();
}

}  // namespace merulin
