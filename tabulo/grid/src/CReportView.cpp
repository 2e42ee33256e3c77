#include "tabulo/grid/CReportView.h"

namespace tabulo {

CReportView::CReportView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// The grid outlives this object by a moment (Qt deletes children in
// QWidget's destructor) and tells its parent about the items it deletes:
// by then there is no parent to tell.
CReportView::~CReportView() {
  if (grid_) grid_->SetNotifyParent(nullptr);
}

void CReportView::OnInitialUpdate() {
  if (gridCreated_) return;
  grid_ = new CReportCtrl(this, this, 0);
  grid_->setGeometry(rect());
  grid_->show();
  // The grid, made when the view is first shown, takes the view's place
  // in the focus chain (a new widget would come last in its window), and
  // the view is no stop of its own for Tab and Shift+Tab: one that handed
  // the focus on to the grid would turn Shift+Tab from the grid back into
  // it.
  QWidget::setTabOrder(this, grid_);
  setFocusProxy(grid_);
  gridCreated_ = true;
}

void CReportView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  OnInitialUpdate();
}

void CReportView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (gridCreated_ && grid_) grid_->setGeometry(rect());
}

void CReportView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (grid_) grid_->setFocus(Qt::OtherFocusReason);
}

}  // namespace tabulo
