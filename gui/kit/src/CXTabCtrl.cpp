#include "guikit/CXTabCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace guikit {

namespace {
constexpr int kTextPadding = 8;  // left and right of a caption
constexpr int kMaxCaption = 255;
}  // namespace

CXTabCtrl::CXTabCtrl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  qApp->installEventFilter(this);
}

CXTabCtrl::~CXTabCtrl() { qApp->removeEventFilter(this); }

int CXTabCtrl::AddTab(QWidget* page, const QString& caption, int image) {
  Tab tab;
  tab.text = caption.left(kMaxCaption);
  tab.image = image;
  tab.page = page;
  tabs_.push_back(tab);
  const int index = GetItemCount() - 1;
  dirty_ = true;
  if (page) {
    if (page->parentWidget() != this) page->setParent(this);
    page->setVisible(index == 0);
  }
  if (index == 0) current_ = 0;
  offset_ = QPoint(4, RowCount() * kRowPitch);
  MovePages();
  OrderPageFocus();
  update();
  return index;
}

QWidget* CXTabCtrl::GetTabWnd(int index) const { return Valid(index) ? tabs_[index].page : nullptr; }

bool CXTabCtrl::IsTabEnabled(int index) const { return Valid(index) && tabs_[index].enabled; }

void CXTabCtrl::EnableTab(int index, bool enable) {
  if (!Valid(index) || tabs_[index].enabled == enable) return;
  tabs_[index].enabled = enable;
  if (tabs_[index].page) tabs_[index].page->setEnabled(enable);
  if (!enable && index == current_) {
    // The next enabled tab after it, else the first enabled one from 0.
    int next = -1;
    for (int i = index + 1; i < GetItemCount() && next < 0; ++i)
      if (tabs_[i].enabled) next = i;
    for (int i = 0; i < index && next < 0; ++i)
      if (tabs_[i].enabled) next = i;
    if (next >= 0) SelectTab(next);
  }
  update();
}

void CXTabCtrl::EnableAllTabs(bool enable) {
  for (Tab& tab : tabs_) {
    tab.enabled = enable;
    if (tab.page) tab.page->setEnabled(enable);
  }
  update();
}

bool CXTabCtrl::SelectTab(int index) {
  if (index == current_ && Valid(index)) return true;
  if (!IsTabEnabled(index)) return false;
  ShowOnly(index);
  return true;
}

void CXTabCtrl::ShowOnly(int index) {
  if (Valid(current_) && tabs_[current_].page) tabs_[current_].page->hide();
  current_ = index;
  if (tabs_[index].page) tabs_[index].page->show();
  OrderPageFocus();
  update();
  if (onSelChange_) onSelChange_(index);
}

void CXTabCtrl::OrderPageFocus() {
  // Each page's widgets in the order the chain holds them from the control
  // on: those ordered before first, a widget made since after them. A
  // widget with a focus proxy goes where its proxy goes; a tab control on a
  // page keeps the order it gave its own pages.
  std::vector<std::vector<QWidget*>> own(tabs_.size());
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (w->focusPolicy() == Qt::NoFocus || w->focusProxy()) continue;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
      if (tabs_[i].page && tabs_[i].page->isAncestorOf(w)) {
        own[i].push_back(w);
        break;
      }
  }
  QWidget* after = this;
  for (const std::vector<QWidget*>& page : own)
    for (QWidget* w : page) {
      QWidget::setTabOrder(after, w);
      after = w;
    }
}

void CXTabCtrl::DeleteTab(int index) {
  if (!Valid(index)) return;
  QWidget* page = tabs_[index].page;
  tabs_.erase(tabs_.begin() + index);
  delete page;
  dirty_ = true;
  if (current_ > index) --current_;
  else if (current_ == index) current_ = -1;
  if (!tabs_.empty()) {
    // The tab before it, or the first when the first was deleted.
    const int target = index > 0 ? index - 1 : 0;
    if (current_ != target) {
      if (Valid(current_) && tabs_[current_].page) tabs_[current_].page->hide();
      current_ = -1;
      ShowOnly(target);
    }
  }
  update();
}

QString CXTabCtrl::GetTabText(int index) const {
  return Valid(index) ? tabs_[index].text.left(kMaxCaption) : QString();
}

void CXTabCtrl::SetTabTextAt(int index, const QString& text) {
  if (!Valid(index)) return;
  tabs_[index].text = text.left(kMaxCaption);
  dirty_ = true;
  if (tabs_[index].page) tabs_[index].page->update();
  update();
}

void CXTabCtrl::SetTabText(QWidget* page, const QString& text) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (tabs_[i].page == page) return SetTabTextAt(i, text);
}

void CXTabCtrl::SetPageOffset(int x, int y) {
  offset_ = QPoint(x, y);
  MovePages();
}

void CXTabCtrl::MovePages() {
  for (Tab& tab : tabs_)
    if (tab.page) tab.page->move(offset_);
}

void CXTabCtrl::Layout() const {
  if (!dirty_) return;
  rects_.clear();
  const QFontMetrics fm(font());
  const int avail = std::max(1, width());
  int x = 0, row = 0;
  for (const Tab& tab : tabs_) {
    int w = fm.horizontalAdvance(tab.text) + 2 * kTextPadding;
    if (tab.image >= 0 && tab.image < images_.size()) w += fm.horizontalAdvance(' ') + 16;
    if (x > 0 && x + w > avail) {
      x = 0;
      ++row;
    }
    rects_.emplace_back(x, row * kRowHeight, w, kRowHeight);
    x += w;
  }
  rows_ = row + 1;
  dirty_ = false;
}

int CXTabCtrl::RowCount() const {
  Layout();
  return rows_;
}

QRect CXTabCtrl::TabRect(int index) const {
  Layout();
  return Valid(index) ? rects_[index] : QRect();
}

QSize CXTabCtrl::sizeHint() const { return QSize(300, 200); }

void CXTabCtrl::resizeEvent(QResizeEvent* event) {
  // The pages start below the tab rows the new width gives and keep their
  // bottom edge: placed under the old rows, they grow or shrink with them.
  dirty_ = true;
  const QPoint offset(4, RowCount() * kRowPitch);
  if (offset != offset_ && !tabs_.empty()) {
    const int shift = offset.y() - offset_.y();
    offset_ = offset;
    for (Tab& tab : tabs_)
      if (tab.page)
        tab.page->setGeometry(offset_.x(), offset_.y(), tab.page->width(), std::max(0, tab.page->height() - shift));
  }
  QWidget::resizeEvent(event);
}

void CXTabCtrl::paintEvent(QPaintEvent*) {
  Layout();
  QStylePainter p(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = QRect(0, rows_ * kRowHeight - 1, width(), height() - rows_ * kRowHeight + 1);
  p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
  for (int i = 0; i < GetItemCount(); ++i) {
    const Tab& tab = tabs_[i];
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.rect = rects_[i];
    opt.shape = QTabBar::RoundedNorth;
    opt.position = QStyleOptionTab::Middle;
    opt.state &= ~QStyle::State_HasFocus;
    if (i == current_) opt.state |= QStyle::State_Selected;
    if (!tab.enabled) opt.state &= ~QStyle::State_Enabled;
    // Some styles draw a selected tab taller than its rectangle, into the
    // pane; the clip keeps the pane plain below it.
    p.save();
    p.setClipRect(rects_[i].adjusted(0, 0, 0, 1));
    p.drawControl(QStyle::CE_TabBarTabShape, opt);
    p.restore();
    QRect r = rects_[i];
    if (tab.image >= 0 && tab.image < images_.size()) {
      r.setLeft(r.left() + fontMetrics().horizontalAdvance(' '));
      const QRect icon(r.left(), r.top() + (r.height() - 16) / 2, 16, 16);
      images_[tab.image].paint(&p, icon, Qt::AlignCenter,
                               tab.enabled ? QIcon::Normal : QIcon::Disabled);
      r.setLeft(r.left() + 16);
    }
    p.setPen(palette().color(tab.enabled ? QPalette::Active : QPalette::Disabled,
                             tab.enabled ? QPalette::ButtonText : QPalette::Text));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, tab.text);
    // The control with the focus frames its selected tab (Ctrl+Left and
    // Ctrl+Right change it).
    if (i == current_ && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = rects_[i].adjusted(3, 3, -3, -2);
      p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }
}

void CXTabCtrl::mousePressEvent(QMouseEvent* event) {
  Layout();
  for (int i = 0; i < GetItemCount(); ++i) {
    if (!rects_[i].contains(event->position().toPoint())) continue;
    // A disabled tab is not opened: the previous one stays selected.
    if (tabs_[i].enabled && i != current_) ShowOnly(i);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

bool CXTabCtrl::StepSelection(int direction) {
  for (int i = current_ + direction; i >= 0 && i < GetItemCount(); i += direction)
    if (tabs_[i].enabled) return SelectTab(i);
  return false;
}

bool CXTabCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  auto* key = static_cast<QKeyEvent*>(event);
  // Tab and Shift+Tab anywhere in the window find the pages' controls in
  // their place, also those made since the last order.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && target->window() == window())
    OrderPageFocus();
  if (target != this && !isAncestorOf(target)) return false;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !ctrl &&
      qobject_cast<QDialog*>(window())) {
    // Enter moves on to the next control of the page rather than closing
    // the dialog.
    QWidget* page = GetTabWnd(current_);
    if (!page) return false;
    QWidget* focus = QApplication::focusWidget();
    QWidget* w = focus ? focus : page;
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain()) {
      if (page->isAncestorOf(n) && n->isVisibleTo(page) && n->isEnabled() &&
          (n->focusPolicy() & Qt::TabFocus)) {
        n->setFocus(Qt::TabFocusReason);
        break;
      }
    }
    return true;
  }
  if (ctrl && key->key() == Qt::Key_Left) return StepSelection(-1);
  if (ctrl && key->key() == Qt::Key_Right) return StepSelection(+1);
  return false;
}

}  // namespace guikit
