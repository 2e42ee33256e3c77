// A status bar whose panes each have their own appearance: texts, colours
// and font for an enabled and a disabled state, and a mode that shows text,
// a picture or a progress bar, optionally scrolling (a ticker) and tiled.
// A pane is switched between its two states by the disabled pane style.
//
// Colours are 0x00BBGGRR numbers (red in the low byte), as the suite stores
// them; -1 asks for the default. Pane widths are in pixels; the stretching
// pane takes what the others leave. The bar repaints itself every 100 ms
// while a pane scrolls, and only then. Mouse presses, releases, double
// clicks and moves are passed on to the owner widget with the bar's own
// coordinates.
#pragma once

#include <QtCore/QBasicTimer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QProgressBar;

namespace hmqt {

class XStatusBar;

// Mode and flag bits of a pane. The low 20 bits are the text alignment
// (XSB_DT_*) in text mode; in picture mode bit 0 centres, bit 1 aligns
// right, bit 2 centres vertically and bit 3 aligns to the bottom.
enum : std::uint32_t {
  XSB_DT_LEFT = 0x0,
  XSB_DT_CENTER = 0x1,
  XSB_DT_RIGHT = 0x2,
  XSB_DT_VCENTER = 0x4,
  XSB_DT_BOTTOM = 0x8,
  XSB_DT_SINGLELINE = 0x20,
  XSB_TEXT = 0x00100000,      // bit 20 (bit 21 draws text too)
  XSB_TEXT2 = 0x00200000,
  XSB_BITMAP = 0x00400000,    // the state's text names the picture file
  XSB_PROGRESS = 0x00800000,  // the pane holds a progress bar
  XSB_HSCROLL = 0x01000000,
  XSB_VSCROLL = 0x02000000,
  XSB_SCROLLMASK = 0x0F000000,  // bits 24 to 27 keep the animation running
  XSB_REPEAT = 0x10000000,
  XSB_STRETCH = 0x20000000,
  XSB_SMOOTH = 0x40000000,
  XSB_MODEMASK = XSB_TEXT | XSB_TEXT2 | XSB_BITMAP | XSB_PROGRESS,
};

// Pane styles.
enum : std::uint32_t {
  SBPS_NORMAL = 0x0000,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_DISABLED = 0x04000000,
  SBPS_STRETCH = 0x08000000,
};

// One pane's appearance. Obtained from the bar (GetPaneInfo); changes show
// at the bar's next painting.
class XPaneInfo {
 public:
  // Mode and flags (XSB_*). Entering progress mode makes the pane's
  // progress bar (smooth with XSB_SMOOTH); leaving it removes the bar.
  void SetMode(std::uint32_t mode);
  std::uint32_t GetMode() const { return mode_; }

  // Text colours; a disabled colour of -1 is the menu colour halved.
  void SetFgColor(long enabled, long disabled = -1);
  // Backgrounds; -1 is the menu colour.
  void SetBkColor(long enabled, long disabled = -1);
  // The texts of both states (picture files in picture mode). An empty
  // text shows the pane's own text.
  void SetText(const std::string& enabled, const std::string& disabled);
  // Face and size in tenths of a point.
  void SetFont(const std::string& face, int tenthsOfPoint);
  void SetFont(const QFont& font) { font_ = font; }

  QColor GetFgColor(bool enabled) const { return enabled ? fgOn_ : fgOff_; }
  QColor GetBkColor(bool enabled) const { return enabled ? bkOn_ : bkOff_; }
  const QString& GetText(bool enabled) const { return enabled ? textOn_ : textOff_; }
  const QFont& GetFont() const { return font_; }
  QProgressBar* GetProgressCtrl() const { return progress_; }
  int GetHScroll() const { return hScroll_; }
  int GetVScroll() const { return vScroll_; }

 private:
  friend class XStatusBar;
  explicit XPaneInfo(XStatusBar* bar);

  XStatusBar* bar_;
  QColor fgOff_, fgOn_, bkOff_, bkOn_;
  QString textOff_, textOn_;
  QProgressBar* progress_ = nullptr;
  QFont font_;
  std::uint32_t mode_ = XSB_TEXT;
  int hScroll_ = 0;
  int vScroll_ = 0;
};

class XStatusBar : public QWidget {
 public:
  explicit XStatusBar(QWidget* parent = nullptr);
  ~XStatusBar() override;

  // Makes one pane per id (each with the default appearance) and gives
  // pane 0 the style pane0Style; owner receives the bar's mouse events.
  // False (after "Unable to create Statusbar." through the message runner)
  // when there are no ids.
  bool Create(QWidget* owner, const std::vector<unsigned>& ids,
              std::uint32_t pane0Style = SBPS_STRETCH);

  int GetCount() const { return static_cast<int>(panes_.size()); }
  XPaneInfo& GetPaneInfo(int index);
  unsigned GetItemID(int index) const { return panes_.at(index).id; }

  void SetPaneWidth(int index, int width);
  void SetPaneStyle(int index, std::uint32_t style);
  std::uint32_t GetPaneStyle(int index) const { return panes_.at(index).style; }
  // The pane's own text, shown when its state's text is empty.
  void SetPaneText(int index, const std::string& text);
  std::string GetPaneText(int index) const;
  // The pane's rectangle in the bar (borders included).
  QRect GetItemRect(int index) const;
  // How a picture pane's text becomes a picture; by default the text is
  // a picture file's path. Owners with named pictures resolve the names.
  void SetPictureSource(std::function<QPixmap(const QString&)> source) { pictureSource_ = std::move(source); }

  // The running animation timer's id, 0 when none runs.
  int AnimationTimerId() const { return timer_.isActive() ? timer_.timerId() : 0; }

  // The default colours (from the application's palette).
  static QColor MenuColor();
  static QColor MenuTextColor();

  // The size-grip square at the bottom-right corner.
  static constexpr int GripSize = 17;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Pane {
    unsigned id = 0;
    int width = 0;
    std::uint32_t style = SBPS_NORMAL;
    QString text;
    XPaneInfo* info = nullptr;
  };
  void forwardMouse(QMouseEvent* event);
  std::vector<QRect> layoutPanes() const;
  void drawPane(QPainter& p, int index, const QRect& inner, bool enabled);
  void drawText(QPainter& p, XPaneInfo& info, const QRect& r, const QString& text);
  void drawPicture(QPainter& p, XPaneInfo& info, const QRect& r, const QString& file);
  void drawGrip(QPainter& p);
  bool ownerMaximized() const;

  std::vector<Pane> panes_;
  QWidget* owner_ = nullptr;
  QBasicTimer timer_;
  std::function<QPixmap(const QString&)> pictureSource_;
};

}  // namespace hmqt
