/*
 * Reminds the user of a due update and offers three ways out. Starting ends with accept(), so the
 * caller learns of it from the dialog's result; nothing is launched here. Closing goes through the
 * overridden reject(), which stores today's date, while the later button calls the base version
 * and so bypasses that. The check box takes effect when starting or closing, by setting the stored
 * interval to 0.
 */
#include "reports/CUpdateReminderDlg.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "guikit/AppProfile.h"
#include "guikit/Pictures.h"
#include "hmqt/Profile.h"

using guikit::AppProfile;
using guikit::LoadPicture;

namespace {
constexpr const char* kStart = "Freshet starten ...";
}

CUpdateReminderDlg::CUpdateReminderDlg(int days, QWidget* parent, const QString& cannotUpdate) : QDialog(parent) {
  setWindowTitle("Freshet Erinnerung");
  auto* picture = new QLabel(this);
  picture->setObjectName("318");
  const QImage logo = LoadPicture(976);
  if (!logo.isNull()) picture->setPixmap(QPixmap::fromImage(logo));
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  auto* text = new QLabel(MessageText(days), this);
  text->setObjectName("1038");
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  off_ = new QCheckBox("Erinnerung deaktivieren.", this);
  off_->setObjectName("1048");
  auto* start = new QPushButton(kStart, this);
  start->setObjectName("1");
  start->setDefault(true);
  auto* later = new QPushButton(QString::fromUtf8("S&päter erinnern"), this);
  later->setObjectName("6");
  auto* close = new QPushButton("&Schliessen", this);
  close->setObjectName("2");

  auto* right = new QVBoxLayout;
  right->addWidget(text);
  // A user who cannot write the program folder is told so, and the
  // default button is not the one that would lead into the update.
  if (!cannotUpdate.isEmpty()) {
    auto* why = new QLabel(cannotUpdate, this);
    why->setObjectName("cannotUpdate");
    why->setWordWrap(true);
    right->addWidget(why);
    start->setDefault(false);
    // Buttons in a dialog are auto-default, so this one would become the default again on gaining
    // focus; clearing the default flag alone is not enough.
    start->setAutoDefault(false);
    close->setDefault(true);
    close->setFocus();
  }
  right->addStretch(1);
  right->addWidget(off_);
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start);
  buttons->addStretch(1);
  buttons->addWidget(later);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(start, &QPushButton::clicked, this, [this] { OnStart(); });
  connect(later, &QPushButton::clicked, this, [this] { OnLater(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

// The number of days is named up to 364; from 365 on the text has only the request.
QString CUpdateReminderDlg::MessageText(int days) {
  const QString tail = QString::fromUtf8("\"%1\" um die aktuellsten Module und Daten auf Ihr System zu spielen.")
                           .arg(QString(kStart));
  if (days > 364) return QString::fromUtf8("Bitte wählen Sie ") + tail;
  return QString::fromUtf8("Die letzte Freshet-Aktualisierung Ihrer Software war vor  %1 Tagen. Bitte wählen Sie ")
             .arg(days) +
         tail;
}

// Day and month have two digits: 5 March 2031 gives 05.03.2031.
QString CUpdateReminderDlg::DateText(const QDate& date) { return date.toString("dd.MM.yyyy"); }

// LastUpdate is not written here, unlike in reject().
void CUpdateReminderDlg::OnStart() {
  if (off_->isChecked()) AppProfile().SetDword("UserSettings", "FreshetInterval", 0);
  accept();
}

// Escape and the window's close button also arrive here, so they store the date just as the close
// button does.
void CUpdateReminderDlg::reject() {
  hmqt::Profile profile = AppProfile();
  profile.SetString("UserSettings", "LastUpdate", DateText(QDate::currentDate()).toStdString());
  if (off_->isChecked()) profile.SetDword("UserSettings", "FreshetInterval", 0);
  QDialog::reject();
}

// Nothing is stored and the check box does not count: asked again next start.
void CUpdateReminderDlg::OnLater() { QDialog::reject(); }
