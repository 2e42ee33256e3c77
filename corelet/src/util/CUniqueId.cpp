#include "corelet/CUniqueId.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace zel {

namespace {

// 16 random bytes from the kernel; should that fail (it does not on any
// supported system), a generator seeded from the clock, the process id and
// a counter keeps ids distinct within and across processes.
void randomBytes(std::uint8_t (&bytes)[16]) {
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof bytes) return;
  static std::atomic<std::uint64_t> counter{0};
  std::seed_seq seq{static_cast<std::uint64_t>(
                        std::chrono::system_clock::now().time_since_epoch().count()),
                    static_cast<std::uint64_t>(::getpid()), counter.fetch_add(1)};
  std::mt19937_64 engine(seq);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(engine());
}

}  // namespace

CUniqueId::CUniqueId(double seed) : seed_(seed) {}

std::string CUniqueId::CreateId() {
  std::uint8_t b[16];
  randomBytes(b);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // variant 1
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return text;
}

}  // namespace zel
