/*
 * Carries an update from the first connection to the registered installation and keeps its log.
 * Run() prepares the workers and the log, then RunProducts() finds a working connection mode and
 * hands the session to UpdateProduct(), worker by worker. That method checks the signed
 * configuration, has TransferEntry() fetch each listed file, checks the fetched files and only
 * then installs and registers them. A step that returns false ends the run, as a rule after
 * Final() has stored and shown the closing message. stop_ may be set from another thread at any
 * time, and keepDownloads_ decides at the end whether fetched files stay.
 */
#include "UpdateRun.h"

#include <sodium.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../config/XmlEngine.h"
#include "../transfer/ZFrameFile.h"
#include "CUpdateWorker.h"
#include "UpdaterSwap.h"
#include "FileOps.h"
#include "SetSignature.h"
#include "Startup.h"

namespace freshet {

namespace {

namespace fs = std::filesystem;

// The first line of a small text file ("" when it cannot be read).
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // When the file could not be opened, getline leaves line empty, so the failure needs no branch
  // of its own. Only the "\n" is taken off: a "\r" before it stays in the result.
  std::getline(in, line);
  return line;
}

// Final() compares its text with this constant and writes no "Ergebnis" line for it, so success
// has to be passed unaltered.
constexpr const char* kSuccess =
    "Freshet wurde erfolgreich durchgeführt. Ihre Installation ist jetzt auf dem neuesten Stand.";
constexpr const char* kBadServerConfig =
    "Die Update-Konfiguration des Servers ist fehlerhaft.\r\nFreshet wurde abgebrochen.";

// Local time, not UTC, with day, month and clock fields padded to two digits. A four-digit year
// makes 19 characters, well within the buffer.
std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

// Why a set's signature was refused (SetSignature::Load's reason), naming
// the key file keyPath where the administrator can act on it.
std::string SignatureRefusal(const std::string& why, const std::string& keyPath) {
  const fs::path key(keyPath);
  // The reasons are compared as whole strings, so their wording here and where they are produced
  // must stay the same.
  if (why == "unsigned")
    return "Das Update des Servers ist nicht signiert.\r\nFreshet wurde abgebrochen.";
  if (why == "no public key")
    return "Der Schlüssel zur Prüfung der Updates fehlt: im Ordner " + key.parent_path().string() +
           " liegt keine Datei " + key.filename().string() + ".\r\nFreshet wurde abgebrochen.";
  if (why == "unusable public key")
    return "Der Schlüssel zur Prüfung der Updates ist unbrauchbar: die Datei " + keyPath +
           " enthält keinen Schlüssel.\r\nFreshet wurde abgebrochen.";
  if (why == "other key")
    return "Das Update des Servers wurde mit einem anderen Schlüssel signiert als dem der Datei " + keyPath +
           ".\r\nFreshet wurde abgebrochen.";
  // Every reason not matched above ends here, among them "bad signature", which UpdateProduct()
  // passes itself when Freshet.cfg does not match.
  return "Die Signatur des Updates ist ungültig.\r\nFreshet wurde abgebrochen.";
}

// The start of a key in hex, enough to tell keys apart in the log.
std::string KeyStart(const std::string& hex) { return hex.empty() ? "(keiner)" : hex.substr(0, 16) + "..."; }

// Nothing is written through a link: the run stops before it would (and
// leaves the download folder as it found it).
std::string LinkRefusal(const std::string& folder) {
  return "Das Verzeichnis " + folder +
         " ist ein symbolischer Link oder kein Verzeichnis.\r\nFreshet wurde abgebrochen.";
}

// A message on one line, for the log and the finish page.
std::string OneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      // A run of line breaks becomes one space, and breaks at the start vanish: "a.\r\n\r\nb"
      // gives "a. b".
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += text[i];
  }
  return out;
}

// The first line of a message: what happened, without the advice after it.
std::string FirstLine(const std::string& text) {
  // Cuts at whichever of the two characters comes first, so "\r\n" and a bare "\n" both work; a
  // text without a break is returned whole.
  const auto end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

std::string ServicePackText(const std::string& pack) { return pack.empty() ? "(keines)" : pack; }

// The numbers of a service pack, in their order.
std::vector<unsigned long long> ServicePackNumbers(const std::string& pack) {
  std::vector<unsigned long long> numbers;
  // The loop has no step of its own: either branch moves i on. "3.0.10" gives 3, 0, 10, and "SP2a"
  // gives 2; a text without digits gives an empty list.
  for (std::size_t i = 0; i < pack.size();) {
    if (pack[i] < '0' || pack[i] > '9') {
      ++i;
      continue;
    }
    unsigned long long n = 0;
    // Once n is above 100000000000 further digits are consumed but no longer counted. So n stays
    // at or below 1000000000009 and cannot overflow, however long the digits run.
    for (; i < pack.size() && pack[i] >= '0' && pack[i] <= '9'; ++i)
      n = n > 100000000000ULL ? n : n * 10 + static_cast<unsigned>(pack[i] - '0');
    numbers.push_back(n);
  }
  return numbers;
}

}  // namespace

std::optional<int> CompareServicePacks(const std::string& a, const std::string& b) {
  const std::vector<unsigned long long> x = ServicePackNumbers(a), y = ServicePackNumbers(b);
  // Without a number on both sides there is no order to give; UpdateProduct() does not refuse a
  // set on such an answer.
  if (x.empty() || y.empty()) return std::nullopt;
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    // The shorter list is filled up with zeros, and the first difference decides: "3.1" against
    // "3.0.10" compares 3 with 3, then 1 with 0, and gives 1 without looking at the 10.
    const unsigned long long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

// Reads the options as they stand, so an empty host gives only ":" and the port until Run() has
// filled in the default server.
std::string UpdateRun::ServerName() const {
  return options_.ftp.host + ":" + std::to_string(options_.ftp.port);
}

namespace {

// Appends one line to the log; line by line, so that a run that ends
// abruptly keeps its lines.
void AppendLogLine(const std::string& path, const std::string& line) {
  // The file is opened and closed for each line, and O_APPEND puts the text at its end. When it
  // cannot be opened the line is dropped without a word: a log that fails does not stop an update.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Line breaks inside a message must go first, since StartLogRun() recognises runs by how a line
  // begins.
  const std::string text = OneLine(line) + "\r\n";
  for (std::size_t done = 0; done < text.size();) {
    // write() may take only part of the text, so the rest is offered again until all is out or an
    // error ends the loop.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Starts a run in the log of folder: the runs before it, as far as the file
// keeps them (the last of them closed when a stop broke it off), then its
// start line. The log's path.
std::string StartLogRun(const std::string& folder) {
  const std::string path = JoinPath(folder, "Freshet.log");
  // Reading stops at about 8 MiB, so that an overgrown log does not fill the memory. A file that
  // does not exist yet leaves old empty.
  std::string old;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && old.size() < (8u << 20)) old.append(buf, n);
    std::fclose(f);
  }
  std::vector<std::size_t> starts;
  // Collects the offsets at which a line begins with the 8 characters "Start = "; the same words
  // in the middle of a line do not count.
  for (std::size_t pos = 0; pos < old.size();) {
    if (old.compare(pos, 8, "Start = ") == 0) starts.push_back(pos);
    const auto nl = old.find('\n', pos);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  std::string kept;
  // Keeps one run fewer than kKeptRuns, as the new run is the last of them. With 12 starts and a
  // limit of 10 the text is cut at starts[3], which leaves runs 3 to 11, nine in all. With fewer
  // starts only text before the first one is dropped.
  if (starts.size() >= static_cast<std::size_t>(UpdateRun::kKeptRuns))
    kept = old.substr(starts[starts.size() - static_cast<std::size_t>(UpdateRun::kKeptRuns) + 1]);
  else if (!starts.empty())
    kept = old.substr(starts.front());
  // A run that ended in order has an "Ende = " line after its start. If the last one has none it
  // was broken off, and it is closed here before the next run begins.
  if (!starts.empty() && old.find("\nEnde = ", starts.back()) == std::string::npos) {
    // The broken-off run may have stopped within a line; the closing line must still begin on a
    // line of its own.
    if (!kept.empty() && kept.back() != '\n') kept += "\r\n";
    kept += "Ende = unbekannt (der Lauf wurde unterbrochen)\r\n";
  }
  // The shortened text has to be in place before the start line is appended; the other way round
  // it would overwrite that line.
  SaveFileAtomically(path, kept);
  AppendLogLine(path, "Start = " + Now());
  return path;
}

}  // namespace

// Until this has run logPath_ is empty and Log() drops its lines, so it must come before the first
// thing worth logging.
void UpdateRun::BeginLog() { logPath_ = StartLogRun(options_.logFolder); }

// Static, as it needs no workers or connection. It writes both a start and an end line, so the
// next StartLogRun() finds a finished run and counts it among those kept.
void UpdateRun::LogRecovery(const std::string& logFolder, const std::string& note) {
  const std::string path = StartLogRun(logFolder);
  AppendLogLine(path, "Wiederherstellung: " + note);
  AppendLogLine(path, "Ende = " + Now());
}

void UpdateRun::Log(const std::string& line) const {
  if (!logPath_.empty()) AppendLogLine(logPath_, line);
}

void UpdateRun::ServerFailure(const FtpSession& session, const std::string& file) {
  // A stop also makes server calls fail; it must not be reported as a fault of the server.
  if (stop_) return;
  if (session.MissingOnServer()) {
    Log("Fehler: die Datei " + file + " fehlt auf dem Server " + ServerName() + " (" + session.ErrorText() + ")");
    Final("Die Datei " + file + " fehlt auf dem Server " + ServerName() +
          ".\r\nEs wurde nichts installiert.");
    return;
  }
  // Makes Run() keep what was fetched, so a later run can go on from it. The missing-file case
  // above leaves the flag as it is.
  keepDownloads_ = true;
  // The file the run was fetching, and what became of the transfer.
  Log("Fehler: Verbindung zum Server " + ServerName() + " unterbrochen beim Laden von " + file + " (" +
      session.FailureKind() + ")");
  Final("Die Verbindung zum Server " + ServerName() +
        " wurde unterbrochen.\r\nEs wurde nichts installiert. Mit \"Weiter >\" beenden Sie Freshet.");
}

// The workers and the reporter are borrowed: they are used throughout Run() and not deleted here,
// so they must live until it has returned.
UpdateRun::UpdateRun(std::vector<CUpdateWorker*> workers, RunOptions options, RunReporter& reporter)
    : workers_(std::move(workers)), options_(std::move(options)), reporter_(reporter) {}

// sodium_memzero is not optimised away, as a plain memset just before the string's end of life
// could be.
UpdateRun::~UpdateRun() { sodium_memzero(password_.data(), password_.size()); }

void UpdateRun::Status(const std::string& text) {
  // Stored even after a stop, when nothing is shown any more: RunProducts() adds its dots to this
  // text, and Run() may take it as the reason why nothing was installed.
  status_ = text;
  if (!stop_) reporter_.Status(text);
}

void UpdateRun::Final(const std::string& text) {
  // Kept besides being shown, because RunProducts() shows it once more at the end and Run()
  // derives the reason for an empty run from it. A later call replaces it.
  finalMessage_ = text;
  if (text != kSuccess) Log("Ergebnis: " + text);
  Status(text);
  if (!stop_) reporter_.EnableNext();
}

bool UpdateRun::Report(std::int64_t done, std::int64_t total) {
  // The false travels up through the callers and ends the run, also from within a transfer, where
  // this is the answer to each piece.
  if (stop_) return false;
  reporter_.Progress(done, total);
  return true;
}

bool UpdateRun::Pause(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  // Waits in slices of 10 ms so that a stop takes effect almost at once. The steady clock keeps
  // the length right when the system time is changed.
  while (!stop_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !stop_;
}

void UpdateRun::LogOptions(bool passive) const {
  // The one low-speed limit, held in seconds, stands for the receive and send timeouts and is
  // logged in milliseconds like the connect timeout.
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
  Log(std::string("Verbindung zu ") + ServerName() + (passive ? " (passiv)" : " (aktiv)"));
  for (const auto& line : lines)
    Log(std::string(line.name) + " = " + std::to_string(static_cast<unsigned long>(line.value)));
}

// Tries the sources in order: no user needs no password, then the netrc file, then the question.
// False only when the question brings no password; RunProducts() then opens no session.
bool UpdateRun::ResolveCredentials() {
  const FtpSettings& s = options_.ftp;
  if (s.user.empty()) return true;  // anonymous
  if (!s.netrcPath.empty() && FileExists(s.netrcPath)) {
    // A netrc file that others can read is passed over with a message, and the password is asked
    // for instead.
    if (ReadableByOthers(s.netrcPath)) {
      reporter_.Message("Die Datei " + s.netrcPath +
                        " ist für andere lesbar und wird nicht verwendet.");
    } else if (NetrcHasPassword(s.netrcPath, s.host, s.user)) {
      // password_ stays empty in this case; the flag tells the session to take the password from
      // the file.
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
  LogOptions(passive);
  auto session = std::make_unique<FtpSession>(options_.ftp, passive, stop_, password_, useNetrc_);
  if (session->Connect() != FtpSession::Result::Ok) {
    if (!stop_) {
      // The library's own (English) text goes to the log; the page names
      // the server in German.
      Log("Keine Verbindung zu " + ServerName() + ": " + session->ErrorText());
      Status("Keine Verbindung zum Server " + ServerName() + ".");
    }
    return nullptr;
  }
  return session;
}

// In active mode the server opens the data connection back to the client, which a firewall may
// block although the login worked. Only a real transfer shows that, so a small file is fetched as
// a trial.
bool UpdateRun::TestActiveMode(FtpSession& session) {
  // Without a worker or a download folder there is nothing to try. True keeps the active session,
  // and UpdateProduct() reports the missing folder itself.
  if (workers_.empty()) return true;
  const std::string dl = workers_.front()->GetDownloadDir();
  if (dl.empty()) return true;
  // A folder that cannot be entered counts as a failed trial too, so passive mode gets its chance
  // before UpdateProduct() names the cause.
  if (session.ChangeDir(workers_.front()->GetRemoteFolder()) != FtpSession::Result::Ok) return false;
  // A name of its own keeps the trial apart from the Freshet.cfg that is later checked and read;
  // it is removed whether or not the fetch worked.
  const std::string trial = JoinPath(dl, "~~Freshet.cfg");
  std::size_t bytes = 0;
  const bool ok = session.Fetch("Freshet.cfg", trial, [](std::size_t) { return true; }, bytes) ==
                  FtpSession::Result::Ok;
  std::remove(trial.c_str());
  return ok;
}

void UpdateRun::Run() {
  // Must come before the first ServerName(), which the log and the messages use.
  if (options_.ftp.host.empty()) ParseServer(kDefaultServer, options_.ftp.host, options_.ftp.port);
  for (CUpdateWorker* w : workers_) {
    // The callback holds this object and stays set after the run, so a worker must not send
    // messages once the object is gone.
    w->onMessage = [this](const std::string& text) {
      Log("Meldung: " + text);
      reporter_.Message(text);
    };
    w->SetRegsvrPath(options_.regsvrPath);
  }
  BeginLog();
  Log("Server = " + ServerName());
  for (CUpdateWorker* w : workers_) {
    Log("Ordner = " + w->GetInstallDir());
    Log("Vorhanden: " + w->Config().GetAppName() + " Service Pack " + ServicePackText(w->Config().GetServicePack()));
  }
  RunProducts();
  // What was fetched is of no use after the run, be it installed or
  // refused; only a broken-off transfer leaves it for the next run.
  for (CUpdateWorker* w : workers_) {
    if (!keepDownloads_)
      w->ClearDownloads();
    else
      w->KeepDownloadsForTheNextRun();
  }
  // Fills in a reason only when nothing was installed and no step gave a closer one. A stop goes
  // first; otherwise it is the first line of the final message, or the last status when there was
  // none.
  if (installed_.empty() && nothingBecause_.empty())
    nothingBecause_ = stop_ ? "Freshet wurde abgebrochen." : FirstLine(finalMessage_.value_or(status_));
  Log("Ende = " + Now());
}

void UpdateRun::RunProducts() {
  Status("Stelle Verbindung zum Freshet Server her ...");
  std::unique_ptr<FtpSession> session;
  if (ResolveCredentials()) session = OpenSession(false);
  if (session && !stop_ && !TestActiveMode(*session)) {
    // The active session is closed before the wait, so the two connections do not exist side by
    // side.
    session.reset();
    for (int i = 0; i < 10 && !stop_; ++i) {
      // Each turn lengthens the shown text by one dot; with the default dotPause of 300 ms the ten
      // turns take about three seconds.
      Status(status_ + ".");
      Pause(options_.dotPause);
    }
    if (!stop_) session = OpenSession(true);
  }
  if (stop_) return;
  if (!session) {
    // Set before the hint, which blocks until it is answered, so the reason and its log line stand
    // whatever happens meanwhile.
    nothingBecause_ = "Der Server " + ServerName() + " war nicht erreichbar.";
    Log("Ergebnis: " + nothingBecause_);
    reporter_.NoConnectionHint(ServerName());
    Status("Der Server ist nicht erreichbar. Freshet wurde abgebrochen");
    return;
  }
  connected_ = true;
  Status("Verbindungsaufbau erfolgreich. Lade Konfiguration...");
  bool goOn = true;
  for (std::size_t i = 0; goOn && i < workers_.size() && !stop_; ++i)
    goOn = UpdateProduct(*session, *workers_[i]);
  if (stop_) return;
  // Success needs both: no product ended the run, and at least one was installed. With no workers
  // goOn stays true but updated_ does not become true.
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
  // An interrupted installation the start could not roll back is tried
  // once more; while its journal stands nothing is installed.
  if (CUpdateWorker::HasJournal(worker.GetInstallDir())) {
    std::string note;
    const bool recovered = CUpdateWorker::RecoverInterruptedInstall(worker.GetInstallDir(), &note);
    Log("Wiederherstellung: " + note);
    if (!recovered) {
      Final(note + "\r\nEs wurde nichts installiert.");
      return false;
    }
  }
  const std::string dl = worker.GetDownloadDir();
  if (dl.empty()) {
    // Where a link is the cause the downloads count as kept, so that Run() does not call
    // ClearDownloads() on that folder.
    keepDownloads_ = !worker.LinkedFolder().empty();
    Final(worker.LinkedFolder().empty() ? "Das Downloadverzeichnis konnte nicht erstellt werden."
                                        : LinkRefusal(worker.LinkedFolder()));
    return false;
  }
  if (session.ChangeDir(worker.GetRemoteFolder()) != FtpSession::Result::Ok) {
    if (stop_) return false;
    if (session.MissingOnServer()) {
      Log("Fehler: der Ordner " + worker.GetRemoteFolder() + " fehlt auf dem Server (" + session.ErrorText() + ")");
      Final("Freshet wird für dieses Produkt nicht unterstützt.");
    } else {
      ServerFailure(session, worker.GetRemoteFolder());
    }
    return false;
  }
  const std::string serverConfig = JoinPath(dl, "Freshet.cfg");
  const std::string signatureFile = JoinPath(dl, kSignatureFile);
  // Files of an earlier run must go first. A signature missing on the server is let through to
  // Load() below, which would otherwise read the old one.
  std::remove(serverConfig.c_str());
  std::remove(signatureFile.c_str());
  std::size_t bytes = 0;
  const auto any = [](std::size_t) { return true; };
  if (session.Fetch("Freshet.cfg", serverConfig, any, bytes) != FtpSession::Result::Ok) {
    if (stop_) return false;
    if (session.MissingOnServer()) {
      Log("Fehler: Freshet.cfg fehlt auf dem Server (" + session.ErrorText() + ")");
      Final("Ein neues Update ist zur Zeit nicht verfügbar.");
    } else {
      ServerFailure(session, "Freshet.cfg");
    }
    return false;
  }
  // The set must be signed with the key of the program folder before
  // anything of it is looked at.
  if (session.Fetch(kSignatureFile, signatureFile, any, bytes) != FtpSession::Result::Ok &&
      !session.MissingOnServer()) {
    ServerFailure(session, kSignatureFile);
    return false;
  }
  if (stop_) return false;
  SetSignature signature;
  std::string why;
  if (!signature.Load(signatureFile, options_.publicKeyPath, why)) {
    std::string keys;
    if (why == "other key")
      keys = ", Schlüssel des Updates " + KeyStart(signature.SignerKey()) + ", Schlüssel der Datei " +
             KeyStart(FileText(options_.publicKeyPath));
    std::string refusal = FirstLine(SignatureRefusal(why, options_.publicKeyPath));
    // The full stop is taken off so that the two key starts can follow within the same log
    // sentence.
    if (!keys.empty() && !refusal.empty() && refusal.back() == '.') refusal.pop_back();
    Log("Signatur: abgelehnt (" + refusal + keys + ")");
    Final(SignatureRefusal(why, options_.publicKeyPath));
    return false;
  }
  // Load() saw only the signature file and the key, so the configuration has to be matched on its
  // own before it is read.
  if (!signature.Matches("Freshet.cfg", serverConfig)) {
    Log("Signatur: abgelehnt (Freshet.cfg stimmt nicht mit der Signatur überein)");
    Final(SignatureRefusal("bad signature", options_.publicKeyPath));
    return false;
  }
  Log("Signatur: gültig (Freshet.cfg)");
  CSetupRecord offered;
  if (ReadSetupFile(offered, serverConfig))
    Log("Angeboten: " + offered.GetAppName() + " Service Pack " + ServicePackText(offered.GetServicePack()));
  // The updater's own files of the folder (its log, key, downloads,
  // journal, lock) are never replaced by a set's.
  if (const std::string own = ListedUpdaterRunFile(offered); !own.empty()) {
    Final("Die Update-Konfiguration des Servers enthält " + own +
          ", eine eigene Datei von Freshet.\r\nFreshet wurde abgebrochen.");
    return false;
  }
  // Has to come before the comparison of the service packs, which takes the installed one from the
  // worker's configuration.
  worker.LoadLocalConfig();
  // An older set, signed as it was when it was new, never replaces a newer
  // installation: whoever can put files on the server, or stands on the
  // way to it, could bring back a release with known faults.
  const std::optional<int> age = CompareServicePacks(offered.GetServicePack(), worker.Config().GetServicePack());
  // Only an older set is refused: with 3.0.10 installed an offered 3.0.2 gives -1, as 2 is below
  // 10. An equal pack, or a label without numbers, goes on.
  if (age && *age < 0) {
    Final("Das Update des Servers (Service Pack " + offered.GetServicePack() +
          ") ist älter als Ihre Installation (Service Pack " + worker.Config().GetServicePack() +
          ").\r\nEs wurde nichts installiert.");
    return false;
  }
  if (!worker.CompareWithServerConfig(serverConfig)) {
    Final(kBadServerConfig);
    return false;
  }
  // After the comparison this list holds what still has to be fetched and installed, so an empty
  // one means the installation is current.
  CFileListRecord& files = worker.Config().GetFiles();
  if (files.GetCount() == 0) {
    checked_ = true;
    nothingBecause_ = "Ihre Installation ist bereits auf dem neuesten Stand.";
    Log("Ergebnis: nichts zu installieren, die Installation ist aktuell");
    Final(kSuccess);
    // Replaces the success text after Final() has used it to skip the log line and enable the next
    // step; RunProducts() then shows this sentence last.
    finalMessage_ = "Ihre gegenwärtige Installation ist aktuell.";
    return false;
  }
  // Every folder a transfer file goes into, before any is fetched.
  for (int i = 0; i < files.GetCount(); ++i) {
    // RelativeConfigPath() is dereferenced without a test here and below; that relies on the
    // comparison having accepted the paths.
    const std::string linked = LinkOnTheWay(dl, *RelativeConfigPath(files.At(i).GetPath()), false);
    if (!linked.empty()) {
      keepDownloads_ = true;
      Final(LinkRefusal(linked));
      return false;
    }
  }
  // Both counters start anew for each product, so the progress runs from 0 to that product's
  // total.
  total_ = files.TotalFileSize();
  done_ = 0;
  if (!Report(0, total_)) return false;
  for (int i = files.GetCount() - 1; i >= 0; --i)
    if (!TransferEntry(session, worker, i)) return false;

  Status("Die Übertragung war erfolgreich.\r\nPrüfe übertragene Dateien ...");
  // Each file against the signature first: a file altered on its way or on
  // the server is named.
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string& path = files.At(i).GetPath();
    // The signature lists a file under its configuration path with ".z" added, while on disk it
    // lies under the relative form of that path.
    if (!signature.Matches(path + ".z", JoinPath(dl, *RelativeConfigPath(path) + ".z"))) {
      Log("Signatur: abgelehnt (" + path + " stimmt nicht mit der Signatur überein)");
      Final("Die Datei " + path + " stimmt nicht mit der Signatur überein.\r\nFreshet wurde "
            "abgebrochen.");
      return false;
    }
  }
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string& path = files.At(i).GetPath();
    std::uint32_t crc = 0;
    // Only the result counts here; the computed crc is not used. After a failure the downloads are
    // cleared, so the next run fetches the files anew.
    if (!CheckCRC32on(JoinPath(dl, *RelativeConfigPath(path) + ".z"), crc)) {
      Final("Die übertragene Datei " + path + " ist fehlerhaft.\r\nFühren Sie Freshet erneut aus.");
      return false;
    }
  }
  Log("Signatur: gültig (" + std::to_string(files.GetCount()) + " Dateien)");
  // The last look this method takes at the flag before the files are installed.
  if (stop_) return false;
  Status("Alle Dateien wurden korrekt übertragen.\r\nStarte Kopiervorgang ...");
  reporter_.DisableCancel();
  std::this_thread::sleep_for(options_.copyPause);
  // A program may have started from the folder while the wizard was open:
  // the last look is taken right before the first file moves.
  bool programRuns = false;
  // programRuns records why the installation was refused, as InstallUpdate() returning false does
  // not tell this case from the others.
  worker.beforeMoves = [this, &worker, &programRuns] {
    programRuns = !NoProgramRunning(worker.GetInstallDir());
    return !programRuns;
  };
  const bool done = worker.InstallUpdate();
  // The callback refers to local variables of this call and must not outlive them.
  worker.beforeMoves = nullptr;
  if (!done) {
    keepDownloads_ = !worker.LinkedFolder().empty();
    // The causes are tried from the most exact to the general one, so the user is told what can be
    // acted on.
    if (programRuns) {
      Final("Aus dem Ordner " + worker.GetInstallDir() +
            " läuft noch ein Programm.\r\nEs wurde nichts installiert. Starten Sie Freshet erneut, wenn es beendet ist.");
    } else if (!worker.LinkedFolder().empty()) {
      Final(LinkRefusal(worker.LinkedFolder()));
    } else if (!worker.FailureReason().empty()) {
      Final(worker.FailureReason() + "\r\nEs wurde nichts installiert.");
    } else {
      Final("Das Kopieren der Update Dateien ist fehlgeschlagen.\r\nPrüfen Sie Ihre Benutzerrechte.");
    }
    return false;
  }
  for (int i = 0; i < files.GetCount(); ++i) Log("Installiert: " + files.At(i).GetPath());
  // Noted before the registration: the files are in place by now, so the product counts as
  // installed even when registering fails. The offered name stands in for an empty one.
  installed_.push_back(worker.Config().GetAppName().empty() ? offered.GetAppName() : worker.Config().GetAppName());
  Status("Die Update Dateien wurden korrekt kopiert.\r\nFühre die Registrierung durch ...");
  if (!worker.RegisterComponents()) {
    Final("Das Registrieren der Laufzeitbibliotheken ist fehlgeschlagen.\r\nPrüfen Sie Ihre "
          "Benutzerrechte.");
    return false;
  }
  Log("Registriert mit " + worker.RegsvrPath());
  // The updater's new version goes in place now, with the rights that
  // installed the set: Merulin's user may not be allowed to write the
  // folder.
  std::string reason;
  const UpdaterPlacement placement = PlaceDeliveredUpdater(worker.GetInstallDir(), reason);
  if (placement == UpdaterPlacement::Placed) Log("Eingesetzt: Freshet.ex_ als Freshet");
  // A failed placement does not end the run, since the set itself is installed; it is logged and
  // shown, and the product still counts as updated.
  if (placement == UpdaterPlacement::Failed) {
    const std::string text = "Die neue Version von Freshet (" + JoinPath(worker.GetInstallDir(), "Freshet.ex_") +
                             ") konnte nicht eingesetzt werden: " + reason +
                             ".\r\nEin Administrator muss sie an die Stelle von Freshet setzen.";
    Log("Fehler: " + text);
    reporter_.Message(text);
  }
  updated_ = true;
  return true;
}

bool UpdateRun::NoProgramRunning(const std::string& folder) {
  // Each retry looks at the processes afresh. After a stop no question is asked: programs still
  // running then give false at once.
  for (;;) {
    const std::vector<RunningProgram> running = ProgramsRunningFrom(folder);
    if (running.empty()) return true;
    if (stop_ || !reporter_.AskRetry(RunningProgramsQuestion(folder, running))) return false;
  }
}

bool UpdateRun::TransferEntry(FtpSession& session, CUpdateWorker& worker, int index) {
  const CFileRecord& entry = worker.Config().GetFiles().At(index);
  const std::string& path = entry.GetPath();
  Status("Übertrage: " + path);
  const std::string rel = *RelativeConfigPath(path);  // confined by the comparison
  const std::string dl = worker.DownloadDir();
  const std::string local = JoinPath(dl, rel + ".z");
  // UpdateProduct() checked this path before the first transfer; time has passed since, so it is
  // looked at again right before writing.
  const std::string linked = LinkOnTheWay(dl, rel, false);
  if (!linked.empty()) {
    keepDownloads_ = true;
      Final(LinkRefusal(linked));
    return false;
  }
  // "bin/de/x.dll" needs the folder "bin/de" below the download folder; a name without a slash
  // needs none.
  const auto slash = rel.rfind('/');
  if (slash != std::string::npos && !CreateDirectoryPath(JoinPath(dl, rel.substr(0, slash)))) {
    Final("Fehler beim Erzeugen des lokalen Update Verzeichnis.");
    return false;
  }
  if (CUpdateWorker::IsAlreadyDownloaded(local, entry.GetCrc())) {
    // reuse_ is 0 until asked, 1 to delete and fetch again, -1 to use the files. The answer holds
    // for the rest of the run, other products included.
    if (reuse_ == 0)
      reuse_ = reporter_.AskYesNo("Sollen die bereits heruntergeladenen Dateien gelöscht werden?")
                   ? 1
                   : -1;
    if (reuse_ == -1) {
      // A file that is not fetched still counts with its full size, or the progress would not
      // reach the total.
      done_ += entry.GetFileSize();
      return Report(done_, total_);
    }
  }
  // Goes round again only when a fetch succeeded without bringing any bytes and the user chooses
  // to retry; every other outcome returns.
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
          // For a size of 1000, a first piece of 300 counts 600, a second only the 400 left, and
          // later ones 0.
          done_ += step;
          counted += step;
          return Report(done_, total_);
        },
        bytes);
    // Comes before the other results, so that a transfer broken off by a stop is not reported as
    // an error; what was fetched is kept for a later run.
    if (stop_ || r == FtpSession::Result::Stopped) {
      keepDownloads_ = true;
      return false;
    }
    if (r == FtpSession::Result::LocalFileFailed) {
      Final("Die lokale Datei kann nicht angelegt werden.\r\nÜberprüfen Sie Ihre Schreibrechte im "
            "Programmverzeichnis.");
      return false;
    }
    if (r == FtpSession::Result::Failed) {
      ServerFailure(session, path);
      return false;
    }
    if (bytes > 0) {
      // Adds what the estimate left out: a file of size 1000 that came as 200 bytes counted 400,
      // so 600 are added here.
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
