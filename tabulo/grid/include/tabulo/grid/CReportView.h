// A view that carries one grid filling its client area; the base of the
// list view. The grid is made once, on the first show; until then GetGrid
// gives null.
#pragma once

#include <memory>

#include <QWidget>

#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

class CReportView : public QWidget, public IGridParent {
 public:
  explicit CReportView(QWidget* parent = nullptr);
  ~CReportView() override;
  CReportCtrl* GetGrid() const { return grid_; }
  bool IsGridCreated() const { return gridCreated_; }
  // The first update: makes the grid (once).
  virtual void OnInitialUpdate();
  // Notifications of the grid; the list view answers them.
  std::intptr_t Notify(GridNmhdr*) override { return 0; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  CReportCtrl* grid_ = nullptr;
  bool gridCreated_ = false;
};

}  // namespace tabulo
