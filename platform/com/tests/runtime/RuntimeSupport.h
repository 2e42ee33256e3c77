// Helpers of the runtime tests: running the build's tools, the test
// server's path, and a dump of the registry below HKEY_CLASSES_ROOT.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "testsupport/Environment.h"

namespace hmtest {

// Points the registry at a fresh database for the life of the object, so
// that a test comparing whole registry contents starts from nothing even
// when the test cases run in one process.
class ScopedRegistry {
 public:
  explicit ScopedRegistry(const std::string& name) {
    setenv("HALVEMARK_REGISTRY", (testsupport::MakeTestDir(name) + "/registry.sqlite3").c_str(), 1);
  }
  ~ScopedRegistry() { setenv("HALVEMARK_REGISTRY", testsupport::RegistryPath().c_str(), 1); }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;
};

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// Runs a program without a shell (arguments reach it exactly as given).
inline RunResult Run(const std::vector<std::string>& args) {
  RunResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  return result;
}

// The build tree: from the environment CTest sets, else the one this
// program was built in.
inline std::string BinaryDir() {
  std::string dir = testsupport::BinaryDir();
  return dir.empty() ? HM_TEST_BINARY_DIR : dir;
}

inline std::string StageTool(const std::string& name) { return BinaryDir() + "/stage/" + name; }

inline std::string TestServerPath() { return HM_TESTSERVER_PATH; }

inline RunResult Regsvr(const std::vector<std::string>& args) {
  std::vector<std::string> all{StageTool("regsvr")};
  all.insert(all.end(), args.begin(), args.end());
  return Run(all);
}

// Every key below HKEY_CLASSES_ROOT (path in upper case, since keys compare
// without regard to case) with its values as "name=type:data" lines.
using RegistryDump = std::map<std::string, std::vector<std::string>>;

inline void DumpKey(registry::Registry& reg, const std::string& key, RegistryDump& out) {
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  std::vector<registry::NamedValue> values;
  reg.EnumValues(registry::Hive::ClassesRoot, key, values);
  std::vector<std::string>& lines = out[upper];
  for (const registry::NamedValue& v : values)
    lines.push_back(v.name + "=" + std::to_string(v.value.type) + ":" + v.value.text +
                    std::to_string(v.value.dword));
  std::vector<std::string> subkeys;
  reg.EnumSubkeys(registry::Hive::ClassesRoot, key, subkeys);
  for (const std::string& sub : subkeys) DumpKey(reg, key.empty() ? sub : key + "\\" + sub, out);
}

inline RegistryDump DumpClassesRoot() {
  RegistryDump out;
  DumpKey(registry::Registry::Default(), "", out);
  return out;
}

}  // namespace hmtest
