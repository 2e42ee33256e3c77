#include "corelet/CMonitorReceiver.h"

#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "corelet/CMonitor.h"

namespace zel {

namespace {

bool makeAddress(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when a socket file at path has no receiver behind it any more.
bool isStale(const sockaddr_un& addr) {
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
                       errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

CMonitorReceiver::CMonitorReceiver(std::string_view windowName) {
  const std::string name = CMonitor::socketFileName(windowName);
  std::string folder;
  if (name.empty() || !CMonitor::socketFolder(true, folder)) return;
  const std::string path = folder + "/" + name;
  sockaddr_un addr{};
  if (!makeAddress(path, addr)) return;

  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    struct stat st {};
    const bool retry = errno == EADDRINUSE && ::lstat(path.c_str(), &st) == 0 &&
                       S_ISSOCK(st.st_mode) && isStale(addr) && ::unlink(path.c_str()) == 0 &&
                       ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!retry) {
      ::close(fd);
      return;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) inode_ = st.st_ino;
  fd_ = fd;
  path_ = path;
}

CMonitorReceiver::~CMonitorReceiver() {
  if (fd_ < 0) return;
  ::close(fd_);
  // Remove the socket file only while it is still ours.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
}

bool CMonitorReceiver::takeWaiting(int timeoutMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  // A line is at most CMonitor::MaxLineLength bytes; a longer datagram is
  // cut, as the line would be. The text ends at a zero byte.
  return readDatagrams([this](const char* data, std::size_t size) {
           const auto* end = static_cast<const char*>(std::memchr(data, '\0', size));
           taken_.emplace_back(data, end ? end : data + size);
         }) > 0;
}

std::size_t CMonitorReceiver::readDatagrams(
    const std::function<void(const char* data, std::size_t size)>& each) {
  if (fd_ < 0) return 0;
  if (buffer_.empty()) buffer_.resize(65536);
  std::size_t count = 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    ++count;
    each(buffer_.data(), static_cast<std::size_t>(n));
  }
  return count;
}

bool CMonitorReceiver::receive(std::string& line, int timeoutMs) {
  if (taken_.empty() && !takeWaiting(timeoutMs)) return false;
  line = std::move(taken_.front());
  taken_.pop_front();
  return true;
}

std::size_t CMonitorReceiver::receiveWaiting(std::vector<std::string>& lines, int timeoutMs) {
  if (taken_.empty() && !takeWaiting(timeoutMs)) return 0;
  const std::size_t n = taken_.size();
  for (std::string& line : taken_) lines.push_back(std::move(line));
  taken_.clear();
  return n;
}

std::vector<std::string> CMonitorReceiver::receiveSent(int timeoutMs) {
  std::vector<std::string> lines;
  CMonitor* monitor = CMonitor::getMonitor();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The monitor's queue is looked at first: once it is empty, every line
    // it sent is on the socket, and the reads below take them all.
    const bool handedOver = monitor->flush(0);
    while (receiveWaiting(lines, 0) > 0) {
    }
    if (handedOver || std::chrono::steady_clock::now() >= until) break;
    // Room on the socket lets the monitor's thread hand over what it holds.
    receiveWaiting(lines, 5);
  }
  return lines;
}

std::vector<std::string> CMonitorReceiver::receiveAll(int timeoutMs) {
  std::vector<std::string> lines;
  std::string line;
  while (receive(line, timeoutMs)) lines.push_back(line);
  return lines;
}

}  // namespace zel
