#include "FreshetApp.h"

#include <QDate>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "Dialogs.h"
#include "DownloadPage.h"
#include "SetupFileDlg.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "registry/registry.h"
#include "update/FileOps.h"
#include "update/SetSignature.h"
#include "update/Startup.h"
#include "update/UpdateRun.h"

namespace freshet {

namespace fs = std::filesystem;

namespace {

void Show(const std::string& text) { hmqt::ShowMessage(nullptr, "Freshet", text); }

// Whether Freshet may go on in folder: where it cannot replace files there
// the user is told that the folder is read-only, and why, and who can
// update it, and asked; "Nein" is the default, since going on can only
// fail.
bool WritableOrGoOn(const std::string& folder) {
  int error = 0;
  if (CanReplaceFilesIn(folder, &error)) return true;
  const std::string text = "Freshet kann im Ordner " + folder + " keine Dateien ersetzen: " + ReasonText(error) +
                           ".\r\nDas Update muss ein Administrator ausführen, mit den Rechten, mit denen die "
                           "Installation eingerichtet wurde.\r\n\r\nWollen Sie trotzdem weitermachen?";
  return hmqt::AskQuestion(nullptr, "Freshet", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

hmqt::Profile ProfileOf(const std::string& programName) {
  return hmqt::Profile("Halvemark\\Freshet\\" + programName);
}

}  // namespace

void CFreshetApp::RecordCheck() const {
  if (!product_) return;
  const std::string product = *product_->productKey ? product_->productKey : env_.programName;
  registry::Registry::Default().SetString(
      registry::Hive::CurrentUser,
      std::string("Software\\") + product_->companyKey + "\\" + product + "\\UserSettings", "LastUpdate",
      QDate::currentDate().toString("dd.MM.yyyy").toStdString());
}

CFreshetApp::CFreshetApp(Environment env) : env_(std::move(env)) {}

CFreshetApp::~CFreshetApp() {
  workers_.clear();
  if (connected_) {
    HintDialog hint(HintDialog::Kind::HangUp);
    hmqt::ExecDialog(hint);
  }
}

int CFreshetApp::InitInstance(const std::vector<std::string>& arguments) {
  CFlagCommandLineInfo flags;
  flags.Parse(arguments);
  if (!WritableOrGoOn(env_.programFolder)) return 1;
  hmqt::Profile profile = ProfileOf(env_.programName);
  if (const ProductRow* row = SelectProduct(flags)) {
    // The folder updated is the one the command line names (Merulin names
    // its own), else the one Freshet lies in: never one that a profile
    // value shared by every installation of the product names.
    std::string folder = flags.GetFlagValue(kFolderFlag).value_or(env_.programFolder);
    std::error_code ec;
    if (!folder.empty() && folder.front() != '/') folder = fs::absolute(folder, ec).string();
    if (folder.empty() || !DirectoryExists(folder)) {
      Show(std::string(row->notFoundMessage) + "\r\nDer Ordner " + folder + " ist nicht vorhanden.");
      return 1;
    }
    // The folder updated is checked like the program's own.
    if (fs::path(folder).lexically_normal() != fs::path(env_.programFolder).lexically_normal() &&
        fs::path(folder).lexically_normal() != (fs::path(env_.programFolder) / "").lexically_normal() &&
        !WritableOrGoOn(folder))
      return 1;
    auto worker = std::make_unique<CUpdateWorker>();
    worker->SetInstallDir(folder);
    // One updater at a time moves files in a folder: the lock is held from
    // the recovery to the commit (while Freshet runs); a second one is told.
    if (!worker->LockInstallDir()) {
      Show(worker->FailureReason());
      return 1;
    }
    if (!NoProgramRunsFrom(folder)) return 1;
    // An installation a killed run left half done is rolled back first; the
    // first page and the log tell it, or why it failed.
    std::string recovery;
    CUpdateWorker::RecoverInterruptedInstall(folder, &recovery);
    if (!recovery.empty()) {
      worker->SetRecoveryNote(recovery);
      UpdateRun::LogRecovery(env_.programFolder, recovery);
    }
    if (!worker->LoadLocalConfig()) {
      Show(row->configMessage);
      return 1;
    }
    worker->SetRemoteFolder(row->remoteFolder);
    workers_.push_back(std::move(worker));
    product_ = row;
    proxyName_ = profile.GetString("Settings", "Proxy", "");
    proxyType_ = static_cast<int>(profile.GetDword("Settings", "ProxyType", 0));
    RunWizard(flags.GetFlagValue("s").value_or(""));
    return 0;
  }
  if (flags.GetFlagValue("Setup")) {
    RunMaintainer(profile);
    return 0;
  }
  std::fputs(UsageText(env_.programName).c_str(), stderr);
  Show("Keine Anwendung spezifiziert.");
  return 1;
}

bool CFreshetApp::NoProgramRunsFrom(const std::string& folder) const {
  // Everything the start had to ask about the folder is asked: Merulin,
  // which waits for this report, ends now, and so do the folder's programs.
  if (env_.started) env_.started();
  const auto until = std::chrono::steady_clock::now() + env_.programEndWait;
  for (;;) {
    std::vector<RunningProgram> running = ProgramsRunningFrom(folder);
    if (running.empty()) return true;
    if (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    const std::string text = RunningProgramsQuestion(folder, running);
    if (hmqt::AskQuestion(nullptr, "Freshet", text, QMessageBox::Retry | QMessageBox::Cancel,
                          QMessageBox::Retry) != QMessageBox::Retry)
      return false;
  }
}

RunOptions CFreshetApp::MakeRunOptions(const std::string& hostFlag) const {
  hmqt::Profile profile = ProfileOf(env_.programName);
  RunOptions o;
  std::string server = hostFlag.empty() ? profile.GetString("Settings", "Server", "") : hostFlag;
  if (server.empty()) server = kDefaultServer;
  if (!ParseServer(server, o.ftp.host, o.ftp.port)) {
    o.ftp.host = server;
    o.ftp.port = 21;
  }
  o.ftp.user = profile.GetString("Settings", "User", "");
  o.ftp.requireTls = profile.GetDword("Settings", "RequireTLS", 0) == 1;
  o.ftp.proxyName = proxyName_;
  o.ftp.proxyType = proxyName_.empty() && proxyType_ == 3 ? 0 : proxyType_;
  o.ftp.netrcPath = env_.home.empty() ? "" : env_.home + "/.netrc";
  o.logFolder = env_.programFolder;
  o.publicKeyPath = JoinPath(env_.programFolder, kPublicKeyFile);
  // The components are registered with the regsvr of the folder updated
  // (regsvrPath stays empty), whichever program folder Freshet runs from.
  return o;
}

void CFreshetApp::RunWizard(const std::string& hostFlag) {
  std::vector<CUpdateWorker*> workers;
  for (auto& w : workers_) workers.push_back(w.get());
  hmqt::Profile profile = ProfileOf(env_.programName);
  int page = 1;
  while (page != 0) {
    if (page == 1) {
      CWelcomePage p(profile, proxyName_, proxyType_, workers);
      if (hmqt::ExecDialog(p) != QDialog::Accepted) break;
      proxyName_ = p.ProxyName();
      proxyType_ = p.ProxyType();
      page = 2;
    } else if (page == 2) {
      CDownloadPage p(MakeRunOptions(hostFlag), workers);
      const int result = hmqt::ExecDialog(p);
      p.StopUpdateRun();
      connected_ = p.Connected();
      installed_ = p.Installed();
      nothingBecause_ = p.NothingInstalledBecause();
      if (p.Checked()) RecordCheck();
      if (result != QDialog::Accepted) break;
      page = p.PageResult() == -1 ? 1 : 3;
    } else {
      CFinishPage p(workers, installed_, nothingBecause_);
      if (hmqt::ExecDialog(p) != QDialog::Accepted) break;
      page = p.PageResult() == -1 ? 2 : 0;
    }
  }
}

}  // namespace freshet
