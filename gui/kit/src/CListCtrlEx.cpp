#include "guikit/CListCtrlEx.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>

namespace guikit {

namespace {

// Rows high enough for the dots and accents over capitals ("Ö", "Ä",
// "Ü", "É"), which reach above the font's ascent: a row only as high as
// the font would cut them off, and "Öst" would read "Ost". The text stays
// in the middle of its row.
class AccentRoomDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(option.font);
    const QRect ink = metrics.tightBoundingRect(QString::fromUtf8("\u00c4\u00d6\u00dc\u00c9\u00c5"));
    const int above = std::max(0, -ink.top() - metrics.ascent());
    const int below = std::max(0, ink.bottom() - metrics.descent());
    size.setHeight(std::max(size.height(), metrics.height() + 2 * std::max(above, below)));
    return size;
  }
};

}  // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new AccentRoomDelegate(this));
}

void CListCtrlEx::SelectRow(int row) {
  clearSelection();
  if (row < 0 || row >= count()) return;
  QListWidgetItem* it = item(row);
  it->setSelected(true);
  scrollToItem(it, QAbstractItemView::EnsureVisible);
}

}  // namespace guikit
