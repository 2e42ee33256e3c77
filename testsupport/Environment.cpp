#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <system_error>

namespace testsupport {
namespace fs = std::filesystem;

namespace {
struct State {
  std::string dir;
  std::string registry;
  State() {
    std::string pattern = (fs::temp_directory_path() / "hmtest-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) dir = made;
    registry = dir + "/registry.sqlite3";
    setenv("HALVEMARK_REGISTRY", registry.c_str(), 1);
    std::string runtime = dir + "/run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  }
  ~State() {
    std::error_code ec;
    if (!dir.empty() && !std::getenv("HM_KEEP_TEST_DIRS")) fs::remove_all(dir, ec);
  }
};
State& state() {
  static State s;
  return s;
}
}  // namespace

const std::string& TempDir() { return state().dir; }
const std::string& RegistryPath() { return state().registry; }

std::string SourceDir() {
  const char* v = std::getenv("HM_SOURCE_DIR");
  return v ? v : HM_TEST_SOURCE_DIR;
}
std::string BinaryDir() {
  const char* v = std::getenv("HM_BINARY_DIR");
  return v ? v : HM_TEST_BINARY_DIR;
}

std::string MakeTestDir(const std::string& name) {
  fs::path p = fs::path(TempDir()) / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p);
  return p.string();
}

std::string CurrentTestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "outside-a-test";
  for (char& c : name)
    if (c == '/') c = '_';
  return MakeTestDir(name);
}

void UseOwnRegistry() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "outside-a-test";
  for (char& c : name)
    if (c == '/') c = '_';
  // A new file each time: the registry keeps every database it opened
  // open for the whole process, so a file of the same name made anew (the
  // same test repeated, --gtest_repeat) would still be read through the
  // connection to the one before.
  static int made = 0;
  const std::string folder = MakeTestDir(name + ".registry-" + std::to_string(++made));
  setenv("HALVEMARK_REGISTRY", (folder + "/registry.sqlite3").c_str(), 1);
}

void UseProcessRegistry() { setenv("HALVEMARK_REGISTRY", RegistryPath().c_str(), 1); }

void RunCurrentTestAlone() {
  constexpr const char* kMark = "HM_TEST_ALONE=1";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(info, nullptr);
  const char* alone = std::getenv("HM_TEST_ALONE");
  ASSERT_FALSE(alone && std::string(alone) == "1") << "the test's starting point is missing in a process of its own";
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("HM_TEST_ALONE=", 0) != 0) envp.push_back(*e);
  envp.push_back(const_cast<char*>(kMark));
  envp.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << filter << " failed in a process of its own (status " << status << ")";
}

std::string ReadFile(const std::string& path) {
  // Read in one piece: the tests compare whole program folders, and a
  // character at a time through a stream iterator takes seconds for each
  // library in the sanitizer build.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) {
    // Not a plain file of known size (a pipe, a file of /proc): as it comes.
    in.seekg(0);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace testsupport

namespace testsupport {

bool WithFileSizeLimit(unsigned long bytes, const std::function<void()>& body) {
  rlimit old{};
  if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return false;
  rlimit small = old;
  small.rlim_cur = bytes;
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
    std::signal(SIGXFSZ, oldSignal);
    return false;
  }
  body();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  return true;
}

namespace {
// The libraries RegisterOnce registered: (registry file, library) with the
// registry file held open. While it is held, its inode cannot go to a file
// made anew at its name, so the same inode at the name is the same file.
std::map<std::pair<std::string, std::string>, int>& Registered() {
  static std::map<std::pair<std::string, std::string>, int> registered;
  return registered;
}
void Forget(std::map<std::pair<std::string, std::string>, int>::iterator entry) {
  ::close(entry->second);
  Registered().erase(entry);
}
}  // namespace

int RunRegsvr(const std::vector<std::string>& args, const std::string& fallbackBinaryDir) {
  // A removal may take away what RegisterOnce made.
  for (const std::string& a : args)
    if (a == "-u")
      while (!Registered().empty()) Forget(Registered().begin());
  const std::string dir = BinaryDir();
  std::vector<std::string> all{(dir.empty() ? fallbackBinaryDir : dir) + "/stage/regsvr", "-s"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int RegisterOnce(const std::string& library, const std::string& fallbackBinaryDir) {
  const char* registry = std::getenv("HALVEMARK_REGISTRY");
  if (!registry || !*registry) return RunRegsvr({library}, fallbackBinaryDir);
  const auto key = std::make_pair(std::string(registry), library);
  if (const auto known = Registered().find(key); known != Registered().end()) {
    struct stat named {}, held {};
    if (::stat(registry, &named) == 0 && ::fstat(known->second, &held) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      return 0;
    Forget(known);
  }
  const int status = RunRegsvr({library}, fallbackBinaryDir);
  if (status == 0)
    if (const int fd = ::open(registry, O_RDONLY | O_CLOEXEC); fd >= 0) Registered()[key] = fd;
  return status;
}

}  // namespace testsupport
