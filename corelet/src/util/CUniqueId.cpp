#include "corelet/CUniqueId.h"

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace zel {

namespace {

// 16 bytes from the kernel's random source; should that fail (it does not
// on any supported system), a generator seeded from the clock, the process
// id and a counter keeps ids distinct within and across processes.
void kernelBytes(std::uint8_t* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(bytes + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got == size) return;
  static std::atomic<std::uint64_t> counter{0};
  std::seed_seq seq{static_cast<std::uint64_t>(
                        std::chrono::system_clock::now().time_since_epoch().count()),
                    static_cast<std::uint64_t>(::getpid()), counter.fetch_add(1)};
  std::mt19937_64 engine(seq);
  for (std::size_t i = got; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(engine());
}

// Kernel bytes are taken for 256 ids at a time: a system call for every id
// was a tenth of reading a large project, which makes an id for each object
// before the file's id replaces it. One supply for the process, under a
// lock that a fork holds, so that no other thread is halfway through it in
// the child; a forked child throws its copy of the parent's bytes away, so
// that the two never hand out the same id.
struct Supply {
  std::mutex lock;
  std::uint8_t bytes[4096];
  std::size_t used = sizeof bytes;
};
Supply g_supply;

void beforeFork() { g_supply.lock.lock(); }
void afterForkInParent() { g_supply.lock.unlock(); }
void afterForkInChild() {
  g_supply.used = sizeof g_supply.bytes;
  g_supply.lock.unlock();
}

void randomBytes(std::uint8_t (&bytes)[16]) {
  static const bool registered = ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) == 0;
  if (!registered) {
    kernelBytes(bytes, sizeof bytes);
    return;
  }
  const std::lock_guard<std::mutex> held(g_supply.lock);
  if (g_supply.used + sizeof bytes > sizeof g_supply.bytes) {
    kernelBytes(g_supply.bytes, sizeof g_supply.bytes);
    g_supply.used = 0;
  }
  std::memcpy(bytes, g_supply.bytes + g_supply.used, sizeof bytes);
  // What was handed out is not kept.
  std::memset(g_supply.bytes + g_supply.used, 0, sizeof bytes);
  g_supply.used += sizeof bytes;
}

}  // namespace

CUniqueId::CUniqueId(double seed) : seed_(seed) {}

std::string CUniqueId::CreateId() {
  std::uint8_t b[16];
  randomBytes(b);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // variant 1
  // "{8-4-4-4-12}" in upper-case hex digits.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(38, '-');
  text.front() = '{';
  text.back() = '}';
  std::size_t at = 1;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    text[at++] = kHex[b[i] >> 4];
    text[at++] = kHex[b[i] & 0x0F];
  }
  return text;
}

}  // namespace zel
