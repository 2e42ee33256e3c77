#include "tabulo/grid/CGridInPlaceEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

namespace {

// The key that ends editing, or 0.
unsigned EndingKey(const QKeyEvent* event, bool withArrows) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Up: return withArrows ? VK_UP : 0;
    case Qt::Key_Down: return withArrows ? VK_DOWN : 0;
    default: return 0;
  }
}

void SendEnd(CReportCtrl* grid, QWidget* editor, int item, int subItem, unsigned key, const std::string& text) {
  GridEditNotify n;
  n.hdr.code = RVN_ITEMEDITEND;
  n.hdr.hwndFrom = grid;
  n.iItem = item;
  n.iSubItem = subItem;
  n.hWnd = editor;
  n.nKey = key;
  n.pszText = text.c_str();
  grid->OnEditorEnd(n);
}

}  // namespace

CGridInPlaceEdit::CGridInPlaceEdit(int item, int subItem, CReportCtrl* grid)
    : CPatternEdit(grid), grid_(grid), item_(item), subItem_(subItem) {
  setFrame(false);
}

void CGridInPlaceEdit::StartWithKey(unsigned key) {
  if (key == 1 || key == VK_RETURN || key == VK_TAB || (key >= 32 && key <= 40)) {
    selectAll();
    return;
  }
  if (key == VK_BACK) {
    end(false);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    CPatternEdit::keyPressEvent(&back);
    return;
  }
  selectAll();
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<char16_t>(key))));
  CPatternEdit::keyPressEvent(&typed);
}

bool CGridInPlaceEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (const unsigned k = EndingKey(key, true)) {
      endKey_ = k;
      grid_->setFocus(Qt::OtherFocusReason);
      Finish();
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    if (EndingKey(static_cast<QKeyEvent*>(event), true)) {
      event->accept();
      return true;
    }
  }
  return CPatternEdit::event(event);
}

void CGridInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::AltModifier) return;  // system characters are swallowed
  CPatternEdit::keyPressEvent(event);
}

void CGridInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  CPatternEdit::focusOutEvent(event);
  Finish();
}

void CGridInPlaceEdit::Finish() {
  if (ended_) return;
  ended_ = true;
  const std::string text = GetText();
  SendEnd(grid_, this, item_, subItem_, endKey_, text);
  hide();
  deleteLater();
}

CGridInPlaceCombo::CGridInPlaceCombo(int item, int subItem, CReportCtrl* grid)
    : QComboBox(grid), grid_(grid), item_(item), subItem_(subItem) {}

void CGridInPlaceCombo::StartWithKey(unsigned key) {
  if (!isEditable() || key == 1 || key == VK_RETURN) return;
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<char16_t>(key))));
  QComboBox::keyPressEvent(&typed);
}

bool CGridInPlaceCombo::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (const unsigned k = EndingKey(static_cast<QKeyEvent*>(event), false)) {
      endKey_ = k;
      grid_->setFocus(Qt::OtherFocusReason);
      Finish();
      return true;
    }
  }
  return QComboBox::event(event);
}

void CGridInPlaceCombo::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::AltModifier) return;
  QComboBox::keyPressEvent(event);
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

void CGridInPlaceCombo::Finish() {
  if (ended_) return;
  ended_ = true;
  const std::string text = currentText().toStdString();
  SendEnd(grid_, this, item_, subItem_, endKey_, text);
  hide();
  deleteLater();
}

}  // namespace tabulo
