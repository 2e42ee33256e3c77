// The application object of Merulin: registers the components from the
// program folder, reads the command line, runs the main window and keeps
// the program-wide settings (country, program and temporary folders). It
// is the main window's owner.
#pragma once

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/CMainFrame.h"

class CVokApp : public CMainFrame::Owner {
 public:
  // The component files registered at each start, in this order.
  static const std::vector<std::string>& ComponentFiles();

  // What the command line asks for: an automation start ("/Embedding" or
  // "/Automation", any case, "/" or "-") and the file to open (the first
  // argument that is no switch).
  struct CommandLine {
    bool automation = false;
    std::string file;
  };
  static CommandLine ParseCommandLine(const QStringList& arguments);

  // programFolder "" is the executable's folder; it is kept ending in "/".
  explicit CVokApp(std::string programFolder = {});
  ~CVokApp() override;

  // Start-up: logs, writes "Settings"/"ConfigDir", registers the
  // components and reads the command line. An automation start ends here
  // (no window); otherwise the main window is made and shown and the
  // update reminder checked. False ends the program.
  bool InitInstance(const QStringList& arguments);
  // Shut-down: empties the temporary folder. The exit code.
  int ExitInstance();

  // Loads "<program folder><file>", calls its DllRegisterServer and
  // unloads it: true when all three succeeded.
  bool RegisterComponent(const std::string& file);
  // Registers the component files in order; stops (false) at the first
  // failure with a level-3 line naming it.
  bool RegisterUsedComponents();

  // "<program folder>userdata/temp", created when missing; "" (level 3)
  // when it cannot be made.
  std::string GetTempPath();

  // The update reminder: with "UserSettings"/"FreshetInterval" (default
  // 30) above 0, the days since "LastUpdate" (day.month.year, missing or
  // unparsable counting from 27.11.2007) are logged; when they exceed the
  // interval the reminder is asked with them. The days asked with, or -1.
  int CheckUpdateReminder(const QDate& today);
  // The reminder dialog (true: start the updater); until it exists nothing
  // is asked.
  std::function<bool(int days)> updateReminder;

  const CommandLine& GetCommandLine() const { return commandLine_; }
  CMainFrame* MainFrame() const { return frame_.get(); }

  // CMainFrame::Owner
  std::string GetProgramFolder() override { return programFolder_; }
  std::string GetSimCountry(bool withDefault) override;
  IDispatch* GetConfigManager() override { return nullptr; }
  bool HasActiveDocument() override { return false; }
  bool HasProject() override { return false; }
  bool QuerySaveModified() override { return true; }
  std::string GetProjectTitle() override;
  IDispatch* GetAdressManager() override { return nullptr; }
  void ReloadTextures() override {}

 private:
  std::string programFolder_;
  CommandLine commandLine_;
  std::unique_ptr<CMainFrame> frame_;
};

// Takes text apart at each separator, trimming every part. Parts between
// two separators are kept also when empty; the rest after the last one
// only when it is not empty. The number of parts.
int SplitString(const std::string& text, char separator, std::vector<std::string>& parts);
