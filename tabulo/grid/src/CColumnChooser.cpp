/*
 * Lists the grid's inactive columns, from which the user drags one into the header to activate it.
 * A left press remembers the column, the first move past the drag distance opens a floating header
 * item, and further moves place the drop marker in the header. EndDrag reads the marker's position
 * and passes it to the grid. SetGrid only empties the list, so Refill must run afterwards to fill
 * it.
 */
#include "tabulo/grid/CColumnChooser.h"

#include <QApplication>
#include <QMouseEvent>

#include "tabulo/grid/CFlatHeaderCtrl.h"
#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

CColumnChooser::CColumnChooser(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(false);
}

CColumnChooser::~CColumnChooser() = default;

// A null grid is refused and leaves the old one in place.
int CColumnChooser::SetGrid(CReportCtrl* grid) {
  if (!grid) return 0;
  grid_ = grid;
  clear();
  return 1;
}

bool CColumnChooser::IsSubItemListed(int) const { return true; }

bool CColumnChooser::IsSubItemLocked(int) const { return false; }

void CColumnChooser::Refill() {
  clear();
  if (!grid_) return;
  GridSubItem def;
  for (int s = 0; s < grid_->GetSubItemCount(); ++s) {
    if (grid_->IsActiveSubItem(s) || !IsSubItemListed(s) || !grid_->GetSubItem(s, def)) continue;
    auto* entry = new QListWidgetItem(QString::fromStdString(def.strText), this);
    // Active columns are skipped, so a row's number differs from its column number; the press
    // handler reads the column back from here.
    entry->setData(Qt::UserRole, s);
    entry->setSizeHint(QSize(entry->sizeHint().width(), fontMetrics().height() + 6));
    if (IsSubItemLocked(s)) entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
  }
}

void CColumnChooser::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  // Cleared before the checks, so that a press on empty space or on a locked entry cannot start a
  // drag with the column of an earlier press.
  dragSubItem_ = -1;
  if (event->button() != Qt::LeftButton) return;
  QListWidgetItem* entry = itemAt(event->position().toPoint());
  if (!entry) return;
  const int sub = entry->data(Qt::UserRole).toInt();
  if (IsSubItemLocked(sub)) return;
  dragSubItem_ = sub;
  pressPoint_ = event->position().toPoint();
}

void CColumnChooser::mouseMoveEvent(QMouseEvent* event) {
  if (dragSubItem_ < 0 || !(event->buttons() & Qt::LeftButton) || !grid_) return;
  const QPoint global = event->globalPosition().toPoint();
  CFlatHeaderCtrl* header = grid_->GetHeaderCtrl();
  if (!dragging_) {
    if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
    GridSubItem def;
    grid_->GetSubItem(dragSubItem_, def);
    HeaderItem record;
    record.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    record.fmt = HDF_STRING;
    record.text = def.strText;
    record.cxy = width();
    const int h = fontMetrics().height() + 6;
    dragWnd_ = std::make_unique<CFlatHeaderDragWnd>(header, -1, record, QRect(global - QPoint(width() / 2, h / 2),
                                                                               QSize(width(), h)));
    // Both rectangles are taken once, in screen coordinates, and serve for the whole drag.
    listRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
    headerRect_ = QRect(header->mapToGlobal(QPoint(0, 0)), header->size());
    dragging_ = true;
  }
  QRect g = dragWnd_->geometry();
  g.moveCenter(global);
  dragWnd_->setGeometry(g);
  dragWnd_->show();
  if (listRect_.contains(global)) {
    header->SetHotDivider(-1);
    setCursor(Qt::DragMoveCursor);
  } else {
    header->SetHotDividerAt(global);
    setCursor(headerRect_.contains(global) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  }
}

void CColumnChooser::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) EndDrag(event->globalPosition().toPoint(), true);
}

void CColumnChooser::EndDrag(const QPoint& global, bool drop) {
  const int sub = dragSubItem_;
  dragSubItem_ = -1;
  if (!dragging_) return;
  dragging_ = false;
  dragWnd_.reset();
  unsetCursor();
  if (!grid_) return;
  CFlatHeaderCtrl* header = grid_->GetHeaderCtrl();
  // Must be read before the marker is removed, because SetHotDivider(-1) overwrites the position.
  const int position = header->DropPosition();
  header->SetHotDivider(-1);
  if (!drop || listRect_.contains(global)) return;
  // A header without items yields no drop position, so the first column goes to position 0
  // wherever it is dropped outside the list.
  if (grid_->GetActiveSubItemCount() == 0)
    grid_->ActivateSubItem(sub, 0);
  else if (position >= 0)
    grid_->ActivateSubItem(sub, position);
}

}  // namespace tabulo
