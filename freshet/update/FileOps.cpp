/*
 * Implements the path and folder helpers on top of POSIX calls and std::filesystem. Configuration
 * paths are first checked purely as text; the link check then looks at the real folders, because a
 * clean relative path can still pass through a symbolic link. Whether links are followed differs
 * from helper to helper. The functions share no state and report failure through return values or
 * an errno, using the error_code overloads of std::filesystem.
 */
#include "FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace freshet {

namespace fs = std::filesystem;

std::optional<std::string> RelativeConfigPath(std::string_view path) {
  if (path.size() < 2 || path[0] != '\\') return std::nullopt;
  std::string rel;
  std::string component;
  auto take = [&]() {
    // An empty component comes from a doubled or trailing separator, so "\bin\\a" and "\bin\" are
    // both refused here.
    if (component.empty() || component == "." || component == "..") return false;
    if (!rel.empty()) rel += '/';
    rel += component;
    component.clear();
    return true;
  };
  for (std::size_t i = 1; i < path.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for negative values
    // below 0x20.
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c == '\\' || c == '/') {
      if (!take()) return std::nullopt;
    } else {
      component += static_cast<char>(c);
    }
  }
  if (!take()) return std::nullopt;
  return rel;
}

bool UpdaterRunFile(std::string_view rel) {
  if (rel == "update" || rel.substr(0, 7) == "update/") return true;
  // From here on only names directly in the installation folder count: "bin/Freshet.log" is an
  // ordinary file.
  if (rel.find('/') != std::string_view::npos) return false;
  if (rel.substr(0, 9) == ".freshet-") return true;
  for (std::string_view own : {"Freshet.log", "Freshet.pub", "Freshet.sig", "Freshet.cfg"}) {
    if (rel.substr(0, own.size()) != own) continue;
    const std::string_view rest = rel.substr(own.size());
    // The file itself (but the configuration, which every set has), or a
    // temporary of its atomic save: the name, "." and six characters.
    if (rest.empty()) return own != "Freshet.cfg";
    // "Freshet.cfg.a1B2c3" leaves ".a1B2c3", seven characters, and matches; "Freshet.cfg.bak"
    // leaves four and does not.
    if (rest.size() == 7 && rest[0] == '.') return true;
  }
  return false;
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += relative;
  return out;
}

// Extends path by one component per round. For "bin/sub/a.so" without lastIsFolder it looks at
// base/bin and base/bin/sub, then stops before a.so.
std::string LinkOnTheWay(const std::string& base, std::string_view rel, bool lastIsFolder) {
  std::string path = base;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t slash = rel.find('/', start);
    const bool last = slash == std::string_view::npos;
    if (last) slash = rel.size();
    if (last && !lastIsFolder) break;
    if (slash > start) {
      path += "/";
      path += rel.substr(start, slash - start);
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return path;
    }
    start = slash + 1;
  }
  return "";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat also succeeds on a dangling link, so such a name counts as taken.
  return ::lstat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder passes here, unlike in LinkOnTheWay.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(const std::string& path, int* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The folder's presence decides, not ec.
  const bool ok = DirectoryExists(path);
  if (!ok && error) *error = ec ? ec.value() : ENOTDIR;
  return ok;
}

bool CreateDirectoryPathDurably(const std::string& path, int* error) {
  if (DirectoryExists(path)) return true;
  // The search starts at 1 to skip a leading "/": "/a/b" yields "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!folder.empty() && folder.back() != '/' && !DirectoryExists(folder)) {
      if (::mkdir(folder.c_str(), 0777) == 0) {
        const auto up = folder.rfind('/');
        // The new name is stored in the parent, so that is what gets flushed: "/" for "/a", "."
        // for "a".
        SyncPath(up == std::string::npos ? "." : folder.substr(0, up == 0 ? 1 : up));
      } else if (errno != EEXIST || !DirectoryExists(folder)) {
        // EEXIST at this point means the name is held by something other than a folder.
        if (error) *error = errno == EEXIST ? ENOTDIR : errno;
        return false;
      }
    }
    if (slash == std::string::npos) break;
  }
  return DirectoryExists(path);
}

void SyncPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Flushing is best effort: callers are not told when it fails.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string ReasonText(int err) {
  switch (err) {
    case EROFS:
      return "der Ordner ist schreibgeschützt (das Dateisystem ist nur lesbar)";
    case EACCES:
    case EPERM:
      return "der Ordner ist schreibgeschützt (keine Schreibrechte)";
    case ENOSPC:
    case EDQUOT:
      return "auf dem Datenträger ist kein Platz mehr";
    case ENOTDIR:
    case EEXIST:
      return "ein Teil des Pfades ist kein Ordner";
    case ENOENT:
      return "der Ordner fehlt";
    case EBUSY:
    case ETXTBSY:
      return "die Datei wird gerade verwendet";
    default:
      return std::string("Systemfehler ") + std::to_string(err) + " (" + std::strerror(err) + ")";
  }
}

bool DeleteDirectoryTree(const std::string& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  // symlink_status does not follow links, so a path that is itself a link is refused and left in
  // place.
  if (ec || !fs::is_directory(status)) return false;
  // remove_all removes links themselves and never follows them.
  fs::remove_all(path, ec);
  return !ec && !FileExists(path);
}

bool CopyFileChecked(const std::string& target, const std::string& source, bool overwrite) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  // Without overwrite, an existing target sets ec and stays unchanged.
  fs::copy_file(source, target,
                overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
  return !ec && fs::exists(target, ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace freshet
