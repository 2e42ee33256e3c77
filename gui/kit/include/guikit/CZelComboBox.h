// A combo box whose items each carry a key beside the shown text, that can
// widen its drop-down list, and that can remember the texts typed into it
// in the application's profile (a string list under
// HKEY_CURRENT_USER\Software\Halvemark\<application name>\<section>).
//
// A non-editable combo is a drop-down list: its current key is the
// selected item's. An editable combo answers the typed text when nothing is
// selected or the text differs from the selected item's.
#pragma once

#include <QComboBox>
#include <QString>

namespace guikit {

class CZelComboBox : public QComboBox {
 public:
  explicit CZelComboBox(QWidget* parent = nullptr);

  // Items are inserted in order of their texts (without regard to case).
  void SetSorted(bool sorted) { sorted_ = sorted; }
  int AddItem(const QString& text, const QString& key);
  int AddString(const QString& text) { return AddItem(text, text); }
  bool GetCurKey(QString& key) const;
  bool SelectKey(const QString& key);
  int FindKey(const QString& key) const;
  QString GetKeyAt(int index) const;
  // Empties the list; with keep the current key is remembered for
  // RestoreSelection, else the remembered key is forgotten.
  void ResetContent(bool keep = false);
  // Selects the remembered key; failing that the first item (false).
  bool RestoreSelection();
  void SetDropWidth(int pixels) { dropWidth_ = pixels; }
  int GetDropWidth() const { return dropWidth_; }

  // Adds the remembered texts, oldest first, stopping once the list holds
  // more than maximum items; maximum 0 turns remembering off.
  void LoadLastUsed(const QString& section, const QString& valueName, int maximum);
  // Adds the edit text to the list and the remembered texts (the oldest
  // dropped so that at most maximum stay before it is appended); a text
  // already remembered changes nothing.
  void StoreLastUsed();

  void showPopup() override;

 private:
  bool sorted_ = false;
  int dropWidth_ = -1;
  QString keptKey_;
  QString section_, valueName_;
  int maximum_ = 0;
};

}  // namespace guikit
