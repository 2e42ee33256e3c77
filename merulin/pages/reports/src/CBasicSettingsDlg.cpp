/*
 * Edits the user's personal data and a few application settings on the two tab pages of one modal
 * dialog. The dialog's constructor builds both pages and fills them from the profile and the
 * country callbacks; from then on the widgets alone hold the edits. Confirming runs in two phases:
 * both pages are checked without writing, then the country page is stored before the user data,
 * because the country callback can still refuse. Widgets carry numeric object names, through which
 * the user data page finds its fields again instead of keeping pointers.
 */
#include <algorithm>

#include "reports/CBasicSettingsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "layers/DialogSupport.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::LoadString;

namespace {

constexpr const char* kSection = "UserSettings";

// A refused field: its message with the program's title, the focus on it.
void Refuse(QWidget* field, const QString& text) {
  // The message is parented to the field's top-level window and not to the field.
  hmqt::ShowMessage(field->window(), LoadString(61559).toStdString(), text.toStdString(), QMessageBox::Warning);
  field->setFocus();
  // Only line edits have text to select; for other widgets the cast gives null and the focus alone
  // has to do.
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

// The labels of the user data fields, in the order of CUserDataPage::kFields.
const char* const kLabels[18] = {"Name:",       "Vorname:",  "Titel:",     "Kürzel:",          "Telefon:",
                                 "Fax:",        "E-Mail:",   "Firma:",     "Abteilung:",       "Position:",
                                 "Berater-\nnummer:", "Internet:", "Straße:", "Ort:", "",  "Bundesland:",
                                 "Land:",       "Regierungs-\nbezirk:"};

}  // namespace

// The position in this table is the index used for kLabels and for the layout in the constructor,
// so an entry inserted or moved here needs the same change in both. Load and Store go through the
// same table, which keeps the profile value and the widget id of a field together.
const CUserDataPage::Field CUserDataPage::kFields[18] = {
    {"UserName", 1011},       {"UserFirstname", 1012},   {"UserTitle", 1013},     {"UserSign", 1010},
    {"UserTelephone", 1015},  {"UserFax", 1016},         {"UserEmail", 1017},     {"UserCompany", 142},
    {"UserDepartment", 144},  {"UserJobtitle", 146},     {"UserBeraternummer", 148}, {"UserInternet", 150},
    {"UserStreet", 153},      {"UserPostalcode", 154},   {"UserCity", 155},       {"UserState", 158},
    {"UserCountry", 159},     {"UserRegierungsbezirk", 161}};

CUserDataPage::CUserDataPage(QWidget* parent) : QWidget(parent) {
  setObjectName("1509");
  QLineEdit* edits[18];
  for (int i = 0; i < 18; ++i) {
    // The name is what Load, Check and Store search for. The layouts below reparent the edits into
    // the group boxes, and findChild still reaches them because it searches descendants at every
    // depth.
    edits[i] = new QLineEdit(this);
    edits[i]->setObjectName(QString::number(kFields[i].id));
  }
  // Person on the left, company on the right, address below.
  // Label and field of each index, row by row in column col.
  const auto addRows = [&edits](QGridLayout* grid, QWidget* group, std::initializer_list<int> indexes, int col) {
    int row = 0;
    for (int i : indexes) {
      grid->addWidget(new QLabel(QString::fromUtf8(kLabels[i]), group), row, col);
      // The label and its edit share one row; the counter advances only after the edit is placed.
      grid->addWidget(edits[i], row++, col + 1);
    }
  };
  auto* person = new QGroupBox("Person", this);
  auto* pg = new QGridLayout(person);
  addRows(pg, person, {0, 1, 2, 3, 4, 5, 6}, 0);
  edits[3]->setMaximumWidth(60);
  auto* company = new QGroupBox("Firma", this);
  auto* cg = new QGridLayout(company);
  addRows(cg, company, {7, 8, 9, 10, 11}, 0);
  // The five fields fill rows 0 to 4; the empty row 5 takes the spare height, so they stay
  // together at the top beside the taller person group.
  cg->setRowStretch(5, 1);
  auto* address = new QGroupBox("Anschrift", this);
  auto* ag = new QGridLayout(address);
  ag->addWidget(new QLabel(QString::fromUtf8(kLabels[12]), address), 0, 0);
  ag->addWidget(edits[12], 0, 1, 1, 2);
  ag->addWidget(new QLabel(QString::fromUtf8(kLabels[13]), address), 1, 0);
  edits[13]->setMaximumWidth(70);
  // Index 13 is the postal code and index 14 the city. Both stand in row 1 behind the single label
  // "Ort:", which is why the label of index 14 is empty, while the street above spans both
  // columns.
  ag->addWidget(edits[13], 1, 1);
  ag->addWidget(edits[14], 1, 2);
  addRows(ag, address, {15, 16, 17}, 3);
  ag->setColumnStretch(2, 1);
  ag->setColumnStretch(4, 1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(person, 0, 0);
  grid->addWidget(company, 0, 1);
  grid->addWidget(address, 1, 0, 1, 2);
}

void CUserDataPage::Load() {
  const hmqt::Profile profile = AppProfile();
  for (const Field& f : kFields)
    findChild<QLineEdit*>(QString::number(f.id))
        ->setText(QString::fromStdString(profile.GetString(kSection, f.value, "")));
}

// Writes nothing, so the dialog can ask both pages before it stores either. The id searched for
// must stay that of UserSign in kFields.
bool CUserDataPage::Check() {
  auto* sign = findChild<QLineEdit*>("1010");
  // The size counts UTF-16 units: "Äö" is 2 and passes, "ABC" is 3 and is refused, and an empty
  // text is allowed.
  if (sign->text().size() > 2) {
    Refuse(sign, QString::fromUtf8("Geben Sie höchstens 2 Zeichen ein."));
    return false;
  }
  return true;
}

bool CUserDataPage::Store() {
  if (!Check()) return false;
  hmqt::Profile profile = AppProfile();
  // Every field is written, empty ones too, so clearing a field replaces the value stored before.
  for (const Field& f : kFields)
    profile.SetString(kSection, f.value, findChild<QLineEdit*>(QString::number(f.id))->text().toStdString());
  return true;
}

// Only builds the widgets; both combo boxes stay empty until Load fills them.
CCountrySettingsPage::CCountrySettingsPage(CountryAccess country, QWidget* parent)
    : QWidget(parent), country_(std::move(country)) {
  setObjectName("1510");
  auto* countryGroup = new QGroupBox(QString::fromUtf8("Ländereinstellungen"), this);
  auto* cg = new QGridLayout(countryGroup);
  countries_ = new CZelComboBox(countryGroup);
  countries_->setObjectName("1048");
  cg->addWidget(new QLabel(QString::fromUtf8("Länderauswahl:"), countryGroup), 0, 0);
  cg->addWidget(countries_, 0, 1);
  cg->setColumnStretch(2, 1);
  auto* appGroup = new QGroupBox("Anwendungseinstellungen", this);
  auto* ag = new QGridLayout(appGroup);
  autoload_ = new QCheckBox("Berichte automatisch laden", appGroup);
  autoload_->setObjectName("1070");
  interval_ = new CPatternEdit(appGroup);
  interval_->setObjectName("1022");
  interval_->SetType(1);
  interval_->setMaximumWidth(60);
  ag->addWidget(autoload_, 0, 0, 1, 3);
  ag->addWidget(new QLabel("Freshet Erinnerung:", appGroup), 1, 0);
  ag->addWidget(interval_, 1, 1);
  ag->addWidget(new QLabel("Tage  (0 = keine Erinnerung)", appGroup), 1, 2);
  ag->setColumnStretch(3, 1);
  auto* extraGroup = new QGroupBox("Zusatzanwendungen", this);
  auto* eg = new QGridLayout(extraGroup);
  books_ = new CZelComboBox(extraGroup);
  books_->setObjectName("1042");
  eg->addWidget(new QLabel("Adressverwaltung:", extraGroup), 0, 0);
  eg->addWidget(books_, 0, 1);
  eg->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(countryGroup);
  layout->addWidget(appGroup);
  layout->addWidget(extraGroup);
  layout->addStretch(1);
}

void CCountrySettingsPage::Load() {
  const hmqt::Profile profile = AppProfile();
  // Emptied first, so that a repeated Load does not list the countries twice.
  countries_->ResetContent();
  countries_->AddItem("Deutschland", "GERMANY");
  countries_->AddItem(QString::fromUtf8("Österreich"), "AUSTRIA");
  // Without a getter the page falls back to Germany, as it does in Store after a refusal.
  countries_->SelectKey(QString::fromStdString(country_.get ? country_.get() : std::string("GERMANY")));
  books_->ResetContent();
  books_->AddItem("Internes Adressbuch", kKontakta);
  // Postelle: the user's contacts from vCard files.
  books_->AddItem("Kontaktdateien (vCard)", kPostelle);
  books_->SelectKey(QString::fromStdString(profile.GetString(kSection, "Adressbook", kKontakta)));
  autoload_->setChecked(profile.GetDword(kSection, "AutoloadReport", 0) != 0);
  interval_->SetInt(static_cast<int>(profile.GetDword(kSection, "FreshetInterval", 30)));
}

bool CCountrySettingsPage::Check() {
  bool whole = false;
  const int days = interval_->text().toInt(&whole);
  // An empty or non-numeric text leaves whole false and is refused just like -1 or 366; 0 and 365
  // themselves are accepted.
  if (!whole || days < 0 || days > 365) {
    Refuse(interval_, "Geben Sie eine ganze Zahl zwischen 0 und 365 ein.");
    return false;
  }
  return true;
}

bool CCountrySettingsPage::Store() {
  if (!Check()) return false;
  const int days = interval_->text().toInt();
  QString key;
  // The setter runs before any profile write. If it refuses, the box goes back to the country
  // still in force and the page's other settings stay unwritten. Without a selected key or without
  // a setter this step is skipped and counts as no refusal.
  if (countries_->GetCurKey(key) && country_.set && !country_.set(key.toStdString())) {
    countries_->SelectKey(QString::fromStdString(country_.get ? country_.get() : std::string("GERMANY")));
    return false;
  }
  QString book;
  if (!books_->GetCurKey(book)) book.clear();
  hmqt::Profile profile = AppProfile();
  // The value name "Adressbook" is spelled the same in Load; changing it in one place only would
  // lose the stored choice.
  profile.SetString(kSection, "Adressbook", book.toStdString());
  profile.SetDword(kSection, "AutoloadReport", autoload_->isChecked() ? 1 : 0);
  // The cast to unsigned relies on Check having ruled out negative numbers; -1 would otherwise be
  // stored as 4294967295.
  profile.SetDword(kSection, "FreshetInterval", static_cast<std::uint32_t>(days));
  return true;
}

CBasicSettingsDlg::CBasicSettingsDlg(CountryAccess country, QWidget* parent) : QDialog(parent) {
  setObjectName("1155");
  setWindowTitle("Grundeinstellungen");
  tabs_ = new CXTabCtrl(this);
  tabs_->setObjectName("1039");
  user_ = new CUserDataPage;
  system_ = new CCountrySettingsPage(std::move(country));
  // The order of these two calls gives the pages the tab indexes 0 and 1 that accept uses to show
  // a refused page.
  tabs_->AddTab(user_, LoadString(61545));
  tabs_->AddTab(system_, LoadString(61546));
  tabs_->SelectTab(0);
  user_->Load();
  system_->Load();
  // Room below the tab rows for the larger of the two pages, each at the
  // size it has once filled.
  const QSize pages = user_->sizeHint().expandedTo(user_->size()).expandedTo(system_->sizeHint()).expandedTo(
      system_->size());
  // expandedTo takes the larger width and the larger height separately: pages of 500x300 and
  // 400x350 give 500x350. Added to that are 8 in width, and in height the page offset, but at
  // least one tab row, plus 8.
  tabs_->setMinimumSize(pages + QSize(8, std::max(tabs_->GetPageOffset().y(), int(CXTabCtrl::kRowPitch)) + 8));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  auto* buttons = merulin::OkCancelButtons(this);
  // Relies on OkCancelButtons naming its OK button "1"; the pointer is used without a test.
  buttons->findChild<QPushButton*>("1")->setText("&OK");
  layout->addWidget(buttons);
}

// Each early return skips QDialog::accept, so the dialog stays open with the user's entries and
// the tab concerned in front.
void CBasicSettingsDlg::accept() {
  // Nothing is written before every page's values are found right: a
  // refusal on one page, then "Abbrechen", leaves all settings as they
  // were.
  if (!user_->Check()) {
    tabs_->SelectTab(0);
    return;
  }
  if (!system_->Check()) {
    tabs_->SelectTab(1);
    return;
  }
  // The country first: one that is not changed (an edit the user keeps)
  // leaves the user data unwritten too.
  if (!system_->Store()) {
    tabs_->SelectTab(1);
    return;
  }
  // The result can be ignored, since Store returns false only where Check does, and Check has
  // passed above.
  user_->Store();
  QDialog::accept();
}
