// The frame inside the list control's widget: the view (the report view
// with its grid) above, the button bar at the bottom. The bar's buttons are
// reached with Tab after the grid and pressed with the space bar; "+"
// pressed so hands the focus to the new row. Every 300 ms the
// bar's enabled states are refreshed (the host's message loop never runs
// the idle update for a control); F1 asks the control for help.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

class QToolBar;
class QAction;
class QTimer;

namespace tabulo {

class CTabuListView;

// The commands of the button bar.
enum BarCommand : int {
  ID_ENTRY_NEW = 32768,
  ID_ENTRY_DELETE = 32769,
  ID_ENTRY_UP = 32770,
  ID_ENTRY_DOWN = 32771,
  ID_ENTRY_COPY = 32772,
};

class CTabuListFrame : public QWidget {
 public:
  explicit CTabuListFrame(QWidget* parent);

  CTabuListView* view() const { return view_; }
  QToolBar* bar() const { return bar_; }
  QAction* action(int command) const;

  // Shows or removes the bar.
  void ShowBar(bool show);
  bool IsBarShown() const { return barShown_; }
  // The buttons' texts and tool tips: text(command) is "status\ntip" (or
  // the tip alone); the tip is shown, at most 80 characters.
  void SetButtonTexts(const std::function<std::string(int command)>& text);
  // Shows or hides one button.
  void HideButton(int command, bool hide);
  // Asked on every refresh for each command: enabled or not.
  void SetUpdateHandler(std::function<bool(int command)> handler) { update_ = std::move(handler); }
  // Called with (help context, help command) on F1.
  void SetHelpHandler(std::function<void(long, long)> handler) { help_ = std::move(handler); }
  // One refresh of the enabled states (what the timer runs).
  void UpdateCommandStates();
  QTimer* updateTimer() const { return timer_; }

 private:
  CTabuListView* view_ = nullptr;
  QToolBar* bar_ = nullptr;
  QTimer* timer_ = nullptr;
  bool barShown_ = true;
  std::function<bool(int)> update_;
  std::function<void(long, long)> help_;
};

}  // namespace tabulo
