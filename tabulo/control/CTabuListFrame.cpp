#include "CTabuListFrame.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "CTabuListView.h"

namespace tabulo {

namespace {
struct ButtonRow {
  int command;
  const char* text;   // the button's text and tool tip until SetButtonTexts
  const char* glyph;  // drawn as the button's small picture
};
constexpr ButtonRow kButtons[] = {
    {ID_ENTRY_NEW, "Neuer Eintrag", "+"},          {ID_ENTRY_COPY, "Eintrag Kopieren", "\u2750"},
    {ID_ENTRY_DELETE, "Eintrag Löschen", "\u2715"}, {ID_ENTRY_UP, "Eintrag nach oben", "\u25b2"},
    {ID_ENTRY_DOWN, "Eintrag nach unten", "\u25bc"},
};

// The bar's buttons are small pictures with the command as tool tip, so the
// five fit beside each other in a narrow control; the picture is one glyph
// of the widget's font, so no bitmap files have to ship.
QIcon GlyphIcon(const char* glyph, const QFont& base) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = base;
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x30, 0x30, 0x30));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(glyph));
  return QIcon(pixmap);
}
// The help context of the control's window and the help command.
constexpr long kHelpContext = 0x27FFF;
constexpr long kHelpCommand = 1;
}  // namespace

CTabuListFrame::CTabuListFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new CTabuListView(this);
  bar_ = new QToolBar(this);
  bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar_->setIconSize(QSize(16, 16));
  for (const ButtonRow& b : kButtons) {
    QAction* a = bar_->addAction(GlyphIcon(b.glyph, font()), QString::fromUtf8(b.text));
    a->setData(b.command);
    a->setToolTip(QString::fromUtf8(b.text));
    const int command = b.command;
    connect(a, &QAction::triggered, this, [this, command] {
      view_->RunCommand(command);
      // A new row is where the typing goes next: a button pressed with the
      // space bar hands the focus to it.
      if (command == ID_ENTRY_NEW && bar_->isAncestorOf(QApplication::focusWidget()))
        view_->setFocus(Qt::OtherFocusReason);
    });
    // The buttons are stops for Tab after the grid (a mouse click leaves the
    // focus where it was).
    if (QWidget* button = bar_->widgetForAction(a)) button->setFocusPolicy(Qt::TabFocus);
  }
  layout->addWidget(view_, 1);
  layout->addWidget(bar_);
  timer_ = new QTimer(this);
  timer_->setInterval(300);
  connect(timer_, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
  timer_->start();
  // F1 anywhere inside the frame (grid, editors, bar) is the control's help
  // request.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WidgetWithChildrenShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    if (help_) help_(kHelpContext, kHelpCommand);
  });
}

QAction* CTabuListFrame::action(int command) const {
  for (QAction* a : bar_->actions())
    if (a->data().toInt() == command) return a;
  return nullptr;
}

void CTabuListFrame::ShowBar(bool show) {
  barShown_ = show;
  bar_->setVisible(show);
}

void CTabuListFrame::SetButtonTexts(const std::function<std::string(int)>& text) {
  for (QAction* a : bar_->actions()) {
    const std::string full = text(a->data().toInt());
    if (full.empty()) continue;
    const std::size_t feed = full.find('\n');
    const QString tip = QString::fromStdString(feed == std::string::npos ? full : full.substr(feed + 1)).left(80);
    a->setText(tip);
    a->setToolTip(tip);
  }
}

void CTabuListFrame::HideButton(int command, bool hide) {
  if (QAction* a = action(command)) a->setVisible(!hide);
}

void CTabuListFrame::UpdateCommandStates() {
  if (!update_) return;
  for (QAction* a : bar_->actions()) a->setEnabled(update_(a->data().toInt()));
}

}  // namespace tabulo
