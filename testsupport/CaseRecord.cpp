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
// with the case's name, at the start of each suite with its set-up, between
// the cases (a suite's tear-down, the results file) with the case before,
// and after the results with the program's end (static destructors, exit
// handlers, the application's teardown, the leak check): from the program's
// start until the process is gone. It is never stopped in the test
// program: the listener that owns it lives as long as GoogleTest's own
// objects, to the process's end.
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
  // Ends the thread.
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
    phase_ = "the test program's start (an environment's set-up)";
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
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
    EndAChildThatCameBack();
    suite_ = suite.name();
    setUpFailure_.clear();
    phase_ = "the set-up of " + suite_;
    watchdog_.Arm(phase_);
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    EndAChildThatCameBack();
    phase_ = "the tear-down of " + suite_;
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
    // The message on one line, each run of blanks and line breaks one
    // space ("Failed\n<what the code said>").
    std::string message;
    for (const char* c = result.message(); *c && message.size() < 300; ++c) {
      const bool blank = *c == ' ' || *c == '\n' || *c == '\t' || *c == '\r';
      if (!blank) message += *c;
      else if (!message.empty() && message.back() != ' ') message += ' ';
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    const std::string text = std::string(result.file_name() ? result.file_name() : "") + ":" +
                             std::to_string(result.line_number()) + ": " + message;
    // A failed set-up of a suite makes GoogleTest skip its cases: each of
    // them is recorded failed with this failure as its reason (below).
    if (phase_ == "the set-up of " + suite_ && setUpFailure_.empty()) setUpFailure_ = text;
    record_.Write({"outside", phase_, text});
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    EndAChildThatCameBack();
    watchdog_.Arm("the time after " + NameOf(info) + " (its suite's tear-down, the results)");
    const ::testing::TestResult& result = *info.result();
    last_ = NameOf(info);
    if (result.Skipped() && !setUpFailure_.empty()) {
      record_.Write({"end", NameOf(info), "failed", "not run, the set-up of its suite failed: " + setUpFailure_});
    } else if (result.Skipped()) {
      record_.Write({"end", NameOf(info), "skipped", SkipReason(result)});
    } else {
      record_.Write({"end", NameOf(info), result.Failed() ? "failed" : "passed"});
    }
    current_.clear();
  }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override {
    EndAChildThatCameBack();
    phase_ = "the test program's end (an environment's tear-down)";
  }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    EndAChildThatCameBack();
    // What follows the results (static destructors, exit handlers, the
    // application's teardown, the leak check) is watched with a case's
    // limit of its own: the watchdog stays armed until the process is gone.
    watchdog_.Arm(last_.empty() ? std::string("das Programmende") : "das Programmende nach " + last_);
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
  std::string current_;      // the case running now, empty between cases
  std::string last_;         // the case that ended last
  std::string suite_;        // the suite running now
  std::string phase_;        // where a failure outside a case happens
  std::string setUpFailure_; // the first failure of the running suite's set-up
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
