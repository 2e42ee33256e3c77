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
