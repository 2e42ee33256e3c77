// The main window of Merulin: menu 128, the flat toolbar with the logo at
// its right end, the status bar with the key indicators and the country's
// flag, the placement kept in the profile section "MainFrame", a minimum
// size from the document form, the title "Merulin - <catalogue>", and the
// commands that are not the document's: help, the updater, the icon size,
// and the master-data and settings dialogs, which later parts of the
// program connect (ConnectCommand) and which stand disabled until then.
// The address book and the catalogue properties follow the document: they
// are enabled only while there is a document (and, for the properties, a
// project). The File menu lists the recent files in place of its greyed
// "Letzte Datei" entry.
//
// The frame reaches the application and its document only through Owner.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/CHotBitmapButton.h"
#include "shell/COOExToolBar.h"

struct IDispatch;
namespace hmqt {
class XStatusBar;
}

class CMainFrame : public QMainWindow {
 public:
  // What the frame needs of the application object and the document.
  class Owner {
   public:
    virtual ~Owner() = default;
    // The program folder, ending in "/".
    virtual std::string GetProgramFolder() = 0;
    // "SimCountry"; "GERMANY" when missing and a default is asked for.
    virtual std::string GetSimCountry(bool withDefault) = 0;
    // The catalogue root (IZelConfigManager) with a reference, or null.
    virtual IDispatch* GetConfigManager() = 0;
    virtual bool HasActiveDocument() = 0;
    virtual bool HasProject() = 0;
    // The document's save prompt: false when the user cancelled.
    virtual bool QuerySaveModified() = 0;
    // The save prompt, then replace (what takes the program's place):
    // false when the user cancelled or replace failed; changes given up
    // for a replace that failed stay marked unsaved.
    virtual bool LeaveFor(const std::function<bool()>& replace) = 0;
    // The catalogue's name ("unbenannt" for a new one).
    virtual std::string GetProjectTitle() = 0;
    // The document's address book (IZelAddressManager) with a reference,
    // or null.
    virtual IDispatch* GetAdressManager() = 0;
    virtual void ReloadTextures() = 0;
    // The recent-file list, most recent first (at most four).
    virtual std::vector<std::string> GetRecentFiles() { return {}; }
    // Opens a file chosen from that list.
    virtual void OpenRecentFile(const std::string& path) { (void)path; }
  };

  // Command ids of the menu and the toolbar.
  enum Command {
    ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_FILE_SAVE = 57603, ID_FILE_SAVE_AS = 57604,
    ID_KATALOGEIGENSCHAFTEN = 32800, ID_GRUNDEINSTELLUNGEN = 32789, ID_FILE_MRU = 57616, ID_FILE_MRU_LAST = 57619,
    ID_APP_EXIT = 57665, ID_VIEW_TOOLBAR = 59392, ID_KLEINE_SYMBOLE = 32798, ID_VIEW_STATUS_BAR = 59393,
    ID_ADRESSEN = 32804, ID_MATERIALDATEN = 32775, ID_BAUTEILE = 32784, ID_TEXTUREN = 32793,
    ID_HILFE = 32790, ID_START_UPDATER = 32805, ID_APP_ABOUT = 57664, ID_PREVIEW = 32799,
    ID_FILE_PRINT = 57607, ID_EXPORT = 32807,
  };

  explicit CMainFrame(Owner& owner, QWidget* parent = nullptr);

  // Builds bars, logo, size, and puts a delivered updater in place; then
  // the stored placement. False when the bars cannot be made.
  bool Create();

  // A command's handler and whether it is enabled (a null handler keeps
  // the built-in one).
  void ConnectCommand(int id, std::function<void()> handler, bool enabled);
  QAction* Action(int id) const;
  bool IsCommandEnabled(int id) const;
  void RunCommand(int id);

  COOExToolBar* ToolBar() const { return toolbar_; }
  CHotBitmapButton* Logo() const { return logo_; }
  // The status bar: pane 0 the message, 1 to 3 the key indicators, 4 the
  // country's flag.
  hmqt::XStatusBar* StatusBar() const { return statusBar_; }
  // The message pane's text.
  void SetMessageText(const QString& text);
  QString MessageText() const;
  const std::string& UpdaterPath() const { return updaterPath_; }
  QSize MinimumClientSize() const { return minimumSize(); }

  void OnUpdateFrameTitle(bool addToTitle = true);
  void ShowCountry();
  void RepositionToolbarButton();
  void SetLogoBitmap(int iconMode);
  void OnAnsichtKleineSymbole();
  void OnHelpHilfe();
  // Starts the updater of the program folder for that folder and closes
  // the window once the updater has started; false when the user kept the
  // window for unsaved work, when the updater ended after telling the user
  // why, or (told, with what the updater wrote to its standard error) when
  // it could not be started.
  bool OnStartUpdater();
  // How long an updater that never reports its start is waited for before
  // it is taken as started (tests shorten it).
  void SetUpdaterStartWait(int ms) { updaterStartWait_ = ms; }
  void OnStammdatenAdressen();
  // Enables the commands that follow the document and lists the recent
  // files; runs whenever a menu opens and the title is renewed.
  void UpdateCommandStates();

  // The document form's size in pixels (template 101: 650 x 366 dialog
  // units) plus (10, 95); measured once per process.
  static QSize GetDialogTemplateSize();

  // The document view as the central widget. The window's minimum size is
  // what the bars and the view need (the view scrolls its pages where it is
  // smaller than they are), and the window grows to at least that; a
  // window not shown yet takes its StartSize.
  void SetView(QWidget* view);
  // The size a new window starts with: what the bars and the whole view
  // need (the view's size hint), at least the document form's size
  // (GetDialogTemplateSize), bounded by the screen's work area (WorkArea,
  // or the one given).
  QSize StartSize() const;
  QSize StartSize(const QRect& workArea) const;
  // The minimum: what the menu, the toolbar with its logo, the status bar
  // and the view need; the window grows to at least that.
  void FitMinimumSize();

 protected:
  // Screen and work area the placement is held inside.
  virtual QRect ScreenGeometry() const;
  virtual QRect WorkArea() const;
  // The title bar and borders the window manager adds (empty until it has
  // framed the shown window).
  virtual QSize Decoration() const;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The first move or resize after the window manager framed the window
  // holds the framed window inside the work area (FitFrameOnce).
  bool event(QEvent* event) override;

 private:
  void BuildMenu();
  bool BuildStatusBar();
  void FitFrameOnce();
  bool framed_ = false;
  void ReplaceUpdater();
  // How the start of an updater turned out: its report on the pipe
  // report ('R' started, 'C' ended after telling the user), no report in
  // updaterStartWait_ ms, or its end without either.
  enum class UpdaterStart { Ready, Declined, Unreported, Ended };
  UpdaterStart AwaitUpdaterStart(int report);
  void RestorePlacement();
  void StorePlacement();
  // Moves the window, with its frame as far as known, inside the work area.
  void HoldInWorkArea();

  Owner& owner_;
  COOExToolBar* toolbar_ = nullptr;
  CHotBitmapButton* logo_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<int, std::function<void()>> handlers_;
  // Commands that follow the document: whether the program offers them.
  std::map<int, bool> offered_;
  // The paths behind the recent-file entries, by command id.
  std::map<int, std::string> recentFiles_;
  hmqt::XStatusBar* statusBar_ = nullptr;
  std::string updaterPath_;
  int updaterStartWait_ = 20000;
};
