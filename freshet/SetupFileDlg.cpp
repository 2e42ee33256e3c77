/*
 * Lets a maintainer choose an action and its inputs, then builds, checks or extends an update set.
 * RunMaintainer seeds the dialog from the installation folder's Freshet.cfg, and Initialise may
 * replace those values with ones found through the profile. The dialog holds its values twice, in
 * public members and in the widgets; FromControls and ToControls copy between them, so a changed
 * member shows only after ToControls. After OK the members go to one CUpdateWorker, whose
 * configuration is written to setup files before the output folder is signed.
 */
#include "SetupFileDlg.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "hmqt/FileErrors.h"
#include "hmqt/FileFolders.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "update/CUpdateWorker.h"
#include "update/FileOps.h"
#include "update/SetSignature.h"

namespace freshet {

namespace {

void Show(QWidget* parent, const std::string& text) { hmqt::ShowMessage(parent, "Freshet", text); }

QLineEdit* Edit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setMinimumWidth(300);
  return e;
}

// The folder of the file a field names, where its chooser starts.
std::string FolderOf(const QString& file) {
  // Works on the name alone, so the file need not exist: "/a/b/Freshet.cfg" gives "/a/b". An empty
  // field gives an empty folder.
  return file.isEmpty() ? std::string() : QFileInfo(file).absolutePath().toStdString();
}

}  // namespace

// Builds and connects the widgets but loads no values: the caller sets the public members and then
// calls Initialise before showing the dialog.
CSetupFileDlg::CSetupFileDlg(hmqt::Profile& profile, QWidget* parent)
    : QDialog(parent), profile_(profile) {
  setWindowTitle("Setup File erzeugen");
  auto* outer = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  actionList_ = new QComboBox(this);
  // The order of the entries defines the action numbers 0, 1 and 2, which accept(),
  // OnActionChange() and RunMaintainer() test and the profile stores.
  actionList_->addItems({"neues Setup erstellen", "Setup überprüfen", "einzelne Datei hinzufügen"});
  top->addRow("Aktion", actionList_);
  outer->addLayout(top);
  // Takes the member pointers by reference because it creates the widgets they are to point to.
  auto withButton = [this](QLineEdit*& edit, QPushButton*& button) {
    auto* row = new QHBoxLayout;
    edit = Edit(this);
    button = new QPushButton("...", this);
    button->setFixedWidth(32);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
  };
  auto* basic = new QGroupBox("Basic", this);
  auto* b = new QFormLayout(basic);
  app_ = Edit(basic);
  pack_ = Edit(basic);
  b->addRow("Anwendung: ", app_);
  b->addRow("Service Pack:", pack_);
  b->addRow("Setup Dateien:", withButton(folder_, browseFolder_));
  outer->addWidget(basic);
  auto* patch = new QGroupBox("Patch", this);
  auto* p = new QFormLayout(patch);
  p->addRow("Datei hinzufügen", withButton(add_, browseAdd_));
  p->addRow("Setup File:", withButton(setup_, browseSetup_));
  outer->addWidget(patch);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Abbrechen", this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CSetupFileDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the list is filled: adding the first entries already selects index 0, which
  // would otherwise call OnActionChange here, before the caller's values are in place.
  connect(actionList_, &QComboBox::currentIndexChanged, this, [this] { OnActionChange(); });
  connect(browseFolder_, &QPushButton::clicked, this, [this] {
    hmqt::FileChoice c;
    c.mode = hmqt::FileChoice::Mode::Folder;
    c.caption = "Select directory for setup files";
    c.folder = folder_->text().toStdString();
    if (auto folder = hmqt::ChooseFile(this, c, hmqt::FileFolder(profile_, "Folders", "SetupFiles"))) {
      folder_->setText(QString::fromStdString(*folder));
      // The typed text is taken over first, else ToControls would put old member values back over
      // it. ShowConfig in between replaces just the name and service pack, and only when the
      // chosen folder has a readable Freshet.cfg.
      FromControls();
      ShowConfig(JoinPath(sourceFolder, "Freshet.cfg"));
      ToControls();
    }
  });
  connect(browseAdd_, &QPushButton::clicked, this, [this] {
    hmqt::FileChoice c;
    c.folder = FolderOf(add_->text());
    c.filter = "all (*);;so (*.so)";
    if (auto file = hmqt::ChooseFile(this, c, hmqt::FileFolder(profile_, "Folders", "AddedFiles")))
      add_->setText(QString::fromStdString(*file));
  });
  connect(browseSetup_, &QPushButton::clicked, this, [this] {
    hmqt::FileChoice c;
    c.folder = FolderOf(setup_->text());
    c.filter = "Setup Files (*.cfg)";
    if (auto file = hmqt::ChooseFile(this, c, hmqt::FileFolder(profile_, "Folders", "SetupFile"))) {
      setup_->setText(QString::fromStdString(*file));
      // Same order as for the folder, but here the chosen file itself is read, whatever its name,
      // and the source folder stays as it is.
      FromControls();
      ShowConfig(setupFile);
      ToControls();
    }
  });
}

// Looks up edit fields only: the button ids 1005, 1021 and 1023 give nullptr here, as does an
// unknown id, so a caller must test the result.
QLineEdit* CSetupFileDlg::Field(int id) const {
  switch (id) {
    case 1002: return app_;
    case 1003: return pack_;
    case 1004: return folder_;
    case 1020: return add_;
    case 1022: return setup_;
    default: return nullptr;
  }
}

QPushButton* CSetupFileDlg::Browse(int id) const {
  // A button's id is one above its field's, such as 1004 for the folder field and 1005 for its
  // button.
  return id == 1005 ? browseFolder_ : id == 1021 ? browseAdd_ : id == 1023 ? browseSetup_ : nullptr;
}

// Leaves the action list alone; Initialise selects the entry from the profile.
void CSetupFileDlg::ToControls() {
  app_->setText(QString::fromStdString(appName));
  pack_->setText(QString::fromStdString(servicePack));
  folder_->setText(QString::fromStdString(sourceFolder));
  add_->setText(QString::fromStdString(fileToAdd));
  setup_->setText(QString::fromStdString(setupFile));
}

void CSetupFileDlg::FromControls() {
  appName = app_->text().toStdString();
  servicePack = pack_->text().toStdString();
  sourceFolder = folder_->text().toStdString();
  fileToAdd = add_->text().toStdString();
  setupFile = setup_->text().toStdString();
  // The index is -1 while nothing is selected; action then keeps its earlier value.
  const int index = actionList_->currentIndex();
  if (index >= 0) action = index;
}

// Reads into a local record, so a file that fails halfway leaves the members untouched. It changes
// members only; the caller shows them with ToControls.
void CSetupFileDlg::ShowConfig(const std::string& path) {
  CSetupRecord record;
  if (ReadSetupFile(record, path)) {
    appName = record.GetAppName();
    servicePack = record.GetServicePack();
  }
}

// Shows the caller's values first, then lets the profile's action and path replace them. Without a
// stored path the caller's folder, name and service pack stay.
void CSetupFileDlg::Initialise() {
  ToControls();
  action = static_cast<int>(profile_.GetDword("Settings", "Action", 0));
  // Signals are blocked so that OnActionChange runs exactly once, through the call below. That
  // call is needed anyway, since selecting the index already current emits no signal and the
  // fields would keep their initial enabled state.
  actionList_->blockSignals(true);
  // A stored number outside 0 to 2, such as 7, selects nothing, and OnActionChange then tells the
  // user that the action is not supported.
  actionList_->setCurrentIndex(action >= 0 && action <= 2 ? action : -1);
  actionList_->blockSignals(false);
  OnActionChange();
  const std::string path = profile_.GetString("Settings", "Path", "");
  if (path.empty()) return;
  sourceFolder = path;
  ToControls();
  // The stored folder's configuration, if readable, overrides the name and service pack that the
  // caller took from the installation folder.
  ShowConfig(JoinPath(sourceFolder, "Freshet.cfg"));
  ToControls();
}

void CSetupFileDlg::OnActionChange() {
  const int index = actionList_->currentIndex();
  if (index < 0) {
    Show(this, "Aktion wird nicht unterstützt");
    return;
  }
  action = index;
  // Action 0 disables both patch fields, action 1 enables the setup file only, action 2 enables
  // both. The basic fields stay enabled throughout.
  const bool add = action == 2, setup = action >= 1;
  add_->setEnabled(add);
  browseAdd_->setEnabled(add);
  setup_->setEnabled(setup);
  browseSetup_->setEnabled(setup);
}

void CSetupFileDlg::accept() {
  FromControls();
  // The first problem found is the one told, and the dialog stays open. Checking a set needs both
  // the setup file and the source folder; if both are empty, the missing setup file is named
  // first.
  const char* problem = nullptr;
  if (action == 0 && sourceFolder.empty())
    problem = "Sie wollen ein neues Setup erstellen, haben jedoch kein Pfad für die Quelldateien "
              "angegeben!";
  else if (action == 1 && setupFile.empty())
    problem = "Sie wollen ein Setup testen, haben jedoch keine Setupdatei angegeben!";
  else if (action == 1 && sourceFolder.empty())
    problem = "Sie wollen ein Setup testen, haben jedoch kein Pfad für die Quelldateien angegeben!";
  else if (action == 2 && fileToAdd.empty())
    problem = "Welche Datei wollen Sie hinzufügen";
  else if (action == 2 && setupFile.empty())
    problem = "Zu welchem Setup wollen Sie die Datei hinzufügen";
  if (problem) {
    Show(this, problem);
    return;
  }
  // Stored only once the input has passed the tests, for the next Initialise to pick up;
  // cancelling stores nothing.
  profile_.SetDword("Settings", "Action", static_cast<std::uint32_t>(action));
  // Adding a file is allowed without a source folder; the path stored earlier then survives.
  if (!sourceFolder.empty()) profile_.SetString("Settings", "Path", sourceFolder);
  QDialog::accept();
}

namespace {

// Writes a setup file; a failure is told with the file and the reason.
// Where a new secret key goes when "Settings"/"SigningKey" names none.
std::string DefaultSigningKeyPath() {
  // The generic location contains no application name, so the program's own folders are appended
  // here.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
         "/Halvemark/Freshet/Freshet.key";
}

// Makes a key pair for a set to be signed with, when the maintainer has
// none yet and agrees: the secret key where "Settings"/"SigningKey" names
// it (or at the default place, which the profile then names), the public
// key beside it as "Freshet.pub", as it is to be staged in the program
// folders. A secret key that exists is never replaced. The key to sign
// with, "" when there is none.
std::string MakeSigningKeysWhenMissing(hmqt::Profile& profile, std::string key) {
  if (SigningKeyUsable(key)) return key;
  // A named file that exists but cannot be used ends the attempt, so it is not overwritten. A
  // named path with no file there goes on, and the new key is made at that path.
  if (!key.empty() && FileExists(key)) {
    Show(nullptr, "Der Signaturschlüssel " + key +
                      " ist unbrauchbar. Er wird nicht ersetzt; nennen Sie unter Settings/SigningKey einen "
                      "anderen.");
    return "";
  }
  if (hmqt::AskQuestion(nullptr, "Freshet",
                        "Es ist kein Signaturschlüssel vorhanden (Settings/SigningKey).\r\nSoll Freshet ein "
                        "neues Schlüsselpaar anlegen?",
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return "";
  if (key.empty()) key = DefaultSigningKeyPath();
  const std::string folder = QFileInfo(QString::fromStdString(key)).absolutePath().toStdString();
  const std::string pub = JoinPath(folder, kPublicKeyFile);
  int error = 0;
  // The folder must exist before the keys are written. When the folder step left error at 0, the
  // reason is taken from errno.
  if (!CreateDirectoryPath(folder, &error) || !GenerateSigningKeys(key, pub)) {
    Show(nullptr, "Das Schlüsselpaar konnte nicht angelegt werden: " + key + " (" +
                      ReasonText(error ? error : errno) + ").");
    return "";
  }
  // The profile is changed only after both keys exist, so a failed attempt leaves the old setting.
  profile.SetString("Settings", "SigningKey", key);
  Show(nullptr, "Ein neues Schlüsselpaar wurde angelegt.\r\n\r\nGeheimer Schlüssel (nur für Sie): " + key +
                    "\r\nÖffentlicher Schlüssel: " + pub +
                    "\r\n\r\nLegen Sie " + std::string(kPublicKeyFile) +
                    " in den Programmordner jeder Installation, die dieses Update erhalten soll.");
  return key;
}

bool WriteSetupFileTold(const CSetupRecord& record, const std::string& path) {
  // Successful calls do not reset errno, so without this an older error could be reported as the
  // reason.
  errno = 0;
  if (WriteSetupFile(record, path)) return true;
  // Without a system error the text of the setup could not be made.
  const int error = errno;
  Show(nullptr, "Die Setupdatei konnte nicht gespeichert werden:\n\"" + path + "\"\n\n" +
                    (error != 0 ? hmqt::FileErrorReason(error)
                                : std::string("der Inhalt der Datei konnte nicht erzeugt werden")) +
                    ".");
  return false;
}

}  // namespace

void RunMaintainer(hmqt::Profile& profile) {
  CUpdateWorker worker;
  const std::string current = worker.GetInstallDir();
  // ReadSetupFile adds entries to the record without clearing it, so the list is emptied before
  // this read.
  worker.Config().GetFiles().RemoveAll();
  ReadSetupFile(worker.Config(), JoinPath(current, "Freshet.cfg"));
  CSetupFileDlg dlg(profile);
  dlg.appName = worker.Config().GetAppName();
  dlg.servicePack = worker.Config().GetServicePack();
  dlg.sourceFolder = current;
  // Only the name and service pack were wanted for the dialog. Entries left here would mix with
  // the files collected or read for the chosen action below.
  worker.Config().GetFiles().RemoveAll();
  dlg.Initialise();
  if (hmqt::ExecDialog(dlg) != QDialog::Accepted) return;
  worker.Config().SetAppName(dlg.appName);
  worker.Config().SetServicePack(dlg.servicePack);
  worker.SetInstallDir(dlg.sourceFolder);
  // Derived after SetInstallDir, so it follows the folder chosen in the dialog: "/opt/app" gives
  // "/opt/app_z", beside the folder rather than inside it.
  const std::string output = worker.GetInstallDir() + "_z";
  worker.SetDownloadDir(output);
  // Both callbacks are set before the worker is put to work below, so its messages and questions
  // reach the user; any answer but Yes, closing the box included, counts as no.
  worker.onMessage = [](const std::string& text) { Show(nullptr, text); };
  worker.onQuestion = [](const std::string& text) {
    return hmqt::AskQuestion(nullptr, "Freshet", text, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes) == QMessageBox::Yes;
  };
  // An empty key means that nothing can be signed. The lambda sign captures key by reference and
  // so sees a pair made just below.
  std::string key = profile.GetString("Settings", "SigningKey", "");
  // A set is built to be signed: the maintainer without keys is offered
  // a pair.
  if (dlg.action == 0) key = MakeSigningKeysWhenMissing(profile, key);
  // A signature that no longer vouches for the set is removed: the updater
  // then says the set is unsigned rather than badly signed.
  auto sign = [&](const std::string& folder) {
    const std::string signature = JoinPath(folder, kSignatureFile);
    if (key.empty()) {
      std::remove(signature.c_str());
      Show(nullptr, "Das Setup wurde nicht signiert: kein Signaturschlüssel (Settings/SigningKey).");
      return;
    }
    std::string error;
    // SignSet gets the folder as well as the worker's configuration, so sign is called only after
    // that configuration has been written there.
    if (!SignSet(folder, worker.Config(), key, error)) {
      std::remove(signature.c_str());
      Show(nullptr, "Das Setup konnte nicht signiert werden: " + error);
    }
  };
  switch (dlg.action) {
    case 0: {
      // Must come before the two writes below: the file list was emptied above, and they save what
      // this call leaves in it.
      worker.DeepCheckDirectory("", worker.GetInstallDir());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The same configuration goes to the installation folder and to the set. If the first write
      // fails the second is not tried, and either failure skips the signing and the final check.
      if (!WriteSetupFileTold(worker.Config(), JoinPath(worker.GetInstallDir(), "Freshet.cfg")) ||
          !WriteSetupFileTold(worker.Config(), JoinPath(output, "Freshet.cfg")))
        break;
      sign(output);
      // Runs whether or not the signing succeeded, since sign reports its own failure and returns
      // nothing.
      Show(nullptr, CUpdateWorker::CheckFramesInFolder(output)
                        ? "Alle komprimierten Dateien sind in Ordnung!"
                        : "Fehler in einer der komprimierten Dateien!");
      break;
    }
    case 1: {
      // The list is empty at this point, so the check sees the entries of the named setup file
      // alone. An unreadable file ends the action before the clipboard is touched.
      if (!ReadSetupFile(worker.Config(), dlg.setupFile)) {
        Show(nullptr, "Das angegebene Setupfile konnte nicht gelesen werden");
        break;
      }
      QGuiApplication::clipboard()->setText(QString::fromStdString(worker.CheckSetup()));
      Show(nullptr, "Das Ergebnis der Prüfung steht in der Zwischenablage");
      break;
    }
    case 2: {
      // The file's transfer file goes into the output folder, so the set
      // there changes whichever setup file was named: it is signed again,
      // or, without a key to sign it with, not changed at all.
      if (!SigningKeyUsable(key)) {
        Show(nullptr, "Die Datei wurde nicht hinzugefügt: das geänderte Setup kann nicht neu signiert "
                      "werden, da kein brauchbarer Signaturschlüssel angegeben ist (Settings/SigningKey).");
        break;
      }
      ReadSetupFile(worker.Config(), dlg.setupFile);
      // When this returns false, no setup file is written and the existing signature stays in
      // place.
      if (worker.AddFileToSetup(dlg.fileToAdd)) {
        if (!WriteSetupFileTold(worker.Config(), dlg.setupFile)) break;
        // The set's own configuration lists the file too.
        const std::string setConfig = JoinPath(output, "Freshet.cfg");
        // The paths are compared as text. If the named setup file is the set's own, it was written
        // just above; another spelling of the same path merely writes the same content again.
        if (dlg.setupFile != setConfig && !WriteSetupFileTold(worker.Config(), setConfig)) break;
        sign(output);
      }
      break;
    }
    // Reached when the profile held an unsupported action and the user selected none: action keeps
    // that number and nothing is done.
    default:
      break;
  }
}

}  // namespace freshet
