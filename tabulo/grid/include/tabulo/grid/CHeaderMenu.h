// The header's column menu: lists the owner's columns with a check mark for
// the visible ones and offers to show all, reset, store the layout and
// export. The owner is the list view; the header only builds and runs the
// menu.
#pragma once

#include <string>
#include <vector>

#include <QPoint>

class QWidget;

namespace tabulo {

class IHeaderMenuOwner {
 public:
  virtual ~IHeaderMenuOwner() = default;
  virtual int MenuColumnCount() = 0;
  virtual std::string MenuHeaderText(int column) = 0;
  virtual bool MenuIsVisible(int column) = 0;
  virtual void MenuSetVisible(int column, bool visible) = 0;
  virtual bool MenuIsRequired(int column) = 0;
  // The profile section last used ("" when none).
  virtual std::string MenuProfileSection() = 0;
  virtual void MenuStoreProfile(int column, const std::string& section) = 0;
  virtual void MenuResetSettings(int column) = 0;
  // Whether the spreadsheet export can run at all.
  virtual bool MenuExportAvailable() = 0;
  // Shows the export dialog and exports; false when cancelled or failed.
  virtual bool MenuRunExport() = 0;
};

constexpr int ID_HEADER_COLUMN = 22000;  // + column index
constexpr int ID_HEADER_STORE = 22497;
constexpr int ID_HEADER_EXPORT = 22498;
constexpr int ID_HEADER_SHOWALL = 22499;
constexpr int ID_HEADER_RESET = 22500;

struct HeaderMenuEntry {
  int command = 0;  // 0: separator
  std::string text;
  bool checked = false;
  bool enabled = true;
};

// The entries the menu shows (empty: no menu).
std::vector<HeaderMenuEntry> BuildHeaderMenu(IHeaderMenuOwner& owner);
// Carries out a menu command; false lets it travel on.
bool HeaderMenuCommand(IHeaderMenuOwner& owner, int command);
// Shows the menu at a screen point and carries out the choice.
void ExecHeaderMenu(QWidget* parent, IHeaderMenuOwner& owner, const QPoint& globalPoint);

}  // namespace tabulo
