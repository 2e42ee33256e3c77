/*
 * Edits the temperatures, humidities and durations of a condensation and an evaporation period,
 * which are stored together as one text of ten fields. OnInitDialog fills the controls with
 * standard values and lays the stored text over them; accept composes a new text and writes it to
 * the settings string and to up to two configurations. Controls are found by numeric object names,
 * so the ids in the constructor, in kListIds and in the handlers have to match. changed_ records
 * whether a configuration's text differed from the new one.
 */
#include "layers/CDiagramConditionsDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "com/Bstr.h"
#include "corelet/CMonitor.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "layers/DialogSupport.h"
#include "layers/DiffusionSettings.h"
#include "quadrel.h"

using guikit::CPatternEdit;
using guikit::CResizeDialog;
using guikit::CZelComboBox;

using merulin::DiffusionSettings;

namespace {

// The text's field (0-based) of each list, in the order of kListIds.
constexpr int kListField[8] = {0, 1, 2, 3, 5, 6, 7, 8};

// The DiffusionSettings of a configuration: wall, slab floor, roof, the
// first interface the configuration answers. get/put over that interface.
template <class I>
bool GetSettingsAs(IUnknown* cfg, std::string& text) {
  // False means only that the object does not offer this interface, so the next one can be tried.
  // A getter that fails on a matching interface throws instead, which ends the search.
  com::ComPtr<I> as;
  if (cfg->QueryInterface(I::iid, reinterpret_cast<void**>(as.GetAddressOf())) != S_OK || !as) return false;
  com::Bstr value;
  const HRESULT hr = as->get_DiffusionSettings(&value);
  if (FAILED(hr)) throw merulin::ModelError(hr);
  text = value.str();
  return true;
}
template <class I>
bool PutSettingsAs(IUnknown* cfg, const std::string& text) {
  com::ComPtr<I> as;
  if (cfg->QueryInterface(I::iid, reinterpret_cast<void**>(as.GetAddressOf())) != S_OK || !as) return false;
  as->put_DiffusionSettings(com::Bstr(text));
  return true;
}
// The chain stops at the first interface that answers. If none does, the result is false and text
// keeps its old content.
bool GetSettings(IUnknown* cfg, std::string& text) {
  return GetSettingsAs<IZelWallCfg>(cfg, text) || GetSettingsAs<IZelSlabFloorCfg>(cfg, text) ||
         GetSettingsAs<IZelRoofCfg>(cfg, text);
}
// Tries the interfaces in the same order as GetSettings, so reading and writing go through the
// same one.
void PutSettings(IUnknown* cfg, const std::string& text) {
  PutSettingsAs<IZelWallCfg>(cfg, text) || PutSettingsAs<IZelSlabFloorCfg>(cfg, text) ||
      PutSettingsAs<IZelRoofCfg>(cfg, text);
}

// A part that is a number as a whole ("21.5" yes, "abc" or "21x" no);
// from_chars reads the C locale's form whatever the process locale is.
bool WholeNumber(const std::string& part, double& value) {
  // Comparing with the end rejects trailing characters, and an empty part fails in from_chars
  // itself. The isfinite test is needed because from_chars also accepts "inf" and "nan".
  const char* end = part.data() + part.size();
  const auto [at, error] = std::from_chars(part.data(), end, value);
  return error == std::errc() && at == end && std::isfinite(value);
}

}  // namespace

// settings may be null. Otherwise it is not owned and must outlive the dialog, because accept
// writes through it.
CDiagramConditionsDlg::CDiagramConditionsDlg(bool temperatureOnly, QString* settings, IUnknown* first,
                                             IUnknown* second, QWidget* parent)
    : CResizeDialog(1154, parent), temperatureOnly_(temperatureOnly), settings_(settings) {
  first_ = first;
  second_ = second;
  setWindowTitle("Randbedingungen");
  auto* periods = new QHBoxLayout;
  // One group per period: warm and cold side of temperature and humidity,
  // the duration, the standard button.
  struct Period {
    const char* title;
    int lists[4];  // temperature warm, cold; humidity warm, cold
    int duration;
    const char* durationLabel;
    int standardButton;
  };
  const Period table[2] = {
      {"Randbedingungen der Tauperiode", {1266, 1265, 1269, 1268}, kCondensationDuration, "Dauer der Tauperiode:", 970},
      {"Randbedingungen der Verdunstungsperiode", {1273, 1271, 1277, 1275}, kEvaporationDuration,
       "Dauer der Verdunstungsperiode:", 974}};
  for (const Period& p : table) {
    auto* group = new QGroupBox(p.title, this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Warmseite", group), 0, 1);
    grid->addWidget(new QLabel("Kaltseite", group), 0, 2);
    grid->addWidget(new QLabel("Lufttemperatur", group), 1, 0);
    grid->addWidget(new QLabel("Relative Feuchte", group), 2, 0);
    grid->addWidget(new QLabel("°C", group), 1, 3);
    grid->addWidget(new QLabel("%", group), 2, 3);
    for (int i = 0; i < 4; ++i) {
      auto* list = new CZelComboBox(group);
      list->setObjectName(QString::number(p.lists[i]));
      list->setMinimumWidth(80);
      // Index i runs through the ids row by row: i = 2 gives row 2, column 1, the warm side's
      // humidity.
      grid->addWidget(list, 1 + i / 2, 1 + i % 2);
    }
    grid->addWidget(new QLabel(p.durationLabel, group), 3, 0);
    auto* duration = new CPatternEdit(group);
    duration->setObjectName(QString::number(p.duration));
    grid->addWidget(duration, 3, 1);
    grid->addWidget(new QLabel("Stunden", group), 3, 2);
    auto* standard = new QPushButton("Normbedingungen", group);
    standard->setObjectName(QString::number(p.standardButton));
    grid->addWidget(standard, 4, 0, 1, 4, Qt::AlignRight);
    periods->addWidget(group);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(periods);
  layout->addWidget(merulin::OkCancelButtons(this));
  // The buttons are looked up by name, so this has to follow the loop that creates them.
  connect(findChild<QPushButton*>("970"), &QPushButton::clicked, this, [this] { OnNormCondensation(); });
  connect(findChild<QPushButton*>("974"), &QPushButton::clicked, this, [this] { OnNormEvaporation(); });
}

CDiagramConditionsDlg::~CDiagramConditionsDlg() = default;

// findChild searches nested children too, which is how it reaches the lists inside the group
// boxes.
CZelComboBox* CDiagramConditionsDlg::List(int id) const { return findChild<CZelComboBox*>(QString::number(id)); }
CPatternEdit* CDiagramConditionsDlg::Duration(int id) const {
  return findChild<CPatternEdit*>(QString::number(id));
}

// The keys must have the exact text form of the list entries, two decimals included. The duration
// is in hours: 1440 are 60 days.
void CDiagramConditionsDlg::OnNormCondensation() {
  List(1266)->SelectKey("20.00");
  List(1265)->SelectKey("-10.00");
  List(1269)->SelectKey("50.00");
  List(1268)->SelectKey("80.00");
  Duration(kCondensationDuration)->SetInt(1440);
}

// Warm and cold side get equal values in this period. 2160 hours are 90 days.
void CDiagramConditionsDlg::OnNormEvaporation() {
  List(1273)->SelectKey("12.00");
  List(1271)->SelectKey("12.00");
  List(1277)->SelectKey("70.00");
  List(1275)->SelectKey("70.00");
  Duration(kEvaporationDuration)->SetInt(2160);
}

// The settings string takes precedence, even when it is empty; the first configuration is read
// only without one. The second configuration is never a source, though accept writes to it.
std::string CDiagramConditionsDlg::ReadStoredText() {
  if (settings_ != nullptr) return settings_->toStdString();
  std::string text;
  if (first_) GetSettings(first_.get(), text);
  return text;
}

void CDiagramConditionsDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  for (int i = 0; i < 8; ++i) {
    CZelComboBox* list = List(kListIds[i]);
    list->ResetContent();
    // kListField skips the durations, which are fields 4 and 9 of the text: list 4 takes its
    // entries from field 5.
    for (const std::string& entry : DiffusionSettings::listEntries(kListField[i]))
      list->AddString(QString::fromStdString(entry));
  }
  for (int id : {kCondensationDuration, kEvaporationDuration}) {
    Duration(id)->SetType(1);
    Duration(id)->SetIntRange(0, 5000);
  }
  // The standard values come first, so every field without a usable stored value still has one.
  OnNormCondensation();
  OnNormEvaporation();
  try {
    const std::string text = ReadStoredText();
    const std::vector<std::string> parts = DiffusionSettings::split(text);
    // A text with any other number of fields is ignored as a whole, since its positions could not
    // be relied on.
    if (!text.empty() && parts.size() == 10) {
      for (int i = 0; i < 8; ++i) {
        CZelComboBox* list = List(kListIds[i]);
        const QString part = QString::fromStdString(parts[kListField[i]]);
        if (list->SelectKey(part)) continue;
        // Not an entry: shown as an extra entry, so OK keeps the value.
        double value = 0;
        // A part that is not a number is skipped, and the list keeps its standard value.
        if (!WholeNumber(parts[kListField[i]], value)) continue;
        const QString entry = QString::fromStdString(DiffusionSettings::formatReal(value));
        // The number may be an existing entry written differently, so its normal form is tried
        // before a new entry is added.
        if (!list->SelectKey(entry)) {
          list->AddString(entry);
          list->SelectKey(entry);
        }
      }
      Duration(kCondensationDuration)->SetInt(DiffusionSettings::toInteger(parts[4]));
      Duration(kEvaporationDuration)->SetInt(DiffusionSettings::toInteger(parts[9]));
    }
  } catch (...) {
    // A failure while reading does not stop the dialog from opening; it keeps the values set so
    // far.
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR,
                                      "CDiagramConditionsDlg::OnInitDialog - error getting diffusion settings");
  }
  setWindowTitle(temperatureOnly_ ? "Randbedingungen - Temperaturverlaufsdiagramm"
                                  : "Randbedingungen - Dampfdiffusionsnachweis");
  // With temperatureOnly_ just 1266 and 1265, the two temperatures of the condensation period,
  // stay open among the lists. The disabled controls keep their values, and ComposeText still
  // writes them into the text.
  for (int id : {1269, 1268, 947, 970, 1273, 1271, 1277, 1275, 962, 974})
    findChild<QWidget*>(QString::number(id))->setEnabled(!temperatureOnly_);
}

// Builds the complete text from the controls. reals follows the order of kListIds: 0 to 3 belong
// to winter, 4 to 7 to summer, while the durations are read from their own edits.
std::string CDiagramConditionsDlg::ComposeText() const {
  double reals[8];
  for (int i = 0; i < 8; ++i) {
    QString key;
    // A list without a current key counts as 0.0.
    reals[i] = List(kListIds[i])->GetCurKey(key) ? DiffusionSettings::toDouble(key.toStdString()) : 0.0;
  }
  DiffusionSettings s;
  s.insideTemperatureWinter = reals[0];
  s.outsideTemperatureWinter = reals[1];
  s.insideRelativeHumidityWinter = reals[2];
  s.outsideRelativeHumidityWinter = reals[3];
  s.durationWinter = Duration(kCondensationDuration)->GetInt();
  s.insideTemperatureSummer = reals[4];
  s.outsideTemperatureSummer = reals[5];
  s.insideRelativeHumiditySummer = reals[6];
  s.outsideRelativeHumiditySummer = reals[7];
  s.durationSummer = Duration(kEvaporationDuration)->GetInt();
  return s.format();
}

void CDiagramConditionsDlg::accept() {
  const std::string text = ComposeText();
  if (settings_ != nullptr) *settings_ = QString::fromStdString(text);
  // Only the configurations affect this flag; a new value in the settings string alone leaves it
  // false.
  changed_ = false;
  for (IUnknown* cfg : {first_.get(), second_.get()}) {
    if (cfg == nullptr) continue;
    std::string before;
    // The old text has to be read before PutSettings overwrites it. A configuration that answers
    // none of the three interfaces also counts as changed.
    if (!GetSettings(cfg, before) || before != text) changed_ = true;
    PutSettings(cfg, text);
  }
  CResizeDialog::accept();
}
