// The updater's start: the flags, the test whether the program may replace
// files in its folder, the product and its installation folder, the wizard
// and the end of the program (with the hang-up hint after a connection).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/CUpdateWorker.h"
#include "update/UpdateRun.h"

namespace freshet {

struct ProductRow;

class CFreshetApp {
 public:
  struct Environment {
    std::string programFolder;  // the running program's folder
    std::string programName = "Freshet";
    std::string home;  // where the user's .netrc lies
    // How long programs of the folder updated may take to end by
    // themselves (Merulin closes after starting Freshet) before the user
    // is asked to end them.
    std::chrono::milliseconds programEndWait{5000};
    // Called once the start has found the folder to update and the user
    // has nothing left to decide about it, right before Freshet waits for
    // the folder's programs to end (Merulin closes on it).
    std::function<void()> started = nullptr;
  };
  explicit CFreshetApp(Environment env);
  ~CFreshetApp();

  // Runs the start-up with the program's arguments (without its name);
  // returns the exit code.
  int InitInstance(const std::vector<std::string>& arguments);

  // The options of an update run from the profile and the flag "s".
  RunOptions MakeRunOptions(const std::string& hostFlag) const;
  // The wizard over the workers; leaves connected_ set after a run that
  // reached the server. A run that checked the installation against the
  // server records the day in the product's "UserSettings"/"LastUpdate"
  // (its update reminder counts from there); a run that failed records
  // nothing, so the reminder keeps reminding.
  void RunWizard(const std::string& hostFlag);

  bool Connected() const { return connected_; }
  int ProxyType() const { return proxyType_; }
  const std::string& ProxyName() const { return proxyName_; }
  std::vector<std::unique_ptr<CUpdateWorker>>& Workers() { return workers_; }

 private:
  // False when a program of folder still runs and the user gives up
  // instead of ending it.
  bool NoProgramRunsFrom(const std::string& folder) const;
  // Today as the product's "UserSettings"/"LastUpdate" ("dd.MM.yyyy").
  void RecordCheck() const;

  Environment env_;
  std::vector<std::unique_ptr<CUpdateWorker>> workers_;
  int proxyType_ = 0;
  std::string proxyName_;
  bool connected_ = false;
  // The last update run's result, for the finish page.
  std::vector<std::string> installed_;
  std::string nothingBecause_;
  const ProductRow* product_ = nullptr;
};

}  // namespace freshet
