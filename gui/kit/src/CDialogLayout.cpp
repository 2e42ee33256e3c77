/*
 * Moves and resizes a dialog's controls to suit its client area, from a table of rules that ties
 * an edge to an edge of another control or of the parent, or keeps the control's size. Init checks
 * the table and records the starting rectangles; Apply computes the new rectangles in table order
 * and then moves the controls. A rule reads results already computed, so it may refer only to
 * earlier controls or to id 0, the parent's area. The rules are kept by pointer, so the table has
 * to outlive the layout.
 */
#include "guikit/CDialogLayout.h"

#include <string>

#include "corelet/CMonitor.h"

namespace guikit {

int LayoutEdges::Get(int edge) const {
  switch (edge) {
    case 1: return left;
    case 2: return top;
    case 3: return right;
    case 4: return bottom;
    case 5: return (left + right) / 2;
    case 6: return (top + bottom) / 2;
    default: return 0;
  }
}

namespace {
// Controls are found by object name, the decimal form of the id, at any depth below the parent.
QWidget* FindControl(QWidget* parent, int id) {
  return parent->findChild<QWidget*>(QString::number(id));
}

bool RefersEarlier(const LayoutEdgeRule& e, const LayoutRule* rules, int index) {
  if (e.kind == 3 || e.kind == 4 || e.reference == 0) return true;
  if (e.kind < 1 || e.kind > 4) return true;  // such an edge reads no reference
  for (int i = 0; i < index; ++i)
    if (rules[i].id == e.reference) return true;
  return false;
}
}  // namespace

bool CDialogLayout::Init(QWidget* parent, const QRect* reference, const LayoutRule* rules, int count) {
  initial_.clear();
  computed_.clear();
  computed_.shrink_to_fit();
  valid_ = 0;
  parent_ = parent;
  if (!parent) return false;
  for (int i = 0; i < count; ++i) {
    for (const LayoutEdgeRule* e : {&rules[i].left, &rules[i].top, &rules[i].right, &rules[i].bottom}) {
      if (!RefersEarlier(*e, rules, i)) {
        zel::CMonitor::getMonitor()->send(
            zel::LEVEL_ERROR, "CDialogLayout::Init - rule of control " + std::to_string(rules[i].id) +
                                  " refers to control " + std::to_string(e->reference) +
                                  ", which has no earlier rule");
        // With initial_ empty, Apply does nothing, so a refused table moves no control.
        initial_.clear();
        return false;
      }
    }
  }
  reference_ = LayoutEdges::Of(reference ? *reference : parent->rect());
  initial_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Initial entry{{}, &rules[i], FindControl(parent, rules[i].id)};
    if (entry.control) {
      const QPoint at = entry.control->mapTo(parent, QPoint(0, 0));
      entry.rect = LayoutEdges::Of(QRect(at, entry.control->size()));
    }
    // The entry is kept even when no control was found, so entry i stays with rule i and later
    // rules can still refer to the id.
    initial_.push_back(entry);
  }
  return true;
}

const LayoutEdges* CDialogLayout::InitialOf(int id) const {
  if (id == 0) return &reference_;
  for (const Initial& e : initial_)
    if (e.rule->id == id) return &e.rect;
  return nullptr;
}

const LayoutEdges* CDialogLayout::NowOf(int id, const LayoutEdges& client, std::size_t valid) const {
  if (id == 0) return &client;
  for (std::size_t i = 0; i < valid; ++i)
    if (computed_[i].id == id) return &computed_[i].rect;
  return nullptr;
}

// Scales the starting distance by the change in the reference's size: if a reference at 0 grows
// from 200 to 300, an edge at 50 goes to 0 + 50 * 300 / 200 = 75. An extent of 0 counts as 1 to
// avoid a division by zero.
int CDialogLayout::Proportional(int nowRef, int own, int thenRef, int extentNow, int extentThen) {
  if (extentThen <= 0) extentThen = 1;
  const long long product = static_cast<long long>(own - thenRef) * extentNow;
  return nowRef + static_cast<int>(product / extentThen);  // truncates toward zero
}

int CDialogLayout::Compute(const LayoutEdgeRule& r, int k, const Initial& self, const LayoutEdges& now,
                           const LayoutEdges& client, std::size_t valid) const {
  const int own = self.rect.Get(k);
  switch (r.kind) {
    // Kinds 3 and 4 keep the starting width or height. They read the new left and top, so Apply
    // computes those before right and bottom.
    case 3:
      return now.left + (self.rect.right - self.rect.left);
    case 4:
      return now.top + (self.rect.bottom - self.rect.top);
    case 1:
    case 2: {
      const LayoutEdges* then = InitialOf(r.reference);
      const LayoutEdges* cur = NowOf(r.reference, client, valid);
      if (!then || !cur) return 0;
      const int thenRef = then->Get(r.edge), nowRef = cur->Get(r.edge);
      // Kind 1 keeps the distance: an edge at 190 tied to one at 200 goes to 290 when that one
      // moves to 300.
      if (r.kind == 1) return nowRef + (own - thenRef);
      const bool horizontal = k == 1 || k == 3;
      const int extentThen = horizontal ? then->right - then->left : then->bottom - then->top;
      const int extentNow = horizontal ? cur->right - cur->left : cur->bottom - cur->top;
      return Proportional(nowRef, own, thenRef, extentNow, extentThen);
    }
    default:
      return 0;
  }
}

void CDialogLayout::Apply() {
  if (!parent_ || initial_.empty()) return;
  if (computed_.size() != initial_.size()) computed_.resize(initial_.size());
  const LayoutEdges client = LayoutEdges::Of(parent_->rect());
  for (std::size_t i = 0; i < initial_.size(); ++i) {
    const Initial& self = initial_[i];
    valid_ = i + 1;
    Computed& out = computed_[i];
    out.id = self.rule->id;
    const LayoutRule& rule = *self.rule;
    out.rect.left = Compute(rule.left, 1, self, out.rect, client, i);
    out.rect.top = Compute(rule.top, 2, self, out.rect, client, i);
    out.rect.right = Compute(rule.right, 3, self, out.rect, client, i);
    out.rect.bottom = Compute(rule.bottom, 4, self, out.rect, client, i);
  }
  for (std::size_t i = 0; i < initial_.size(); ++i) {
    QWidget* control = initial_[i].control;
    if (!control) continue;
    const LayoutEdges& r = computed_[i].rect;
    QPoint at(r.left, r.top);
    // setGeometry wants coordinates of the direct parent. mapFrom uses that parent's position at
    // this moment, so the rule of a container has to come before the rules of the controls inside
    // it.
    if (control->parentWidget() != parent_) at = control->parentWidget()->mapFrom(parent_, at);
    control->setGeometry(at.x(), at.y(), r.right - r.left, r.bottom - r.top);
  }
}

bool CDialogLayout::GetInitialRect(int id, LayoutEdges& out) const {
  const LayoutEdges* r = InitialOf(id);
  if (!r) return false;
  out = *r;
  return true;
}

bool CDialogLayout::SetInitialRect(int id, const LayoutEdges& rect) {
  if (id == 0) {
    reference_ = rect;
    return true;
  }
  for (Initial& e : initial_)
    if (e.rule->id == id) {
      e.rect = rect;
      return true;
    }
  return false;
}

// Finds nothing between Init and the first Apply, as valid_ is 0 until then.
bool CDialogLayout::GetComputedRect(int id, LayoutEdges& out) const {
  for (std::size_t i = 0; i < valid_; ++i)
    if (computed_[i].id == id) {
      out = computed_[i].rect;
      return true;
    }
  return false;
}

}  // namespace guikit
