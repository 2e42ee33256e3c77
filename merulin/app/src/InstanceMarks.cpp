/*
 * Reads the process and boot identities from /proc, and holds one descriptor of a regular file
 * together with the device and inode it had at opening. A MarkerFile is either open or has fd_ at
 * -1, and in that state Text gives nothing and IsAt gives false. Text reads through the descriptor
 * and IsAt looks at the path, so a file replaced under its name can still be read but no longer
 * counts as being there.
 */
#include "InstanceMarks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>

namespace merulin_app {

std::string ProcessIdentity(long pid) {
  // Field 22 of /proc/<pid>/stat is the start time; the command name in
  // field 2 may hold blanks and parentheses, so counting starts after its
  // closing parenthesis (field 3).
  if (pid <= 0) return {};
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return {};
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first word after the parenthesis is field 3, so the twentieth word read is field 22; a
  // shorter line gives "".
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return {};
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return {};
  return std::to_string(pid) + "-" + field;
}

std::string BootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

MarkerFile::MarkerFile(const std::string& path, int access) {
  const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  // The check is made on the opened descriptor, not on the path, so a rename in between can not
  // swap the file that was checked.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EINVAL;
    ::close(fd);
    return;
  }
  fd_ = fd;
  device_ = st.st_dev;
  inode_ = st.st_ino;
}

MarkerFile::MarkerFile(MarkerFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), device_(other.device_), inode_(other.inode_) {}

MarkerFile& MarkerFile::operator=(MarkerFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with -1, so its destructor does not close the descriptor taken over here.
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

MarkerFile::~MarkerFile() { Close(); }

void MarkerFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::string> MarkerFile::Text(std::size_t limit) const {
  if (fd_ < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < 0 || static_cast<std::size_t>(st.st_size) > limit) return std::nullopt;
  // One byte more than the limit tells a file that grew meanwhile.
  std::string text(limit + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    // Reading at an explicit offset leaves the descriptor's position alone, so each call of Text
    // starts at byte 0.
    const ssize_t n = ::pread(fd_, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) return std::nullopt;
  text.resize(got);
  return text;
}

bool MarkerFile::IsAt(const std::string& path) const {
  struct stat st {};
  return fd_ >= 0 && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

}  // namespace merulin_app
