// "Grundeinstellungen": the user's own data (page "Anwenderdaten") and the
// program-wide choices (page "Systemeinstellungen": country, automatic
// report loading, update reminder interval, address book), all in the
// profile section "UserSettings". OK checks and stores the user data page
// first, then the system page; a refused field selects its page, shows
// the refusal and keeps the dialog open (what was stored stays stored). A
// country change the user withdraws (asked about an element being edited)
// puts the current country back on the page and keeps the dialog open.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

namespace guikit {
class CXTabCtrl;
class CZelComboBox;
}  // namespace guikit
class QCheckBox;
class QLineEdit;
namespace guikit {
class CPatternEdit;
}  // namespace guikit

// The country as the application keeps it: the current one (with its
// default "GERMANY") and the change, which reopens the catalogues; false
// when the change did not happen (the user kept an element being edited).
struct CountryAccess {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};

class CUserDataPage : public QWidget {
 public:
  explicit CUserDataPage(QWidget* parent = nullptr);
  struct Field {
    const char* value;  // in "UserSettings"
    int id;             // the edit's object name
  };
  static const Field kFields[18];
  void Load();
  // False (focus on the field, message shown) when a field breaks its
  // rule; nothing is written.
  bool Check();
  // The fields written (after Check); false, nothing written, as Check.
  bool Store();
};

class CCountrySettingsPage : public QWidget {
 public:
  CCountrySettingsPage(CountryAccess country, QWidget* parent = nullptr);
  static constexpr const char* kKontakta = "93A41C96-1822-4CFE-AB43-87588D63C886";
  static constexpr const char* kPostelle = "24B62CD4-E885-4c26-B90B-E32C7B8FB344";
  void Load();
  // As the user data page's: Check writes nothing; Store sets the country
  // first and writes nothing when it does not change.
  bool Check();
  bool Store();

 private:
  CountryAccess country_;
  guikit::CZelComboBox* countries_ = nullptr;
  guikit::CZelComboBox* books_ = nullptr;
  QCheckBox* autoload_ = nullptr;
  guikit::CPatternEdit* interval_ = nullptr;
};

class CBasicSettingsDlg : public QDialog {
 public:
  explicit CBasicSettingsDlg(CountryAccess country, QWidget* parent = nullptr);
  guikit::CXTabCtrl& Tabs() { return *tabs_; }
  // OK takes everything or nothing: both pages are checked before either
  // is written, and a country that does not change writes nothing.
  void accept() override;

 private:
  guikit::CXTabCtrl* tabs_ = nullptr;
  CUserDataPage* user_ = nullptr;
  CCountrySettingsPage* system_ = nullptr;
};
