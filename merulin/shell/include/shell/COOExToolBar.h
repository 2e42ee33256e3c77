// The main window's flat toolbar: buttons with texts under their images
// (the last line of each command's string), two image sizes (icon mode 1:
// 32 x 32, 0: 16 x 16) with normal, hot and disabled pictures, and button
// sizes of image + (8, 7), widened and heightened by the texts when they
// show. Qt lays the bar out (a floating bar is not wrapped into rows).
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QToolBar>

#include <array>
#include <vector>

class COOExToolBar : public QToolBar {
 public:
  explicit COOExToolBar(QWidget* parent = nullptr);

  // Buttons for the command ids (0: a separator), each an action named by
  // its id with the last line of its string as text. False for no buttons.
  bool LoadToolBar(const std::vector<int>& commands);
  QAction* Button(int command) const;
  // Strips of images (one per button that is no separator) for index 0
  // small hot, 1 small normal, 2 small disabled, 3 to 5 the same large.
  void SetImages(int index, const QImage& strip);
  void ApplyImageLists();
  void SetIconMode(int mode);
  int GetIconMode() const { return iconMode_; }
  void SetShowText(bool show);
  QSize CalcButtonSize() const;
  QSize TextExtent() const { return QSize(textWidth_, textHeight_); }

 private:
  void UpdateSizes();
  int iconMode_ = 1;
  bool showText_ = false;
  int textWidth_ = 0, textHeight_ = 0;
  QSize small_{16, 16}, large_{32, 32};
  std::array<QImage, 6> strips_;
  std::vector<int> commands_;
};
