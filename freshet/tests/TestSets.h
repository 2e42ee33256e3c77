// What the updater's tests share: folder trees as maps, sets built and
// signed by the maintainer code, and the local FTP server.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace freshet {
class CUpdateWorker;
}

namespace freshet::test {

// The test FTP server's account and the run's closing text on success.
constexpr const char* kUser = "tester";
constexpr const char* kPassword = "s3cret-Pw9";
constexpr const char* kSuccess =
    "Freshet wurde erfolgreich durchgeführt. Ihre Installation ist jetzt auf dem neuesten Stand.";

using Files = std::map<std::string, std::string>;

void WriteTree(const std::string& root, const Files& files);
Files ReadTree(const std::string& root);
// The tree without the download folder "update" and the updater's lock.
Files InstalledTree(const std::string& root);
// Builds the set of source with the maintainer code into source + "_z".
void BuildSet(const std::string& source, CUpdateWorker& worker);

// A pyftpdlib server of the tests (run with /usr/bin/python3) on
// 127.0.0.1 at a free port, serving root to one user.
class FtpServer {
 public:
  struct Options {
    bool refuseActive = false;
    int throttle = 0;  // bytes per second, 0 unlimited
  };
  FtpServer(const std::string& root, const std::string& user, const std::string& password,
            Options options);
  ~FtpServer();
  int port() const { return port_; }
  // The commands the server received.
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

}  // namespace freshet::test
