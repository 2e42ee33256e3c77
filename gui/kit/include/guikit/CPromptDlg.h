// The program's two small prompts.
//
// CSelectListDlg (dialog 1006) offers a drop-down list of display texts and
// gives back the key of the chosen one; OK cannot be pressed without
// entries. CInputTextDlg (dialog 470) asks for one value and gives it back
// as a typed VARIANT:
//   1 or 8   VT_I4, the whole number the text begins with (0 without one)
//   4 or 128 VT_R8, the text with "," read as "." (0 when unreadable)
//   16       VT_DATE, a German date "d.m.yyyy"; VT_EMPTY when unreadable
//   32       VT_DATE, a time "h:mm[:ss]"; VT_EMPTY when unreadable
//   other    VT_BSTR, the text
#pragma once

#include <QString>

#include "com/types.h"
#include "corelet/CSortStringArray.h"
#include "guikit/CResizeDialog.h"

class QLabel;
class QPushButton;

namespace guikit {

class CZelComboBox;
class CPatternEdit;

class CSelectListDlg : public CResizeDialog {
 public:
  CSelectListDlg(const QString& caption, const QString& explanation, const QString& presetKey, int sort,
                 QWidget* parent = nullptr);
  // Appends one entry; call before the dialog is shown.
  void AddItem(const QString& text, const QString& key);
  // The chosen key after OK; the preset key otherwise.
  QString GetSelection() const { return selection_; }
  CZelComboBox* List() const { return list_; }

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  QString selection_;
  int sort_;
  zel::CSortStringArray entries_;
  CZelComboBox* list_;
  QPushButton* ok_;
};

class CInputTextDlg : public CResizeDialog {
 public:
  CInputTextDlg(const QString& caption, const QString& label, int valueType, VARIANT* value,
                QWidget* parent = nullptr);
  CPatternEdit* Edit() const { return edit_; }

  // The text's value by the value type, into value (emptied first).
  static void ConvertText(const QString& text, int valueType, VARIANT* value);

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  int type_;
  VARIANT* value_;
  CPatternEdit* edit_;
};

}  // namespace guikit
