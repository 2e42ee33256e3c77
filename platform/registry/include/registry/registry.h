// The registry: three hives (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE) kept in one SQLite database. Key paths use "\" as
// separator ("SOFTWARE\Halvemark\Merulin") and compare without regard to
// case; the value name "" is a key's default value. Every write is one
// transaction, so several processes can use the database at once.
//
// The database is $HALVEMARK_REGISTRY when set, else
// $XDG_CONFIG_HOME/halvemark/registry.sqlite3 (~/.config/... without XDG).
// A missing file is created (mode 0600) with its folders (mode 0700).
// Keys deeper than 512 levels and key names longer than 255 characters are
// refused with ERROR_INVALID_PARAMETER. Errors are returned as Win32
// error codes; nothing here throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

using Status = long;
constexpr Status ERROR_SUCCESS = 0;
constexpr Status ERROR_FILE_NOT_FOUND = 2;      // key or value missing
constexpr Status ERROR_ACCESS_DENIED = 5;       // database cannot be opened or written
constexpr Status ERROR_INVALID_PARAMETER = 87;  // bad path or name
constexpr Status ERROR_BUSY = 170;              // still locked after the busy timeout
constexpr Status ERROR_BADDB = 1009;            // the database file is corrupt
constexpr Status ERROR_KEY_DELETED = 1018;

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

// How long a call waits for another process's write lock before it gives up
// with ERROR_BUSY.
constexpr int kDefaultBusyTimeoutMs = 5000;

enum ValueType : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7
};

struct Value {
  ValueType type = REG_NONE;
  std::string text;                // REG_SZ, UTF-8
  std::uint32_t dword = 0;         // REG_DWORD
  std::vector<std::uint8_t> data;  // REG_BINARY; REG_MULTI_SZ as stored (read only)
  std::vector<std::string> list;   // REG_MULTI_SZ, UTF-8
};

// A string list as stored: each text and a zero byte, then one more zero
// byte; an empty list is a single zero byte. Texts must not hold a zero
// byte. Decoding stops at the first empty text (so an empty text ends a
// list), and takes a last text without its terminator as it is.
std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& list);
std::vector<std::string> DecodeMultiString(const std::uint8_t* data, std::size_t size);

struct NamedValue {
  std::string name;
  Value value;
};

// "HKEY_CLASSES_ROOT"/"HKCR", "HKEY_CURRENT_USER"/"HKCU",
// "HKEY_LOCAL_MACHINE"/"HKLM" (any case).
bool ParseHive(std::string_view name, Hive& out);
const char* HiveName(Hive hive);

// The database path that Registry::Default() uses now.
std::string DefaultDatabasePath();

class Registry {
 public:
  // Opens (creating when missing) the database at path. Failure to open is
  // reported by every call as its Status, never by a crash.
  explicit Registry(std::string path);
  // The same with another wait for locks held by other connections.
  Registry(std::string path, int busyTimeoutMs);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The process's registry at DefaultDatabasePath(); reopened when the
  // environment names another file than before.
  static Registry& Default();

  const std::string& path() const;
  // ERROR_SUCCESS when the database opened and is well-formed.
  Status status() const;

  Status CreateKey(Hive hive, std::string_view key);  // with its parents
  bool KeyExists(Hive hive, std::string_view key);
  Status DeleteKey(Hive hive, std::string_view key);  // recursive

  Status SetString(Hive hive, std::string_view key, std::string_view name, std::string_view text);
  Status SetDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t value);
  Status SetBinary(Hive hive, std::string_view key, std::string_view name,
                   const std::vector<std::uint8_t>& data);
  Status SetValue(Hive hive, std::string_view key, std::string_view name, const Value& value);

  Status GetValue(Hive hive, std::string_view key, std::string_view name, Value& out);
  // Convenience: ERROR_FILE_NOT_FOUND also when the value has another type.
  Status GetString(Hive hive, std::string_view key, std::string_view name, std::string& out);
  Status GetDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t& out);

  Status DeleteValue(Hive hive, std::string_view key, std::string_view name);

  // Values and direct subkeys of a key, in the order they were created.
  // Subkey names come back as they were first written.
  Status EnumValues(Hive hive, std::string_view key, std::vector<NamedValue>& out);
  Status EnumSubkeys(Hive hive, std::string_view key, std::vector<std::string>& out);

  // Walks the key and every key below it, depth first, each key before its
  // subkeys and subkeys in the order they were created, in one consistent
  // view: visit gets each key's path (key, then the names below it joined
  // with "\") and its values. Keys are found by their row, never again
  // from the hive's root, and without recursion, so a tree of any depth
  // costs time in proportion to its keys. A visit that answers anything
  // but ERROR_SUCCESS ends the walk with that status.
  using TreeVisitor = std::function<Status(const std::string& path, const std::vector<NamedValue>& values)>;
  Status WalkTree(Hive hive, std::string_view key, const TreeVisitor& visit);

  // Runs body as one write transaction: every call body makes on this
  // registry joins it, so many writes cost one commit, and other
  // connections see all of them or none. Calls from other threads wait
  // until it ends; a batch inside a batch joins the outer one. A call that
  // fails inside leaves nothing of itself, as on its own; what the others
  // wrote is committed even when body then answers a failure, which is
  // returned. ERROR_BUSY when another connection's write lock outlasts the
  // wait for it (body has not run then).
  Status Batch(const std::function<Status()>& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace registry
