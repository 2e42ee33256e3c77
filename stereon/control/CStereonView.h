// The control's window: a QOpenGLWidget with an OpenGL 2.1 compatibility
// context (depth 24, double-buffered) that draws the scene on every paint
// and turns and moves the model with the mouse.
#pragma once

#include <QtOpenGLWidgets/QOpenGLWidget>

#include <functional>

#include "CStereonLog.h"
#include "SceneRenderer.h"

namespace stereon {

// The format the control asks for (also for print pages).
QSurfaceFormat RequestedFormat();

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
  StereonScene& scene_;
  CNavigator& navigator_;
  const CStereonLog& log_;
  RenderTarget target_;
  bool ready_ = false;
  int paints_ = 0;
};

}  // namespace stereon
