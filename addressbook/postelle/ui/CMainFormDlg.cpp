/*
 * Runs the contacts window: it loads the stored choice of folder, lets the user change it, imports
 * the contacts into the book and saves the book. Folder choice and typed text meet in folderId_,
 * which TakeTypedFolder brings up to date before a handler uses it. OnUpdate imports with the
 * choice as it stands in the window, while only OnOK stores that choice. The time of the last
 * update is stored by OnUpdate itself, after a successful save. Two small adapters pass the
 * import's progress and status on to the widgets.
 */
#include "CMainFormDlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "guikit/CBlinkStatic.h"
#include "BookSaveTexts.h"
#include "CContactImport.h"
#include "CGradientBar.h"
#include "COutlookManager.h"
#include "CVCardReader.h"
#include "DialogUnits.h"
#include "PostelleStrings.h"
#include "corelet/CDateTime.h"
#include "corelet/CMonitor.h"
#include "hmqt/FileFolders.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"

using guikit::CBlinkStatic;

namespace postelle {

using addressbook::Dlu;

namespace {

const char* const kSection = COutlookManager::kSettings;

// Passes the import's progress to the bar. The bar is only borrowed and must outlive this object,
// which holds as OnUpdate keeps it on the stack.
class BarProgress : public IImportProgress {
 public:
  explicit BarProgress(CGradientBar* bar) : bar_(bar) {}
  void SetRange(int lower, int upper) override { bar_->SetRange(lower, upper); }
  void SetPos(int position) override {
    bar_->SetPos(position);
    // SetPos only queues a paint for the event loop, but the import runs inside the button's click
    // handler. repaint draws the new position at once.
    bar_->repaint();
  }

 private:
  CGradientBar* bar_;
};

class LineStatus : public IImportStatus {
 public:
  explicit LineStatus(CBlinkStatic* line) : line_(line) {}
  void SetBkColor(int red, int green, int blue) override { line_->SetBkColor(QColor(red, green, blue)); }
  void SetText(const std::string& text) override {
    line_->setText(QString::fromStdString(text));
    // Painted at once for the same reason as the bar, so that a text is seen while the import is
    // still running.
    line_->repaint();
  }

 private:
  CBlinkStatic* line_;
};

// The id becomes the object name in decimal, the same scheme by which Button finds its widgets.
// The parent owns the edit and deletes it.
QLineEdit* ReadOnlyEdit(QWidget* parent, int id, const QRect& where) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setReadOnly(true);
  edit->setGeometry(where);
  return edit;
}

}  // namespace

// Widgets come first, then the connections, then the stored settings, because EnableFolderControls
// and ShowStatistics at the end use widget pointers that have no value before. All widgets are
// children of the dialog, which deletes them.
CMainFormDlg::CMainFormDlg(addressbook::CPersonCollection* book, COutlookManager* manager, QWidget* parent)
    : QDialog(parent), book_(book), manager_(manager) {
  setObjectName("201");
  setWindowTitle(Text(IDS_CAPTION));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowContextHelpButtonHint);
  setFont(addressbook::DialogFont());
  setFixedSize(addressbook::DluSize(286, 180));

  auto* statistics = new QGroupBox("Statistik", this);
  statistics->setGeometry(Dlu(5, 5, 275, 50));
  (new QLabel("Anzahl Kontakte:", this))->setGeometry(Dlu(10, 18, 75, 10));
  countEdit_ = ReadOnlyEdit(this, 213, Dlu(86, 15, 40, 14));
  (new QLabel("Letzte Aktualisierung:", this))->setGeometry(Dlu(10, 36, 75, 10));
  lastUpdateEdit_ = ReadOnlyEdit(this, 214, Dlu(86, 33, 80, 14));

  auto* configuration = new QGroupBox("Konfiguration", this);
  configuration->setGeometry(Dlu(5, 58, 275, 50));
  defaultBox_ = new QCheckBox("Verwende Standardordner", this);
  defaultBox_->setObjectName("215");
  // The box's text reaches as far as it needs (nothing stands right of it).
  defaultBox_->setGeometry(Dlu(14, 72, 99, 10).united(QRect(Dlu(14, 72, 0, 10).topLeft(), defaultBox_->sizeHint())));
  folderLabel_ = new QLabel("Kontakte-Ordner:", this);
  folderLabel_->setObjectName("218");
  folderLabel_->setGeometry(Dlu(10, 89, 75, 10));
  // The chosen folder's (or file's) path: "..." chooses a folder, a path
  // may also be typed in.
  folderEdit_ = new QLineEdit(this);
  folderEdit_->setObjectName("216");
  folderEdit_->setGeometry(Dlu(86, 87, 150, 14));
  auto* choose = new QPushButton("...", this);
  choose->setObjectName("217");
  choose->setGeometry(Dlu(240, 87, 15, 14));

  auto* update = new QPushButton("&Aktualisieren", this);
  update->setObjectName("210");
  addressbook::PlaceAtLeast(update, Dlu(6, 117, 50, 14));
  progress_ = new CGradientBar(this);
  progress_->setObjectName("1001");
  // Right of the button, up to the dialog's right margin.
  const QRect bar = Dlu(60, 117, 220, 14);
  // A button wider than planned pushes the bar's left edge to the right, while its right edge
  // stays. At the planned width the button ends at 6 + 50 = 56 units, and 4 more lead to the bar's
  // own 60.
  const int left = std::max(bar.left(), update->geometry().right() + addressbook::DluX(4));
  progress_->setGeometry(QRect(QPoint(left, bar.top()), bar.bottomRight()));
  status_ = new CBlinkStatic(this);
  status_->setObjectName("212");
  status_->setAlignment(Qt::AlignCenter);
  status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  status_->setWordWrap(true);
  status_->setGeometry(Dlu(6, 137, 274, 20));
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("1");
  // Enter presses OK, also from the folder field, unless another push button has the focus.
  ok->setDefault(true);
  addressbook::PlaceAtLeast(ok, Dlu(117, 162, 50, 14));

  // clicked comes from the user's action and not from setChecked, so loading the stored state
  // below does not run this handler. The constructor calls EnableFolderControls itself for that
  // reason.
  connect(defaultBox_, &QCheckBox::clicked, this, [this] { OnDefaultFolderClicked(); });
  connect(choose, &QPushButton::clicked, this, [this] { OnSelectFolder(); });
  connect(update, &QPushButton::clicked, this, [this] { OnUpdate(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });

  // The update display's colours.
  progress_->SetStartColor(QColor(139, 0, 0));
  progress_->SetEndColor(QColor(0, 85, 0));
  progress_->SetBkColor(QColor(127, 127, 127));
  progress_->SetTextColor(QColor(255, 255, 255));
  progress_->ShowPercent(true);

  defaultFolder_ = settings_.GetProfileInt(kSection, "DefaultFolder", 1);
  folderName_ = settings_.GetProfileString(kSection, "FolderName", "");
  folderId_ = settings_.GetProfileString(kSection, "FolderId", "");
  defaultBox_->setChecked(defaultFolder_ != 0);
  folderEdit_->setText(QString::fromStdString(folderId_));
  EnableFolderControls();
  ShowStatistics();
}

// Looks among the dialog's children by object name; null when no push button carries the id.
QPushButton* CMainFormDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// to_chars ignores the locale, so the decimal sign is a point on a German system too, as
// from_chars in ShowStatistics expects. 2.25 becomes "2.250000".
std::string CMainFormDlg::DateText(double date) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, date, std::chars_format::fixed, 6);
  return std::string(text, r.ptr);
}

// The check box is the source and defaultFolder_ follows it, so after this call the value is
// exactly 0 or 1, whatever number was stored. OnOK's comparison with 1 relies on that.
void CMainFormDlg::EnableFolderControls() {
  defaultFolder_ = defaultBox_->isChecked() ? 1 : 0;
  const bool chosen = defaultFolder_ == 0;
  folderEdit_->setEnabled(chosen);
  folderLabel_->setEnabled(chosen);
  if (QPushButton* b = Button(217)) b->setEnabled(chosen);
}

void CMainFormDlg::OnDefaultFolderClicked() { EnableFolderControls(); }

void CMainFormDlg::ShowStatistics() {
  countEdit_->setText(QString::number(book_->GetCount()));
  const std::string last = settings_.GetProfileString(kSection, "LastUpdate", "");
  if (last.empty()) {
    lastUpdateEdit_->clear();
    return;
  }
  // from_chars leaves the variable untouched when the text is no number, so it needs a value
  // beforehand.
  double date = 0;
  std::from_chars(last.data(), last.data() + last.size(), date);
  lastUpdateEdit_->setText(QString::fromStdString(zel::CDateTime(date).Format(zel::CDateTime::LocaleGerman, 0)));
}

void CMainFormDlg::OnSelectFolder() {
  try {
    hmqt::FileChoice choice;
    choice.mode = hmqt::FileChoice::Mode::Folder;
    choice.caption = Text(IDS_CAPTION).toStdString();
    // Nothing listens to typing in the field, so its text is taken here and the dialog opens at
    // the path the user sees. It stays taken even if the choice is then cancelled.
    TakeTypedFolder();
    choice.folder = folderId_.empty() ? CVCardSource::DefaultLocation() : folderId_;
    const std::optional<std::string> path =
        hmqt::ChooseFile(this, choice, hmqt::FileFolder(hmqt::Profile("Halvemark\\Postelle"), "Folders", "Contacts"));
    if (!path || path->empty()) return;
    // A folder, or a file of the vCard kind, that can be read.
    const QFileInfo chosen(QString::fromStdString(*path));
    CVCardSource source;
    std::string reason;
    // The ending is tested first, in any letter case, so another kind of file is refused without
    // being opened. A folder skips that test. This source only probes the path; OnUpdate makes its
    // own.
    if ((!chosen.isDir() && chosen.suffix().compare("vcf", Qt::CaseInsensitive) != 0) ||
        !source.Open(*path, reason)) {
      hmqt::ShowMessage(this, Text(IDS_CAPTION).toStdString(), Text(IDS_NO_CONTACTS_FOLDER).toStdString(),
                        QMessageBox::Warning);
      return;
    }
    // Reached only by a location that could be opened. folderId_ keeps the full path and
    // folderName_ its last part.
    folderId_ = *path;
    folderName_ = chosen.fileName().toStdString();
    folderEdit_->setText(QString::fromStdString(folderId_));
  } catch (const std::exception&) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CMainFormDlg::OnSelectfolder - unexpected error");
  }
}

void CMainFormDlg::TakeTypedFolder() {
  const std::string typed = folderEdit_->text().trimmed().toStdString();
  // An unchanged path also keeps the folderName_ that was stored with it.
  if (typed == folderId_) return;
  folderId_ = typed;
  // fileName gives what follows the last slash, so a typed path that ends in one leaves the name
  // empty.
  folderName_ = QFileInfo(QString::fromStdString(typed)).fileName().toStdString();
}

void CMainFormDlg::OnUpdate() {
  TakeTypedFolder();
  // Empty stands for the default folder.
  std::string location;
  if (defaultFolder_ == 0) {
    location = folderId_;
    // Has to stop here: passed on, the empty path would mean the default folder, which the user
    // has switched off.
    if (location.empty()) {
      hmqt::ShowMessage(this, "Postelle", Text(IDS_CHOOSE_FOLDER).toStdString(), QMessageBox::Information);
      return;
    }
  }
  CVCardSource source;
  BarProgress progress(progress_);
  LineStatus status(status_);
  std::string problem;
  std::string notTaken;
  const bool read = CContactImport::Import(*book_, source, location, progress, status, &problem, &notTaken);
  if (!read && !problem.empty()) {
    // The red line names only the failure; the message names what was
    // tried and what the user can do.
    const std::string advice =
        location.empty()
            ? "Legen Sie dort Ihre Kontakte als .vcf-Dateien ab (aus Ihrem Mail- oder Adressprogramm "
              "exportiert), oder schalten Sie \"Verwende Standardordner\" aus und wählen Sie mit "
              "\"...\" einen Ordner mit .vcf-Dateien oder tragen Sie eine .vcf-Datei in das Feld ein."
            : "Wählen Sie mit \"...\" einen Ordner mit .vcf-Dateien oder tragen Sie eine lesbare .vcf-Datei in "
              "das Feld ein, oder schalten Sie \"Verwende Standardordner\" ein.";
    hmqt::ShowMessage(this, "Postelle",
                      "Fehler bei Verbindungsaufbau mit Kontaktdatei: " + problem + "\n\n" + advice,
                      QMessageBox::Warning);
  }
  if (read) {
    // A missing folder is made first; one that cannot be made is named as
    // such (not as a file that is not there).
    const std::string folderProblem =
        hmqt::MissingFolderReason(std::filesystem::path(book_->GetFileName()).parent_path().string());
    // Save is tried only when the folder is there, so an empty folderProblem inside this branch
    // means that Save itself failed. The empty path makes it write to the book's remembered file.
    if (!folderProblem.empty() || !book_->Save("")) {
      hmqt::ShowMessage(this, "Postelle",
                        folderProblem.empty()
                            ? addressbook::BookSaveFailureText(*book_)
                            : hmqt::SaveFailureText("Das Adressbuch", book_->GetFileName(), folderProblem),
                        QMessageBox::Warning);
      // The count comes from the book in memory, which the import may have changed. LastUpdate is
      // not written on this way out, so the earlier time stays.
      ShowStatistics();
      return;
    }
    // One message: the cards not taken and a copy kept of the old cache.
    const std::string kept = addressbook::KeptBackupText(*book_);
    // The blank line goes in only when both texts are there; a single one is shown without it.
    const std::string told = notTaken + (notTaken.empty() || kept.empty() ? "" : "\n\n") + kept;
    if (!told.empty()) hmqt::ShowMessage(this, "Postelle", told, QMessageBox::Information);
    zel::CDateTime now;
    now.SetCurrentTime(false, false);
    settings_.WriteProfileString(kSection, "LastUpdate", DateText(now.GetDATE()).c_str());
  }
  ShowStatistics();
}

// With the default folder in use the path and name are emptied before storing, so a path left in
// the field is not kept for later.
void CMainFormDlg::OnOK() {
  TakeTypedFolder();
  if (defaultFolder_ == 1) {
    folderName_.clear();
    folderId_.clear();
  }
  settings_.WriteProfileInt(kSection, "DefaultFolder", defaultFolder_);
  settings_.WriteProfileString(kSection, "FolderName", folderName_.c_str());
  settings_.WriteProfileString(kSection, "FolderId", folderId_.c_str());
  // The window runner tells this result, 1, from every other way of closing, for which it reports
  // 2.
  done(1);
}

// F1 ends here even without a manager. Other keys go to QDialog, where Escape rejects the dialog
// and so bypasses OnOK.
void CMainFormDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    if (manager_ != nullptr) manager_->FireHtmlHelp(kHelpContext, 1);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace postelle
