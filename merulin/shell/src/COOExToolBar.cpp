/*
 * A toolbar built from a list of command ids, whose buttons share one fixed size. LoadToolBar
 * makes the actions and measures their texts; SetImages only stores a strip, which reaches the
 * buttons through ApplyImageLists or SetIconMode. Changes of icon mode or text display end in
 * UpdateSizes, so the buttons keep to CalcButtonSize.
 */
#include "shell/COOExToolBar.h"

#include <QAction>
#include <QToolButton>

#include "guikit/Strings.h"

using guikit::LoadString;

COOExToolBar::COOExToolBar(QWidget* parent) : QToolBar(parent) {
  setObjectName("59392");
  setMovable(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

bool COOExToolBar::LoadToolBar(const std::vector<int>& commands) {
  if (commands.empty()) return false;
  commands_ = commands;
  QFontMetrics fm(font());
  for (int id : commands) {
    if (id == 0) {
      addSeparator();
      continue;
    }
    // The last line of the string is the label and tooltip, the first the status tip; a one-line
    // string serves as both.
    const QString text = LoadString(id).split('\n').last();
    QAction* action = addAction(text);
    // Button finds the action again by this decimal name.
    action->setObjectName(QString::number(id));
    action->setToolTip(text);
    action->setStatusTip(LoadString(id).split('\n').first());
    // The widest text with the button's margins, and the text line's height.
    textWidth_ = std::max(textWidth_, fm.horizontalAdvance(text) + 8);
    if (!text.isEmpty()) textHeight_ = std::max(textHeight_, fm.height());
  }
  UpdateSizes();
  return true;
}

QAction* COOExToolBar::Button(int command) const {
  for (QAction* a : actions())
    if (a->objectName() == QString::number(command)) return a;
  return nullptr;
}

void COOExToolBar::SetImages(int index, const QImage& strip) {
  if (index >= 0 && index < 6) strips_[static_cast<std::size_t>(index)] = strip;
}

void COOExToolBar::ApplyImageLists() {
  // Strips 0 to 2 hold the small images and 3 to 5 the large ones, each group in the order of
  // modes.
  const int base = iconMode_ == 0 ? 0 : 3;
  const QSize size = iconMode_ == 0 ? small_ : large_;
  int i = 0;
  for (int id : commands_) {
    if (id == 0) continue;
    QIcon icon;
    const QIcon::Mode modes[3] = {QIcon::Active, QIcon::Normal, QIcon::Disabled};
    for (int k = 0; k < 3; ++k) {
      const QImage& strip = strips_[static_cast<std::size_t>(base + k)];
      // Index i leaves out separators: at 16 pixels the third command is cut from x = 32 and needs
      // a strip 48 wide, else this mode gets no pixmap.
      if (strip.width() >= (i + 1) * size.width())
        icon.addPixmap(QPixmap::fromImage(strip.copy(i * size.width(), 0, size.width(), size.height())), modes[k]);
    }
    if (QAction* a = Button(id)) a->setIcon(icon);
    ++i;
  }
}

void COOExToolBar::SetIconMode(int mode) {
  iconMode_ = mode;
  ApplyImageLists();
  UpdateSizes();
}

void COOExToolBar::SetShowText(bool show) {
  showText_ = show;
  setToolButtonStyle(show ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  UpdateSizes();
}

QSize COOExToolBar::CalcButtonSize() const {
  const QSize image = iconMode_ == 0 ? small_ : large_;
  // A 16 x 16 image gives a 24 x 23 button.
  QSize size(image.width() + 8, image.height() + 7);
  if (showText_) {
    size.setWidth(std::max(size.width(), textWidth_));
    size.setHeight(size.height() + textHeight_);
  }
  return size;
}

void COOExToolBar::UpdateSizes() {
  setIconSize(iconMode_ == 0 ? small_ : large_);
  const QSize button = CalcButtonSize();
  for (QAction* a : actions())
    if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) b->setFixedSize(button);
}
