// Shared helpers of the grid tests: a parent that records and answers the
// grid's notifications, a host window, and grids filled with columns and
// rows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tabulo/grid/CReportCtrl.h"

namespace gridtest {

using namespace tabulo;

struct Note {
  int code = 0;
  int item = -1;
  int subItem = -1;
  unsigned state = 0;
  unsigned keys = 0;
  unsigned flags = 0;
  QRect rect;
};

// Records every notification; answer decides the result (0 by default).
class Recorder : public IGridParent {
 public:
  std::vector<Note> notes;
  std::function<std::intptr_t(GridNmhdr*)> answer;
  std::intptr_t Notify(GridNmhdr* h) override {
    Note n;
    n.code = h->code;
    switch (h->code) {
      case RVN_COLUMNCLICK:
      case RVN_DIVIDERDBLCLICK:
        n.subItem = reinterpret_cast<GridColumnNotify*>(h)->iSubItem;
        break;
      case RVN_GETDISPINFO: {
        auto* d = reinterpret_cast<GridDispInfo*>(h);
        n.item = d->item.iItem;
        n.subItem = d->item.iSubItem;
        break;
      }
      case RVN_DRAWPREVIEW: {
        auto* d = reinterpret_cast<GridPreviewNotify*>(h);
        n.item = d->iItem;
        n.rect = d->rcItem;
        break;
      }
      case RVN_ITEMEDITBEGIN:
      case RVN_ITEMEDITEND: {
        auto* d = reinterpret_cast<GridEditNotify*>(h);
        n.item = d->iItem;
        n.subItem = d->iSubItem;
        n.keys = d->nKey;
        break;
      }
      case RVN_DRAWCELL:
        break;
      default: {
        auto* d = reinterpret_cast<GridNotify*>(h);
        n.item = d->iItem;
        n.subItem = d->iSubItem;
        n.state = d->nState;
        n.keys = d->nKeys;
        n.flags = d->nFlags;
      }
    }
    notes.push_back(n);
    return answer ? answer(h) : 0;
  }
  int Count(int code) const {
    int c = 0;
    for (const Note& n : notes) c += n.code == code;
    return c;
  }
  const Note* Last(int code) const {
    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
};

// Lets go of every mouse button and modifier key that an earlier test's
// Qt Test events left held. Qt Test keeps the buttons of its own mouse
// (QTest::mouseDClick presses the button and never releases it) and the
// application keeps the modifiers of the last key or mouse event (a click
// with Control leaves Control down); a mouse move then carries them, and the
// grid takes it for a drag or a modified move. Run whole, one program's
// tests share both, so each grid test starts and ends with nothing held.
inline void ReleaseHeldInput() {
  // Takes the releases, so that nothing else sees them.
  class Hand : public QWidget {
   protected:
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
  } hand;
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    if ((QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons()) & button)
      QTest::mouseRelease(&hand, button);
  const std::pair<Qt::KeyboardModifier, Qt::Key> keys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                                                           {Qt::ControlModifier, Qt::Key_Control},
                                                           {Qt::AltModifier, Qt::Key_Alt},
                                                           {Qt::MetaModifier, Qt::Key_Meta}};
  Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  for (auto [modifier, key] : keys) {
    if (!(held & modifier)) continue;
    held &= ~modifier;
    QTest::keyRelease(&hand, key, held);
  }
}

// A host window with one grid filling it.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseHeldInput();
    // The pointer starts outside every window: QTest::mouseMove moves it
    // with QCursor::setPos, which sends nothing when the pointer is there
    // already, as an earlier test's last move to the same cell leaves it.
    QCursor::setPos(-100, -100);
    QApplication::processEvents();
    host = std::make_unique<QWidget>();
    host->resize(400, 300);
    grid = new CReportCtrl(host.get(), &parent, 7);
    grid->setGeometry(0, 0, 400, 300);
    host->show();
  }
  void TearDown() override {
    host.reset();
    ReleaseHeldInput();
  }

  void Resize(int w, int h) {
    host->resize(w, h);
    grid->setGeometry(0, 0, w, h);
  }
  // Shows and activates the host, so that focus and tips work offscreen.
  void Activate() {
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    grid->setFocus();
    QApplication::processEvents();
  }
  void AddColumns(int n, int width = 80, unsigned format = HDF_STRING) {
    for (int i = 0; i < n; ++i) {
      GridSubItem def;
      def.nFormat = format;
      def.cxWidth = width;
      def.strText = "Spalte " + std::to_string(i);
      grid->InsertSubItem(i, def);
      grid->ActivateSubItem(i, i);
    }
  }
  void AddRows(int n) {
    for (int r = 0; r < n; ++r) {
      const int item = grid->InsertItem(grid->GetItemCount(), ("r" + std::to_string(r) + "c0").c_str());
      for (int s = 1; s < grid->GetSubItemCount(); ++s)
        grid->SetItemText(item, s, ("r" + std::to_string(r) + "c" + std::to_string(s)).c_str());
    }
  }
  QImage Render() {
    QImage image(grid->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    grid->render(&image);
    return image;
  }
  QPoint CellCenter(int row, int column) {
    QRect r;
    grid->GetRowRect(row, column, r, column >= 0);
    return r.center();
  }
  bool IsSelected(int item) { return grid->GetRowState(grid->ItemToRow(item)) & GIS_SELECTED; }

  Recorder parent;
  std::unique_ptr<QWidget> host;
  CReportCtrl* grid = nullptr;
};

// Sends one mouse event straight to a widget.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

}  // namespace gridtest
