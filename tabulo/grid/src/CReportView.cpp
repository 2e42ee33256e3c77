#include "tabulo/grid/CReportView.h"

namespace tabulo {

CReportView::CReportView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

CReportView::~CReportView() = default;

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
