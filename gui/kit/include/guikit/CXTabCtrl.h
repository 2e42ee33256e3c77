// The program's tab control: each tab owns a page widget placed below the
// tabs, only the selected tab's page is visible, and single tabs can be
// disabled (grey caption, disabled page, refused when clicked). The tabs
// are drawn by the control itself and wrap into further rows when they do
// not fit its width; pages stand at (4, rows x 28).
//
// Keys reaching the control or any widget on its pages: Enter (inside a
// dialog) moves the focus to the page's next control; Ctrl+Left and
// Ctrl+Right select the nearest enabled tab on that side.
//
// Focus order: the pages' controls follow right after the control itself,
// page by page in tab order (only the shown page's can take the focus), and
// then what followed the control before. Widgets made on a page later (a
// list control's grid made when it is first shown) would go to the end of
// the window's focus chain: the order is put right again whenever a page is
// added or shown, and before every Tab or Shift+Tab in the control's window.
#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace guikit {

class CXTabCtrl : public QWidget {
 public:
  explicit CXTabCtrl(QWidget* parent = nullptr);
  ~CXTabCtrl() override;

  // Appends an enabled tab owning page (re-parented to the control); the
  // first tab's page is shown, others hidden. Returns the tab's index.
  int AddTab(QWidget* page, const QString& caption, int image = -1);
  int GetItemCount() const { return static_cast<int>(tabs_.size()); }
  int GetCurSel() const { return current_; }
  QWidget* GetTabWnd(int index) const;
  bool IsTabEnabled(int index) const;
  void EnableTab(int index, bool enable = true);
  void EnableAllTabs(bool enable = true);
  bool SelectTab(int index);
  // Removes the tab, deletes its page and selects the tab before it (the
  // first when the first was deleted).
  void DeleteTab(int index);
  // The caption, at most 255 characters; "" for a missing tab.
  QString GetTabText(int index) const;
  void SetTabTextAt(int index, const QString& text);
  // The first tab whose page is page gets the text.
  void SetTabText(QWidget* page, const QString& text);
  void SetPageOffset(int x, int y);
  QPoint GetPageOffset() const { return offset_; }
  void SetImageList(const QList<QIcon>& images) { images_ = images; update(); }

  // Rows of tabs at the control's width, and a tab's rectangle.
  int RowCount() const;
  QRect TabRect(int index) const;
  // Hook run after the selection changed (by the user or SelectTab).
  void SetSelChangeHandler(std::function<void(int)> handler) { onSelChange_ = std::move(handler); }
  // Puts the pages' controls right after the control in the focus chain.
  void OrderPageFocus();

  static constexpr int kRowHeight = 24;
  static constexpr int kRowPitch = 28;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QSize sizeHint() const override;

 private:
  struct Tab {
    QString text;
    int image = -1;
    QWidget* page = nullptr;
    bool enabled = true;
  };
  void Layout() const;
  void MovePages();
  void ShowOnly(int index);
  bool StepSelection(int direction);
  bool Valid(int index) const { return index >= 0 && index < GetItemCount(); }

  std::vector<Tab> tabs_;
  int current_ = -1;
  QPoint offset_{4, kRowPitch};
  QList<QIcon> images_;
  std::function<void(int)> onSelChange_;
  mutable std::vector<QRect> rects_;
  mutable int rows_ = 1;
  mutable bool dirty_ = true;
};

}  // namespace guikit
