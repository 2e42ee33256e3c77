// A link to another model object that holds no reference: it reads null
// once the object has ended.
#pragma once

#include "CTrackedObject.h"

namespace quadrel {

template <class T>
class CLink : private CPointerHolder {
 public:
  CLink() = default;
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;
  ~CLink() { untrack(p_); }

  void set(T* p) {
    if (p == p_) return;
    untrack(p_);
    p_ = p;
    track(p_);
  }
  T* get() const { return p_; }

 private:
  void forget(CTrackedObject* obj) override {
    if (static_cast<CTrackedObject*>(p_) == obj) p_ = nullptr;
  }
  T* p_ = nullptr;
};

}  // namespace quadrel
