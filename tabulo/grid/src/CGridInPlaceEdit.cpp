/*
 * Supplies the text and combo box editors that the grid opens over a cell. The shared template
 * translates the keys that end editing and reports the result to the grid, while each editor
 * decides how the key that opened it is applied. Losing the focus also finishes the edit.
 */
#include "tabulo/grid/CGridInPlaceEdit.h"

#include <QAbstractItemView>
#include <QApplication>

#include "tabulo/grid/CReportCtrl.h"

using guikit::CPatternEdit;

namespace tabulo {

// A result of 0 leaves the key to the editor. The arrow keys end editing only if arrowsEnd_ is
// set.
template <class Base>
unsigned InPlaceEditor<Base>::EndingKey(const QKeyEvent* event) const {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Up: return arrowsEnd_ ? VK_UP : 0;
    case Qt::Key_Down: return arrowsEnd_ ? VK_DOWN : 0;
    default: return 0;
  }
}

template <class Base>
QWidget* InPlaceEditor<Base>::GridWidget(CReportCtrl* grid) {
  return grid;
}

template <class Base>
void InPlaceEditor<Base>::FocusGrid() {
  grid_->setFocus(Qt::OtherFocusReason);
}

template <class Base>
void InPlaceEditor<Base>::SendEnd(const std::string& text) {
  GridEditNotify n;
  n.hdr.code = RVN_ITEMEDITEND;
  n.hdr.hwndFrom = grid_;
  n.iItem = item_;
  n.iSubItem = subItem_;
  n.hWnd = this;
  n.nKey = endKey_;
  // Points into the caller's string, so it is valid only while OnEditorEnd runs.
  n.pszText = text.c_str();
  grid_->OnEditorEnd(n);
}

// The template's members are defined in this source file, so each base class used elsewhere needs
// its instantiation here.
template class InPlaceEditor<CPatternEdit>;
template class InPlaceEditor<QComboBox>;

CGridInPlaceEdit::CGridInPlaceEdit(int item, int subItem, CReportCtrl* grid)
    : InPlaceEditor<CPatternEdit>(item, subItem, grid, true) {
  setFrame(false);
}

void CGridInPlaceEdit::StartWithKey(unsigned key) {
  // These keys open the editor without typing into it; the whole text is selected, so the next
  // character replaces it.
  if (key == 1 || key == VK_RETURN || key == VK_TAB || (key >= 32 && key <= 40)) {
    selectAll();
    return;
  }
  if (key == VK_BACK) {
    // Puts the cursor at the end without a selection, so that Backspace removes just the last
    // character: "abc" becomes "ab".
    end(false);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    CPatternEdit::keyPressEvent(&back);
    return;
  }
  // The typed character replaces the old text. The event goes straight to the base class and so
  // bypasses the handling of ending keys.
  selectAll();
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<char16_t>(key))));
  CPatternEdit::keyPressEvent(&typed);
}

void CGridInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  CPatternEdit::focusOutEvent(event);
  Finish();
}

CGridInPlaceCombo::CGridInPlaceCombo(int item, int subItem, CReportCtrl* grid)
    : InPlaceEditor<QComboBox>(item, subItem, grid, false) {}

void CGridInPlaceCombo::StartWithKey(unsigned key) {
  // A list without a text field has nowhere to put the character.
  if (!isEditable() || key == 1 || key == VK_RETURN) return;
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<char16_t>(key))));
  QComboBox::keyPressEvent(&typed);
}

void CGridInPlaceCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The drop-down list takes the focus while it is open; that is no end.
  if (view() && view()->isVisible()) return;
  Finish();
}

void CGridInPlaceCombo::showPopup() {
  if (minListWidth_ > 0 && view()->minimumWidth() < minListWidth_) view()->setMinimumWidth(minListWidth_);
  QComboBox::showPopup();
}

}  // namespace tabulo
