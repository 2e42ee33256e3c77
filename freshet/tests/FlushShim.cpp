/*
 * Defines four C library calls under their own names, so that calls from this program land here
 * first, are noted or made to fail, and then go on to the real function. The event list and the
 * chosen failure are shared by all threads under one mutex.
 */
#include "FlushShim.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace freshet::test::shim {
namespace {

std::atomic<bool> recording{false};
std::mutex mutex;
std::vector<std::string> events;
std::string failTo;
int failError = 0;

void Note(const std::string& event) {
  if (!recording) return;
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back(event);
}

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT looks past this program's own definition; otherwise the wrapper would find and call
  // itself.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void StartRecording() {
  std::lock_guard<std::mutex> lock(mutex);
  events.clear();
  recording = true;
}

std::vector<std::string> StopRecording() {
  // Switched off before locking, so new calls stop adding while the list is copied.
  recording = false;
  std::lock_guard<std::mutex> lock(mutex);
  return events;
}

void FailRenamesTo(const std::string& path, int err) {
  std::lock_guard<std::mutex> lock(mutex);
  failTo = path;
  failError = err;
}

bool RenameFails(const char* to, int& err) {
  std::lock_guard<std::mutex> lock(mutex);
  err = failError;
  return !failTo.empty() && failTo == to;
}

}  // namespace freshet::test::shim

namespace shim = freshet::test::shim;

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = shim::Real<int (*)(const char*, const char*)>("rename");
  int err = 0;
  if (shim::RenameFails(to, err)) {
    errno = err;
    return -1;
  }
  // Noted before the call, so a rename the system refuses is listed too; mkdir and link are noted
  // only on success.
  shim::Note(std::string("rename ") + from + " " + to);
  return real(from, to);
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept {
  static const auto real = shim::Real<int (*)(const char*, mode_t)>("mkdir");
  const int r = real(path, mode);
  if (r == 0) shim::Note(std::string("mkdir ") + path);
  return r;
}

extern "C" int link(const char* from, const char* to) noexcept {
  static const auto real = shim::Real<int (*)(const char*, const char*)>("link");
  const int r = real(from, to);
  if (r == 0) shim::Note(std::string("link ") + from + " " + to);
  return r;
}

extern "C" int fsync(int fd) {
  static const auto real = shim::Real<int (*)(int)>("fsync");
  char path[4096] = {};
  // Turns the descriptor into its path; readlink adds no end mark, so the length n bounds the
  // string.
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  shim::Note(std::string("fsync ") + (n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?"));
  return real(fd);
}
