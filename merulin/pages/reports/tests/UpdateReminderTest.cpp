// "Freshet Erinnerung": the text by days, what each button stores.
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

#include "ReportsTestSupport.h"
#include "reports/CUpdateReminderDlg.h"

using guikit::AppProfile;

namespace {

using Reminder = reportstest::WithProfile;

TEST_F(Reminder, TextNamesTheDaysUpTo364) {
  const QString tail = QString::fromUtf8("\"Freshet starten ...\" um die aktuellsten Module und Daten auf Ihr System zu spielen.");
  // From 365 days on the sentence with the number is dropped, so 365 and 1000 give the same text.
  // The number follows two spaces, which the label check below expects as well.
  EXPECT_EQ(CUpdateReminderDlg::MessageText(364),
            QString::fromUtf8("Die letzte Freshet-Aktualisierung Ihrer Software war vor  364 Tagen. Bitte wählen Sie ") + tail);
  EXPECT_EQ(CUpdateReminderDlg::MessageText(365), QString::fromUtf8("Bitte wählen Sie ") + tail);
  EXPECT_EQ(CUpdateReminderDlg::MessageText(1000), CUpdateReminderDlg::MessageText(365));
  CUpdateReminderDlg dlg(35);
  dlg.show();
  EXPECT_TRUE(reportstest::Child<QLabel>(dlg, "1038")->text().contains("vor  35 Tagen"));
  reportstest::Screenshot(dlg, "update-reminder.png");
}

TEST_F(Reminder, ButtonsStoreWhatTheyPromise) {
  const std::string today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
  // Button "2" stores today's date, "1" leaves the date alone, and either one stores interval 0
  // when the box is ticked. Button "6" stores nothing, even with the tick.
  struct Case {
    const char* button;
    bool ticked;
    int result;
    std::string lastUpdate;  // "" = not written
    std::uint32_t interval;  // 77 = not written
  } cases[] = {
      {"2", false, QDialog::Rejected, today, 77},   {"2", true, QDialog::Rejected, today, 0},
      {"6", false, QDialog::Rejected, "", 77},      {"6", true, QDialog::Rejected, "", 77},
      {"1", false, QDialog::Accepted, "", 77},      {"1", true, QDialog::Accepted, "", 0},
  };
  for (const Case& c : cases) {
    // The fixture clears the section only around the whole test, so each row clears it again;
    // otherwise a date stored by the first row would show up in the "6" and "1" rows.
    AppProfile().RemoveSection("UserSettings");
    CUpdateReminderDlg dlg(40);
    dlg.show();
    reportstest::Child<QCheckBox>(dlg, "1048")->setChecked(c.ticked);
    reportstest::Click(dlg, c.button);
    EXPECT_EQ(dlg.result(), c.result) << c.button << c.ticked;
    const hmqt::Profile profile = AppProfile();
    // The fallbacks "" and 77 come back only if the key is absent, which is how the table tells an
    // unwritten value from a stored 0.
    EXPECT_EQ(profile.GetString("UserSettings", "LastUpdate", ""), c.lastUpdate) << c.button << c.ticked;
    EXPECT_EQ(profile.GetDword("UserSettings", "FreshetInterval", 77), c.interval) << c.button << c.ticked;
  }
}

// A user who cannot write the program folder is told so, and Enter does
// not start the updater: "&Schliessen" is the default button.
TEST_F(Reminder, AUserWhoCannotUpdateIsNotLedIntoIt) {
  const QString why = QString::fromUtf8("Sie können den Programmordner /opt/Merulin/ nicht aktualisieren.");
  for (const bool can : {true, false}) {
    AppProfile().RemoveSection("UserSettings");
    // An empty reason means the user can update; the label "cannotUpdate" exists only when a
    // reason is given.
    CUpdateReminderDlg dlg(40, nullptr, can ? QString() : why);
    dlg.show();
    auto* start = reportstest::Child<QPushButton>(dlg, "1");
    auto* close = reportstest::Child<QPushButton>(dlg, "2");
    EXPECT_EQ(start->isDefault(), can);
    EXPECT_EQ(close->isDefault(), !can);
    const auto* told = dlg.findChild<QLabel*>("cannotUpdate");
    EXPECT_EQ(told != nullptr, !can);
    if (told) {
      EXPECT_EQ(told->text(), why);
    }
    if (!can) reportstest::Screenshot(dlg, "update-reminder-cannot-update.png");
    // The key goes to the dialog, not to a button, so QDialog clicks whichever button is the
    // default: "1" accepts, "2" rejects.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), can ? QDialog::Accepted : QDialog::Rejected) << can;
  }
}

TEST_F(Reminder, EscapeClosesLikeSchliessen) {
  CUpdateReminderDlg dlg(40);
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_Escape);
  // Button "6" also ends in Rejected but stores no date, so the result alone cannot decide the
  // writing; Escape has to take the path of button "2".
  EXPECT_EQ(AppProfile().GetString("UserSettings", "LastUpdate", ""),
            QDate::currentDate().toString("dd.MM.yyyy").toStdString());
}

}  // namespace
