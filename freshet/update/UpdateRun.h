// The update run of the download page, without any window: it connects to
// the update server (active mode first, passive after a failed trial),
// fetches and verifies each product's set, installs it and registers the
// components. It runs on a thread of its own and reports through a
// RunReporter; questions and hints block the run until answered. Stop()
// asks it to end: every step and every piece of a transfer looks at the
// flag, so the run ends at once and nothing has to be terminated.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FtpSession.h"

namespace freshet {

class CUpdateWorker;

class RunReporter {
 public:
  virtual ~RunReporter() = default;
  virtual void Status(const std::string& text) = 0;
  virtual void EnableNext() = 0;
  virtual void DisableCancel() = 0;
  virtual void Progress(std::int64_t done, std::int64_t total) = 0;
  // Shown while the run waits; server is "host:port" of the server tried.
  virtual void NoConnectionHint(const std::string& server) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual bool AskRetry(const std::string& text) = 0;  // true: Retry, false: Cancel
  virtual std::optional<std::string> AskPassword(const std::string& user,
                                                 const std::string& host) = 0;
  virtual void Message(const std::string& text) = 0;
};

struct RunOptions {
  FtpSettings ftp;
  std::string logFolder;      // where "Freshet.log" goes
  std::string publicKeyPath;  // the key the sets must be signed with
  std::string regsvrPath;     // empty: the regsvr of the folder updated
  std::chrono::milliseconds dotPause{300};
  std::chrono::milliseconds copyPause{1000};
};

// The default update server ("host" or "host:port") when neither the
// command line nor the profile names one: the build setting
// HM_UPDATE_SERVER.
#ifndef HM_UPDATE_SERVER
#define HM_UPDATE_SERVER "ftp.halvemark.de"
#endif
inline constexpr const char* kDefaultServer = HM_UPDATE_SERVER;

// Orders two service packs by their numbers ("3.0.10" after "3.0.2",
// "3.0" equal to "3.0.0"): below 0 when a is older than b, 0 when equal,
// above 0 when newer; nothing when either holds no number (such a label
// says nothing about its age).
std::optional<int> CompareServicePacks(const std::string& a, const std::string& b);

class UpdateRun {
 public:
  // The runs "Freshet.log" keeps.
  static constexpr int kKeptRuns = 10;

  UpdateRun(std::vector<CUpdateWorker*> workers, RunOptions options, RunReporter& reporter);
  ~UpdateRun();
  void Run();
  void Stop() { stop_ = true; }
  bool Stopping() const { return stop_; }
  bool Connected() const { return connected_; }
  // The server's update set was read and compared with the installation,
  // and the installation is current now (nothing to fetch, or every
  // file of the set installed). A run that did not reach the server, or
  // ended before that, checked nothing.
  bool Checked() const { return checked_; }
  // After the run: the products whose files it installed, and when there
  // is none, why nothing was installed (one German sentence).
  const std::vector<std::string>& Installed() const { return installed_; }
  const std::string& NothingInstalledBecause() const { return nothingBecause_; }
  // "host:port" of the server the run connects to.
  std::string ServerName() const;
  // Writes what the start's recovery did into "Freshet.log" of logFolder,
  // as a run of its own.
  static void LogRecovery(const std::string& logFolder, const std::string& note);

 private:
  void Status(const std::string& text);
  void Final(const std::string& text);
  bool Report(std::int64_t done, std::int64_t total);
  bool Pause(std::chrono::milliseconds time);
  // The run log "Freshet.log": each run appends its lines; the file keeps
  // the last kKeptRuns runs.
  void BeginLog();
  void Log(const std::string& line) const;
  void LogOptions(bool passive) const;
  // A server call failed after the connection stood: the file was missing
  // on the server, or the connection was lost. Ends the run with a final
  // message that names it.
  void ServerFailure(const FtpSession& session, const std::string& file);
  bool ResolveCredentials();
  std::unique_ptr<FtpSession> OpenSession(bool passive);
  bool TestActiveMode(FtpSession& session);
  // Connects and runs the products.
  void RunProducts();
  // Runs one product; false ends the run.
  bool UpdateProduct(FtpSession& session, CUpdateWorker& worker);
  // Asked right before the first file moves: false when programs still
  // run from the folder and the user cancels.
  bool NoProgramRunning(const std::string& folder);
  // Fetches one listed entry; false ends the run.
  bool TransferEntry(FtpSession& session, CUpdateWorker& worker, int index);

  std::vector<CUpdateWorker*> workers_;
  RunOptions options_;
  RunReporter& reporter_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> checked_{false};
  std::string status_;
  std::string password_;  // asked once per run, kept in memory only
  bool useNetrc_ = false;
  int reuse_ = 0;
  std::int64_t done_ = 0, total_ = 0;
  std::optional<std::string> finalMessage_;
  bool updated_ = false;
  bool keepDownloads_ = false;  // a broken-off transfer: a later run takes them up
  std::vector<std::string> installed_;
  std::string nothingBecause_;
  std::string logPath_;
};

}  // namespace freshet
