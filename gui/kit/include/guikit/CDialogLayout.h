// Moves and sizes a window's child controls when its size changes. The
// window gives a static table of rules once (Init): for each control (found
// by its objectName, the control id as decimal text) one rule per edge
// saying how the edge follows from a reference, the window (id 0) or a
// control whose rule stands earlier in the table. The controls' rectangles
// at Init are their initial ones; Apply computes every new rectangle from
// them and the window's current size and moves the controls.
//
// Rectangles here are edges (left, top, right, bottom), right and bottom
// exclusive. After the first Apply nothing is allocated.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace guikit {

struct LayoutEdgeRule {
  // 1 keep distance, 2 proportional, 3 keep width (right edge only),
  // 4 keep height (bottom edge only); anything else puts the edge at 0.
  int kind;
  int reference;  // control id, 0 = the window
  // 1 left, 2 top, 3 right, 4 bottom, 5 horizontal centre, 6 vertical centre.
  int edge;
};

struct LayoutRule {
  int id;
  LayoutEdgeRule left, top, right, bottom;
};

struct LayoutEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Get(int edge) const;
  bool operator==(const LayoutEdges&) const = default;
  static LayoutEdges Of(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

class CDialogLayout {
 public:
  // The rule table must outlive the engine. A rule that refers to a
  // control not earlier in the table is refused: Init logs it (level 3),
  // keeps no rules and answers false.
  bool Init(QWidget* parent, const QRect* reference, const LayoutRule* rules, int count);
  void Apply();
  // Id 0: the reference rectangle. False for an id without a rule.
  bool GetInitialRect(int id, LayoutEdges& out) const;
  bool SetInitialRect(int id, const LayoutEdges& rect);
  // The rectangle computed for a control in the last Apply.
  bool GetComputedRect(int id, LayoutEdges& out) const;

  // Single steps of the arithmetic, for the rules' users and tests.
  static int Proportional(int nowRef, int own, int thenRef, int extentNow, int extentThen);

 private:
  struct Initial {
    LayoutEdges rect;
    const LayoutRule* rule;
    QPointer<QWidget> control;
  };
  struct Computed {
    int id;
    LayoutEdges rect;
  };
  int Compute(const LayoutEdgeRule& r, int k, const Initial& self, const LayoutEdges& now,
              const LayoutEdges& client, std::size_t valid) const;
  const LayoutEdges* InitialOf(int id) const;
  const LayoutEdges* NowOf(int id, const LayoutEdges& client, std::size_t valid) const;

  QPointer<QWidget> parent_;
  LayoutEdges reference_;
  std::vector<Initial> initial_;
  std::vector<Computed> computed_;
  std::size_t valid_ = 0;
};

}  // namespace guikit
