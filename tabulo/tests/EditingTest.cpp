// Cell editing and the entry row driven by keys and clicks, the bar's row
// commands with their event sequences and vetoes, and the keys the view
// takes before the grid.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QToolBar>

#include "CTabuColumn.h"
#include "CTabuListFrame.h"
#include "CTabuRow.h"
#include "RuntimeSupport.h"
#include "com/coapi.h"
#include "TabuloTestSupport.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"

namespace {

using namespace tabulotest;
using tabulo::CTabuListFrame;

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons buttons = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A list shown in an active window with a sink that records every event.
struct Shown : List {
  explicit Shown(std::initializer_list<Col> columns) : List(columns), sink(new ScriptSink) {
    advised = std::make_unique<Advised>(ctrl.get(), static_cast<IDispatch*>(sink.get()));
    parent.resize(500, 300);
    parent.show();
    parent.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&parent));
    grid()->setFocus();
    QApplication::processEvents();
  }
  ~Shown() { advised.reset(); }
  QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(grid()->GetEditor()); }
  // Types text into the focus cell (the first character opens the editor)
  // and ends with the key.
  void Type(const std::string& text, Qt::Key end = Qt::Key_Return) {
    QTest::keyClicks(grid(), QString::fromStdString(text.substr(0, 1)));
    ASSERT_NE(Editor(), nullptr) << text;
    QTest::keyClicks(Editor(), QString::fromStdString(text.substr(1)));
    QTest::keyClick(Editor(), end);
    QApplication::processEvents();
  }
  void Select(std::initializer_list<LONG> positions) { ctrl->put_SelectedRows(Positions(positions)); }
  // Clicks a button as a user sees it: the states refreshed first (a
  // disabled action does not trigger).
  void Run(int command) {
    ctrl->frame()->UpdateCommandStates();
    ctrl->frame()->action(command)->trigger();
  }
  // The selected positions, sorted.
  std::vector<LONG> Selected() {
    com::Variant v;
    ctrl->get_SelectedRows(&v);
    std::vector<LONG> positions = ReadPositions(v);
    std::sort(positions.begin(), positions.end());
    return positions;
  }
  int Check(int position, int column) const { return grid()->GetItemCheck(grid()->RowToItem(position), column); }

  com::ComPtr<ScriptSink> sink;
  std::unique_ptr<Advised> advised;
};

// --------------------------------------------------------------- editing

TEST(TabuloEditing, TypedTextIsNormalisedAndReportedTyped) {
  struct Case {
    ::DataType type;
    const char* typed;
    const char* cell;
    const char* end;
  };
  const Case cases[] = {
      {DataType_R8, "1,5", "1.50", "ItemEditEnd 0 0 R8 1.5"},
      {DataType_I4, "=2*3,5", "7", "ItemEditEnd 0 0 I4 7"},
      {DataType_BStr, "abc", "abc", "ItemEditEnd 0 0 BSTR abc"},
  };
  for (const Case& c : cases) {
    Shown l({{"A", 120, c.type, 0}});
    l.Add({com::Variant(0)});
    l.grid()->AdjustFocus(0, 0);
    l.Type(c.typed);
    EXPECT_EQ(l.Cell(0, 0), c.cell) << c.typed;
    EXPECT_EQ(l.sink->Only({"ItemEditEnd"}), std::vector<std::string>{c.end}) << c.typed;
    EXPECT_EQ(l.sink->Only({"ItemEditBegin"}).size(), 1u) << c.typed;
  }
}

TEST(TabuloEditing, VetoesEscapeAndRequiredCells) {
  struct Case {
    const char* veto;  // the event the host refuses, or ""
    LONG columnType;
    const char* typed;
    Qt::Key end;
    bool editorOpens;
    const char* cell;
    bool endFired;
  };
  const Case cases[] = {
      {"ItemEditBegin", 0, "x", Qt::Key_Return, false, "old", false},
      {"ItemEditEnd", 0, "x", Qt::Key_Return, true, "old", true},
      {"", 0, "x", Qt::Key_Escape, true, "old", false},  // Escape discards
      {"", 0, "x", Qt::Key_Return, true, "x", true},
  };
  for (const Case& c : cases) {
    Shown l({{"A", 120, DataType_BStr, c.columnType}});
    l.Add({"old"});
    if (*c.veto) l.sink->veto.insert(c.veto);
    l.grid()->AdjustFocus(0, 0);
    QTest::keyClicks(l.grid(), c.typed);
    ASSERT_EQ(l.Editor() != nullptr, c.editorOpens) << c.veto;
    if (l.Editor()) QTest::keyClick(l.Editor(), c.end);
    QApplication::processEvents();
    EXPECT_EQ(l.Cell(0, 0), c.cell) << c.veto << " " << c.end;
    EXPECT_EQ(l.sink->Only({"ItemEditEnd"}).size(), c.endFired ? 1u : 0u) << c.veto << " " << c.end;
  }

  // An emptied required cell keeps its text; the entry row takes it empty.
  Shown l({{"Name", 120, DataType_BStr, ColumnType_Required}});
  l.Add({"abc"});
  ASSERT_EQ(l.grid()->EditItem(0, 0, tabulo::VK_RETURN), 1);
  QTest::keyClick(l.Editor(), Qt::Key_Backspace);
  QTest::keyClick(l.Editor(), Qt::Key_Return);
  EXPECT_EQ(l.Cell(0, 0), "abc");
  l.grid()->SetItemText(-1, 0, "z");
  ASSERT_EQ(l.grid()->EditItem(-1, 0, tabulo::VK_RETURN), 1);
  QTest::keyClick(l.Editor(), Qt::Key_Backspace);
  QTest::keyClick(l.Editor(), Qt::Key_Return);
  EXPECT_EQ(l.grid()->GetItemText(-1, 0), "");
}

TEST(TabuloEditing, ACheckBoxTogglesWhateverTheAnswer) {
  Shown l({{"Done", 120, DataType_Bool, 0}});
  l.Add({com::Variant(false)});
  l.sink->veto.insert("ItemEditEnd");
  QRect box;
  ASSERT_TRUE(l.grid()->GetItemRect(l.grid()->RowToItem(0), 0, box, 2));
  QTest::mouseClick(l.grid(), Qt::LeftButton, Qt::NoModifier, box.center());
  EXPECT_EQ(l.Check(0, 0), 1);
  // F2 on the focus cell toggles it back.
  l.grid()->AdjustFocus(0, 0);
  QTest::keyClick(l.grid(), Qt::Key_F2);
  EXPECT_EQ(l.Check(0, 0), 0);
  EXPECT_EQ(l.sink->Only({"ItemEdit"}),
            (std::vector<std::string>{"ItemEditBegin 0 0 BOOL 0", "ItemEditEnd 0 0 BOOL 1", "ItemEditBegin 0 0 BOOL 1",
                                      "ItemEditEnd 0 0 BOOL 0"}));
}

TEST(TabuloEditing, AReadOnlyColumnAsksAndOpensNothingButInTheEntryRow) {
  Shown l({{"Fixed", 120, DataType_BStr, ColumnType_Readonly}});
  l.Add({"a"});
  EXPECT_EQ(l.grid()->EditItem(0, 0, tabulo::VK_RETURN), 0);
  EXPECT_EQ(l.grid()->GetEditor(), nullptr);
  EXPECT_EQ(l.sink->Only({"ItemEditBegin"}), std::vector<std::string>{"ItemEditBegin 0 0 BSTR a"});
  EXPECT_EQ(l.grid()->EditItem(-1, 0, tabulo::VK_RETURN), 1);
  EXPECT_NE(l.grid()->GetEditor(), nullptr);
  QTest::keyClick(l.Editor(), Qt::Key_Escape);
}

TEST(TabuloEditing, OptionCellsOpenAComboBoxOfTheColumnsOptions) {
  struct Case {
    ::DataType type;
    const char* cell;
    int selected;  // -1: no selection
    bool editable;
  };
  const Case cases[] = {
      {DataType_StrictOption, "Holz", -1, false},  // not among the options
      {DataType_StrictOption, "beton", 1, false},  // begins with it, without case
      {DataType_Option, "Bet", 1, true},
  };
  for (const Case& c : cases) {
    Shown l({{"Stoff", 120, c.type, 0}});
    l.view()->GetColumn(0)->put_ComboList(Values({"Ziegel", "Beton"}));
    l.Add({c.cell});
    ASSERT_EQ(l.grid()->EditItem(0, 0, tabulo::VK_RETURN), 1) << c.cell;
    auto* combo = qobject_cast<QComboBox*>(l.grid()->GetEditor());
    ASSERT_NE(combo, nullptr) << c.cell;
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), c.selected) << c.cell;
    EXPECT_EQ(combo->isEditable(), c.editable) << c.cell;
    if (c.editable) {
      EXPECT_EQ(combo->currentText().toStdString(), c.cell);
    }
    QTest::keyClick(combo, Qt::Key_Escape);
  }
}

TEST(TabuloEditing, EnterInTheEntryRowAppendsAndKeepsTheEntryRow) {
  Shown l({{"Name", 100, DataType_BStr, ColumnType_Required}, {"Count", 100, DataType_I4, 0}});
  l.Add({"first", 1});
  // Enter with the required cell empty edits that cell first.
  l.grid()->AdjustFocus(-1, 1);
  QTest::keyClick(l.grid(), Qt::Key_Return);
  ASSERT_NE(l.Editor(), nullptr);
  EXPECT_EQ(l.grid()->GetFocusColumn(), 0);
  QTest::keyClicks(l.Editor(), "abc");
  QTest::keyClick(l.Editor(), Qt::Key_Return);
  l.grid()->AdjustFocus(-1, 1);
  l.Type("5");
  EXPECT_EQ(l.Rows(), 1);
  EXPECT_TRUE(l.sink->Only({"RowInserted"}).empty());

  QTest::keyClick(l.grid(), Qt::Key_Return);
  EXPECT_EQ(l.Rows(), 2);
  EXPECT_EQ(l.Cell(1, 0), "abc");
  EXPECT_EQ(l.Cell(1, 1), "5");
  EXPECT_EQ(l.sink->Only({"RowInserted"}), std::vector<std::string>{"RowInserted 1"});
  EXPECT_EQ(l.grid()->GetItemText(-1, 0), "abc");
  EXPECT_EQ(l.grid()->GetItemText(-1, 1), "5");
}

// --------------------------------------------------------- bar commands

TEST(TabuloCommands, NewRowAsksThenReportsAndEditsARequiredFirstColumn) {
  struct Case {
    const char* veto;
    LONG rows;
    std::vector<std::string> events;
    bool editor;
  };
  const Case cases[] = {
      {"", 2, {"EntryNew", "RowInserted 1"}, true},
      {"EntryNew", 1, {"EntryNew"}, false},
      // The row stays, selected alone, without an editor.
      {"RowInserted", 2, {"EntryNew", "RowInserted 1"}, false},
  };
  for (const Case& c : cases) {
    Shown l({{"Name", 100, DataType_BStr, ColumnType_Required}, {"Note", 100, DataType_BStr, 0}});
    l.Add({"a", "b"});
    if (*c.veto) l.sink->veto.insert(c.veto);
    l.Run(tabulo::ID_ENTRY_NEW);
    EXPECT_EQ(l.Rows(), c.rows) << c.veto;
    EXPECT_EQ(l.sink->Only({"Entry", "RowInserted"}), c.events) << c.veto;
    EXPECT_EQ(l.grid()->GetEditor() != nullptr, c.editor) << c.veto;
    if (c.rows == 2) {
      EXPECT_EQ(l.Selected(), std::vector<LONG>{1}) << c.veto;
    }
    if (l.Editor()) QTest::keyClick(l.Editor(), Qt::Key_Escape);
  }
}

TEST(TabuloCommands, CopyUpAndDownAskAndReport) {
  Shown l({{"A", 100, DataType_BStr, 0}});
  for (const char* t : {"a", "b", "c"}) l.Add({t});
  l.Select({0, 2});
  l.sink->events.clear();
  l.Run(tabulo::ID_ENTRY_COPY);
  EXPECT_EQ(l.sink->Only({"Entry"}),
            (std::vector<std::string>{"EntryCopy 0", "EntryCopyEnd 3", "EntryCopy 2", "EntryCopyEnd 4"}));
  EXPECT_EQ(l.Cell(3, 0), "a");
  EXPECT_EQ(l.Cell(4, 0), "c");

  // Each copy is selected alone.
  EXPECT_EQ(l.Selected(), std::vector<LONG>{4});
  // Up and down only with one row selected, and not past the ends.
  l.Select({0, 2});
  EXPECT_FALSE(l.view()->IsCommandEnabled(tabulo::ID_ENTRY_UP));
  EXPECT_FALSE(l.view()->IsCommandEnabled(tabulo::ID_ENTRY_DOWN));
  l.Select({0});
  EXPECT_FALSE(l.view()->IsCommandEnabled(tabulo::ID_ENTRY_UP));
  EXPECT_TRUE(l.view()->IsCommandEnabled(tabulo::ID_ENTRY_DOWN));
  l.Select({1});
  l.sink->events.clear();
  l.Run(tabulo::ID_ENTRY_UP);
  EXPECT_EQ(l.sink->Only({"Entry"}), (std::vector<std::string>{"EntryUp 1", "EntryUpEnd 1"}));
  EXPECT_EQ(l.Cell(0, 0), "b");
  l.sink->veto.insert("EntryDown");
  l.Select({0});
  l.Run(tabulo::ID_ENTRY_DOWN);
  EXPECT_EQ(l.Cell(0, 0), "b");
  l.sink->veto.clear();
  l.Run(tabulo::ID_ENTRY_DOWN);
  EXPECT_EQ(l.Cell(1, 0), "b");
}

TEST(TabuloCommands, DeleteAsksTheHostPerRowAndTheUserOnce) {
  struct Case {
    std::set<std::string> veto;
    QMessageBox::StandardButton answer;
    int questions;
    std::vector<std::string> left;
    std::vector<LONG> selected;
  };
  const Case cases[] = {
      // Every row refused: no question (the loop ran to its end, so row
      // 3 + 1 - 3 is selected).
      {{"EntryDelete"}, QMessageBox::Yes, 0, {"r0", "r1", "r2", "r3", "r4"}, {1}},
      // The middle refused: two deleted; the reselection counts three.
      {{"EntryDelete 2"}, QMessageBox::Yes, 1, {"r0", "r2", "r4"}, {1}},
      // No ends the command: nothing deleted, the selection stays.
      {{}, QMessageBox::No, 1, {"r0", "r1", "r2", "r3", "r4"}, {1, 2, 3}},
      {{}, QMessageBox::Yes, 1, {"r0", "r4"}, {1}},
  };
  for (const Case& c : cases) {
    Shown l({{"A", 100, DataType_BStr, 0}});
    for (const char* t : {"r0", "r1", "r2", "r3", "r4"}) l.Add({t});
    l.Select({1, 2, 3});
    l.sink->veto = c.veto;
    int questions = 0;
    hmqt::Runners replaced;
    replaced.question = [&](QWidget*, const std::string& caption, const std::string& text,
                            QMessageBox::StandardButtons, QMessageBox::StandardButton) {
      ++questions;
      EXPECT_EQ(caption, "Sicherheitsabfrage");
      EXPECT_EQ(text, "Sind Sie sich sicher?");
      return c.answer;
    };
    hmqt::ScopedRunners scoped(replaced);
    l.Run(tabulo::ID_ENTRY_DELETE);
    EXPECT_EQ(questions, c.questions);
    std::vector<std::string> left;
    for (int p = 0; p < l.Rows(); ++p) left.push_back(l.Cell(p, 0));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(l.Selected(), c.selected);
  }
}

// ------------------------------------------------------------------ keys

TEST(TabuloKeys, RowCommandsByKeyDoNothingInAReadOnlyList) {
  Shown l({{"A", 100, DataType_BStr, 0}});
  l.Add({"a"});
  l.ctrl->put_ReadOnly(TRUE);
  QTest::keyClick(l.grid(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(l.grid(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(l.Rows(), 1);
  EXPECT_TRUE(l.sink->Only({"Entry"}).empty());
  l.ctrl->put_ReadOnly(FALSE);
  QTest::keyClick(l.grid(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(l.Rows(), 2);
  EXPECT_EQ(l.sink->Only({"Entry", "RowInserted"}), (std::vector<std::string>{"EntryNew", "RowInserted 1"}));
  // The Delete key deletes the selected rows after the question, not in a
  // read-only list.
  hmqt::Runners yes;
  yes.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons,
                    QMessageBox::StandardButton) { return QMessageBox::Yes; };
  hmqt::ScopedRunners scoped(yes);
  l.grid()->setFocus();
  l.Select({1});
  l.grid()->AdjustFocus(1, 0);
  l.ctrl->put_ReadOnly(TRUE);
  QTest::keyClick(l.grid(), Qt::Key_Delete);
  EXPECT_EQ(l.Rows(), 2);
  l.ctrl->put_ReadOnly(FALSE);
  QTest::keyClick(l.grid(), Qt::Key_Delete);
  EXPECT_EQ(l.Rows(), 1);
  // Ctrl+E while an editor is open does nothing.
  l.grid()->AdjustFocus(0, 0);
  ASSERT_EQ(l.grid()->EditItem(0, 0, tabulo::VK_RETURN), 1);
  QTest::keyClick(l.Editor(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(l.Rows(), 1);
  QTest::keyClick(l.Editor(), Qt::Key_Escape);
}

TEST(TabuloKeys, TabMovesOnAndAppendsPastTheEndOnlyWithTheBar) {
  for (BOOL bar : {TRUE, FALSE}) {
    Shown l({{"A", 100, DataType_BStr, 0}, {"B", 100, DataType_BStr, 0}});
    l.Add({"a", "b"});
    l.ctrl->put_ButtonBar(bar);
    // Tab inside an editor commits and moves to the next cell.
    l.grid()->AdjustFocus(0, 0);
    l.Type("x", Qt::Key_Tab);
    EXPECT_EQ(l.Cell(0, 0), "x");
    EXPECT_EQ(l.grid()->GetFocusColumn(), 1);
    l.grid()->setFocus();
    QTest::keyClick(l.grid(), Qt::Key_Tab);
    EXPECT_EQ(l.Rows(), bar ? 2 : 1) << bar;
    EXPECT_EQ(l.sink->Only({"EntryNew"}).size(), bar ? 1u : 0u) << bar;
    if (bar) {
      EXPECT_EQ(l.grid()->GetFocusRow(), 1);
    }
  }
}

// A new row, by "+" or by Tab past the last cell, is scrolled into view
// with its focused cell, wherever the list was scrolled before: the row's
// whole height and the cell's whole width are in the rows area.
TEST(TabuloKeys, TheNewRowsFocusedCellIsScrolledIntoView) {
  for (const bool plus : {true, false}) {
    SCOPED_TRACE(plus ? "+" : "Tab");
    Shown l({{"A", 200, DataType_BStr, 0},
             {"B", 200, DataType_BStr, 0},
             {"C", 200, DataType_BStr, 0},
             {"D", 200, DataType_BStr, 0}});
    for (int i = 0; i < 30; ++i) l.Add({"a", "b", "c", "d"});
    l.ctrl->put_ButtonBar(TRUE);
    QApplication::processEvents();
    CReportCtrl* grid = l.grid();
    // The last column in view: the list scrolled to the right, at its top
    // for "+", at its last row for Tab.
    const int from = plus ? 0 : 29;
    grid->AdjustFocus(from, 3);
    grid->EnsureVisible(grid->RowToItem(from), true);
    grid->EnsureColumnVisible(3);
    if (plus) {
      QWidget* button = l.ctrl->frame()->bar()->widgetForAction(l.ctrl->frame()->action(tabulo::ID_ENTRY_NEW));
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_Tab);
    }
    QApplication::processEvents();
    ASSERT_EQ(l.Rows(), 31);
    ASSERT_EQ(grid->GetFocusRow(), 30);
    ASSERT_EQ(grid->GetFocusColumn(), 0);
    EXPECT_TRUE(grid->IsItemVisible(grid->RowToItem(30), true)) << "the new row is not wholly in view";
    QRect cell;
    ASSERT_TRUE(grid->GetRowRect(30, 0, cell, true)) << "the new row is out of view";
    const QRect items = grid->GetItemsRect();
    EXPECT_TRUE(items.contains(cell)) << "cell " << cell.x() << "," << cell.y() << " " << cell.width() << "x"
                                      << cell.height() << " beyond the rows area " << items.x() << "," << items.y()
                                      << " " << items.width() << "x" << items.height();
  }
}

// Records whether the style drew a focus frame, and draws it.
class FocusFrames : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect && (option->state & State_KeyboardFocusChange)) framed = true;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  mutable bool framed = false;
};

// The list is left by keyboard alone: Tab again on the row Tab appended,
// untouched since, takes the row back and moves on to the bar's buttons
// (stops for Tab, pressed with the space bar: "+" puts the focus in its new
// row) and then to the window's next control; a row touched by another key
// is filled in with Tab as any row, and Tab past it appends the next.
// Shift+Tab leaves the grid backwards.
TEST(TabuloKeys, TabLeavesTheListFromTheUntouchedRowItAppended) {
  Shown l({{"A", 100, DataType_BStr, 0}, {"B", 100, DataType_BStr, 0}});
  l.Add({"a", "b"});
  l.ctrl->put_ButtonBar(TRUE);
  auto* next = new QLineEdit(&l.parent);
  next->show();
  QToolBar* bar = l.ctrl->frame()->bar();
  QWidget* plus = bar->widgetForAction(l.ctrl->frame()->action(tabulo::ID_ENTRY_NEW));
  ASSERT_NE(plus, nullptr);
  auto focus = [] { return QApplication::focusWidget(); };
  auto tab = [&](Qt::Key key = Qt::Key_Tab, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focus(), key, modifiers);
    QApplication::processEvents();
  };
  l.grid()->AdjustFocus(0, 1);
  tab();  // past the end: a new row
  ASSERT_EQ(l.Rows(), 2);
  EXPECT_EQ(focus(), l.grid());
  tab();  // nothing entered: the row goes, the focus to the bar
  EXPECT_EQ(l.Rows(), 1);
  EXPECT_EQ(l.sink->Only({"EntryDelete"}), (std::vector<std::string>{"EntryDelete 1", "EntryDeleteEnd 1"}));
  EXPECT_EQ(focus(), plus);
  {
    // The button with the focus shows it: the style's focus frame.
    FocusFrames recorder;
    plus->setStyle(&recorder);
    plus->grab();
    plus->setStyle(nullptr);
    EXPECT_TRUE(recorder.framed) << "the focused \"+\" draws no focus frame";
  }
  tab(Qt::Key_Space);  // "+": a new row with the focus
  ASSERT_EQ(l.Rows(), 2);
  EXPECT_EQ(focus(), l.grid());
  EXPECT_EQ(l.grid()->GetFocusRow(), 1);
  l.Type("x", Qt::Key_Tab);
  EXPECT_EQ(l.Cell(1, 0), "x");
  tab();  // past the row with an entry: appended
  EXPECT_EQ(l.Rows(), 3);
  EXPECT_EQ(focus(), l.grid());
  // Touched by an arrow key, the new row keeps Tab in the list: past it a
  // new row again, and Tab there leaves.
  QTest::keyClick(l.grid(), Qt::Key_Right);
  tab();
  ASSERT_EQ(l.Rows(), 4);
  EXPECT_EQ(focus(), l.grid());
  tab();
  EXPECT_EQ(l.Rows(), 3);
  EXPECT_EQ(l.Cell(1, 0), "x");
  // On through the bar's enabled buttons to the next control.
  std::vector<QWidget*> stops;
  for (int i = 0; i < 8 && focus() != next; ++i) {
    stops.push_back(focus());
    tab();
  }
  EXPECT_EQ(focus(), next);
  ASSERT_FALSE(stops.empty());
  for (QWidget* stop : stops) EXPECT_TRUE(bar->isAncestorOf(stop)) << stop->metaObject()->className();
  // Shift+Tab from the grid goes back out of it.
  l.grid()->setFocus(Qt::TabFocusReason);
  tab(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(focus(), l.grid());
  EXPECT_FALSE(l.view()->isAncestorOf(focus()) || focus() == l.view());
}

TEST(TabuloKeys, RightClickReportsTheHeaderPlaceAfterAReorderByMouse) {
  Shown l({{"A", 100, DataType_BStr, 0}, {"B", 100, DataType_BStr, 0}, {"C", 100, DataType_BStr, 0}});
  l.Add({"a", "b", "c"});
  // Drag the header of column A behind C.
  tabulo::CFlatHeaderCtrl* header = l.grid()->GetHeaderCtrl();
  const QPoint from = header->GetItemRect(0).center();
  const QRect last = header->GetItemRect(header->OrderToIndex(2));
  const QPoint to(last.right() - 5, last.center().y());
  Mouse(header, QEvent::MouseButtonPress, from);
  Mouse(header, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 3, 0), Qt::NoButton);
  Mouse(header, QEvent::MouseMove, to, Qt::NoButton);
  Mouse(header, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(l.grid()->GetColumnOfSubItem(0), 2);

  QRect cell;
  ASSERT_TRUE(l.grid()->GetItemRect(l.grid()->RowToItem(0), 0, cell, 0));
  QTest::mouseClick(l.grid(), Qt::RightButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(l.sink->Only({"ItemRightClick"}), std::vector<std::string>{"ItemRightClick 0 2"});
}

// ----------------------------------------- through a host and its client

class HostedCommands : public HostedControl<ScriptSink> {
 protected:
  QAction* Action(int command) {
    for (QAction* a : host->controlWidget()->findChild<QToolBar*>()->actions())
      if (a->data().toInt() == command) return a;
    return nullptr;
  }
  // Lets the bar's 300 ms timer run until the command has the state (at
  // most five seconds).
  bool WaitUntilEnabled(int command, bool enabled) {
    for (int i = 0; i < 100 && Action(command)->isEnabled() != enabled; ++i) QTest::qWait(50);
    return Action(command)->isEnabled() == enabled;
  }
};

TEST_F(HostedCommands, TheBarsCommandsReachTheHostsSink) {
  IDispatch* column = nullptr;
  ASSERT_EQ(client->AddColumn(com::Bstr("A"), 80, DataType_BStr, ColumnType_Sort, &column), S_OK);
  column->Release();
  client->put_ButtonCopy(TRUE);  // hidden by default
  Action(tabulo::ID_ENTRY_NEW)->trigger();
  LONG rows = 0;
  client->get_RowCount(&rows);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(sink->Only({"Entry", "RowInserted"}), (std::vector<std::string>{"EntryNew", "RowInserted 0"}));

  // The bar's timer enables copy once a row is selected.
  ASSERT_TRUE(WaitUntilEnabled(tabulo::ID_ENTRY_COPY, true));
  sink->events.clear();
  Action(tabulo::ID_ENTRY_COPY)->trigger();
  EXPECT_EQ(sink->Only({"Entry"}), (std::vector<std::string>{"EntryCopy 0", "EntryCopyEnd 1"}));
  // With two rows selected up and down go off.
  client->put_SelectedRows(Positions({0, 1}));
  EXPECT_TRUE(WaitUntilEnabled(tabulo::ID_ENTRY_UP, false));
  EXPECT_TRUE(Action(tabulo::ID_ENTRY_DELETE)->isEnabled());
  EXPECT_FALSE(Action(tabulo::ID_ENTRY_UP)->isEnabled());
  EXPECT_FALSE(Action(tabulo::ID_ENTRY_DOWN)->isEnabled());
}

}  // namespace
