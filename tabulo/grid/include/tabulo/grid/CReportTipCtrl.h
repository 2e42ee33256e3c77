// The cell tip: a frameless popup laid over a grid cell whose text is
// wider than the cell, widened to the text. It never takes the focus and
// holds the mouse while shown; any press on it hides it and reaches the
// grid as if the cell had been pressed, and leaving the cell hides it.
#pragma once

#include <chrono>
#include <string>

#include <QFont>
#include <QWidget>

namespace tabulo {

class CReportCtrl;

class CReportTipCtrl : public QWidget {
 public:
  explicit CReportTipCtrl(CReportCtrl* owner);
  ~CReportTipCtrl() override;
  // rect in grid coordinates; font may be null (the grid's font).
  bool Show(const QRect& rect, const std::string& text, const QFont* font);
  bool Hide();
  QRect HoverRect() const { return hoverRect_; }
  const QString& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Press(QMouseEvent* event, bool doubleClick);
  CReportCtrl* owner_;
  QRect hoverRect_;
  QString text_;
  QFont font_;
  std::chrono::steady_clock::time_point lastPress_{};
  bool pressedBefore_ = false;
};

}  // namespace tabulo
