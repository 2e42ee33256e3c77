// The page "Kundenkontakte" of the person detail window: the person's
// contact notes (date, kind, shortened text) in the list control. The page
// keeps the full texts and the deleted ids beside the list and writes every
// row back, and removes the deleted notes, only when the frame's OK asks.
#pragma once

#include <string>

#include "CPerson.h"
#include "CTabulo.h"
#include "corelet/CSortStringArray.h"
#include "corelet/CUniqueId.h"
#include "guikit/CResizeDialog.h"

namespace kontakta {

class CDetailContactDlg : public guikit::CResizeDialog {
 public:
  explicit CDetailContactDlg(addressbook::CPerson* person, QWidget* parent = nullptr);
  ~CDetailContactDlg() override;

  // Makes the list with its columns and fills it; the page is clean.
  void Initialise();
  bool SaveData();

  CTabulo& List() { return list_; }
  // The list shows a note's text up to its first line break, then " ...".
  static std::string ShortText(const std::string& text);
  // The position of a kind text among the five kinds, -1 for none.
  static int KindOf(const std::string& text);

  // The list's events.
  void OnEntryNew(BOOL* result);
  void OnItemDblClick(LONG row, BOOL* result);
  void OnEntryDelete(LONG row, BOOL* result);
  void OnItemEditEnd() { SetModified(true); }

 private:
  class Events;
  void FillRow(ITabuRow* row, double date, int kind, const std::string& text);

  addressbook::CPerson* person_;
  CTabulo list_;
  com::ComPtr<Events> events_;
  zel::CSortStringArray noteTexts_;
  zel::CSortStringArray deletedNotes_;
  zel::CUniqueId ids_{0.3};
  bool initialised_ = false;
};

}  // namespace kontakta
