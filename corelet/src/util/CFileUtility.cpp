#include "corelet/CFileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace zel {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Flushes the folder entry of a rename; failure is not an error of the save.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The process's file mode creation mask, read without changing it: setting
// it to learn it would let files that other threads create meanwhile
// come out readable and writable by everyone.
mode_t processUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    mode_t mask = 0;
    std::size_t i = 6;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool any = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '7'; ++i, any = true)
      mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(line[i] - '0'));
    if (any) return mask & 0777;
  }
  return 022;  // the usual mask, should the kernel not say
}

}  // namespace

bool CFileUtility::existFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool CFileUtility::existDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool CFileUtility::createDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool CFileUtility::cleanDirectory(const std::string& path) {
  std::error_code ec;
  if (!existDirectory(path)) return false;
  bool ok = true;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
    if (removeError) ok = false;
  }
  if (ec) return false;
  return ok && fs::is_empty(path, ec) && !ec;
}

bool CFileUtility::copyFile(const std::string& source, const std::string& target, bool overwrite) {
  if (!existFile(source)) return false;
  std::error_code ec;
  if (!overwrite && fs::exists(fs::symlink_status(target, ec))) return false;
  if (fs::equivalent(source, target, ec)) return !ec && overwrite;
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  return saveFile(target, content.view());
}

bool CFileUtility::deleteFile(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (!fs::exists(st)) return !path.empty();
  if (fs::is_directory(st)) return false;
  return fs::remove(path, ec) && !ec;
}

std::string& CFileUtility::cleanFileName(std::string& buffer) {
  for (char& c : buffer) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '|')
      c = '_';
  }
  return buffer;
}

namespace {

// An output buffer that writes straight into a file descriptor, so that a
// large document is never held in memory as a whole while it is saved.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd) : fd_(fd), buffer_(256 * 1024) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!flushBuffer()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return flushBuffer() ? 0 : -1; }

 private:
  bool flushBuffer() {
    const std::ptrdiff_t n = pptr() - pbase();
    if (n > 0 && !writeAll(fd_, std::string_view(pbase(), static_cast<std::size_t>(n))))
      failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
  }

  int fd_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

// Writes a temporary file in the target's folder through `fill`, flushes it
// to disk and renames it over the target. On any failure the temporary file
// is removed and the target is left as it was.
bool saveThrough(const std::string& path, const std::function<bool(int fd)>& fill) {
  if (path.empty()) return false;
  const fs::path target(path);
  const fs::path folder = target.parent_path();
  std::string pattern =
      ((folder.empty() ? fs::path(".") : folder) / ("." + target.filename().string() + ".tmp-XXXXXX"))
          .string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;

  // Keep the permission bits of the file being replaced; a new file gets
  // the usual bits under the process's umask.
  struct stat old {};
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode = 0666 & ~processUmask();
  }

  bool ok = false;
  try {
    ok = ::fchmod(fd, mode) == 0 && fill(fd) && ::fsync(fd) == 0;
  } catch (...) {
    ok = false;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(pattern.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

}  // namespace

bool CFileUtility::saveFile(const std::string& path, std::string_view content) {
  return saveThrough(path, [content](int fd) { return writeAll(fd, content); });
}

bool CFileUtility::saveFile(const std::string& path,
                            const std::function<bool(std::ostream&)>& writer) {
  if (!writer) return false;
  return saveThrough(path, [&writer](int fd) {
    FdStreamBuf buffer(fd);
    std::ostream out(&buffer);
    const bool written = writer(out) && out.flush();
    return written && !buffer.failed();
  });
}

}  // namespace zel
