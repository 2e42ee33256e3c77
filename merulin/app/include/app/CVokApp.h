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

#include <QPointer>
#include <QWidget>

struct IZelConfigManager;
class CVokDoc;
#include "app/CZelSplash.h"

class CVokApp : public CMainFrame::Owner {
 public:
  // The component files registered at each start, in this order.
  static const std::vector<std::string>& ComponentFiles();

  // What the command line asks for: an automation start ("/Embedding" or
  // "/Automation", any case, "/" or "-") and the file to open (the first
  // argument that is no switch).
  struct CommandLine {
    bool automation = false;
    bool help = false;  // "--help", "-h", "-?" or "/?": the usage text, no start
    std::string file;
  };
  static CommandLine ParseCommandLine(const QStringList& arguments);
  // What "Merulin --help" prints: how to call the program, in German.
  static const char* UsageText();

  // programFolder "" is the executable's folder; it is kept ending in "/".
  explicit CVokApp(std::string programFolder = {});
  ~CVokApp() override;

  // Start-up: logs, writes "Settings"/"ConfigDir", registers the
  // components, reads the command line and creates the servers with the
  // country's catalogues (false, with string 61461, when that fails). An
  // automation start ends here (no window); otherwise the main window is
  // made, the splash shown, a new catalogue begun or the command line's
  // file opened, the window shown, the country asked for when none is
  // set, the update reminder checked, and the start dialog offered
  // (unless the updater was started or the command line's file opened).
  // False ends the program.
  bool InitInstance(const QStringList& arguments);
  // Shut-down: removes this instance's temporary folder with everything
  // in it. The exit code.
  int ExitInstance();

  // Loads "<program folder><file>", calls its DllRegisterServer and
  // unloads it: true when all three succeeded.
  bool RegisterComponent(const std::string& file);
  // Registers the component files in order; stops (false) at the first
  // failure with a level-3 line naming it.
  bool RegisterUsedComponents();

  // This instance's temporary folder "<program folder>userdata/temp/<pid>-<start>",
  // created when missing; "" (level 3) when it cannot be made. Several
  // programs of one program folder run at once, and each empties its
  // temporary folder at exit: a folder of its own keeps one from taking
  // another's files (an export in progress); its marker ".merulin-instance" ("host=<host>\nboot=<boot id>\n") stays
  // locked while the process runs. The first call also removes the folders of ended instances of this machine: only those whose marker names this host and boot and is not locked.
  std::string GetTempPath();
  // The name of a running process's temporary folder: its process
  // identity, the process id and its start time (clock ticks after boot),
  // "<pid>-<ticks>", so that a later process with the same id is told
  // apart; "" when no process of that id runs.
  static std::string TempFolderName(long pid);

  // The update reminder: with "UserSettings"/"FreshetInterval" (default
  // 30) above 0, the days since "LastUpdate" (day.month.year, missing or
  // unparsable counting from 27.11.2007) are logged; when they exceed the
  // interval the reminder is asked with them. The days asked with, or -1.
  int CheckUpdateReminder(const QDate& today);
  // The reminder dialog "Freshet Erinnerung" (true: start the updater).
  std::function<bool(int days)> updateReminder;

  // The splash window with picture 127 (none when the picture cannot be
  // had); it closes itself on a key or mouse button.
  CZelSplashWnd* StartSplash(int pictureId = 127);
  CZelSplashWnd* Splash() const { return splash_; }
  // The country question: on OK the chosen country is set; Cancel leaves
  // it unset, so that it comes again at the next start.
  void AskCountry();
  // "Katalogdaten" for the document's project; after OK the views get
  // hint 6. True on OK.
  bool OnProjectProperties();
  // The start dialog; true on OK with the chosen path ("" for a new
  // catalogue).
  bool RunStartDialog(std::string& path);
  // The recent-file list ("Recent File List"/"File1" ... "File4"), most
  // recent first; a path added goes to the top, at most four stay.
  QStringList RecentFiles() const;
  void AddRecentFile(const std::string& path);
  // Takes path off the list; the others keep their order.
  void RemoveRecentFile(const std::string& path);

  // ---- the catalogue root and the country's catalogues
  // The two wall catalogue parts, in the order they are loaded.
  static const std::vector<std::string>& WallParts();
  // Creates the catalogue root ({A35BD7C7-A585-47E8-96E7-310B94BDACC7}) and
  // the chart generator ({5B3BAFD2-FDF7-43C0-9AB7-F78520383287}), each tried
  // again once after the components were registered again (at most one
  // second registration), then loads the country's catalogues.
  bool CreateConfiguration();
  // Loads both wall parts (OpenConfiguration); false only when an error
  // escaped (level 2 and string 61460 shown).
  bool UpdateConfiguration();
  // One part: the shipped file of the country's folder, the user's file
  // laid over it (the first name wins), the user's entries saved back.
  // Before the user file is rewritten without the entries that carry a
  // shipped name, it is copied to "<part>.cfg.bak" (".bak.1", ... when
  // that exists) and each such name is logged at level 4. Every problem
  // is logged; IsPartLoaded tells the outcome. A shipped file that is
  // missing or cannot be read, a user file that cannot be read, a backup
  // that cannot be made (the user file is then left as it is) and a user
  // file that cannot be written are noted for the user, each with the
  // file and the reason (TellConfigProblems).
  void OpenConfiguration(const std::string& part);
  // Shows the noted problems of the catalogue parts' files in one message,
  // once there is a main window (a start as automation server only logs
  // them).
  void TellConfigProblems();
  // True when the part was loaded with its user file as the part's file,
  // so that edits of the part may be saved; false when the shipped file
  // was missing or the user file could not be read or kept (a user file
  // that was read but could not be written back leaves the part loaded:
  // a later save tries again and says so when it fails).
  bool IsPartLoaded(const std::string& part) const;
  // A master-data dialog read the part again whole from both its files of
  // the country (its Cancel): a part that was not loaded counts as loaded
  // from now on, once the user's entries that carry a shipped name are kept
  // in a copy as at the start. "" then, else why the part still may not be
  // written (the dialog tells it).
  std::string PartReadAgain(const std::string& part);
  // Writes and reloads for another country; the same one changes nothing.
  // With a document the status bar shows it and the views get hint 7.
  // An element being edited is left first (CVokDoc::QueryLeaveElement):
  // when the user keeps it, nothing changes and the answer is false.
  bool SetSimCountry(const std::string& country);
  // The catalogue root with a reference for the caller, or null.
  IZelConfigManager* GetZelConfigManager();
  IDispatch* GetChartGenerator();
  // The catalogue root in place of a created one (tests).
  void SetConfigManager(IZelConfigManager* root);
  // The document whose views hear the hints; null until there is one.
  void SetDocument(CVokDoc* document) { document_ = document; }
  CVokDoc* GetDocument() const { return document_; }

  // Makes the main window's central widget over the document once the
  // first catalogue is there (the element pages install it; without one
  // the window stays empty).
  static std::function<QWidget*(CVokApp& app, CVokDoc& document)>& ViewMaker();

  const CommandLine& GetCommandLine() const { return commandLine_; }
  // Whether the started program has its event loop to run: not for an
  // automation start, nor once the main window has closed during the start
  // (the update reminder's "Freshet starten ..." ends the program for the
  // updater before any loop would notice the last window closing).
  bool KeepsRunning() const;
  // Counted up by every "Grundeinstellungen" taken with OK (the author's
  // data a report prints): with the catalogue's revision, what a report
  // was made for.
  unsigned long SettingsRevision() const { return settingsRevision_; }
  CMainFrame* MainFrame() const { return frame_.get(); }

  // CMainFrame::Owner
  std::string GetProgramFolder() override { return programFolder_; }
  std::string GetSimCountry(bool withDefault) override;
  IDispatch* GetConfigManager() override;
  bool HasActiveDocument() override { return document_ != nullptr; }
  bool HasProject() override;
  bool QuerySaveModified() override;
  bool LeaveFor(const std::function<bool()>& replace) override;
  std::string GetProjectTitle() override;
  IDispatch* GetAdressManager() override;
  void ReloadTextures() override;
  std::vector<std::string> GetRecentFiles() override;
  // A file that is gone is taken off the list, with a message; otherwise
  // the document's save prompt, then the file is opened (a message when
  // it cannot be).
  void OpenRecentFile(const std::string& path) override;

 private:
  std::string programFolder_;
  CommandLine commandLine_;
  std::unique_ptr<CMainFrame> frame_;
  IZelConfigManager* configManager_ = nullptr;
  IDispatch* chartGenerator_ = nullptr;
  CVokDoc* document_ = nullptr;
  std::unique_ptr<CVokDoc> ownDocument_;
  QPointer<CZelSplashWnd> splash_;
  bool updaterStarted_ = false;
  std::vector<std::string> loadedParts_;
  std::vector<std::string> configProblems_;  // for TellConfigProblems
  bool tempSwept_ = false;  // leftovers of ended instances removed
  unsigned long settingsRevision_ = 0;
};

// Takes text apart at each separator, trimming every part. Parts between
// two separators are kept also when empty; the rest after the last one
// only when it is not empty. The number of parts.
int SplitString(const std::string& text, char separator, std::vector<std::string>& parts);

namespace zel {
class CSortStringArray;
}
// Lists the files below folder (sub-folders at the point where they are
// met, in the order the file system gives the entries) whose extension is
// "." + extension in any case: one entry each, the file name without folder
// and extension as text, the full path as key. Linked folders are skipped
// (a link may lead back up and never end); a sub-folder that cannot be
// listed ends its parent's walk. False when folder does not exist.
bool FindFilesRecursive(const std::string& folder, zel::CSortStringArray& files, const std::string& extension);
