#include "guikit/CResizeDialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include "guikit/AppProfile.h"
#include "hmqt/Runners.h"
#include "guikit/Strings.h"

namespace guikit {

namespace {
// String ids of the display types 0 ... 13 (10 to 13 are not in order).
constexpr int kDisplayTypeIds[14] = {61462, 61463, 61464, 61465, 61466, 61467, 61468,
                                     61469, 61553, 61554, 61558, 61555, 61556, 61557};

}  // namespace

CResizeDialog::CResizeDialog(int templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId) {
  setObjectName(QString::number(templateId));
  if (!QGuiApplication::windowIcon().isNull()) setWindowIcon(QGuiApplication::windowIcon());
}

void CResizeDialog::SetMinTrackSize(int cx, int cy) {
  minTrack_ = QSize(cx, cy);
  const bool on = cx >= 0 && cy >= 0;
  setSizeGripEnabled(on);
  setMinimumSize(on ? minTrack_ : QSize(0, 0));
}

void CResizeDialog::SetModified(bool modified) {
  if (!modified)
    modified_ = -1;
  else if (modified_ != 0)
    modified_ = 1;
}

void CResizeDialog::Mark() { SetModified(true); }

void CResizeDialog::WatchControl(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (qobject_cast<QComboBox*>(edit->parentWidget())) return;  // the combo reports it
    connect(edit, &QLineEdit::textChanged, this, [this] { Mark(); });
  } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
    connect(text, &QTextEdit::textChanged, this, [this] { Mark(); });
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    connect(plain, &QPlainTextEdit::textChanged, this, [this] { Mark(); });
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    connect(spin, &QAbstractSpinBox::editingFinished, this, [this] { Mark(); });
    if (auto* edit = spin->findChild<QLineEdit*>())
      connect(edit, &QLineEdit::textEdited, this, [this] { Mark(); });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { Mark(); });
    connect(combo, &QComboBox::editTextChanged, this, [this] { Mark(); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString id = button->objectName();
    if (id != "1" && id != "2" && id != "9")
      connect(button, &QAbstractButton::clicked, this, [this] { Mark(); });
  }
}

void CResizeDialog::OnInitDialog() {}

void CResizeDialog::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
    for (QWidget* w : watchControls_ ? findChildren<QWidget*>() : QList<QWidget*>()) {
      // Controls of embedded pages belong to those pages.
      QWidget* owner = w->parentWidget();
      while (owner && owner != this && !dynamic_cast<CResizeDialog*>(owner)) owner = owner->parentWidget();
      if (owner == this) WatchControl(w);
    }
  }
  QDialog::showEvent(event);
  if (modified_ == 0) modified_ = -1;
}

void CResizeDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (firstPaintPending_) {
    firstPaintPending_ = false;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] { OnFirstPaint(); });
  }
}

void CResizeDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layout_.Apply();
  PlaceFramed();
}

void CResizeDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  PlaceFramed();
}

void CResizeDialog::PlaceFramed() {
  if (pendingFrame_.isNull() || !isVisible()) return;
  const QSize frameExtra = frameGeometry().size() - size();
  if (frameExtra.width() <= 0 && frameExtra.height() <= 0) return;
  // The window manager has framed the window: the frame takes the kept
  // rectangle, the inside what the frame leaves of it.
  const QRect kept = pendingFrame_;
  pendingFrame_ = QRect();
  if (pendingPlaceOnly_) {
    // The inside has its size: the frame's corner goes to its place.
    pendingPlaceOnly_ = false;
    move(kept.topLeft());
    return;
  }
  resize(kept.width() - frameExtra.width(), kept.height() - frameExtra.height());
  move(kept.topLeft());
}

QRect CResizeDialog::ScreenArea() const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CResizeDialog::FitScreenArea() {
  const QRect area = ScreenArea();
  QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) frame = QSize(16, 40);
  resize(std::min(width(), area.width() - frame.width()), std::min(height(), area.height() - frame.height()));
}

void CResizeDialog::RestoreWindowPlacement(const QString& section) {
  const hmqt::Profile profile = AppProfile();
  const std::string s = section.toStdString();
  int values[4];
  bool all = true;
  const char* names[4] = {"X", "Y", "Width", "Height"};
  for (int i = 0; i < 4 && all; ++i) {
    values[i] = static_cast<int>(profile.GetDword(s, names[i], 0xFFFFFFFFu));
    all = values[i] != -1;
  }
  if (!all) {
    layout_.Apply();
    return;
  }
  // A placement kept on a larger screen is made to fit this one, and one
  // kept partly off the screen (a window moved past an edge, a screen
  // since removed or made smaller) is moved onto it: every edge stays on
  // the screen's area that windows may take (without its panels). A
  // window wider or higher than that would be cut, and with it the middle
  // of a view inside it (the 3D view's model would sit at its edge).
  const QRect area = ScreenArea();
  // The inside's size where it was kept: the window takes it as it is,
  // framed or not, and the window manager puts its frame around it; no
  // guess of a frame not yet known makes it grow or shrink. The frame's
  // corner goes to "X", "Y", again once the frame is known where it is
  // not yet (the size stays).
  const int insideWidth = static_cast<int>(profile.GetDword(s, "InsideWidth", 0xFFFFFFFFu));
  const int insideHeight = static_cast<int>(profile.GetDword(s, "InsideHeight", 0xFFFFFFFFu));
  if (insideWidth > 0 && insideHeight > 0) {
    const QSize known = frameGeometry().size() - size();
    const bool framed = known.width() > 0 || known.height() > 0;
    // A frame not known yet counted as a title bar and borders, so that
    // the frame stays on the screen.
    const QSize frame = framed ? known : QSize(16, 40);
    const int width = std::min(insideWidth, area.width() - frame.width());
    const int height = std::min(insideHeight, area.height() - frame.height());
    const int left = std::max(area.left(), std::min(values[0], area.left() + area.width() - width - frame.width()));
    const int top = std::max(area.top(), std::min(values[1], area.top() + area.height() - height - frame.height()));
    move(left, top);
    resize(width, height);
    pendingFrame_ = framed ? QRect() : QRect(left, top, 1, 1);
    pendingPlaceOnly_ = !framed;
    if (!framed)
      for (const int wait : {50, 250, 1000}) QTimer::singleShot(wait, this, [this] { PlaceFramed(); });
    return;
  }
  values[2] = std::min(values[2], area.width());
  values[3] = std::min(values[3], area.height());
  const int left = std::max(area.left(), std::min(values[0], area.left() + area.width() - values[2]));
  const int top = std::max(area.top(), std::min(values[1], area.top() + area.height() - values[3]));
  const QSize frameExtra = frameGeometry().size() - size();
  move(left, top);
  resize(values[2] - frameExtra.width(), values[3] - frameExtra.height());
  // Not framed yet (shown for the first time, the window manager frames it
  // later): placed again once the frame is known.
  pendingFrame_ = frameExtra.width() <= 0 && frameExtra.height() <= 0 ? QRect(left, top, values[2], values[3]) : QRect();
  pendingPlaceOnly_ = false;
  // A frame that becomes known without a move or resize of the window.
  if (!pendingFrame_.isNull())
    for (const int wait : {50, 250, 1000}) QTimer::singleShot(wait, this, [this] { PlaceFramed(); });
}

void CResizeDialog::SaveWindowPlacement(const QString& section) {
  hmqt::Profile profile = AppProfile();
  const std::string s = section.toStdString();
  const QRect r = frameGeometry();
  profile.SetDword(s, "X", static_cast<std::uint32_t>(r.left()));
  profile.SetDword(s, "Y", static_cast<std::uint32_t>(r.top()));
  profile.SetDword(s, "Width", static_cast<std::uint32_t>(r.width()));
  profile.SetDword(s, "Height", static_cast<std::uint32_t>(r.height()));
  // The inside's size, which restoring takes (the frame's rectangle above
  // stays for readers that know only it).
  profile.SetDword(s, "InsideWidth", static_cast<std::uint32_t>(width()));
  profile.SetDword(s, "InsideHeight", static_cast<std::uint32_t>(height()));
}

QMessageBox::StandardButton CResizeDialog::MessageBox(const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton) {
  return hmqt::AskQuestion(this, QCoreApplication::applicationName().toStdString(), text.toStdString(),
                           buttons, defaultButton);
}

void CResizeDialog::WarningBox(const QString& text) {
  hmqt::ShowMessage(this, QCoreApplication::applicationName().toStdString(), text.toStdString(),
                    QMessageBox::Warning);
}

QString CResizeDialog::GetDisplayTypeText(int index) {
  if (index < 0 || index > 13) index = 0;
  return LoadString(kDisplayTypeIds[index]);
}

int CResizeDialog::GetDisplayTypeIndex(const QString& text) {
  for (int i = 0; i < 14; ++i)
    if (GetDisplayTypeText(i) == text) return i;
  return 0;
}

CPageDialog::CPageDialog(int templateId) : CResizeDialog(templateId, nullptr) {
  setWindowFlags(Qt::Widget);
}

void CPageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->ignore();
    return;
  }
  CResizeDialog::keyPressEvent(event);
}

}  // namespace guikit
