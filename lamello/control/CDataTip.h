// The data tip: a small tooltip window beside the pointer that shows one
// or more lines after the pointer has rested for the delay. One tip is
// shown per process at a time; any key pressed in the application hides it
// (an application event filter, installed while tips exist).
#pragma once

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace lamello {

class CDataTip : public QWidget {
 public:
  // The tip of parent (it follows the parent's life).
  explicit CDataTip(QWidget* parent);
  ~CDataTip() override;

  void SetEnabled(bool on) { enabled_ = on; }
  // Delay before showing, ms; shared by all tips (500 at the start).
  static void SetDelay(int ms);
  static int Delay();
  // Offset of the tip from the pointer.
  static constexpr QPoint kOffset{10, 5};

  // Asks for a tip with text (lines split at '\n') at point (parent
  // coordinates). Nothing when tips are off or the point lies outside the
  // parent; the same position as the last keeps the pending or shown tip.
  void Show(QPoint point, const QString& text);
  void HideTip();
  // A pointer move over the parent while this tip is shown: inside the hot
  // rectangle (the shown position +-2) it is swallowed (true); outside the
  // tip hides (false, the move goes on).
  bool PointerMoved(QPoint globalPos);
  // The tip shown at the moment by any instance, or null.
  static CDataTip* Shown();
  QStringList lines() const { return lines_; }
  QRect hotRect() const { return hot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Display();

  QPointer<QWidget> owner_;
  QStringList lines_;
  QPoint position_{-1, -1};  // screen
  QPoint pointer_{-1, -1};   // the last pointer position seen (screen)
  QRect hot_;
  QBasicTimer timer_;
  bool enabled_ = false;
};

}  // namespace lamello
