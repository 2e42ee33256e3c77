// The second wizard page: the window of the update run. It starts the run
// on a thread of its own; the run's reports reach the page as queued calls
// on the GUI thread, and its questions and hints are shown here while the
// run waits. Every button stops the run (a flag the run looks at in every
// step and every piece of a transfer) and joins its thread.
#pragma once

#include <QtCore/QElapsedTimer>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WizardPage.h"
#include "update/UpdateRun.h"

class QLabel;
class QProgressBar;

namespace freshet {

class CDownloadPage : public WizardPage {
 public:
  CDownloadPage(RunOptions options, const std::vector<CUpdateWorker*>& workers);
  ~CDownloadPage() override;

  bool Connected() const { return connected_; }
  // The run checked the installation against the server (UpdateRun::Checked).
  bool Checked() const { return checked_; }
  // What the run installed, or why nothing (UpdateRun's).
  const std::vector<std::string>& Installed() const { return installed_; }
  const std::string& NothingInstalledBecause() const { return nothingBecause_; }
  // Stops the run and waits for its thread.
  void StopUpdateRun();
  bool Running() const { return thread_.joinable() && !finished_; }

  QLabel* StatusField() const { return status_; }
  QLabel* PercentField() const { return percent_; }
  QLabel* RateField() const { return rate_; }
  QLabel* CountField() const { return counts_; }
  QProgressBar* Bar() const { return bar_; }

  // The run's reports, on the GUI thread.
  void ShowProgress(std::int64_t done, std::int64_t total);

 protected:
  void showEvent(QShowEvent* event) override;
  void OnBack() override;
  void OnOk() override;
  void reject() override;

 private:
  class Reporter;
  void Start();

  RunOptions options_;
  std::vector<CUpdateWorker*> workers_;
  std::unique_ptr<Reporter> reporter_;
  std::unique_ptr<UpdateRun> run_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  bool connected_ = false;
  bool checked_ = false;
  std::vector<std::string> installed_;
  std::string nothingBecause_ = "Freshet wurde abgebrochen.";
  bool stopRequested_ = false;
  QLabel* status_;
  QProgressBar* bar_;
  QLabel* percent_;
  QLabel* rate_;
  QLabel* counts_;
  QElapsedTimer clock_;
  std::int64_t totalKb_ = 0;
};

}  // namespace freshet
