#include "UpdateRun.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include "../config/XmlEngine.h"
#include "CUpdateWorker.h"
#include "FileOps.h"
#include "SetSignature.h"

namespace freshet {

namespace {

constexpr const char* kSuccess =
    "Freshet wurde erfolgreich durchgeführt. Ihre Installation ist jetzt auf dem neuesten Stand.";
constexpr const char* kBadServerConfig =
    "Die Update-Konfiguration des Servers ist fehlerhaft.\r\nFreshet wurde abgebrochen.";

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

std::string SignatureRefusal(const std::string& why) {
  if (why == "unsigned")
    return "Das Update des Servers ist nicht signiert.\r\nFreshet wurde abgebrochen.";
  if (why == "no public key")
    return "Der Schlüssel zur Prüfung der Updates fehlt im Programmordner.\r\nFreshet wurde "
           "abgebrochen.";
  return "Die Signatur des Updates ist ungültig.\r\nFreshet wurde abgebrochen.";
}

// Nothing is written through a link: the run stops before it would.
std::string LinkRefusal(const std::string& folder) {
  return "Das Verzeichnis " + folder +
         " ist ein symbolischer Link oder kein Verzeichnis.\r\nFreshet wurde abgebrochen.";
}

}  // namespace

UpdateRun::UpdateRun(std::vector<CUpdateWorker*> workers, RunOptions options, RunReporter& reporter)
    : workers_(std::move(workers)), options_(std::move(options)), reporter_(reporter) {}

UpdateRun::~UpdateRun() { sodium_memzero(password_.data(), password_.size()); }

void UpdateRun::Status(const std::string& text) {
  status_ = text;
  if (!stop_) reporter_.Status(text);
}

void UpdateRun::Final(const std::string& text) {
  finalMessage_ = text;
  Status(text);
  if (!stop_) reporter_.EnableNext();
}

bool UpdateRun::Report(std::int64_t done, std::int64_t total) {
  if (stop_) return false;
  reporter_.Progress(done, total);
  return true;
}

bool UpdateRun::Pause(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (!stop_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !stop_;
}

void UpdateRun::WriteLog() const {
  const long timeout = FtpSettings::kLowSpeedSeconds * 1000;
  const struct {
    const char* name;
    long value;
  } lines[] = {
      {"INTERNET_OPTION_CONNECT_RETRIES", FtpSettings::kConnectTries},
      {"INTERNET_OPTION_CONNECT_TIMEOUT", FtpSettings::kConnectTimeoutMs},
      {"INTERNET_OPTION_CONNECTED_STATE", 1},
      {"INTERNET_OPTION_DATA_RECEIVE_TIMEOUT", timeout},
      {"INTERNET_OPTION_DATA_SEND_TIMEOUT", timeout},
      {"INTERNET_OPTION_READ_BUFFER_SIZE", FtpSettings::kBufferSize},
      {"INTERNET_OPTION_RECEIVE_TIMEOUT", timeout},
      {"INTERNET_OPTION_SEND_TIMEOUT", timeout},
      {"INTERNET_OPTION_WRITE_BUFFER_SIZE", FtpSettings::kBufferSize},
  };
  std::string text = "Start = " + Now() + "\r\n";
  for (const auto& line : lines)
    text += std::string(line.name) + " = " + std::to_string(static_cast<unsigned long>(line.value)) + "\r\n";
  text += "Ende = " + Now() + "\r\n";
  SaveFileAtomically(JoinPath(options_.logFolder, "Freshet.log"), text);
}

bool UpdateRun::ResolveCredentials() {
  const FtpSettings& s = options_.ftp;
  if (s.user.empty()) return true;  // anonymous
  if (!s.netrcPath.empty() && FileExists(s.netrcPath)) {
    if (ReadableByOthers(s.netrcPath)) {
      reporter_.Message("Die Datei " + s.netrcPath +
                        " ist für andere lesbar und wird nicht verwendet.");
    } else if (NetrcHasPassword(s.netrcPath, s.host, s.user)) {
      useNetrc_ = true;
      return true;
    }
  }
  std::optional<std::string> password = reporter_.AskPassword(s.user, s.host);
  if (!password) return false;
  password_ = std::move(*password);
  sodium_memzero(password->data(), password->size());
  return true;
}

std::unique_ptr<FtpSession> UpdateRun::OpenSession(bool passive) {
  WriteLog();
  auto session = std::make_unique<FtpSession>(options_.ftp, passive, stop_, password_, useNetrc_);
  if (session->Connect() != FtpSession::Result::Ok) {
    if (!stop_) Status(session->ErrorText());
    return nullptr;
  }
  return session;
}

bool UpdateRun::TestActiveMode(FtpSession& session) {
  if (workers_.empty()) return true;
  const std::string dl = workers_.front()->GetDownloadDir();
  if (dl.empty()) return true;
  if (session.ChangeDir(workers_.front()->GetRemoteFolder()) != FtpSession::Result::Ok) return false;
  const std::string trial = JoinPath(dl, "~~Freshet.cfg");
  std::size_t bytes = 0;
  const bool ok = session.Fetch("Freshet.cfg", trial, [](std::size_t) { return true; }, bytes) ==
                  FtpSession::Result::Ok;
  std::remove(trial.c_str());
  return ok;
}

void UpdateRun::Run() {
  if (options_.ftp.host.empty()) ParseServer(kDefaultServer, options_.ftp.host, options_.ftp.port);
  for (CUpdateWorker* w : workers_) {
    w->onMessage = [this](const std::string& text) { reporter_.Message(text); };
    w->SetRegsvrPath(options_.regsvrPath);
  }
  Status("Stelle Verbindung zum Freshet Server her ...");
  std::unique_ptr<FtpSession> session;
  if (ResolveCredentials()) session = OpenSession(false);
  if (session && !stop_ && !TestActiveMode(*session)) {
    session.reset();
    for (int i = 0; i < 10 && !stop_; ++i) {
      Status(status_ + ".");
      Pause(options_.dotPause);
    }
    if (!stop_) session = OpenSession(true);
  }
  if (stop_) return;
  if (!session) {
    reporter_.NoConnectionHint();
    Status("Der Server ist nicht erreichbar. Freshet wurde abgebrochen");
    return;
  }
  connected_ = true;
  Status("Verbindungsaufbau erfolgreich. Lade Konfiguration...");
  bool goOn = true;
  for (std::size_t i = 0; goOn && i < workers_.size() && !stop_; ++i)
    goOn = UpdateProduct(*session, *workers_[i]);
  if (stop_) return;
  if (goOn && updated_) {
    checked_ = true;
    Final(kSuccess);
  }
  if (finalMessage_ && !stop_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Status(*finalMessage_);
  }
}

bool UpdateRun::UpdateProduct(FtpSession& session, CUpdateWorker& worker) {
  const std::string dl = worker.GetDownloadDir();
  if (dl.empty()) {
    Final(worker.LinkedFolder().empty() ? "Das Downloadverzeichnis konnte nicht erstellt werden."
                                        : LinkRefusal(worker.LinkedFolder()));
    return false;
  }
  if (session.ChangeDir(worker.GetRemoteFolder()) != FtpSession::Result::Ok) {
    if (!stop_) Final("Freshet wird für dieses Produkt nicht unterstützt.");
    return false;
  }
  const std::string serverConfig = JoinPath(dl, "Freshet.cfg");
  const std::string signatureFile = JoinPath(dl, kSignatureFile);
  std::remove(serverConfig.c_str());
  std::remove(signatureFile.c_str());
  std::size_t bytes = 0;
  const auto any = [](std::size_t) { return true; };
  if (session.Fetch("Freshet.cfg", serverConfig, any, bytes) != FtpSession::Result::Ok) {
    if (!stop_) Final("Ein neues Update ist zur Zeit nicht verfügbar.");
    return false;
  }
  // The set must be signed with the key of the program folder before
  // anything of it is looked at.
  session.Fetch(kSignatureFile, signatureFile, any, bytes);
  if (stop_) return false;
  SetSignature signature;
  std::string why;
  if (!signature.Load(signatureFile, options_.publicKeyPath, why)) {
    Final(SignatureRefusal(why));
    return false;
  }
  if (!signature.Matches("Freshet.cfg", serverConfig)) {
    Final(SignatureRefusal("bad signature"));
    return false;
  }
  worker.LoadLocalConfig();
  if (!worker.CompareWithServerConfig(serverConfig)) {
    Final(kBadServerConfig);
    return false;
  }
  CFileListRecord& files = worker.Config().GetFiles();
  if (files.GetCount() == 0) {
    checked_ = true;
    Final(kSuccess);
    finalMessage_ = "Ihre gegenwärtige Installation ist aktuell.";
    return false;
  }
  // Every folder a transfer file goes into, before any is fetched.
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string linked = LinkOnTheWay(dl, *RelativeConfigPath(files.At(i).GetPath()), false);
    if (!linked.empty()) {
      Final(LinkRefusal(linked));
      return false;
    }
  }
  total_ = files.TotalFileSize();
  done_ = 0;
  if (!Report(0, total_)) return false;
  for (int i = files.GetCount() - 1; i >= 0; --i)
    if (!TransferEntry(session, worker, i)) return false;

  Status("Die Übertragung war erfolgreich.\r\nPrüfe übertragene Dateien ...");
  if (!worker.CheckDownloadedFiles()) {
    Final("Die übertragenen Dateien waren fehlerhaft.\r\nFühren Sie Freshet erneut aus.");
    return false;
  }
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string& path = files.At(i).GetPath();
    if (!signature.Matches(path + ".z", JoinPath(dl, *RelativeConfigPath(path) + ".z"))) {
      Final("Die Datei " + path + " stimmt nicht mit der Signatur überein.\r\nFreshet wurde "
            "abgebrochen.");
      return false;
    }
  }
  if (stop_) return false;
  Status("Alle Dateien wurden korrekt übertragen.\r\nStarte Kopiervorgang ...");
  reporter_.DisableCancel();
  std::this_thread::sleep_for(options_.copyPause);
  if (!worker.InstallUpdate()) {
    Final(worker.LinkedFolder().empty()
              ? "Das Kopieren der Update Dateien ist fehlgeschlagen.\r\nPrüfen Sie Ihre Benutzerrechte."
              : LinkRefusal(worker.LinkedFolder()));
    return false;
  }
  Status("Die Update Dateien wurden korrekt kopiert.\r\nFühre die Registrierung durch ...");
  if (!worker.RegisterComponents()) {
    Final("Das Registrieren der Laufzeitbibliotheken ist fehlgeschlagen.\r\nPrüfen Sie Ihre "
          "Benutzerrechte.");
    return false;
  }
  updated_ = true;
  return true;
}

bool UpdateRun::TransferEntry(FtpSession& session, CUpdateWorker& worker, int index) {
  const CFileRecord& entry = worker.Config().GetFiles().At(index);
  const std::string& path = entry.GetPath();
  Status("Übertrage: " + path);
  const std::string rel = *RelativeConfigPath(path);  // confined by the comparison
  const std::string dl = worker.DownloadDir();
  const std::string local = JoinPath(dl, rel + ".z");
  const std::string linked = LinkOnTheWay(dl, rel, false);
  if (!linked.empty()) {
    Final(LinkRefusal(linked));
    return false;
  }
  const auto slash = rel.rfind('/');
  if (slash != std::string::npos && !CreateDirectoryPath(JoinPath(dl, rel.substr(0, slash)))) {
    Final("Fehler beim Erzeugen des lokalen Update Verzeichnis.");
    return false;
  }
  if (CUpdateWorker::IsAlreadyDownloaded(local, entry.GetCrc())) {
    if (reuse_ == 0)
      reuse_ = reporter_.AskYesNo("Sollen die bereits heruntergeladenen Dateien gelöscht werden?")
                   ? 1
                   : -1;
    if (reuse_ == -1) {
      done_ += entry.GetFileSize();
      return Report(done_, total_);
    }
  }
  for (;;) {
    std::int64_t counted = 0;
    std::size_t bytes = 0;
    std::remove(local.c_str());
    const FtpSession::Result r = session.Fetch(
        rel + ".z", local,
        [&](std::size_t piece) {
          // The transfer file is taken as half the file's size; an entry
          // never counts beyond its size, so the progress only rises.
          const std::int64_t step = std::min<std::int64_t>(
              2 * static_cast<std::int64_t>(piece), std::max<std::int64_t>(entry.GetFileSize() - counted, 0));
          done_ += step;
          counted += step;
          return Report(done_, total_);
        },
        bytes);
    if (stop_ || r == FtpSession::Result::Stopped) return false;
    if (r == FtpSession::Result::LocalFileFailed) {
      Final("Die lokale Datei kann nicht angelegt werden.\r\nÜberprüfen Sie Ihre Schreibrechte im "
            "Programmverzeichnis.");
      return false;
    }
    if (r == FtpSession::Result::Failed) {
      Status(session.ErrorText());
      return false;
    }
    if (bytes > 0) {
      done_ += entry.GetFileSize() - counted;
      return Report(done_, total_);
    }
    if (!reporter_.AskRetry("Beim Download ist ein Fehler aufgetreten.")) {
      Final("Ein Übertragungsfehler ist aufgetreten.\r\nStarten Sie Freshet erneut.");
      return false;
    }
  }
}

}  // namespace freshet
