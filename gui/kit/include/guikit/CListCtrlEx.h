// The program's list control: a plain list in list mode (single selection,
// the selection always shown) with an operation that selects exactly one
// row.
#pragma once

#include <QListWidget>

namespace guikit {

class CListCtrlEx : public QListWidget {
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);
  // Clears every selection, then selects row (focus mark cleared) and
  // scrolls it into view; a row outside 0 ... count - 1 selects nothing.
  void SelectRow(int row);
};

}  // namespace guikit
