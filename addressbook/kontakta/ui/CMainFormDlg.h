// The address book's main window: every person of the book as a row of the
// list control, with commands to add, edit in place or in the detail
// window, delete, copy and export entries. Every change goes into the book
// at once; closing through the close box, "Speichern & Schliessen" or
// "Beenden" stores the column layout, saves the book when something changed
// and records the selected row's person as the book's last-selected one.
// The save merges what another program saved into the file meanwhile
// (BookFile.h); the window is opened over the file's entries.
// Escape ends the window without any of this, also from the list's grid;
// with changes not in the file it first asks, saying what is not written.
// A save that fails is told with the file and the reason: after
// "Speichern & Schliessen" (toolbar, "Beenden") in a message, the window
// staying with the changes; after the close box in the same question as
// Escape's, Ja leaving the window without saving, Nein staying.
//
// Deleting in the list itself: the list asks the host (EntryDelete) before
// it asks the user, so the person leaves the book only when the list
// reports the row gone (EntryDeleteEnd); a declined deletion keeps both.
#pragma once

#include <QTimer>

#include <map>
#include <string>

#include "CPersonCollection.h"
#include "CTabulo.h"
#include "corelet/CUniqueId.h"
#include "guikit/CResizeDialog.h"

class QAction;
class QMenuBar;
class QToolBar;

namespace addressbook {
class CAddressManager;
}

namespace kontakta {

class CMainFormDlg : public guikit::CResizeDialog {
 public:
  // Command ids of the menu and toolbar.
  enum : int {
    ID_HELP = 9,
    ID_EXIT = 32771,
    ID_NEW = 32772,
    ID_DELETE = 32773,
    ID_ABOUT = 32774,
    ID_SAVE_AND_END = 32775,
    ID_DETAIL = 32778,
    ID_EXPORT = 32779,
    ID_COPY = 32780,
    ID_SAVE_AND_CLOSE = 32781,
  };
  // The window's own help context.
  static constexpr LONG kHelpContext = 0x20000 + 201;
  // The band the toolbar takes above the list.
  static constexpr int kToolbarBand = 30;

  CMainFormDlg(addressbook::CPersonCollection* book, addressbook::CPerson* preset,
               addressbook::CAddressManager* manager, QWidget* parent = nullptr);
  ~CMainFormDlg() override;

  CTabulo& List() { return list_; }
  bool IsBookModified() const { return modified_; }
  // The toolbar's action of a command (menu items share it).
  QAction* Action(int command) const;
  void OnCommand(int command);
  // The idle update of the toolbar buttons.
  void OnIdleUpdate();

  // Handlers of the list's events.
  void EditRow(LONG row);
  void OnRowInserted(LONG row);
  void OnItemEditEnd(LONG row, LONG column, const VARIANT& value);
  void OnEntryDelete(LONG row);
  void OnEntryDeleteEnd(LONG row);
  void OnListHelp(LONG command);

 protected:
  void OnInitDialog() override;
  void OnFirstPaint() override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Events;
  void FillList();
  // The list anew from the book (after a merge changed the book).
  void RefillList();
  void FillRow(ITabuRow* row, const addressbook::CPerson& person, bool numbersOnlyWhenPresent);
  // The person leaves the book (the row stays for the caller to remove).
  void RemovePersonOfRow(LONG row);
  // Saves a changed book. A failed save is told: in a message when the
  // user pressed a save command (pressedSave), else in a question whether
  // to leave without saving, Dropped when the user says so; else No.
  enum class Saved { Yes, No, Dropped };
  Saved SaveBook(bool pressedSave);
  // "Ohne Speichern schließen?" after failure (its text, or ""), with the
  // changes not in the file by name; true for Ja, and then the book is
  // back at its file's state (what the user dropped stays dropped).
  bool AskCloseWithoutSaving(const std::string& failure);
  void OnClose(bool pressedSave);
  void OnNewEntry();
  void OnDeleteSelected();
  void OnAbout();

  addressbook::CPersonCollection* book_;
  addressbook::CPerson* preset_;
  addressbook::CAddressManager* manager_;
  QMenuBar* menu_;
  QToolBar* toolbar_;
  CTabulo list_;
  com::ComPtr<Events> events_;
  zel::CUniqueId ids_{0.2};
  bool modified_ = false;
  // Ids of rows the list asked about and may still delete, by position.
  std::map<LONG, std::string> pendingDeletes_;
  QTimer idle_;
};

}  // namespace kontakta
