#include "testsupport/CaseRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

std::string NameOf(const ::testing::TestInfo& info) {
  return std::string(info.test_suite_name()) + "." + info.name();
}

// Writes the whole text to the descriptor, however many calls it takes.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The record file: each entry one line, written with one call (the file is
// opened for appending), straight to the file: nothing waits in a buffer
// when the process ends.
class Record {
 public:
  explicit Record(int fd) : fd_(fd) {}
  static std::string Line(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view field : fields) {
      if (!line.empty()) line += '\t';
      line += Escaped(field);
    }
    return line + '\n';
  }
  void Put(const std::string& line) const {
    if (fd_ >= 0) WriteAll(fd_, line);
  }
  void Write(std::initializer_list<std::string_view> fields) const { Put(Line(fields)); }

 private:
  int fd_;
};

// A thread that ends the process when a case runs past its limit: it
// prints the case's name, notes it in the record and ends the process with
// status 124 (what timeout(1) gives). Armed anew at the start of each case
// with the case's name, and between the cases (a suite's set-up and
// tear-down, the results file) with the case before, from the program's
// start to its end.
class Watchdog {
 public:
  Watchdog(const Record& record, int seconds) : record_(record), seconds_(seconds) {}
  ~Watchdog() { Stop(); }

  void Start() {
    if (seconds_ > 0 && !thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  // What runs now: a case's name, or where between the cases the program
  // is.
  void Arm(const std::string& what) {
    if (!thread_.joinable()) return;
    // The message is made here: the thread that stops the program takes no
    // lock the stopped code may hold (the heap's).
    const std::string seconds = std::to_string(seconds_);
    std::string message =
        "\n[ TIMEOUT  ] " + what + " ran longer than its limit of " + seconds + " s: the test program is stopped\n";
    std::string line = Record::Line({"timeout", what, seconds});
    std::lock_guard<std::mutex> lock(mutex_);
    message_.swap(message);
    line_.swap(line);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
    armed_ = true;
    wake_.notify_one();
  }
  // Ends the thread (none is left running when the process ends).
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      wake_.notify_one();
    }
    thread_.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        wake_.wait(lock);
      } else if (std::chrono::steady_clock::now() < deadline_) {
        wake_.wait_until(lock, deadline_);
      } else {
        Expire();
      }
    }
  }
  // Plain writes and _exit: the stopped code may hold any lock (the
  // standard output's, the heap's).
  [[noreturn]] void Expire() {
    WriteAll(STDOUT_FILENO, message_);
    record_.Put(line_);
    ::_exit(124);
  }

  const Record& record_;
  const int seconds_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string message_;
  std::string line_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  bool stop_ = false;
};

class CaseWatch : public ::testing::EmptyTestEventListener {
 public:
  CaseWatch(int fd, int seconds) : record_(fd), watchdog_(record_, seconds), owner_(::getpid()) {}

  void OnTestProgramStart(const ::testing::UnitTest& unit) override {
    record_.Write({"pid", std::to_string(owner_)});
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
      const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const ::testing::TestInfo& info = *suite.GetTestInfo(t);
        if (info.is_reportable()) record_.Write({info.should_run() ? "plan" : "disabled", NameOf(info)});
      }
    }
    watchdog_.Start();
    watchdog_.Arm("the group's start (before its first case)");
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    EndAChildThatCameBack();
    current_ = NameOf(info);
    record_.Write({"start", current_});
    watchdog_.Arm(current_);
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    // A failure outside any case: a suite's set-up or tear-down, an
    // environment. (A child of a case may check things before it ends: it
    // writes nothing here.)
    // GoogleTest calls this listener under its own lock: asking it which
    // case runs (current_test_info) would wait for that lock for ever. The
    // listener knows from its own start and end of each case.
    if (::getpid() != owner_ || !result.failed() || !current_.empty()) return;
    std::string_view message = result.message();
    message = message.substr(0, message.find('\n'));
    record_.Write({"outside", std::string(result.file_name() ? result.file_name() : "") + ":" +
                                  std::to_string(result.line_number()) + ": " + std::string(message)});
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    EndAChildThatCameBack();
    watchdog_.Arm("the time after " + NameOf(info) + " (its suite's tear-down, the results)");
    const ::testing::TestResult& result = *info.result();
    if (result.Skipped()) {
      record_.Write({"end", NameOf(info), "skipped", SkipReason(result)});
    } else {
      record_.Write({"end", NameOf(info), result.Failed() ? "failed" : "passed"});
    }
    current_.clear();
  }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    EndAChildThatCameBack();
    watchdog_.Stop();
    record_.Write({"finished", unit.Passed() ? "passed" : "failed"});
  }

 private:
  // A forked child of a case that returned into the test program instead of
  // ending would run the group's other cases a second time and write the
  // results over the parent's: it is noted, named and ended here.
  void EndAChildThatCameBack() {
    const pid_t self = ::getpid();
    if (self == owner_) return;
    const std::string pid = std::to_string(self);
    record_.Write({"child", current_, pid});
    WriteAll(STDOUT_FILENO, "\n[  FAILED  ] a child process (pid " + pid + ") of " + current_ +
                                " came back from the case into the test program; it is ended\n");
    ::_exit(1);
  }
  static std::string SkipReason(const ::testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (!part.skipped()) continue;
      // GTEST_SKIP() << reason gives "Skipped\n<reason>".
      std::string_view message = part.message();
      if (message.substr(0, 8) == "Skipped\n") message.remove_prefix(8);
      if (message == "Skipped") message = "";
      return std::string(message);
    }
    return "";
  }

  Record record_;
  Watchdog watchdog_;
  const pid_t owner_;
  std::string current_;
};

}  // namespace

void WatchCases() {
  // A death test's child (a new run of this program with GoogleTest's
  // internal flag) belongs to its case: it keeps no record of its own.
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  int fd = -1;
  if (const char* path = std::getenv("HM_TEST_CASE_RECORD"); path && *path) {
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) std::fprintf(stderr, "The record of the cases cannot be written: %s\n", path);
  }
  ::unsetenv("HM_TEST_CASE_RECORD");
  int seconds = 0;
  if (const char* limit = std::getenv("HM_TEST_CASE_TIMEOUT")) seconds = std::atoi(limit);
  if (fd < 0 && seconds <= 0) return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch(fd, seconds));
}

}  // namespace testsupport
