// The in-place editors of the grid: a validating edit and a combo box laid
// over a cell. Tab, Enter, Escape (and for the edit Up and Down) end the
// edit with that key; losing the focus ends it with Enter. Each sends
// RVN_ITEMEDITEND to its grid once and then closes itself.
#pragma once

#include <QComboBox>
#include <QKeyEvent>
#include <string>

#include "guikit/CPatternEdit.h"
#include "tabulo/grid/GridTypes.h"

namespace tabulo {

// What both editors share: the cell, the ending key and the one end
// notification. Base is the widget class the editor is made of.
template <class Base>
class InPlaceEditor : public Base {
 public:
  InPlaceEditor(int item, int subItem, CReportCtrl* grid, bool arrowsEnd)
      : Base(GridWidget(grid)), grid_(grid), item_(item), subItem_(subItem),
        arrowsEnd_(arrowsEnd) {}
  // The grid closed the editor itself: no end notification follows.
  void MarkEnded() { ended_ = true; }
  int Item() const { return item_; }
  int SubItem() const { return subItem_; }

 protected:
  virtual std::string EditorText() const = 0;
  // Ends the edit once: tells the grid and closes the window.
  void Finish() {
    if (ended_) return;
    ended_ = true;
    SendEnd(EditorText());
    this->hide();
    this->deleteLater();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      if (const unsigned k = EndingKey(static_cast<QKeyEvent*>(event))) {
        endKey_ = k;
        FocusGrid();
        Finish();
        return true;
      }
    }
    if (event->type() == QEvent::ShortcutOverride && EndingKey(static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    return Base::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() & Qt::AltModifier) return;  // system characters are swallowed
    Base::keyPressEvent(event);
  }

 private:
  unsigned EndingKey(const QKeyEvent* event) const;
  static QWidget* GridWidget(CReportCtrl* grid);
  void FocusGrid();
  void SendEnd(const std::string& text);

  CReportCtrl* grid_;
  int item_, subItem_;
  bool arrowsEnd_;
  bool ended_ = false;
  unsigned endKey_ = VK_RETURN;
};

class CGridInPlaceEdit : public InPlaceEditor<guikit::CPatternEdit> {
 public:
  CGridInPlaceEdit(int item, int subItem, CReportCtrl* grid);
  // Prepares the text for the key that opened the editor.
  void StartWithKey(unsigned key);

 protected:
  std::string EditorText() const override { return GetText(); }
  void focusOutEvent(QFocusEvent* event) override;
};

class CGridInPlaceCombo : public InPlaceEditor<QComboBox> {
 public:
  CGridInPlaceCombo(int item, int subItem, CReportCtrl* grid);
  void SetMinListWidth(int width) { minListWidth_ = width; }
  int GetMinListWidth() const { return minListWidth_; }
  void StartWithKey(unsigned key);

 protected:
  std::string EditorText() const override { return currentText().toStdString(); }
  void focusOutEvent(QFocusEvent* event) override;
  void showPopup() override;

 private:
  int minListWidth_ = -1;
};

}  // namespace tabulo
