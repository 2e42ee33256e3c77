/*
 * Prepares update sets on disk and serves them to the tests from a local FTP server. A test writes
 * a source tree, has BuildSet describe it in a configuration placed both in the source and in its
 * "_z" sibling, and then points an FtpServer at the folder above them. The server is a Python
 * child process that lives as long as its object. The tree readers return maps from relative path
 * to bytes, so two folder states compare with ==.
 */
#include "TestSets.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "config/SetupRecord.h"
#include "testsupport/Environment.h"
#include "update/CUpdateWorker.h"

namespace freshet::test {

namespace fs = std::filesystem;

void WriteTree(const std::string& root, const Files& files) {
  for (const auto& [rel, bytes] : files) ASSERT_TRUE(testsupport::WriteFile(root + "/" + rel, bytes));
}

Files ReadTree(const std::string& root) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).string()] = testsupport::ReadFile(e.path());
  return files;
}

Files InstalledTree(const std::string& root) {
  Files files = ReadTree(root);
  // erase returns the next entry, so the loop header has no increment. The slash matters:
  // "update/x" goes, "updates/x" stays.
  for (auto it = files.begin(); it != files.end();)
    it = it->first.rfind("update/", 0) == 0 || it->first == ".freshet-lock" ? files.erase(it) : std::next(it);
  return files;
}

void BuildSet(const std::string& source, CUpdateWorker& worker) {
  worker.SetInstallDir(source);
  worker.SetDownloadDir(source + "_z");
  worker.Config().SetAppName("Merulin");
  ASSERT_TRUE(worker.DeepCheckDirectory("", source));
  // Written only after the walk, so a fresh source is checked without its own configuration in it.
  ASSERT_TRUE(WriteSetupFile(worker.Config(), source + "/Freshet.cfg"));
  ASSERT_TRUE(WriteSetupFile(worker.Config(), source + "_z/Freshet.cfg"));
}

FtpServer::FtpServer(const std::string& root, const std::string& user, const std::string& password,
                     Options options) {
  log_ = root + ".ftplog";
  int out[2];
  if (::pipe(out) != 0) return;
  const std::string script = testsupport::SourceDir() + "/freshet/tests/ftpserver.py";
  std::vector<std::string> args = {"/usr/bin/python3", script,  "--root", root, "--user",
                                   user,               "--password", password, "--log", log_};
  if (options.refuseActive) args.push_back("--no-active");
  if (options.throttle > 0) {
    args.push_back("--throttle");
    args.push_back(std::to_string(options.throttle));
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  // The port arrives as one line, perhaps in pieces. The 20 seconds apply to each wait, and a
  // child that exits early ends the loop through end of file.
  while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    char buf[64];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  port_ = std::atoi(line.c_str());
  EXPECT_GT(port_, 0) << "the FTP server did not start";
}

FtpServer::~FtpServer() {
  // A failed fork leaves -1, and kill(-1) would signal every process it may. Waiting afterwards
  // ensures the server is gone when the destructor returns.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string FtpServer::Log() const { return testsupport::ReadFile(log_); }

int ClosedPort() {
  // The zeroed sin_port lets the kernel pick a free port, which getsockname then reads back.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);  // nothing listens there now
  return ntohs(addr.sin_port);
}

}  // namespace freshet::test
