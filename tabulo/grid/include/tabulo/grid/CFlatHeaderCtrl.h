// The column header of the grid: a widget that keeps its items (width,
// format, text, image, data, display order), paints them flat with the
// sort arrow, tracks divider drags within each item's width limits, lets
// the user reorder items by dragging (with a floating image and a drop
// marker) and offers the column menu of its menu owner on a right click.
// What happens reaches the grid through IHeaderParent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "tabulo/grid/GridTypes.h"

namespace tabulo {

class CImageList;
class CFlatHeaderDragWnd;
class CFlatHeaderDropWnd;
class IHeaderMenuOwner;

// Header notifications to the parent.
constexpr int HDN_ITEMCHANGED = -321;
constexpr int HDN_ITEMCLICK = -322;
constexpr int HDN_DIVIDERDBLCLICK = -325;
constexpr int HDN_BEGINDRAG = -310;
constexpr int HDN_ENDDRAG = -311;

// Hit-test flags of the header.
constexpr unsigned HHT_NOWHERE = 0x0001;
constexpr unsigned HHT_ONHEADER = 0x0002;
constexpr unsigned HHT_ONDIVIDER = 0x0004;
constexpr unsigned HHT_ONDIVOPEN = 0x0008;
constexpr unsigned HHT_TOLEFT = 0x0800;
constexpr unsigned HHT_TORIGHT = 0x0400;

// Drop states after a drag.
constexpr int DropState_Header = 0;
constexpr int DropState_Target = 1;
constexpr int DropState_Keep = 2;
constexpr int DropState_Remove = -1;

struct HeaderItem {
  unsigned mask = 0;
  int cxy = 0;
  std::string text;
  unsigned fmt = 0;
  LPARAM lParam = 0;
  QPixmap bitmap;
  int iImage = 0;
  int iOrder = -1;
};

struct HeaderItemExtra {
  unsigned flags = 0;
  int minWidth = 0;
  int maxWidth = -1;
  std::string tipText;
};

struct HeaderHitInfo {
  QPoint point;
  unsigned flags = 0;
  int item = -1;
};

class IHeaderParent {
 public:
  virtual ~IHeaderParent() = default;
  // HDN_* codes; a non-zero answer vetoes what can be vetoed.
  virtual std::intptr_t OnHeaderNotify(int code, int item, const HeaderItem* record) = 0;
};

class CFlatHeaderCtrl : public QWidget {
 public:
  explicit CFlatHeaderCtrl(IHeaderParent* owner, QWidget* parent = nullptr);
  ~CFlatHeaderCtrl() override;

  // Items (the native header's share).
  int InsertItem(int index, const HeaderItem& item);
  bool DeleteItem(int index);
  bool GetItem(int index, HeaderItem& item) const;
  // Changes the fields in item.mask; a width or format change notifies
  // HDN_ITEMCHANGED.
  bool SetItem(int index, const HeaderItem& item);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  QRect GetItemRect(int index) const;
  std::vector<int> GetOrderArray() const { return order_; }
  bool SetOrderArray(const std::vector<int>& order);
  int OrderToIndex(int order) const;
  int HitTest(HeaderHitInfo& info) const;
  void SetImageList(const CImageList* list);
  const CImageList* GetImageList() const { return imageList_; }
  // Height the header wants for its font (or the fixed height).
  int LayoutHeight() const;
  int TotalWidth() const;

  bool SetHeaderOption(int option, std::intptr_t value);
  bool SetSortColumn(int item, bool ascending);
  int GetSortColumn(bool* ascending = nullptr) const;
  bool SetItemExtra(int index, const HeaderItemExtra& extra);
  bool GetItemExtra(int index, HeaderItemExtra& extra) const;
  int GetDropState() const { return dropState_; }
  void SetFixedHeight(int height) { fixedHeight_ = height; }
  int GetHeaderHeight() const { return fixedHeight_ > 0 ? fixedHeight_ : height(); }
  int GetNaturalItemWidth(const HeaderItem& item, bool withArrow) const;
  void SetHeaderFont(const QFont& font);
  const QFont& GetHeaderFont() const { return font_; }
  // Shows, moves or hides the drop marker; the position or -1.
  int SetHotDivider(int position);
  int SetHotDividerAt(const QPoint& globalPoint);
  void SetDropTarget(QWidget* target) { dropTarget_ = target; }
  void SetMenuOwner(IHeaderMenuOwner* owner) { menuOwner_ = owner; }
  void ReadSysColors();

  // Draws one item into rect (margins already taken off); the width used.
  virtual int DrawHeaderItem(QPainter& p, QRect rect, const HeaderItem& item, bool sortColumn,
                             bool ascending) const;

  // State for tests and the grid.
  bool IsDragging() const { return dragging_; }
  CFlatHeaderDropWnd* DropWindow() const { return dropWnd_.get(); }
  CFlatHeaderDragWnd* DragWindow() const { return dragWnd_.get(); }
  int DropPosition() const { return dropPosition_; }
  int Margin() const { return margin_; }
  QColor ColorFace() const { return colorFace_; }
  QColor ColorText() const { return colorText_; }
  QColor ColorHighlight() const { return colorHighlight_; }
  QColor ColorShadow() const { return colorShadow_; }
  QColor DropColor() const { return dropColor_; }
  // Ends a drag without reordering (Escape, focus loss).
  void CancelDrag();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Hover(const QPoint& point);
  bool HotResizableDivider() const;
  int DrawSortArrow(QPainter& p, const QRect& rect, bool ascending, bool atRight) const;
  int DropPositionAt(const QPoint& local) const;
  void EndDragWindows();
  std::intptr_t NotifyParent(int code, int item, const HeaderItem* record);

  IHeaderParent* owner_;
  const CImageList* imageList_ = nullptr;
  std::vector<HeaderItem> items_;
  std::vector<int> order_;  // position -> item index
  std::vector<HeaderItemExtra> extras_;
  int margin_ = 6;
  int imageWidth_ = 0, imageHeight_ = 0;
  int arrowWidth_ = 8, arrowHeight_ = 8;
  bool widenLayout_ = false;
  int removeCursorId_ = 0;
  QPointer<QWidget> dropTarget_;
  QRect dropTargetRect_;
  int dropState_ = DropState_Header;
  int hotItem_ = -1;
  int hotOrder_ = 0;
  bool hotResizable_ = false;
  HeaderHitInfo hitTest_;
  HeaderItem pressedItem_;
  HeaderItemExtra pressedExtra_;
  bool tracking_ = false;
  int trackStartX_ = 0, trackStartWidth_ = 0;
  int dropPosition_ = -1;
  QColor dropColor_{255, 0, 0};
  std::unique_ptr<CFlatHeaderDropWnd> dropWnd_;
  bool dragging_ = false;
  std::unique_ptr<CFlatHeaderDragWnd> dragWnd_;
  Qt::MouseButtons buttonFlags_;
  QPoint buttonPoint_;
  bool sortAscending_ = false;
  int sortColumn_ = -1;
  QColor colorHighlight_, colorShadow_, colorFace_, colorText_;
  QFont font_;
  int fixedHeight_ = -1;
  bool tooltips_ = false;
  IHeaderMenuOwner* menuOwner_ = nullptr;
};

// Floating image of a dragged header item.
class CFlatHeaderDragWnd : public QWidget {
 public:
  CFlatHeaderDragWnd(const CFlatHeaderCtrl* header, int item, const HeaderItem& record,
                     const QRect& screenRect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CFlatHeaderCtrl* header_;
  int item_;
  HeaderItem record_;
};

// The drop marker: a 12 pixel wide window shaped as two arrows pointing at
// the header's top and bottom edges.
class CFlatHeaderDropWnd : public QWidget {
 public:
  CFlatHeaderDropWnd(const QColor& color, int headerHeight);
  static constexpr int Width = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace tabulo
