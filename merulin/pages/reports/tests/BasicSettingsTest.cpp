// "Grundeinstellungen": what an empty profile shows, the rules checked on
// OK page by page, the country handed to the application.
#include <QCheckBox>
#include <QLineEdit>

#include "ReportsTestSupport.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "reports/CBasicSettingsDlg.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CZelComboBox;

namespace {

// Fixture that stands in for the application around the dialog. The country comes from current,
// and each country the dialog sets is recorded instead of applied; message texts are collected too
// once Runners is in use.
class BasicSettings : public reportstest::WithProfile {
 protected:
  std::vector<std::string> countriesSet;
  std::vector<std::string> messages;
  std::string current = "GERMANY";
  // Both functions hold this and read the fixture at the time of the call, so a test can change
  // current between two dialogs. The setter doesn't change current itself.
  CountryAccess Country() {
    return {[this] { return current; }, [this](const std::string& c) {
              countriesSet.push_back(c);
              return true;
            }};
  }
  // Collects the text of a message box instead of opening one, which would wait for a click. The
  // replacement lasts as long as the returned object, so a test has to keep it in a variable.
  hmqt::ScopedRunners Runners() {
    hmqt::Runners r;
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    return hmqt::ScopedRunners(r);
  }
  // The key behind the selected entry, which doesn't depend on the wording shown.
  static QString Key(CBasicSettingsDlg& dlg, const char* id) {
    QString key;
    reportstest::Child<CZelComboBox>(dlg, id)->GetCurKey(key);
    return key;
  }
};

TEST_F(BasicSettings, AnEmptyProfileShowsTheDefaults) {
  CBasicSettingsDlg dlg(Country());
  dlg.show();
  EXPECT_EQ(dlg.Tabs().GetTabText(0), "Anwenderdaten");
  EXPECT_EQ(dlg.Tabs().GetTabText(1), "Systemeinstellungen");
  EXPECT_EQ(dlg.Tabs().GetCurSel(), 0);
  // Goes through the page's own field table, so a field added there is checked here too; its name
  // is printed on failure.
  for (const auto& f : CUserDataPage::kFields)
    EXPECT_TRUE(reportstest::Child<QLineEdit>(dlg, std::to_string(f.id).c_str())->text().isEmpty()) << f.value;
  EXPECT_EQ(reportstest::Child<CZelComboBox>(dlg, "1048")->currentText(), "Deutschland");
  EXPECT_EQ(reportstest::Child<CZelComboBox>(dlg, "1042")->currentText(), "Internes Adressbuch");
  EXPECT_FALSE(reportstest::Child<QCheckBox>(dlg, "1070")->isChecked());
  EXPECT_EQ(reportstest::Child<CPatternEdit>(dlg, "1022")->text(), "30");
  reportstest::Screenshot(dlg, "basic-settings-user.png");
  // The screenshot shows the tab in front, so the second page has to be selected first.
  dlg.Tabs().SelectTab(1);
  reportstest::Screenshot(dlg, "basic-settings-system.png");
}

TEST_F(BasicSettings, OkWritesBothPagesAndTheCountry) {
  auto runners = Runners();
  CBasicSettingsDlg dlg(Country());
  dlg.show();
  reportstest::Child<QLineEdit>(dlg, "1011")->setText("Muster");
  // Two characters, the longest sign the dialog takes.
  reportstest::Child<QLineEdit>(dlg, "1010")->setText("MM");
  reportstest::Child<QLineEdit>(dlg, "155")->setText(QString::fromUtf8("München"));
  reportstest::Child<CZelComboBox>(dlg, "1048")->SelectKey("AUSTRIA");
  reportstest::Child<CZelComboBox>(dlg, "1042")->SelectKey(CCountrySettingsPage::kPostelle);
  reportstest::Child<QCheckBox>(dlg, "1070")->setChecked(true);
  // The lower end of the permitted range 0 to 365, which must be stored as 0 and not be taken for
  // a missing value.
  reportstest::Child<CPatternEdit>(dlg, "1022")->setText("0");
  reportstest::Click(dlg, "1");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.empty());
  // Comparing the whole list also proves that the country was set exactly once.
  EXPECT_EQ(countriesSet, std::vector<std::string>{"AUSTRIA"});
  const hmqt::Profile profile = AppProfile();
  EXPECT_EQ(profile.GetString("UserSettings", "UserName", "?"), "Muster");
  EXPECT_EQ(profile.GetString("UserSettings", "UserSign", "?"), "MM");
  EXPECT_EQ(profile.GetString("UserSettings", "UserCity", "?"), "München");
  // A field left empty is still written. If the entry were missing, the fallback "?" would come
  // back.
  EXPECT_EQ(profile.GetString("UserSettings", "UserFax", "?"), "");
  EXPECT_EQ(profile.GetString("UserSettings", "Adressbook", ""), "24B62CD4-E885-4c26-B90B-E32C7B8FB344");
  // The fallback 9 differs from both expected numbers, so a missing entry can't pass for a stored
  // one.
  EXPECT_EQ(profile.GetDword("UserSettings", "AutoloadReport", 9), 1u);
  EXPECT_EQ(profile.GetDword("UserSettings", "FreshetInterval", 9), 0u);

  // Opened again, the dialog shows what was stored.
  current = "AUSTRIA";
  // The country is read through the fixture, not from the profile, so current had to be set by
  // hand; the other fields below come from the profile.
  CBasicSettingsDlg again(Country());
  again.show();
  EXPECT_EQ(reportstest::Child<CZelComboBox>(again, "1048")->currentText(), QString::fromUtf8("Österreich"));
  EXPECT_EQ(Key(again, "1042"), CCountrySettingsPage::kPostelle);
  EXPECT_EQ(reportstest::Child<QLineEdit>(again, "155")->text(), QString::fromUtf8("München"));
  EXPECT_EQ(reportstest::Child<CPatternEdit>(again, "1022")->text(), "0");
}

// A refused field keeps the dialog open on its page, and nothing is
// written: neither the refused page's values nor the other page's (the
// user data are not written when the other page refuses OK, so that
// "Abbrechen" then leaves every setting as it was).
TEST_F(BasicSettings, RefusedFieldsKeepTheDialogOpenOnTheirPage) {
  // Each case names the tab that has to be in front after OK. In the third both fields are wrong,
  // and the first page wins; 400 and -1 lie on either side of the permitted range.
  struct Case {
    const char* sign;
    const char* interval;
    int tab;
  } cases[] = {{"ABC", "30", 0}, {"AB", "400", 1}, {"ABC", "400", 0}, {"AB", "-1", 1}};
  for (const Case& c : cases) {
    // Clears what earlier cases may have left, so the checks for missing values hold for each case
    // by itself.
    AppProfile().RemoveSection("UserSettings");
    messages.clear();
    countriesSet.clear();
    auto runners = Runners();
    CBasicSettingsDlg dlg(Country());
    dlg.show();
    // Starts on the other tab. If the dialog already stood on the expected one, the test couldn't
    // tell whether OK switches to the refused field.
    dlg.Tabs().SelectTab(c.tab == 0 ? 1 : 0);
    reportstest::Child<QLineEdit>(dlg, "1011")->setText("Muster");
    reportstest::Child<QLineEdit>(dlg, "1010")->setText(c.sign);
    reportstest::Child<CPatternEdit>(dlg, "1022")->setText(c.interval);
    reportstest::Click(dlg, "1");
    EXPECT_TRUE(dlg.isVisible()) << c.sign << c.interval;
    EXPECT_EQ(dlg.Tabs().GetCurSel(), c.tab) << c.sign << c.interval;
    // One message even if both fields are wrong. ASSERT ends the test here, since the next line
    // reads messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.tab == 0 ? "Geben Sie höchstens 2 Zeichen ein."
                                      : "Geben Sie eine ganze Zahl zwischen 0 und 365 ein.");
    const hmqt::Profile profile = AppProfile();
    EXPECT_EQ(profile.GetString("UserSettings", "UserName", ""), "");
    // Getting the fallback 77 back shows that no interval was stored, even where only the sign was
    // wrong.
    EXPECT_EQ(profile.GetDword("UserSettings", "FreshetInterval", 77), 77u);
    EXPECT_TRUE(countriesSet.empty());
  }
}

// Fills in a valid name first, so there is something that could be written by mistake.
TEST_F(BasicSettings, CancelWritesNothing) {
  CBasicSettingsDlg dlg(Country());
  dlg.show();
  reportstest::Child<QLineEdit>(dlg, "1011")->setText("Muster");
  reportstest::Click(dlg, "2");
  // The fallback "none" appears only if the entry doesn't exist; an empty stored name would fail
  // the test.
  EXPECT_EQ(AppProfile().GetString("UserSettings", "UserName", "none"), "none");
  EXPECT_TRUE(countriesSet.empty());
}

}  // namespace
