// The monitor's main window: menu, tool bar with the priority list, the
// view of the message buffer and the status bar with the prompts, the clock
// and the receive indicator.
//
// It receives the lines itself: it binds the monitor socket of its window
// name (the "Monitoring"/"WindowName" value below its key, where it stores
// its own name when none is set) and reads every waiting datagram when the
// socket wakes it. Only one monitor can hold a window
// name; a second one of the same name says so in the prompt pane and
// receives nothing. A timer (310 ms) refreshes the view when lines are
// pending, darkens the indicator after nine ticks without lines and runs
// the clock. Placement, the clock's UTC and standard-time switches and the
// tool-bar state are kept in the profile.
#pragma once

#include <QtWidgets/QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "hmqt/Profile.h"
#include "vigilo/core/CVigiloDoc.h"

class QComboBox;
class QLineEdit;
class QSocketNotifier;
class QTimer;
class QToolBar;

namespace hmqt {
class XStatusBar;
}
namespace zel {
class CMonitorReceiver;
}

namespace vigilo {

class CCommandLine;
class CVigiloView;

// Command ids of the menu and the tool bar.
enum Command : int {
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_APP_EXIT = 57665,
  ID_EDIT_COPY = 57634,
  ID_APP_ABOUT = 57664,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_PRIORITY = 32783,
  ID_FILTER = 32784,
  ID_CLEAR = 32786,
  ID_COPY_ALL = 32787,
  ID_BUFFER_SIZE = 32794,
  ID_SHOW_DATE = 32797,
  ID_SHOW_LEVEL = 32798,
  ID_SHOW_TIME = 32799,
  ID_REFRESH = 32806,
  ID_FONT = 32807,
  ID_NORMAL_FONT = 32808,
  ID_UTC = 32809,
  ID_NORMAL_TIME = 32810,
};

class CMainFrame : public QMainWindow {
 public:
  static constexpr int TimerMs = 310;
  // The levels of the priority list; the index is the level.
  static const char* const LevelNames[8];

  // The window name the monitor stores below its key where none is set:
  // "Vigilo <key>", so monitors of different keys can run at once.
  static std::string OwnWindowName(const CCommandLine& line);

  explicit CMainFrame(const CCommandLine& line, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CVigiloDoc& Document() { return *doc_; }
  CVigiloView& View() { return *view_; }
  hmqt::XStatusBar& StatusBar() { return *statusBar_; }
  QComboBox& PriorityList() { return *priority_; }
  QLineEdit& FilterField() { return *filter_; }
  QToolBar& ToolBar() { return *toolBar_; }
  QAction* Action(int id) const;
  const std::string& WindowName() const { return windowName_; }
  // True while this window holds the socket of its window name.
  bool IsReceiving() const;

  // One tick of the 310 ms timer.
  void OnTimer();
  // Reads every datagram waiting on the socket.
  void ReadWaiting();
  bool ReceiveFlag() const { return receiveFlag_; }
  bool Utc() const { return utc_; }
  bool NormalTime() const { return normalTime_; }

  // The commands of the document that ask the user.
  void Save();
  void SaveAs();
  void BufferSizeDialog();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddCommand(QMenu* menu, int id, const QString& text, void (CMainFrame::*handler)());
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void StartReceiving();
  void SetIndicator(bool on);
  void ShowIdlePrompt();
  void ReportSave(CVigiloDoc::SaveResult result);
  void Print(int id);
  void About();
  void SavePlacement();

  hmqt::Profile profile_;
  std::string monitorKey_;
  std::string windowName_;
  std::unique_ptr<CVigiloDoc> doc_;
  CVigiloView* view_ = nullptr;
  hmqt::XStatusBar* statusBar_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QComboBox* priority_ = nullptr;
  QTimer* timer_ = nullptr;
  std::map<int, QAction*> actions_;
  std::unique_ptr<zel::CMonitorReceiver> receiver_;
  QSocketNotifier* notifier_ = nullptr;
  std::string idlePrompt_;

  bool receiveFlag_ = true;
  bool utc_ = false;
  bool normalTime_ = true;
  int ticks_ = 0;
  bool clockStarted_ = false;
  double clockShown_ = 0;  // the time last shown, as a DATE
};

}  // namespace vigilo
