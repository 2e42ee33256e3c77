// What the log-receiving benchmarks share: the address of a socket file and
// a sender thread that sends log lines to it on a blocking socket, so that
// it waits for the reader and nothing is lost.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

}  // namespace bench
