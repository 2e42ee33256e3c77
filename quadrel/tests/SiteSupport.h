// Helpers of the site, supply and criteria tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CRootImpl.h"
#include "GeometrySupport.h"
#include "ProjectSupport.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace qt {

// An owner that records the modification marks it is given, in order.
class MarkRecorder : public quadrel::CRootImpl {
 public:
  std::vector<int> marks;
  void markModified(int n) override { marks.push_back(n); }
};

// A dependant that counts its notices and records their order in a shared
// list.
class NoticeRecorder : public quadrel::CRootImpl {
 public:
  explicit NoticeRecorder(std::vector<std::string>* log = nullptr, std::string name = {})
      : log_(log), name_(std::move(name)) {}
  int notices = 0;
  void notifyDependents() override {
    ++notices;
    if (log_ != nullptr) log_->push_back(name_);
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The object's COM implementation (the interface is the class's default).
template <class Com, class I>
Com* ImplOf(I* p) {
  return static_cast<Com*>(p);
}

inline double R8(const com::Variant& v) { return v.dblVal; }

}  // namespace qt
