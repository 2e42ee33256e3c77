#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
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

thread_local std::string t_lastError;
thread_local int t_lastErrno = 0;
thread_local SaveStep t_lastStep = SaveStep::None;
thread_local std::string t_lastCause;

bool fail(SaveStep step, std::string text, int error) {
  t_lastError = std::move(text);
  t_lastErrno = error;
  t_lastStep = step;
  return false;
}

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The file a save of path replaces: a symbolic link is followed (also a
// chain of them, relative ones against the link's folder), so the file it
// points to is replaced and the link stays.
bool resolveTarget(const std::string& path, fs::path& out) {
  fs::path current(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = current;
      return true;
    }
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return false;
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return false;
}

// The temporary file's name for a target: short and fixed, so that a save
// of a name of 255 bytes works and at most one temporary exists per
// target (the next save removes one a killed save left behind).
std::string temporaryName(const std::string& targetName) {
  return ".hm" + CFileUtility::nameHash(targetName) + ".tmp";
}

// Same file (device and inode) under fd and under name in folder.
bool sameFile(int fd, int folder, const std::string& name) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::fstatat(folder, name.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes a temporary file of the name that no running save holds: a save
// holds a lock on its temporary file until it has renamed it, so the lock
// is waited for (briefly: only the rename is left) and the name removed
// only when it still names the file that was locked.
void removeStale(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, folder, name)) ::unlinkat(folder, name.c_str(), 0);
  ::close(fd);
}

// Gives the unnamed file fd the temporary name; a leftover of that name
// is removed first.
bool linkTemporary(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) return false;
    removeStale(folder, name);
  }
  return false;
}

// Opens the temporary file by name (where the file system has no unnamed
// files) and locks it; a leftover of a killed save is taken over.
int openNamedTemporary(int folder, const std::string& name) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, folder, name) && ::ftruncate(fd, 0) == 0) return fd;
    ::close(fd);
  }
  return -1;
}

// Writes a temporary file in the target's folder through `fill`, flushes it
// to disk and renames it over the target. The file is written unnamed
// (O_TMPFILE) where the file system allows and named only just before the
// rename, so a save killed while writing leaves nothing behind. On any
// failure the temporary file is removed and the target is left as it was.
bool saveThrough(const std::string& path, const std::function<bool(int fd)>& fill) {
  t_lastError.clear();
  t_lastErrno = 0;
  t_lastStep = SaveStep::None;
  t_lastCause.clear();
  if (path.empty()) return fail(SaveStep::Name, "no file name given", EINVAL);
  fs::path target;
  if (!resolveTarget(path, target)) return fail(SaveStep::Name, path + ": the symbolic link cannot be followed", ELOOP);
  const std::string targetName = target.filename().string();
  if (targetName.empty() || targetName == "." || targetName == "..")
    return fail(SaveStep::Name, path + ": not a file name", EINVAL);
  const fs::path folderPath = target.parent_path().empty() ? fs::path(".") : target.parent_path();

  // The file being replaced keeps its permission bits (and, for root, its
  // owner); a new file gets the usual bits under the process's umask. A
  // file the caller may not write is refused, as a plain write would be,
  // although the folder would allow replacing it.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return fail(SaveStep::Name, path + ": not a regular file", EISDIR);
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    return fail(SaveStep::ReadOnly, path + ": the file is read-only for this user (" + errnoText(error) + ")", error);
  }
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~processUmask());

  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    const int error = errno;
    return fail(SaveStep::Folder, folderPath.string() + ": " + errnoText(error), error);
  }
  const std::string tmpName = temporaryName(targetName);
  bool named = false;
  int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    fd = openNamedTemporary(folder, tmpName);
    named = true;
  }
  if (fd < 0) {
    const int error = errno;
    ::close(folder);
    return fail(SaveStep::Temporary, folderPath.string() + ": no temporary file can be made (" + errnoText(error) + ")", error);
  }

  bool ok = false;
  try {
    ok = ::fchmod(fd, mode) == 0;
    if (ok && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
      // Root keeps the owner; others keep the group where they may.
      if (::geteuid() == 0)
        ::fchown(fd, old.st_uid, old.st_gid);
      else if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
        ::fchmod(fd, mode);  // a change of group clears set-group-id
    }
    if (ok) errno = 0;
    if (ok && writeFaults().write) {
      if (const int fault = writeFaults().write(path)) {
        errno = fault;
        ok = false;
      }
    }
    if (ok && !fill(fd)) {
      ok = false;
      // A writer that gave up without a system error refused its own
      // content: no device or disk is to blame.
      if (errno == 0) fail(SaveStep::Content, path + ": the content could not be made", 0);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok && t_lastStep == SaveStep::None) {
      const int error = errno != 0 ? errno : EIO;
      fail(SaveStep::Write, path + ": the content could not be written (" + errnoText(error) + ")", error);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    fail(SaveStep::Write, path + ": the content could not be written (out of memory)", ENOMEM);
  } catch (const std::exception& e) {
    ok = false;
    fail(SaveStep::Content, path + ": the content could not be made (" + e.what() + ")", 0);
    t_lastCause = e.what();
  } catch (...) {
    ok = false;
    fail(SaveStep::Content, path + ": the content could not be made", 0);
  }
  if (ok && !named) {
    // Locked before it gets a name: the next save of the target waits
    // for this one instead of taking the name away.
    ok = ::flock(fd, LOCK_EX) == 0 && linkTemporary(fd, folder, tmpName);
    if (ok) named = true;
    else {
      const int error = errno;
      fail(SaveStep::Temporary, path + ": the temporary file cannot be named (" + errnoText(error) + ")", error);
    }
  }
  if (ok && ::renameat(folder, tmpName.c_str(), folder, targetName.c_str()) != 0) {
    const int error = errno;
    ok = false;
    fail(SaveStep::Replace, path + ": cannot replace the file (" + errnoText(error) + ")", error);
  }
  if (ok) {
    ::fsync(folder);
  } else if (named && sameFile(fd, folder, tmpName)) {
    ::unlinkat(folder, tmpName.c_str(), 0);
  }
  ::close(fd);
  ::close(folder);
  return ok;
}

// Copies all of in to out.
bool copyAll(int in, int out) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
}

}  // namespace

std::string CFileUtility::nameHash(const std::string& name) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool CFileUtility::keepBackup(const std::string& path, std::string& backup) {
  backup.clear();
  const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = in < 0 || st.st_mode == 0 ? errno : EINVAL;  // EINVAL: no regular file
    if (in >= 0) ::close(in);
    errno = error;
    return false;
  }
  // A test's write fault stands for a full disk or a failing device.
  if (writeFaults().write) {
    if (const int fault = writeFaults().write(path + ".bak")) {
      ::close(in);
      errno = fault;
      return false;
    }
  }
  const fs::path target(path);
  const fs::path folderPath = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = false;
  // Written unnamed and then linked under the first free name: a link never
  // replaces an existing file, and a killed copy leaves nothing behind.
  int out = folder < 0 ? -1 : ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777);
  if (out >= 0) {
    ok = copyAll(in, out) && ::fsync(out) == 0;
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    for (int n = 0; ok && n < 10000; ++n) {
      const std::string name = target.filename().string() + (n == 0 ? ".bak" : ".bak." + std::to_string(n));
      if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno == ENOENT && ::linkat(out, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)) {
        backup = (folderPath / name).string();
        break;
      }
      if (errno != EEXIST) ok = false;
    }
  } else if (folder >= 0) {
    for (int n = 0; n < 10000 && out < 0; ++n) {
      const std::string name = target.filename().string() + (n == 0 ? ".bak" : ".bak." + std::to_string(n));
      out = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     st.st_mode & 0777);
      if (out >= 0) backup = (folderPath / name).string();
      else if (errno != EEXIST) break;
    }
    ok = out >= 0 && copyAll(in, out) && ::fsync(out) == 0;
    if (!ok && !backup.empty()) ::unlinkat(folder, fs::path(backup).filename().c_str(), 0);
  }
  ok = ok && !backup.empty();
  const int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok) ::fsync(folder);
  else backup.clear();
  if (out >= 0) ::close(out);
  if (folder >= 0) ::close(folder);
  ::close(in);
  errno = error;
  return ok;
}

const std::string& CFileUtility::lastSaveError() { return t_lastError; }

int lastSaveErrno() { return t_lastErrno; }

SaveStep lastSaveStep() { return t_lastStep; }

const std::string& lastSaveCause() { return t_lastCause; }

FileStamp FileStampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<unsigned long long>(st.st_dev);
  stamp.inode = static_cast<unsigned long long>(st.st_ino);
  stamp.size = static_cast<long long>(st.st_size);
  stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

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
