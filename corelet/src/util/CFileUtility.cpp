#include "corelet/CFileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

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

bool CFileUtility::saveFile(const std::string& path, std::string_view content) {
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(pattern.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

bool CFileUtility::saveFile(const std::string& path,
                            const std::function<bool(std::ostream&)>& writer) {
  std::ostringstream out;
  if (!writer || !writer(out) || !out) return false;
  return saveFile(path, out.view());
}

}  // namespace zel
