// "Freshet Erinnerung": how many days the last update lies back, start the
// updater now (OK), be reminded at the next start ("S&päter erinnern") or
// close and be reminded after a whole interval ("&Schliessen", Escape);
// the check box turns the reminder off ("FreshetInterval" 0).
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

class CUpdateReminderDlg : public QDialog {
 public:
  // cannotUpdate, when given, says that the user cannot update the
  // program folder: it is shown, and "&Schliessen" is the default button.
  explicit CUpdateReminderDlg(int days, QWidget* parent = nullptr, const QString& cannotUpdate = QString());

  // The sentence of text 1038 for a number of days.
  static QString MessageText(int days);
  // Today as "UserSettings"/"LastUpdate" holds it: "dd.mm.yyyy".
  static QString DateText(const QDate& date);

  void reject() override;  // "&Schliessen", Escape and the close box

 private:
  void OnStart();
  void OnLater();

  QCheckBox* off_ = nullptr;
};
