#include "guikit/CListCtrlEx.h"

namespace guikit {

CListCtrlEx::CListCtrlEx(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListCtrlEx::SelectRow(int row) {
  clearSelection();
  if (row < 0 || row >= count()) return;
  QListWidgetItem* it = item(row);
  it->setSelected(true);
  scrollToItem(it, QAbstractItemView::EnsureVisible);
}

}  // namespace guikit
