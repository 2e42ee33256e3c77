// Hive names, key path splitting and the location of the database.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "KeyPath.h"
#include "registry/registry.h"

namespace registry {
namespace detail {

// The parts are views into path, so the text behind it must outlive them; on failure parts is left
// empty.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t pos = 0;
  // With "A\B" the passes take [0,1) and [2,3), then pos becomes 4 and ends the loop; at pos ==
  // size the part is empty and is dropped.
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      const std::string_view part = path.substr(pos, end - pos);
      // Tested before the push, so 512 parts pass and the 513th fails; the length limit counts
      // characters, not bytes.
      if (parts.size() == kMaxKeyDepth || NameLength(part) > kMaxKeyNameLength) {
        parts.clear();
        return false;
      }
      parts.push_back(part);
    }
    pos = end + 1;
  }
  return true;
}

std::size_t NameLength(std::string_view name) {
  std::size_t n = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so the two bytes C3 A9 count as
  // one character.
  for (const char c : name) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Bytes of multi-byte sequences are 0x80 or above and stay unchanged, and the result does not
    // depend on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool ValidValueName(std::string_view name) { return name.find('\0') == std::string_view::npos; }

}  // namespace detail

namespace {

bool EqualsFolded(std::string_view a, std::string_view b) {
  // Folding keeps the byte count, so names of different sizes can be rejected before any copy is
  // made.
  return a.size() == b.size() && detail::FoldName(a) == detail::FoldName(b);
}

std::string NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable gives the same empty string as one set to nothing.
  return v ? std::string(v) : std::string();
}

}  // namespace

// Leaves out untouched when no name matches.
bool ParseHive(std::string_view name, Hive& out) {
  struct Entry {
    const char* full;
    const char* brief;
    Hive hive;
  };
  static const Entry kHives[] = {
      {"HKEY_CLASSES_ROOT", "HKCR", Hive::ClassesRoot},
      {"HKEY_CURRENT_USER", "HKCU", Hive::CurrentUser},
      {"HKEY_LOCAL_MACHINE", "HKLM", Hive::LocalMachine},
  };
  for (const Entry& e : kHives) {
    if (EqualsFolded(name, e.full) || EqualsFolded(name, e.brief)) {
      out = e.hive;
      return true;
    }
  }
  return false;
}

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  return "";
}

std::string DefaultDatabasePath() {
  std::string explicitPath = NonEmptyEnv("HALVEMARK_REGISTRY");
  if (!explicitPath.empty()) return explicitPath;
  // XDG_CONFIG_HOME counts only when it is an absolute path.
  std::string config = NonEmptyEnv("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    std::string home = NonEmptyEnv("HOME");
    if (home.empty()) {
      struct passwd pw {};
      struct passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
          found->pw_dir)
        home = found->pw_dir;
    }
    config = home + "/.config";
  }
  return config + "/halvemark/registry.sqlite3";
}

}  // namespace registry
