// A list of the grid's inactive subitems from which the user drags a
// column onto the header; the header marks where it would land.
#pragma once

#include <memory>

#include <QListWidget>
#include <QPointer>

namespace tabulo {

class CReportCtrl;
class CFlatHeaderDragWnd;

class CColumnChooser : public QListWidget {
 public:
  explicit CColumnChooser(QWidget* parent = nullptr);
  ~CColumnChooser() override;
  int SetGrid(CReportCtrl* grid);
  CReportCtrl* GetGrid() const { return grid_; }
  // Lists the inactive subitems.
  void Refill();
  virtual bool IsSubItemListed(int subItem) const;
  virtual bool IsSubItemLocked(int subItem) const;
  int DraggedSubItem() const { return dragSubItem_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void EndDrag(const QPoint& global, bool drop);
  QPointer<CReportCtrl> grid_;
  int dragSubItem_ = -1;
  bool dragging_ = false;
  QPoint pressPoint_;
  std::unique_ptr<CFlatHeaderDragWnd> dragWnd_;
  QRect listRect_, headerRect_;
};

}  // namespace tabulo
