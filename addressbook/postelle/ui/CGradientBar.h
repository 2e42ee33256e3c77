// The progress bar of the contacts window: a colour ramp from the start to
// the end colour across the whole width, uncovered from the left in whole
// bands up to the position, the rest in the background colour, and the
// percentage in the middle. At or beyond either end of the range the bar
// shows the button face only.
#pragma once

#include <QColor>
#include <QWidget>

class CGradientBar : public QWidget {
 public:
  explicit CGradientBar(QWidget* parent = nullptr);

  // Stores both ends and moves the position to the lower one.
  void SetRange(int lower, int upper);
  // Stores the position the drawing uses, also outside the range.
  void SetPos(int position);
  int GetPos() const { return position_; }
  void SetStep(int step) { step_ = step; }

  void SetStartColor(const QColor& c) { start_ = c; update(); }
  void SetEndColor(const QColor& c) { end_ = c; update(); }
  void SetBkColor(const QColor& c) { background_ = c; update(); }
  void SetTextColor(const QColor& c) { text_ = c; update(); }
  void ShowPercent(bool show) { showPercent_ = show; update(); }

  // The number of colour bands of the ramp.
  int BandCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lower_ = 0, upper_ = 100, position_ = 0, step_ = 10;
  QColor start_{255, 0, 0}, end_{0, 0, 255}, background_, text_{255, 255, 255};
  bool showPercent_ = false;
};
