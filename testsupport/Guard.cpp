// hm_test_guard: runs one group of a test program's cases for CTest and
// passes the group only when the program proves that it ran every case to
// its end (testsupport/CaseRecord.h): a program that ends early with exit
// status 0 (exit() in code under test), a crash, a case stopped at its
// limit, a forked child that came back into the program, or a failure after
// the results were written (LeakSanitizer at exit) each fails the group,
// and the guard names the case.
//
//   hm_test_guard RECORD CASE_LIMIT GROUP_LIMIT COMMAND...
//
// The command runs in a process group of its own with HM_TEST_CASE_RECORD
// set to RECORD and HM_TEST_CASE_TIMEOUT to CASE_LIMIT (seconds). At
// GROUP_LIMIT seconds the guard stops the whole process group (the backstop
// behind the program's own watchdog); when the command has ended, whatever
// it left running in its process group is ended too. The guard adds the
// command's exit status to the record ("status <code> <text>"; "limit
// <seconds>" where it stopped the group) and each failure the record shows
// beyond the failed cases ("problem <text>", the text beginning with the
// case's name where there is one), and prints those. Its exit status is the
// command's, or 1 where the command ended with 0 but the record does not
// prove a whole run.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

volatile sig_atomic_t child = 0;
volatile sig_atomic_t stoppedAtLimit = 0;

void StopGroup(int signal) {
  if (child > 0) ::kill(-child, SIGKILL);
  if (signal == SIGALRM) {
    stoppedAtLimit = 1;
    return;
  }
  // CTest or a user ends the guard: the group goes with it.
  ::_exit(128 + signal);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = sigabbrev_np(signal);
    return "signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : "");
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

int Usage() {
  std::fprintf(stderr, "usage: hm_test_guard RECORD CASE_LIMIT GROUP_LIMIT COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string record = argv[1];
  const std::string caseLimit = argv[2];
  const int groupLimit = std::atoi(argv[3]);
  if (caseLimit.empty() || groupLimit <= 0) return Usage();
  ::unlink(record.c_str());
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(record).parent_path(), made);

  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("hm_test_guard: fork");
    return 1;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    // Where the guard is killed outright, the command goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::setenv("HM_TEST_CASE_RECORD", record.c_str(), 1);
    ::setenv("HM_TEST_CASE_TIMEOUT", caseLimit.c_str(), 1);
    ::execvp(argv[4], argv + 4);
    std::fprintf(stderr, "hm_test_guard: %s cannot be started: %s\n", argv[4], std::strerror(errno));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  child = pid;
  struct sigaction action {};
  action.sa_handler = StopGroup;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) ::sigaction(signal, &action, nullptr);
  ::alarm(static_cast<unsigned>(groupLimit));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::alarm(0);
  // What the command left running (a program a case started, the virtual
  // display) must not outlive the group, nor hold CTest's output open.
  ::kill(-pid, SIGKILL);

  // What the record proves.
  std::ifstream in(record);
  const bool found = static_cast<bool>(in);
  std::vector<std::string> planned;
  std::set<std::string> started;
  std::string timeout, timeoutLimit, running;
  std::vector<std::string> problems;
  // Failures of a suite's set-up: each of its cases ended failed with that
  // failure as its reason, unless the program ended before.
  std::vector<std::pair<std::string, std::string>> outside;
  std::set<std::string> failedBySetUp;
  bool finished = false;
  bool failedRun = false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    const std::string& kind = f[0];
    if (kind == "plan" && f.size() > 1) {
      planned.push_back(f[1]);
    } else if (kind == "start" && f.size() > 1) {
      started.insert(f[1]);
      running = f[1];
    } else if (kind == "end" && f.size() > 2) {
      running.clear();
      if (f[2] == "failed" && f.size() > 3 && f[3].rfind("not run, the set-up of its suite failed", 0) == 0)
        failedBySetUp.insert(f[1].substr(0, f[1].find('.')));
    } else if (kind == "timeout" && f.size() > 2) {
      timeout = f[1];
      timeoutLimit = f[2];
    } else if (kind == "child" && f.size() > 2) {
      problems.push_back(f[1] + ": a child process (pid " + f[2] +
                         ") came back from the case into the test program");
    } else if (kind == "outside" && f.size() > 2) {
      outside.emplace_back(f[1], f[2]);
    } else if (kind == "finished") {
      finished = true;
      failedRun = f.size() > 1 && f[1] == "failed";
    }
  }
  in.close();
  for (const auto& [where, text] : outside) {
    const std::string setUp = "the set-up of ";
    if (where.rfind(setUp, 0) == 0 && failedBySetUp.count(where.substr(setUp.size()))) continue;
    problems.push_back(where + ": a failure outside the cases: " + text);
  }

  const std::string how = Describe(status);
  if (!found) {
    problems.push_back((stoppedAtLimit ? "the group: stopped at the group's limit of " + std::to_string(groupLimit) +
                                             " s; the test program left no record of its cases"
                                       : "the test program left no record of its cases (" + how + ")") +
                       ": they cannot be counted");
  } else {
    if (!timeout.empty()) {
      problems.push_back(timeout + ": stopped after its limit of " + timeoutLimit + " s");
    } else if (stoppedAtLimit) {
      problems.push_back((running.empty() ? "the group" : running) + ": stopped at the group's limit of " +
                         std::to_string(groupLimit) + " s");
    } else if (!running.empty()) {
      problems.push_back(running + ": the test program ended during this case (" + how + ")");
    }
    const std::string during = !timeout.empty() ? timeout : !running.empty() ? running : "";
    for (const std::string& name : planned) {
      if (started.count(name) || name == running) continue;
      problems.push_back(name + ": not run, the test program ended " +
                         (during.empty() ? std::string("before it") : "during " + during));
    }
    if (!finished && running.empty() && timeout.empty() && !stoppedAtLimit)
      problems.push_back((started.empty() ? "the test program ended before its first case ("
                                          : "the test program ended after its last case, before its end (") +
                         how + ")");
    if (finished && planned.empty()) problems.push_back("the group ran no case: its filter matches none");
    // GoogleTest ends with 0 when everything passed, else 1: any other
    // status comes from what ran after the cases and the results (a leak
    // LeakSanitizer finds at exit: 23, or 1 under AddressSanitizer, which
    // then cannot be told from failed cases').
    // A watchdog that stopped the program's end has said what happened.
    const int expected = failedRun ? 1 : 0;
    if (finished && timeout.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == expected))
      problems.push_back("the test program ended with " + how +
                         " after all its cases had run (a check at its exit, such as LeakSanitizer's)");
  }

  {
    std::ofstream out(record, std::ios::app);
    out << "status\t" << (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status)) << '\t'
        << Escaped(how) << '\n';
    if (stoppedAtLimit) out << "limit\t" << groupLimit << '\n';
    for (const std::string& problem : problems) out << "problem\t" << Escaped(problem) << '\n';
  }
  for (const std::string& problem : problems) std::printf("[  FAILED  ] %s\n", problem.c_str());
  std::fflush(stdout);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
  return problems.empty() ? 0 : 1;
}
