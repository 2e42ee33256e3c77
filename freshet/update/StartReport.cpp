/*
 * Takes over two inherited descriptors, sends one-letter reports through the first and puts the
 * second back as standard error after the final one.
 */
#include "StartReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace freshet {

namespace {

// The descriptor a variable names, when it is open; -1 otherwise.
int TakeDescriptor(const char* name) {
  const char* text = std::getenv(name);
  int fd = -1;
  if (text && *text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // F_SETFD fails on a descriptor that is not open, so it tests and marks it in one call; 0 to 2
    // are the standard streams.
    if (*end == '\0' && n > 2 && n < 65536 && ::fcntl(static_cast<int>(n), F_SETFD, FD_CLOEXEC) == 0)
      fd = static_cast<int>(n);
  }
  ::unsetenv(name);
  return fd;
}

}  // namespace

void StartReport::TakeFromEnvironment() {
  ready_ = TakeDescriptor("FRESHET_READY_FD");
  stderr_ = TakeDescriptor("FRESHET_STDERR_FD");
  // Without the pipe, Report returns early and would not use it.
  if (ready_ < 0 && stderr_ >= 0) {
    ::close(stderr_);
    stderr_ = -1;
  }
}

void StartReport::Report(char word) {
  if (ready_ < 0) return;
  ssize_t n = 0;
  do n = ::write(ready_, &word, 1);
  while (n < 0 && errno == EINTR);
  if (word == 'A') return;
  ::close(ready_);
  ready_ = -1;
  if (stderr_ >= 0) {
    ::dup2(stderr_, 2);
    ::close(stderr_);
    stderr_ = -1;
  }
}

}  // namespace freshet
