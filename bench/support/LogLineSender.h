// What the log-receiving benchmarks share: the address of a socket file, a
// sender thread that sends log lines to it on a blocking socket (so that it
// waits for the reader and nothing is lost) and the bare receive loop they
// are measured against.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>
#include <string>
#include <thread>

namespace bench {

inline sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Sends lines numbered 0 to count-1 to the socket at path.
inline std::thread SendLogLines(const std::string& path, int count) {
  return std::thread([path, count] {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = SocketAddress(path);
    std::string line = "13.12.2026 17:00:00 INFO:     CZelCollectionImpl::Open - line ";
    const std::size_t base = line.size();
    for (int i = 0; i < count; ++i) {
      line.resize(base);
      line += std::to_string(i);
      ::sendto(fd, line.data(), line.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    }
    ::close(fd);
  });
}

// The baseline: seconds a bare loop takes to receive count lines sent to
// the bound socket fd (at path) and drop them.
inline double BareReceiveSeconds(int fd, const std::string& path, int count) {
  std::vector<char> buffer(65536);
  std::thread sender = SendLogLines(path, count);
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    bytes += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  const auto t1 = std::chrono::steady_clock::now();
  sender.join();
  // Keeps the loop's reads from being optimised away.
  volatile std::size_t sink = bytes;
  (void)sink;
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace bench
