/*
 * Builds and runs the popup menu of the header, with which columns are shown or hidden and
 * settings are reset, stored or exported. BuildHeaderMenu describes the menu as plain entries,
 * ExecHeaderMenu turns them into a QMenu, and HeaderMenuCommand carries out the chosen command on
 * the owner. The command number alone links an entry to its action. Exceptions from the owner are
 * logged here and do not reach the event loop.
 */
#include "tabulo/grid/CHeaderMenu.h"

#include <QAction>
#include <QMenu>

#include "corelet/CMonitor.h"

namespace tabulo {

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both strings must end together: "ID" matches "id", but "idx" does not.
  return i == a.size() && !b[i];
}

// Columns the menu offers: a header text, and not a hidden "id" column.
bool Offered(IHeaderMenuOwner& owner, int column) {
  const std::string text = owner.MenuHeaderText(column);
  if (text.empty()) return false;
  return !(EqualsNoCase(text, "id") && !owner.MenuIsVisible(column));
}

// The texts of the fixed entries.
const std::string& Text(int command) {
  // Static because the function returns references to them.
  static const std::string showAll = "Alle aktivieren", reset = "Einstellungen zurücksetzen",
                           store = "Einstellungen speichern", exportText = "Export nach Excel ...", none;
  switch (command) {
    case ID_HEADER_SHOWALL: return showAll;
    case ID_HEADER_RESET: return reset;
    case ID_HEADER_STORE: return store;
    case ID_HEADER_EXPORT: return exportText;
    default: return none;
  }
}

HeaderMenuEntry Entry(int command, const std::string& text, bool checked = false, bool enabled = true) {
  HeaderMenuEntry e;
  e.command = command;
  e.text = text;
  e.checked = checked;
  e.enabled = enabled;
  return e;
}

}  // namespace

std::vector<HeaderMenuEntry> BuildHeaderMenu(IHeaderMenuOwner& owner) {
  std::vector<HeaderMenuEntry> entries;
  const int count = owner.MenuColumnCount();
  for (int i = 0; i < count; ++i) {
    if (!Offered(owner, i)) continue;
    // The command carries the column's real index, not its row in the menu, so skipped columns do
    // not shift the others. Required columns appear but are disabled.
    entries.push_back(Entry(ID_HEADER_COLUMN + i, owner.MenuHeaderText(i), owner.MenuIsVisible(i),
                            !owner.MenuIsRequired(i)));
  }
  // Without columns to offer, the fixed entries are left out too, and no menu opens.
  if (entries.empty()) return entries;
  entries.push_back(Entry(0, Text(0)));
  entries.push_back(Entry(ID_HEADER_SHOWALL, Text(ID_HEADER_SHOWALL)));
  entries.push_back(Entry(ID_HEADER_RESET, Text(ID_HEADER_RESET)));
  if (!owner.MenuProfileSection().empty()) entries.push_back(Entry(ID_HEADER_STORE, Text(ID_HEADER_STORE)));
  if (owner.MenuExportAvailable()) {
    entries.push_back(Entry(0, Text(0)));
    entries.push_back(Entry(ID_HEADER_EXPORT, Text(ID_HEADER_EXPORT)));
  }
  return entries;
}

// Returns false for a command it does not know or cannot run. The fixed commands are matched
// first; what remains in the range is a column index added to ID_HEADER_COLUMN.
bool HeaderMenuCommand(IHeaderMenuOwner& owner, int command) {
  if (command < ID_HEADER_COLUMN || command > ID_HEADER_RESET) return false;
  try {
    const int count = owner.MenuColumnCount();
    switch (command) {
      case ID_HEADER_STORE: {
        const std::string section = owner.MenuProfileSection();
        if (!section.empty())
          for (int i = 0; i < count; ++i) owner.MenuStoreProfile(i, section);
        return true;
      }
      case ID_HEADER_EXPORT:
        return owner.MenuExportAvailable() && owner.MenuRunExport();
      case ID_HEADER_SHOWALL:
        for (int i = 0; i < count; ++i)
          if (Offered(owner, i)) owner.MenuSetVisible(i, true);
        return true;
      case ID_HEADER_RESET:
        for (int i = 0; i < count; ++i)
          if (Offered(owner, i)) owner.MenuResetSettings(i);
        return true;
      default: {
        const int column = command - ID_HEADER_COLUMN;
        if (column >= count) return false;
        owner.MenuSetVisible(column, !owner.MenuIsVisible(column));
        return true;
      }
    }
  } catch (...) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CFlatHeaderCtrl::OnPopupSelect - unexpected error");
    // The failure has been logged, and the command counts as handled.
    return true;
  }
}

void ExecHeaderMenu(QWidget* parent, IHeaderMenuOwner& owner, const QPoint& globalPoint) {
  int chosen = 0;
  try {
    const std::vector<HeaderMenuEntry> entries = BuildHeaderMenu(owner);
    if (entries.empty()) return;
    QMenu menu(parent);
    for (const HeaderMenuEntry& e : entries) {
      // Command 0 marks a separator.
      if (!e.command) {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(QString::fromStdString(e.text));
      action->setData(e.command);
      action->setEnabled(e.enabled);
      // Column entries are numbered below the fixed ones, and they alone carry a check mark.
      if (e.command < ID_HEADER_STORE) {
        action->setCheckable(true);
        action->setChecked(e.checked);
      }
    }
    // exec returns null if the menu is dismissed, which leaves chosen at 0 and runs nothing.
    if (QAction* picked = menu.exec(globalPoint)) chosen = picked->data().toInt();
  } catch (...) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CFlatHeaderCtrl::OnRButtonDown - unexpected error");
    return;
  }
  // Runs after the menu object is gone; HeaderMenuCommand has its own exception handling.
  if (chosen) HeaderMenuCommand(owner, chosen);
}

}  // namespace tabulo
