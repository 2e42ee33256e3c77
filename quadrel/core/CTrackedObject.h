// Plain-pointer lists that never keep a pointer to an object that is gone.
//
// Model lists (collections, dependants) hold their members by plain
// pointer; the references are managed by the owners. An object that ends
// while it still stands in such a list (released once too often, or
// destroyed while another object still lists it) takes itself out of every
// list at its end, so that no list hands out a dangling pointer afterwards.
//
// A list derives from CPointerHolder, calls track() for each pointer it
// stores and untrack() for each it gives up, and answers forget() by
// dropping every entry of the object that ends. Single-threaded, like the
// model objects themselves.
#pragma once

#include <algorithm>
#include <vector>

namespace quadrel {

class CPointerHolder;

class CTrackedObject {
 public:
  CTrackedObject() = default;
  // A copy is a new object that stands in no list.
  CTrackedObject(const CTrackedObject&) {}
  CTrackedObject& operator=(const CTrackedObject&) { return *this; }
  virtual ~CTrackedObject();

 private:
  friend class CPointerHolder;
  std::vector<CPointerHolder*> holders_;  // one entry per stored pointer
};

class CPointerHolder {
 public:
  // obj ends: drop every entry of it without calling untrack.
  virtual void forget(CTrackedObject* obj) = 0;

 protected:
  CPointerHolder() = default;
  CPointerHolder(const CPointerHolder&) = default;
  CPointerHolder& operator=(const CPointerHolder&) = default;
  ~CPointerHolder() = default;

  void track(CTrackedObject* obj) {
    if (obj) obj->holders_.push_back(this);
  }
  void untrack(CTrackedObject* obj) {
    if (!obj) return;
    auto it = std::find(obj->holders_.begin(), obj->holders_.end(), this);
    if (it != obj->holders_.end()) obj->holders_.erase(it);
  }
};

inline CTrackedObject::~CTrackedObject() {
  // Each holder drops all of its entries of this object at once.
  while (!holders_.empty()) {
    CPointerHolder* holder = holders_.back();
    holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
    holder->forget(this);
  }
}

}  // namespace quadrel
