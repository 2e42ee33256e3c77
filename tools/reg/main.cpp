// reg: reads and writes the registry from the command line.
//
//   reg query  KEY [-v NAME | -ve] [-s]
//   reg add    KEY [-v NAME | -ve] [-t REG_SZ|REG_DWORD|REG_BINARY|REG_MULTI_SZ] [-d DATA] [-f]
//   reg delete KEY [-v NAME | -ve] [-f]
//
// KEY begins with its hive (HKCR, HKCU, HKLM or the long names). Options
// may be written "-x" or "/x", in any case. Exit code 0 on success, 1 when
// the key or value is missing (or the registry cannot be used), 2 on usage
// errors.
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry.h"

namespace {

using namespace registry;

// Turns one command line into a single registry operation and reports the outcome as text and an
// exit code. The arguments are first parsed into an Options, with the operation name reduced to
// lower case and the key split into a hive and a normalised path. Only then is the registry opened
// and the Options handed to the query, add or delete handler. The handlers treat a non-zero Status
// as failure and pass it on to be worded on stderr, while results go to stdout. The texts accepted
// as data for numbers, bytes and lists match the form in which values are printed.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "Usage:\n"
    "  reg query  KEY [-v NAME | -ve] [-s]\n"
    "  reg add    KEY [-v NAME | -ve] [-t REG_SZ|REG_DWORD|REG_BINARY|REG_MULTI_SZ] [-d DATA] [-f]\n"
    "  reg delete KEY [-v NAME | -ve] [-f]\n"
    "KEY begins with its hive: HKCR, HKCU, HKLM (or HKEY_CLASSES_ROOT, ...).\n"
    "-ve names the default value. REG_DWORD data is decimal or 0x-hex;\n"
    "REG_BINARY data is hex digits, two per byte. REG_MULTI_SZ data separates\n"
    "its texts by \\0.\n";

// Folds ASCII letters only, without consulting the locale; all other bytes must match exactly.
// Comparing the sizes first lets the loop index b with a's positions.
bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Returns the exit code so that a caller can report and leave in one statement. Unlike Failure, it
// repeats the whole usage text.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "reg: %s\n%s", what.c_str(), kUsageText);
  return kUsage;
}

// The exit code is the same for each status; only the wording differs, and a status not listed
// here reads just "failed".
int Failure(Status s, const std::string& what) {
  const char* reason = "failed";
  switch (s) {
    case ERROR_FILE_NOT_FOUND:
      reason = "the key or value was not found";
      break;
    case ERROR_ACCESS_DENIED:
      reason = "the registry database cannot be opened or written";
      break;
    case ERROR_INVALID_PARAMETER:
      reason = "invalid key path or value name";
      break;
    case ERROR_BUSY:
      reason = "the registry database is locked by another program";
      break;
    case ERROR_BADDB:
      reason = "the registry database is corrupt";
      break;
    default:
      break;
  }
  std::fprintf(stderr, "reg: %s: %s\n", what.c_str(), reason);
  return kFailed;
}

struct Options {
  std::string op;
  Hive hive = Hive::CurrentUser;
  std::string keyPath;  // below the hive, "\"-separated, normalised
  // Three states: unset means the operation concerns the key as a whole, an empty string means the
  // default value (-ve), and other text names a value.
  std::optional<std::string> valueName;
  // Kept as typed; Add checks it, so a bad type is reported after the registry was opened.
  std::optional<std::string> type;
  std::optional<std::string> data;
  bool recursive = false;
  bool force = false;
};

// Joins the non-empty parts of a key path.
std::string NormaliseKeyPath(std::string_view path) {
  std::string out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(pos, end - pos));
    }
    // Steps over the separator. After the last part, end is the path's size, so pos goes one past
    // it and the loop stops.
    pos = end + 1;
  }
  return out;
}

std::string FullName(Hive hive, const std::string& path) {
  std::string out = HiveName(hive);
  if (!path.empty()) out += "\\" + path;
  return out;
}

// Leaves out the separator directly below a hive, where the path is empty, so that no path starts
// with one.
std::string Join(const std::string& path, const std::string& child) {
  return path.empty() ? child : path + "\\" + child;
}

// Accepts unsigned decimal or 0x-hex and sets out only on success. Signs, blanks and empty text
// are refused.
bool ParseDword(const std::string& text, std::uint32_t& out) {
  std::string_view digits = text;
  unsigned base = 10;
  // Needs at least one character behind the prefix. A bare "0x" is therefore read as decimal and
  // fails at the "x".
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty()) return false;
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    value = value * base + d;
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is:
    // 4294967295 passes, 4294967296 is refused.
    if (value > 0xFFFFFFFFu) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Two digits make one byte, high half first: "1F" gives 1 * 16 + 15 = 31. Empty text is valid and
// gives no bytes. After a failure out may hold the bytes read so far.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]);
    int lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

const char* TypeName(ValueType type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    default:
      return "REG_NONE";
  }
}

void PrintValue(const std::string& name, const Value& v) {
  std::string data;
  switch (v.type) {
    case REG_SZ:
      data = v.text;
      break;
    case REG_DWORD: {
      char buf[16];
      // Written with the 0x prefix, so that ParseDword reads it back as hex: 26 prints as 0x1a.
      std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(v.dword));
      data = buf;
      break;
    }
    case REG_BINARY: {
      static const char kHex[] = "0123456789ABCDEF";
      for (std::uint8_t b : v.data) {
        data += kHex[b >> 4];
        data += kHex[b & 15];
      }
      break;
    }
    case REG_MULTI_SZ:
      for (std::size_t i = 0; i < v.list.size(); ++i) {
        // The separator is the two characters backslash and 0, not a NUL byte, which would end the
        // %s output early.
        if (i) data += "\\0";
        data += v.list[i];
      }
      break;
    default:
      break;
  }
  std::printf("    %s    %s    %s\n", name.empty() ? "(Default)" : name.c_str(), TypeName(v.type),
              data.c_str());
}

// Parses "reg OP KEY options..."; returns kOk or the usage exit code.
int ParseArgs(int argc, char** argv, Options& o) {
  if (argc < 3) return UsageError(argc < 2 ? "no operation given" : "no key given");
  o.op = argv[1];
  // Stores the lower-case spelling, because the option checks below and main compare o.op exactly.
  if (EqualsFolded(o.op, "query"))
    o.op = "query";
  else if (EqualsFolded(o.op, "add"))
    o.op = "add";
  else if (EqualsFolded(o.op, "delete"))
    o.op = "delete";
  else
    return UsageError("unknown operation '" + o.op + "'");

  std::string key = argv[2];
  std::size_t slash = key.find('\\');
  // Without a backslash, slash is npos and substr takes the whole key, so "HKCU" alone selects the
  // hive with an empty path.
  std::string hiveName = key.substr(0, slash);
  if (!ParseHive(hiveName, o.hive)) return UsageError("invalid key '" + key + "'");
  o.keyPath = slash == std::string::npos ? std::string() : NormaliseKeyPath(key.substr(slash + 1));

  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
      return UsageError("unexpected argument '" + arg + "'");
    std::string flag = arg.substr(1);
    // Takes the next argument whatever it looks like, so "-d -x" stores "-x". Refuses an option
    // given twice or one at the end of the line. Advancing i keeps the loop from reading the value
    // as an option.
    auto needValue = [&](std::optional<std::string>& slot) -> bool {
      if (slot || i + 1 >= argc) return false;
      slot = argv[++i];
      return true;
    };
    if (EqualsFolded(flag, "v")) {
      if (!needValue(o.valueName)) return UsageError("-v needs one value name");
    } else if (EqualsFolded(flag, "ve")) {
      if (o.valueName) return UsageError("-v and -ve given together");
      o.valueName = std::string();
    } else if (EqualsFolded(flag, "t") && o.op == "add") {
      if (!needValue(o.type)) return UsageError("-t needs one type");
    } else if (EqualsFolded(flag, "d") && o.op == "add") {
      if (!needValue(o.data)) return UsageError("-d needs one data argument");
    } else if (EqualsFolded(flag, "s") && o.op == "query") {
      o.recursive = true;
    } else if (EqualsFolded(flag, "f") && o.op != "query") {
      o.force = true;  // nothing asks for confirmation: accepted for habit's sake
    } else {
      return UsageError("unknown option '" + arg + "' for " + o.op);
    }
  }
  return kOk;
}

// Prints the values of a key and of every key below it (all, or just the
// named one). Counts the values printed.
Status QueryTree(Registry& reg, const Options& o, int& printed) {
  return reg.WalkTree(o.hive, o.keyPath, [&](const std::string& path, const std::vector<NamedValue>& values) {
    bool header = false;
    for (const NamedValue& nv : values) {
      // With a name given, keys without a match print nothing at all, not even their heading.
      if (o.valueName && !EqualsFolded(nv.name, *o.valueName)) continue;
      if (!header) std::printf("%s\n", FullName(o.hive, path).c_str());
      header = true;
      PrintValue(nv.name, nv.value);
      ++printed;
    }
    // A key without values is still listed when no name was asked for.
    if (!o.valueName && !header) std::printf("%s\n", FullName(o.hive, path).c_str());
    if (header || !o.valueName) std::printf("\n");
    return ERROR_SUCCESS;
  });
}

int Query(Registry& reg, const Options& o) {
  std::string full = FullName(o.hive, o.keyPath);
  if (o.recursive) {
    int printed = 0;
    if (Status s = QueryTree(reg, o, printed)) return Failure(s, full);
    // A walk that matches nothing still succeeds, so the count is what tells a missing value from
    // a found one.
    if (o.valueName && printed == 0) return Failure(ERROR_FILE_NOT_FOUND, full);
    return kOk;
  }
  if (o.valueName) {
    Value v;
    if (Status s = reg.GetValue(o.hive, o.keyPath, *o.valueName, v)) return Failure(s, full);
    std::printf("%s\n", full.c_str());
    PrintValue(*o.valueName, v);
    return kOk;
  }
  std::vector<NamedValue> values;
  if (Status s = reg.EnumValues(o.hive, o.keyPath, values)) return Failure(s, full);
  std::vector<std::string> subkeys;
  // Both lists are fetched before anything is printed, so a failure leaves no partial listing on
  // stdout.
  if (Status s = reg.EnumSubkeys(o.hive, o.keyPath, subkeys)) return Failure(s, full);
  std::printf("%s\n", full.c_str());
  for (const NamedValue& nv : values) PrintValue(nv.name, nv.value);
  if (!subkeys.empty()) std::printf("\n");
  for (const std::string& sub : subkeys)
    std::printf("%s\n", FullName(o.hive, Join(o.keyPath, sub)).c_str());
  return kOk;
}

int Add(Registry& reg, const Options& o) {
  std::string full = FullName(o.hive, o.keyPath);
  // A bare "add KEY" creates just the key. Any of -v, -ve, -t or -d makes it write a value, the
  // type defaulting to REG_SZ.
  if (!o.valueName && !o.type && !o.data) {
    if (Status s = reg.CreateKey(o.hive, o.keyPath)) return Failure(s, full);
    return kOk;
  }
  std::string type = o.type.value_or("REG_SZ");
  std::string data = o.data.value_or("");
  Value v;
  if (EqualsFolded(type, "REG_SZ")) {
    v.type = REG_SZ;
    v.text = data;
  } else if (EqualsFolded(type, "REG_DWORD")) {
    v.type = REG_DWORD;
    // Data is parsed only when -d was given; an explicit empty -d is refused.
    if (o.data && !ParseDword(data, v.dword))
      return UsageError("invalid REG_DWORD data '" + data + "'");
  } else if (EqualsFolded(type, "REG_BINARY")) {
    v.type = REG_BINARY;
    if (!ParseHex(data, v.data)) return UsageError("invalid REG_BINARY data '" + data + "'");
  } else if (EqualsFolded(type, "REG_MULTI_SZ")) {
    v.type = REG_MULTI_SZ;
    // Splits at each backslash-0 pair: "a\0b" gives "a" and "b", and a trailing separator adds an
    // empty last text. Empty data skips the loop and gives an empty list.
    for (std::size_t start = 0; !data.empty();) {
      std::size_t sep = data.find("\\0", start);
      v.list.push_back(data.substr(start, sep == std::string::npos ? sep : sep - start));
      if (sep == std::string::npos) break;
      start = sep + 2;
    }
  } else {
    return UsageError("unsupported type '" + type + "'");
  }
  // With -t or -d but no name, the key's default value is written.
  if (Status s = reg.SetValue(o.hive, o.keyPath, o.valueName.value_or(""), v))
    return Failure(s, full);
  return kOk;
}

int Delete(Registry& reg, const Options& o) {
  std::string full = FullName(o.hive, o.keyPath);
  if (o.valueName) {
    if (Status s = reg.DeleteValue(o.hive, o.keyPath, *o.valueName)) return Failure(s, full);
    return kOk;
  }
  // Tested after the value branch, so a value directly in a hive can still be deleted.
  if (o.keyPath.empty()) return UsageError("a hive itself cannot be deleted");
  if (Status s = reg.DeleteKey(o.hive, o.keyPath)) return Failure(s, full);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    std::string_view a = argv[1];
    if (a == "-?" || a == "/?" || a == "-h" || a == "--help") {
      std::fputs(kUsageText, stdout);
      return kOk;
    }
  }
  Options o;
  // Arguments are checked before the registry is opened; a non-zero result is already the exit
  // code.
  if (int rc = ParseArgs(argc, argv, o)) return rc;

  Registry reg(DefaultDatabasePath());
  if (Status s = reg.status()) return Failure(s, reg.path());
  if (o.op == "query") return Query(reg, o);
  if (o.op == "add") return Add(reg, o);
  // ParseArgs lets only three operations through, so what remains here is "delete".
  return Delete(reg, o);
}
