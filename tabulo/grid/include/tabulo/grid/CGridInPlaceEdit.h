// The in-place editors of the grid: a validating edit and a combo box laid
// over a cell. Tab, Enter, Escape (and for the edit Up and Down) end the
// edit with that key; losing the focus ends it with Enter. Each sends
// RVN_ITEMEDITEND to its grid once and then closes itself.
#pragma once

#include <QComboBox>

#include "CPatternEdit.h"
#include "tabulo/grid/GridTypes.h"

namespace tabulo {

class CGridInPlaceEdit : public CPatternEdit {
 public:
  CGridInPlaceEdit(int item, int subItem, CReportCtrl* grid);
  // Prepares the text for the key that opened the editor.
  void StartWithKey(unsigned key);
  // The grid closed the editor itself: no end notification follows.
  void MarkEnded() { ended_ = true; }
  int Item() const { return item_; }
  int SubItem() const { return subItem_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Finish();
  CReportCtrl* grid_;
  int item_, subItem_;
  bool ended_ = false;
  unsigned endKey_ = VK_RETURN;
};

class CGridInPlaceCombo : public QComboBox {
 public:
  CGridInPlaceCombo(int item, int subItem, CReportCtrl* grid);
  void SetMinListWidth(int width) { minListWidth_ = width; }
  int GetMinListWidth() const { return minListWidth_; }
  void StartWithKey(unsigned key);
  void MarkEnded() { ended_ = true; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showPopup() override;

 private:
  void Finish();
  CReportCtrl* grid_;
  int item_, subItem_;
  bool ended_ = false;
  unsigned endKey_ = VK_RETURN;
  int minListWidth_ = -1;
};

}  // namespace tabulo
