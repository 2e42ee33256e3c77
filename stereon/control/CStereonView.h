// The control's window: a QOpenGLWidget with an OpenGL 2.1 compatibility
// context (depth 24, double-buffered) that draws the scene on every paint
// and turns and moves the model with the mouse.
#pragma once

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtOpenGL/QOpenGLFramebufferObject>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <functional>
#include <memory>

#include "CStereonLog.h"
#include "SceneRenderer.h"

namespace stereon {

// The format the control asks for (also for print pages).
QSurfaceFormat RequestedFormat();

// A context of its own with a framebuffer of width x height pixels (24-bit
// colour, depth), current while it lives: where a print page (and the
// frame benchmark) draws.
class OffscreenFrame {
 public:
  OffscreenFrame(int width, int height);
  ~OffscreenFrame();
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;
  // False when no context or framebuffer could be made.
  bool ok() const { return bound_; }
  // What was drawn, 24 bits a pixel.
  QImage image() const;

 private:
  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  bool bound_ = false;
};

class CStereonView : public QOpenGLWidget {
 public:
  CStereonView(StereonScene& scene, CNavigator& navigator, const CStereonLog& log,
               QWidget* parent);
  ~CStereonView() override;

  // Runs body with the widget's context current; false (body not run)
  // before the context exists.
  bool WithContext(const std::function<void()>& body);
  // Deletes the textures made in the widget's context.
  void DeleteTextures();
  // Paints so far (tests: which changes repaint).
  int paintCount() const { return paints_; }

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Viewport and perspective for the framebuffer's size in device pixels.
  void ApplyProjection();

  StereonScene& scene_;
  CNavigator& navigator_;
  const CStereonLog& log_;
  RenderTarget target_;
  bool ready_ = false;
  int paints_ = 0;
};

}  // namespace stereon
