/*
 * Builds the wizard's welcome and finish pages, the proxy dialog and a countdown hint, each laying
 * out its widgets in its constructor. Proxy settings enter as a name and a type number, are edited
 * in the dialog and written to the profile on OK; the welcome page then takes the new values over
 * for its caller to read. The finish page chooses its text by whether anything was installed, and
 * deletes download folders when it is confirmed. The hint dialog draws its texts and timing from a
 * constant row, and its timer unlocks the OK button.
 */
#include "Dialogs.h"

#include <QtWidgets/QTreeWidget>

#include <QtCore/QTimer>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "update/CUpdateWorker.h"
#include "update/FileOps.h"

namespace freshet {

namespace {

// Word wrap makes the label's height depend on its width, which is why the welcome page has to
// work out its own minimum height. The parent owns the label.
QLabel* Text(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Keeps a reference to the profile, which must therefore outlive the dialog. The name and type are
// copies that change only in accept(), so a cancelled dialog leaves both them and the profile as
// they were.
CProxySettingsDlg::CProxySettingsDlg(hmqt::Profile& profile, std::string name, int type,
                                     QWidget* parent)
    : QDialog(parent), profile_(profile), name_(std::move(name)), type_(type) {
  setWindowTitle("Verbindung ins Internet konfigurieren");
  auto* outer = new QHBoxLayout(this);
  auto* group = new QGroupBox("DFÜ-Einstellungen", this);
  auto* g = new QVBoxLayout(group);
  system_ = new QRadioButton("Standardeinstellungen (Registry)", group);
  direct_ = new QRadioButton("direkte Verbindung ins Internet", group);
  named_ = new QRadioButton("Folgender Proxy:", group);
  edit_ = new QLineEdit(QString::fromStdString(name_), group);
  edit_->setObjectName("proxyName");
  edit_->setMinimumWidth(240);
  for (QWidget* w : {static_cast<QWidget*>(system_), static_cast<QWidget*>(direct_),
                     static_cast<QWidget*>(named_), static_cast<QWidget*>(edit_)})
    g->addWidget(w);
  outer->addWidget(group, 1);
  auto* right = new QVBoxLayout;
  right->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  right->addWidget(ok);
  outer->addLayout(right);
  // Radio() returns null for a type without a button, such as 2. No button is checked then, and
  // unless the user picks one, accept() writes the same number back.
  if (QRadioButton* r = Radio(type_)) r->setChecked(true);
  // The name can be edited only with type 3, the named proxy. For the other types a stored name is
  // still shown, but greyed out.
  edit_->setEnabled(type_ == 3);
  for (QRadioButton* r : {system_, direct_}) {
    // clicked comes from a user's click and not from setChecked(), so preselecting a button does
    // not wipe the loaded name. Picking either of these buttons does, and accept() then stores an
    // empty name.
    connect(r, &QRadioButton::clicked, this, [this] {
      edit_->clear();
      edit_->setEnabled(false);
    });
  }
  connect(named_, &QRadioButton::clicked, this, [this] { edit_->setEnabled(true); });
  connect(ok, &QPushButton::clicked, this, &CProxySettingsDlg::accept);
}

// The one mapping between stored type numbers and buttons: 0, 1 and 3 have a button, anything else
// gives null. The constructor uses it to preselect and accept() to read the choice back, so a new
// type must be added here and in the loop of accept().
QRadioButton* CProxySettingsDlg::Radio(int type) const {
  return type == 0 ? system_ : type == 1 ? direct_ : type == 3 ? named_ : nullptr;
}

// Runs on OK. Name and type go to the profile before the dialog closes, so they stay saved even if
// the user later cancels the wizard.
void CProxySettingsDlg::accept() {
  name_ = edit_->text().toStdString();
  profile_.SetString("Settings", "Proxy", name_);
  // The buttons exclude each other, so at most one matches; with none checked type_ keeps the
  // value it came with.
  for (int t : {0, 1, 3})
    if (Radio(t)->isChecked()) type_ = t;
  profile_.SetDword("Settings", "ProxyType", static_cast<std::uint32_t>(type_));
  QDialog::accept();
}

// The workers are used only while the page is built and no pointer to them is kept. The profile is
// kept by reference for the proxy dialog and must outlive the page.
CWelcomePage::CWelcomePage(hmqt::Profile& profile, std::string proxyName, int proxyType,
                           const std::vector<CUpdateWorker*>& workers)
    : WizardPage(Picture::Welcome, "Weiter >", true),
      profile_(profile),
      proxyName_(std::move(proxyName)),
      proxyType_(proxyType) {
  auto* title = Text(this, "Willkommen bei Halvemark - Freshet");
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  Content()->addWidget(title);
  Content()->addWidget(
      Text(this, "Freshet überprüft, ob Updates für Ihr Halvemark Produkt verfügbar sind."));
  AddProductList(workers);
  // The folder the update goes into: the one of the Merulin that started
  // Freshet, which an administrator with several copies must be able to see.
  for (CUpdateWorker* w : workers) {
    auto* line = new QHBoxLayout;
    line->addWidget(Text(this, "Programmordner:"));
    auto* folder = new QLineEdit(QString::fromStdString(w->GetInstallDir()), this);
    folder->setObjectName("folder");
    folder->setReadOnly(true);
    // Shows the beginning of a path that is too long for the field, not its end.
    folder->setCursorPosition(0);
    folder->setToolTip(folder->text());  // a long path is cut in the field
    line->addWidget(folder, 1);
    Content()->addLayout(line);
    // What the start found of an interrupted installation.
    if (!w->RecoveryNote().empty()) {
      auto* recovery = Text(this, QString::fromStdString(w->RecoveryNote()));
      recovery->setObjectName("recovery");
      recovery->setTextFormat(Qt::PlainText);  // the journal's text, never markup
      Content()->addWidget(recovery);
    }
  }
  auto* row = new QHBoxLayout;
  row->addWidget(Text(this, "Freshet verwendet das Internet, um Ihre Updates abzurufen."), 1);
  configure_ = new QPushButton("Konfigurieren ...", this);
  row->addWidget(configure_, 0, Qt::AlignTop);
  Content()->addLayout(row);
  Content()->addWidget(
      Text(this, "Wählen Sie \"weiter\", um die verfügbaren Updates zu laden."));
  BackButton()->setEnabled(false);
  // The folder line makes the page taller than the wrapped texts let the
  // layout tell at its narrowest: the page keeps the height it needs there.
  setMinimumHeight(layout()->totalHeightForWidth(minimumWidth()));
  // The dialog starts from the page's current values, so opening it a second time shows the last
  // accepted choice. After OK the page copies the result, because its caller reads the proxy from
  // the page and not from the profile.
  connect(configure_, &QPushButton::clicked, this, [this] {
    CProxySettingsDlg dlg(profile_, proxyName_, proxyType_, this);
    if (hmqt::ExecDialog(dlg) == QDialog::Accepted) {
      proxyName_ = dlg.ProxyName();
      proxyType_ = dlg.ProxyType();
    }
  });
}

// An empty installed list selects the page that gives nothingBecause as the reason. The worker
// pointers are copied for OnOk(), so the workers must outlive the page.
CFinishPage::CFinishPage(const std::vector<CUpdateWorker*>& workers, const std::vector<std::string>& installed,
                         const std::string& nothingBecause)
    : WizardPage(Picture::Finish, "Fertigstellen", false), workers_(workers) {
  if (!installed.empty()) {
    Content()->addWidget(Text(this,
                              "Vielen Dank, dass Sie Freshet verwendet haben. Folgende Programme "
                              "wurden aktualisiert:"));
    // The list is created without workers and filled from the installed names, so it shows what
    // this run updated and not every product it looked at.
    auto* list = MakeProductList(this, {});
    for (const std::string& name : installed) {
      auto* item = new QTreeWidgetItem(list);
      item->setText(0, QString::fromStdString(name));
      item->setIcon(0, QIcon(ProductSymbol()));
    }
    list->setMinimumHeight(70);
    Content()->addWidget(list, 1);
    Content()->addWidget(
        Text(this, "Um die Anwendung zu aktualisieren, starten Sie das Programm bitte neu."));
  } else {
    // Nothing was installed: the page says so and why, and lists no
    // program as updated.
    Content()->addWidget(Text(this, "Vielen Dank, dass Sie Freshet verwendet haben. Es wurde nichts installiert."));
    auto* why = Text(this, QString::fromStdString(nothingBecause));
    why->setObjectName("reason");
    Content()->addWidget(why);
    Content()->addStretch(1);
  }
}

// Removes each worker's download folder, then closes the page. Cancelling the page does not come
// through here, so the folders stay.
void CFinishPage::OnOk() {
  for (CUpdateWorker* w : workers_) {
    const std::string dl = w->DownloadDir();
    // A worker without a download folder has nothing to remove. One whose download folder is its
    // install folder is skipped too, since deleting the tree would delete the installed program.
    // Case is ignored in the comparison: "/opt/App" and "/opt/app" count as the same folder and
    // are kept.
    if (dl.empty() || QString::fromStdString(dl).compare(QString::fromStdString(w->GetInstallDir()),
                                                          Qt::CaseInsensitive) == 0)
      continue;
    DeleteDirectoryTree(dl);  // a failure is no reason to keep the page open
  }
  accept();
}

// The data of one hint: texts, font weight and countdown. HintDialog keeps a pointer to its row,
// so a row must live as long as the dialog; the two constants below do.
struct HintRow {
  const char* caption;
  const char* title;  // may be empty
  const char* text;
  int weight;
  // First number shown, and the milliseconds between ticks. The button unlocks on the tick that
  // finds the counter at 1, so the wait is start times interval: 4 x 990 = 3960 ms for the one
  // row, 6 x 999 = 5994 ms for the other.
  int start;
  int interval;
  // A printf format that must take exactly one int, the counter.
  const char* format;
};

namespace {
const HintRow kNoConnection = {
    "Hinweis",
    "Freshet konnte keine Verbindung\nzum Update Server herstellen",
    "\nHinweis für Benutzer von AOL, CompuServe,\nT-Online, freenet oder Prodigy:\nStellen Sie "
    ">>VOR<< der Ausführung von\nFreshet eine Verbindung ins Internet her!",
    QFont::Bold,
    4,
    990,
    "%i"};
const HintRow kHangUp = {"Hinweis: Internetverbindung beenden !",
                         "",
                         "\nFreshet ist abgeschlossen.\n\nSchließen Sie die geöffnete\n"
                         "Internetverbindung, >>NACHDEM<<\nSie diesen Dialog mit \"OK\"\nbeendet haben !",
                         QFont::Black,
                         6,
                         999,
                         "-------- %i --------"};

// With n = 6 the second row gives "-------- 6 --------". snprintf cuts a longer result to the
// buffer instead of writing past it.
QString Counter(const HintRow& row, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, row.format, n);
  return buf;
}
}  // namespace

HintDialog::HintDialog(Kind kind, QWidget* parent, const std::string& server)
    : QDialog(parent), row_(kind == Kind::NoConnection ? &kNoConnection : &kHangUp) {
  setWindowTitle(row_->caption);
  auto* outer = new QHBoxLayout(this);
  auto* pic = new QLabel(this);
  pic->setPixmap(DrawPicture(Picture::Hint));
  outer->addWidget(pic, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  QFont font("Arial");
  font.setPixelSize(16);
  font.setWeight(static_cast<QFont::Weight>(row_->weight));
  // t is a copy of one of the row's two pointers, so the comparisons below tell title from text by
  // address and not by content.
  for (const char* t : {row_->title, row_->text}) {
    if (*t == '\0') continue;
    QString shown = QString::fromUtf8(t);
    // Only the title of the no-connection hint names the server, on a line of its own.
    if (t == row_->title && kind == Kind::NoConnection && !server.empty())
      shown += QString::fromUtf8("\n") + QString::fromStdString(server);
    auto* label = new QLabel(shown, this);
    label->setObjectName(t == row_->title ? "title" : "text");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    if (t == row_->text) {
      label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      label->setMargin(10);
    }
    // The layout gives a wrapped text no more height as the dialog
    // narrows: the text keeps a width at which its lines are known to fit.
    label->setMinimumWidth(260);
    // heightForWidth() takes font, wrapping, frame and margin into account, so it has to come
    // after those are set.
    label->setMinimumHeight(label->heightForWidth(260));
    col->addWidget(label);
  }
  counter_ = row_->start;
  // The button doubles as the countdown display and stays disabled until Tick() unlocks it.
  ok_ = new QPushButton(Counter(*row_, counter_), this);
  ok_->setEnabled(false);
  ok_->setMinimumWidth(kind == Kind::HangUp ? 300 : 80);
  col->addWidget(ok_, 0, kind == Kind::HangUp ? Qt::AlignCenter : Qt::AlignRight);
  outer->addLayout(col, 1);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  timer_ = new QTimer(this);
  timer_->setInterval(row_->interval);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start();
}

// Counts down one step. From 4 the button shows 3, 2, 1 on the first three ticks, and the fourth
// turns it into an enabled "OK" and stops the timer, so 0 is never shown.
void HintDialog::Tick() {
  if (counter_ <= 1) {
    ok_->setText("OK");
    ok_->setEnabled(true);
    timer_->stop();
    return;
  }
  --counter_;
  ok_->setText(Counter(*row_, counter_));
}

}  // namespace freshet
