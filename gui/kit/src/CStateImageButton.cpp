/*
 * Draws a push button with an image that can have a second version for the resting state.
 * paintEvent runs background, border, image and text in that order and hands the rectangle on: the
 * background may shrink it, and the image step leaves the text what remains beside the image. The
 * shared flag mouseOver_ is set only by entering a flat button and is cleared by leaving, losing
 * focus, deactivation or disabling. It selects the image and the border of a flat button.
 */
#include "guikit/CStateImageButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "guikit/Strings.h"

namespace guikit {

CStateImageButton::CStateImageButton(QWidget* parent) : CStateImageButton(QString(), parent) {}

CStateImageButton::CStateImageButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  // Makes Qt repaint the button when the mouse enters or leaves it.
  setAttribute(Qt::WA_Hover);
}

namespace {
// A copy of image with every pixel changed by change (ARGB).
template <typename Change>
QImage MapPixels(const QImage& image, Change change) {
  // This format stores each pixel as one QRgb with plain, not premultiplied, colours, which the
  // cast below relies on. The work is done on out, so the caller's image stays unchanged.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) line[x] = change(line[x]);
  }
  return out;
}
}  // namespace

QImage CStateImageButton::GreyCopy(const QImage& image) {
  return MapPixels(image, [](QRgb c) {
    if (qAlpha(c) == 0) return c;  // transparent stays
    // Weighted brightness, cut to a whole number: pure red (255, 0, 0) gives 76.
    const int g = static_cast<int>(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
    return qRgba(g, g, g, qAlpha(c));
  });
}

QImage CStateImageButton::DarkerCopy(const QImage& image) {
  return MapPixels(image, [](QRgb c) {
    // Takes a quarter off, with the part taken off rounded down: 200 becomes 150, 255 becomes 192,
    // and 3 stays 3.
    auto dark = [](int v) { return v - static_cast<int>(v * 0.25); };
    return qRgba(dark(qRed(c)), dark(qGreen(c)), dark(qBlue(c)), qAlpha(c));
  });
}

// Returns 0 on success and 1 for a null image, which leaves the button with no image at all. With
// any other kind than grey or darker image1_ stays null, and DrawTheImage then uses image0_ in
// every state.
int CStateImageButton::SetImages(const QImage& image0, int secondKind) {
  image0_ = QImage();
  image1_ = QImage();
  if (image0.isNull()) {
    update();
    return 1;
  }
  image0_ = image0;
  if (secondKind == kGrey) image1_ = GreyCopy(image0);
  if (secondKind == kDarker) image1_ = DarkerCopy(image0);
  updateGeometry();
  update();
  return 0;
}

int CStateImageButton::SetImages(const QImage& image0, const QImage& image1) {
  const int rc = SetImages(image0, kNone);
  // Set after the call because that call clears image1_. The repaint it asked for comes later,
  // from the event loop, and finds both images.
  if (rc == 0) image1_ = image1;
  return rc;
}

void CStateImageButton::SetTooltipText(int stringId, bool activate) {
  SetTooltipText(LoadString(stringId), activate);
}

void CStateImageButton::SetTooltipText(const QString& text, bool activate) {
  // An empty text changes nothing: a tooltip set earlier stays, even with activate false.
  if (text.isEmpty()) return;
  setToolTip(activate ? text : QString());
}

void CStateImageButton::SetFlat(bool flat, bool repaint) {
  flat_ = flat;
  if (!flat) mouseOver_ = false;
  if (repaint) update();
}

QSize CStateImageButton::sizeHint() const {
  const QFontMetrics fm(font());
  const QSize caption = text().isEmpty() ? QSize() : fm.size(0, text());
  const QSize img = image0_.size();
  // An image 16 wide with a caption 40 wide gives 56 plus three margins, and 12 for the border.
  // The margins stand before the image, between it and the caption, and after the caption.
  int w = img.width() + (caption.isEmpty() ? 0 : caption.width() + 3 * imageMargin_);
  int h = std::max(img.height(), caption.height());
  return QSize(w + 12, h + 10);
}

void CStateImageButton::SetMouseOver(bool over) {
  if (mouseOver_ == over) return;
  mouseOver_ = over;
  update();
}

void CStateImageButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  // A mouse that comes in with the left button already held does not light the button up.
  if (flat_ && !(QApplication::mouseButtons() & Qt::LeftButton && !mouseOver_)) SetMouseOver(true);
}

void CStateImageButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  SetMouseOver(false);
}

void CStateImageButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  SetMouseOver(false);
}

void CStateImageButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) SetMouseOver(false);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    SetMouseOver(false);
    if (hasFocus()) focusNextChild();
  }
}

void CStateImageButton::OnDrawBackground(QPainter& p, QRect& r, bool pressed) {
  if (!flat_ && (hasFocus() || isDefault())) {
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // r is the caller's rectangle, so the border and the contents move inside the black frame.
    r.adjust(1, 1, -1, -1);
  }
  (void)pressed;
  p.fillRect(r, palette().color(QPalette::Button));
}

void CStateImageButton::OnDrawBorder(QPainter& p, const QRect& r, bool pressed) {
  const QPalette& pal = palette();
  auto frame = [&](const QRect& f, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(f.topLeft(), f.topRight());
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());
  };
  if (pressed) {
    if (flat_) {
      frame(r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    } else {
      p.setPen(pal.color(QPalette::Dark));
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  } else if (!flat_) {
    frame(r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    frame(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
  } else if (mouseOver_) {
    frame(r, pal.color(QPalette::Light), pal.color(QPalette::Dark));
  }
}

void CStateImageButton::DrawTheImage(QPainter& p, const QRect& r, bool pressed, QRect& captionArea) {
  // Set first, so that a button without an image gives its text the whole area.
  captionArea = r;
  if (image0_.isNull()) return;
  const bool hoverImage = mouseOver_ || pressed || image1_.isNull();
  const QImage& img = hoverImage ? image0_ : image1_;
  QPoint at;
  if (text().isEmpty())
    at.setX(r.left() + (r.width() - img.width()) / 2);
  else
    at.setX(r.left() + imageMargin_);
  at.setY(r.top() + (r.height() - img.height()) / 2);
  // A checkable button stays in its pressed look while checked, so its contents are not shifted.
  if (pressed && !isCheckable()) at += pressedOffset_;
  captionArea.setLeft(at.x() + img.width() + imageMargin_);
  QPixmap pix = QPixmap::fromImage(img);
  if (!isEnabled()) {
    QStyleOption opt;
    opt.initFrom(this);
    pix = style()->generatedIconPixmap(QIcon::Disabled, pix, &opt);
  }
  p.drawPixmap(at, pix);
}

void CStateImageButton::DrawTheText(QPainter& p, const QRect& captionArea, bool pressed) {
  if (text().isEmpty()) return;
  QRect area = captionArea;
  if (pressed && !isCheckable()) area.translate(pressedOffset_);
  const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  if (!isEnabled()) {
    // Disabled text looks engraved: a light copy one pixel down and to the right, then the dark
    // text over it.
    p.setPen(palette().color(QPalette::Light));
    p.drawText(area.translated(1, 1), flags, text());
    p.setPen(palette().color(QPalette::Dark));
  } else {
    p.setPen(palette().color(QPalette::ButtonText));
  }
  p.drawText(area, flags, text());
}

void CStateImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool pressed = isDown() || (isCheckable() && isChecked());
  QRect r = rect();
  OnDrawBackground(p, r, pressed);
  OnDrawBorder(p, r, pressed);
  QRect caption;
  DrawTheImage(p, r, pressed, caption);
  DrawTheText(p, caption, pressed);
  // The focus frame on every button, the flat ones too: a user working
  // with the keyboard sees where the focus is.
  if (hasFocus()) {
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
}

}  // namespace guikit
