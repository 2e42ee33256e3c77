#include "CStereonView.h"

#include <GL/gl.h>

#include <QtGui/QMouseEvent>

namespace stereon {

QSurfaceFormat RequestedFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(24);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return format;
}

OffscreenFrame::OffscreenFrame(int width, int height) {
  context_.setFormat(RequestedFormat());
  surface_.setFormat(RequestedFormat());
  surface_.create();
  if (!context_.create() || !surface_.isValid() || !context_.makeCurrent(&surface_)) return;
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::Depth);
  format.setInternalTextureFormat(GL_RGB8);
  fbo_ = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
  bound_ = fbo_->isValid() && fbo_->bind();
}

OffscreenFrame::~OffscreenFrame() {
  if (bound_) fbo_->release();
  fbo_.reset();
  context_.doneCurrent();
}

QImage OffscreenFrame::image() const {
  return ok() ? fbo_->toImage().convertToFormat(QImage::Format_RGB888) : QImage();
}

namespace {
// The buttons and keys of a mouse message as one state.
unsigned StateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  unsigned state = 0;
  if (buttons & Qt::LeftButton) state |= kLeftButton;
  if (buttons & Qt::RightButton) state |= kRightButton;
  if (buttons & Qt::MiddleButton) state |= kMiddleButton;
  if (keys & Qt::ShiftModifier) state |= kShiftKey;
  if (keys & Qt::ControlModifier) state |= kControlKey;
  return state;
}
}  // namespace

CStereonView::CStereonView(StereonScene& scene, CNavigator& navigator, const CStereonLog& log,
                           QWidget* parent)
    : QOpenGLWidget(parent), scene_(scene), navigator_(navigator), log_(log) {
  setFormat(RequestedFormat());
  setMouseTracking(false);
}

CStereonView::~CStereonView() { DeleteTextures(); }

bool CStereonView::WithContext(const std::function<void()>& body) {
  if (!ready_ || context() == nullptr) return false;
  makeCurrent();
  body();
  doneCurrent();
  return true;
}

void CStereonView::DeleteTextures() {
  WithContext([this] { target_.DeleteTextures(); });
}

void CStereonView::initializeGL() {
  ready_ = true;
  SetupOpenGLProperties(scene_.props, log_);
}

// Qt hands resizeGL the size in logical pixels, while the framebuffer has
// the device's pixels; and a context Qt makes anew (when the view moves to
// another window, or becomes visible after a grab) gets no resizeGL. So
// the projection is set from the framebuffer's size in device pixels, on
// a resize and before every frame: the viewport always covers the whole
// view and the model's centre stays in its middle.
void CStereonView::ApplyProjection() {
  const qreal ratio = devicePixelRatioF();
  SetProjection(qRound(width() * ratio), qRound(height() * ratio));
}

void CStereonView::resizeGL(int, int) { ApplyProjection(); }

void CStereonView::paintGL() {
  ++paints_;
  ApplyProjection();
  DrawScene(scene_, target_, log_);
}

void CStereonView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!navigator_.ButtonDown(StateOf(event->buttons(), event->modifiers()), p.x(), p.y()))
    QOpenGLWidget::mousePressEvent(event);
}

void CStereonView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (navigator_.Move(StateOf(event->buttons(), event->modifiers()), p.x(), p.y(), scene_.view))
    update();
  else
    QOpenGLWidget::mouseMoveEvent(event);
}

void CStereonView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  unsigned button = 0;
  if (event->button() == Qt::LeftButton) button = kLeftButton;
  if (event->button() == Qt::RightButton) button = kRightButton;
  if (!navigator_.ButtonUp(button, p.x(), p.y())) QOpenGLWidget::mouseReleaseEvent(event);
}

}  // namespace stereon
