// How far a read of an XML file has come, for a window that shows it and
// stays alive while the file is read: the reading thread watches a
// progress object (a Watch for the time of the read), and every file that
// thread parses then reports to it the bytes it has read; the object calls
// its step after every piece of the file (on the reading thread, between
// two pieces), and any thread may ask fraction().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace zel {

class CXmlReadProgress {
 public:
  explicit CXmlReadProgress(std::function<void(double fraction)> step = {}) : step_(std::move(step)) {}

  // The share of the first file that was read (0 to 1): 0 before it began,
  // 1 once it was read to its end or the read stopped.
  double fraction() const;

  // While it lives, the files the constructing thread parses report to
  // progress; the first of them is the one counted.
  class Watch {
   public:
    explicit Watch(CXmlReadProgress& progress);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    CXmlReadProgress* before_;
  };

  // For the reader: a file of size bytes begins (counted only when it is
  // the first), bytes more of it were read, the file ended.
  static void Began(std::uint64_t size);
  static void Read(std::uint64_t bytes);
  static void Ended();

 private:
  std::atomic<std::uint64_t> size_{0}, read_{0};
  std::atomic<int> state_{0};  // 0 not begun, 1 reading, 2 ended
  int depth_ = 0;              // files being parsed on the reading thread
  std::function<void(double)> step_;
};

}  // namespace zel
