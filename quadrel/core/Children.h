// How model objects own other model objects: a part made once and held
// with one reference until the owner ends (Owned<T>), and the items of a
// list, each held with one reference by the list's owner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "CCollectionImpl.h"
#include "corelet/CXmlNullHandler.h"
#include "com/object.h"

namespace quadrel {

// A new object of class T with one reference for the caller; null when it
// cannot be made (the code is returned).
template <class T>
HRESULT CreateHeld(com::ComObject<T>** pp) {
  HRESULT h = com::ComObject<T>::CreateInstance(pp);
  if (FAILED(h)) return h;
  if (*pp == nullptr) return E_OUTOFMEMORY;
  (*pp)->AddRef();
  return S_OK;
}

// The same, null when it cannot be made.
template <class Com>
com::ComObject<Com>* NewHeld() {
  com::ComObject<Com>* p = nullptr;
  return SUCCEEDED(CreateHeld(&p)) ? p : nullptr;
}

// A new object of Com made ready by fill(object) (its values, owner and
// copies of its parts): one reference for the caller, null when it cannot
// be made or fill answers false (the half-made object is released).
template <class Com, class Fill>
com::ComObject<Com>* NewHeldWith(Fill&& fill) {
  com::ComObject<Com>* p = NewHeld<Com>();
  if (p != nullptr && !fill(static_cast<Com&>(*p))) {
    com::detail::DefaultUnknown(p)->Release();
    return nullptr;
  }
  return p;
}

// Gives back one reference of a model object known by its implementation
// part (a null or foreign pointer gives back nothing).
template <class Com, class Impl>
void ReleaseItem(Impl* item) {
  if (Com* com = dynamic_cast<Com*>(item)) com::detail::DefaultUnknown(com)->Release();
}

// Empties list and gives back the owner's reference of each item, in list
// order.
template <class Com, class Impl>
void ReleaseItems(CCollectionImpl<Impl*>& list) {
  for (Impl* item : list.takeAll()) ReleaseItem<Com>(item);
}

// The first node of a tree of nested groups, below list, that match(node)
// accepts: depth first, each node compared before its own children
// (node.children(), may be null) and before its next sibling; null when
// none. Items that are not of class Node are passed over.
// The walk keeps its own stack of positions, so a deep tree costs no call
// stack.
template <class Node, class List, class Match>
Node* FindNested(const List* list, Match&& match) {
  struct Position {
    const List* list;
    std::size_t next;
  };
  std::vector<Position> open;
  if (list != nullptr) open.push_back({list, 0});
  while (!open.empty()) {
    Position& at = open.back();
    if (at.next == at.list->items().size()) {
      open.pop_back();
      continue;
    }
    auto* node = dynamic_cast<Node*>(at.list->items()[at.next++]);
    if (node == nullptr) continue;
    if (match(std::as_const(*node))) return node;
    if (const List* below = node->children()) open.push_back({below, 0});
  }
  return nullptr;
}

// The one bound of every nested structure a file brings: real estates,
// administration groups, channel folders and metering-point folders below
// one another, sub-representations below a representation. A structure
// has at most kMaxNesting levels (its top level is 1); its reader refuses
// an element that would stand deeper (RefuseNesting), so the file fails to
// open. Writing, copying and releasing walk these trees recursively; the
// bound keeps that well within a thread's stack (sanitizers included),
// and two such structures one below the other (a real estate's
// representation, say), written with their values, still stand within the
// reader's document bound (zel::CXmlTreeBuilder::kMaxDepth), so whatever
// was read is written readable.
inline constexpr int kMaxNesting = 256;

// What a reader returns for the element tag that would stand deeper than
// kMaxNesting: the read fails with "<tag> nested deeper than 256 levels".
inline zel::CXmlHandler* RefuseNesting(const std::string& tag) {
  static thread_local zel::CXmlRefusal refusal{""};
  refusal.setReason(tag + " nested deeper than " + std::to_string(kMaxNesting) + " levels");
  return &refusal;
}

// A client builds these structures too (a new node below another, a node
// moved below another one): what would stand deeper than kMaxNesting is
// refused there as well, with this reason, so that every tree the model
// holds is written readable.
inline std::string NestingRefusal() {
  return "nesting deeper than " + std::to_string(kMaxNesting) + " levels not allowed";
}

// The level node stands at: 1 at the top, one more for each node that
// up(node) (its parent, null at the top) gives.
template <class Node, class Up>
int NestingLevel(const Node& node, Up&& up) {
  int level = 1;
  for (const Node* parent = up(node); parent != nullptr; parent = up(*parent)) ++level;
  return level;
}

// The levels of the nodes of class Node in list and below them (0 for an
// empty list; each node's children() may be null), walked with a stack of
// its own like FindNested.
template <class Node, class List>
int NestedLevels(const List* list) {
  struct Position {
    const List* list;
    std::size_t next;
  };
  std::vector<Position> open;
  if (list != nullptr) open.push_back({list, 0});
  std::size_t most = 0;
  while (!open.empty()) {
    Position& at = open.back();
    if (at.next == at.list->items().size()) {
      open.pop_back();
      continue;
    }
    const auto* node = dynamic_cast<const Node*>(at.list->items()[at.next++]);
    if (node == nullptr) continue;
    most = std::max(most, open.size());
    if (const List* below = node->children()) open.push_back({below, 0});
  }
  return static_cast<int>(most);
}

// A part owned by a model object: made once, one reference held until the
// owner ends or lets it go. A part just made (Create) and not yet reached
// through the holder in any way is pristine: nothing has read, changed or
// handed it out, so it is still as made.
template <class T>
class Owned {
 public:
  Owned() = default;
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  HRESULT Create() {
    reset();
    com::ComObject<T>* p = nullptr;
    HRESULT h = CreateHeld(&p);
    if (FAILED(h)) return h;
    p_ = p;
    pristine_ = true;
    return S_OK;
  }
  // Takes over one reference of p (may be null).
  void Adopt(T* p) {
    reset();
    p_ = p;
  }
  void swap(Owned& other) {
    std::swap(p_, other.p_);
    pristine_ = other.pristine_ = false;
  }
  void reset() {
    pristine_ = false;
    T* p = std::exchange(p_, nullptr);
    if (p != nullptr) com::detail::DefaultUnknown(p)->Release();
  }
  T* get() const { return touched(); }
  T* operator->() const { return touched(); }
  T& operator*() const { return *touched(); }
  explicit operator bool() const { return p_ != nullptr; }

  // The part through interface Q with one reference for the caller; null
  // and S_OK when there is none.
  template <class Q>
  HRESULT HandOut(Q** pp) const {
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (touched() == nullptr) return S_OK;
    return com::detail::DefaultUnknown(p_)->QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
  }

  // The part when it is pristine and held by nobody else (then it is no
  // longer pristine), else null.
  T* TakePristine() {
    if (!std::exchange(pristine_, false) || p_ == nullptr) return nullptr;
    IUnknown* unknown = com::detail::DefaultUnknown(p_);
    unknown->AddRef();
    return unknown->Release() == 1 ? p_ : nullptr;
  }

 private:
  T* touched() const {
    pristine_ = false;
    return p_;
  }
  T* p_ = nullptr;
  mutable bool pristine_ = false;
};

// Reading a part an object holds one of (a corner, a profile, a location,
// a site): a new object of Com with the element's ID attribute as GlobalId
// replaces the part (the old one released) and reads the element. When none
// can be made the element is dropped and the old part stays. A pristine part
// (the one its owner made, untouched since: an owner being read) is as a new
// one would be, and reads the element itself: making every part twice was a
// fifth of reading a large project.
template <class Com>
zel::CXmlHandler* ReadOwnedPart(Owned<Com>& part, const zel::StartElementEvent& event) {
  if (Com* pristine = part.TakePristine()) {
    pristine->readIdAttribute(event);
    return pristine;
  }
  com::ComObject<Com>* p = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(CreateHeld(&p))) return &zel::gNullHandler;
  }
  part.Adopt(p);
  p->readIdAttribute(event);
  return p;
}

}  // namespace quadrel
