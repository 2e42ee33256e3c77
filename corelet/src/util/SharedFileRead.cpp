/*
 * Reads a whole regular file into memory, up to a size limit, and tells the ways this can fail
 * apart. The bytes are emptied first and filled only on success. The error holds errno when
 * opening, examining or reading fails, and stays 0 for a missing file or one refused for its kind
 * or size.
 */
#include "corelet/SharedFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zel {

SharedFileRead ReadSharedFile(const std::string& path, std::string& bytes, int& error) {
  bytes.clear();
  error = 0;
  // O_NONBLOCK keeps the open from waiting for a pipe's writer, and O_NOCTTY keeps a terminal from
  // becoming the controlling one. The kind is checked on the open descriptor, so the file examined
  // is the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return SharedFileRead::Missing;
    error = errno;
    return SharedFileRead::Refused;
  }
  struct stat st {};
  SharedFileRead result = SharedFileRead::Failed;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    result = SharedFileRead::Folder;
  } else if (!S_ISREG(st.st_mode)) {
    result = SharedFileRead::NotRegular;
  } else if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > kSharedFileLimit) {
    result = SharedFileRead::TooLarge;
  } else {
    // One byte more than the file tells a file that grew meanwhile.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
      if (got == text.size()) {
        // A full buffer means the file grew: 100 bytes expected get a buffer of 101, then 202.
        // Growth ends at the limit plus one byte, and filling that proves the file too large.
        if (text.size() > kSharedFileLimit) break;
        text.resize(std::min(text.size() * 2, kSharedFileLimit + 1));
      }
      const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed = true;
        error = errno;
      }
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (!failed && got > kSharedFileLimit) {
      result = SharedFileRead::TooLarge;
    } else if (!failed) {
      // Cuts off the spare bytes that no read filled.
      text.resize(got);
      bytes = std::move(text);
      result = SharedFileRead::Read;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace zel
