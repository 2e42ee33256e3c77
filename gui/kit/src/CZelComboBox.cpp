/*
 * Gives a Qt combo box a string key for each item, held in the item data beside the shown text.
 * GetCurKey and SelectKey translate between selection and key, and in an editable box a typed text
 * stands for its own key. To refill the list, ResetContent(true) keeps the current key, the caller
 * adds the new items and RestoreSelection looks the key up again. StoreLastUsed writes to the
 * section and value name that LoadLastUsed remembered, so loading comes first.
 */
#include "guikit/CZelComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>

#include <string>
#include <vector>

#include "corelet/CMonitor.h"
#include "guikit/AppProfile.h"

namespace guikit {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

CZelComboBox::CZelComboBox(QWidget* parent) : QComboBox(parent) {
  setInsertPolicy(QComboBox::NoInsert);
}

int CZelComboBox::AddItem(const QString& text, const QString& key) {
  int index = count();
  if (sorted_) {
    index = 0;
    // Equal texts are stepped over, so "beton" added to "Beton", "Ziegel" gets index 1, behind its
    // equal.
    while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0)
      ++index;
  }
  const bool hadSelection = currentIndex() >= 0;
  const QString typed = isEditable() ? currentText() : QString();
  insertItem(index, text);
  setItemData(index, key, kKeyRole);
  // Adding an item selects nothing by itself, and keeps what was typed.
  if (!hadSelection) {
    // Qt selects the first item put into an empty box. Taking that back also empties the edit
    // field, so the typed text is restored afterwards.
    setCurrentIndex(-1);
    if (isEditable()) setEditText(typed);
  }
  return index;
}

bool CZelComboBox::GetCurKey(QString& key) const {
  const int sel = currentIndex();
  if (!isEditable()) {
    key = sel >= 0 ? GetKeyAt(sel) : QString();
    return sel >= 0;
  }
  const QString typed = currentText();
  // The item's key counts while the field still shows the item's text; a difference in case alone
  // already makes the typed text the key.
  key = (sel < 0 || typed != itemText(sel)) ? typed : GetKeyAt(sel);
  return true;
}

int CZelComboBox::FindKey(const QString& key) const {
  for (int i = 0; i < count(); ++i)
    if (GetKeyAt(i) == key) return i;
  return -1;
}

QString CZelComboBox::GetKeyAt(int index) const {
  return index >= 0 && index < count() ? itemData(index, kKeyRole).toString() : QString();
}

bool CZelComboBox::SelectKey(const QString& key) {
  const int index = FindKey(key);
  if (index >= 0) {
    setCurrentIndex(index);
    return true;
  }
  if (!isEditable()) return false;
  // The index goes first, because resetting it after setEditText would wipe the text.
  setCurrentIndex(-1);
  setEditText(key);
  return true;
}

void CZelComboBox::ResetContent(bool keep) {
  // The key has to be read before clear() drops the items with their data.
  if (keep)
    GetCurKey(keptKey_);
  else
    keptKey_.clear();
  clear();
}

bool CZelComboBox::RestoreSelection() {
  const int index = FindKey(keptKey_);
  if (index >= 0) {
    setCurrentIndex(index);
    return true;
  }
  // With no typed text to bring back, the first item is selected, yet the answer is false because
  // the kept key was not found.
  if (!isEditable() || keptKey_.isEmpty()) {
    if (count() > 0) setCurrentIndex(0);
    return false;
  }
  return SelectKey(keptKey_);
}

void CZelComboBox::showPopup() {
  if (dropWidth_ > 0) view()->setMinimumWidth(dropWidth_);
  QComboBox::showPopup();
}

void CZelComboBox::LoadLastUsed(const QString& section, const QString& valueName, int maximum) {
  // Remembered before the read, so StoreLastUsed can start a list where none could be read.
  section_ = section;
  valueName_ = valueName;
  maximum_ = maximum;
  std::vector<std::string> texts;
  if (!AppProfile().GetStringList(section.toStdString(), valueName.toStdString(), texts)) return;
  for (const std::string& stored : texts) {
    const QString text = QString::fromStdString(stored);
    if (findText(text, Qt::MatchFixedString) < 0) AddString(text);
    if (count() > maximum) break;
  }
}

void CZelComboBox::StoreLastUsed() {
  if (maximum_ <= 0) return;
  try {
    const QString text = currentText();
    // An empty text would end the stored list where it stands.
    if (text.isEmpty()) return;
    if (findText(text, Qt::MatchFixedString) < 0) {
      const int sel = currentIndex();
      AddString(text);
      if (sel < 0 && isEditable()) setEditText(text);
    }
    hmqt::Profile profile = AppProfile();
    const std::string section = section_.toStdString(), name = valueName_.toStdString();
    std::vector<std::string> texts;
    const std::string entry = text.toStdString();
    if (!profile.GetStringList(section, name, texts)) texts.clear();
    if (std::find(texts.begin(), texts.end(), entry) != texts.end()) return;
    const auto keep = static_cast<std::size_t>(maximum_);
    // The oldest entries stand at the front and are dropped first; the new one goes to the end.
    if (texts.size() > keep) texts.erase(texts.begin(), texts.end() - static_cast<long>(keep));
    texts.push_back(entry);
    profile.SetStringList(section, name, texts);
  } catch (...) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR,
                                      "CZelComboBox::StoreLastUsed - unexpected error");
  }
}

}  // namespace guikit
