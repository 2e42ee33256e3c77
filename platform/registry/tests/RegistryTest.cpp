// Keys and values: round trips, case-insensitive lookup, path forms,
// recursive delete, enumeration order and the database location.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "registry/registry.h"
#include "testsupport/Environment.h"

namespace registry {
namespace {

// Exercises the Registry class directly: storing and reading each value type, path spellings,
// deletion, enumeration order, limits, tree walks, file location and permissions, and batches.
// Tests based on RegistryTest each get a fresh database in a directory named after the test. Some
// open a second Registry on the same path, because that sees only what was really committed to the
// file. Tests of the default location change environment variables through ScopedEnv, which puts
// the old values back when it goes out of scope.
std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterised tests have slashes in their names. Table/RegistryPathForms and
  // NameTheSameKey/Case0 become Table_RegistryPathForms_NameTheSameKey_Case0, a single directory
  // name.
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

class RegistryTest : public ::testing::Test {
 protected:
  // GoogleTest sets the current test before it constructs the fixture, so TestName() already works
  // in the initializer.
  RegistryTest() : reg_(testsupport::MakeTestDir(TestName()) + "/registry.sqlite3") {}
  // Checked here because ASSERT macros return from the function, which a constructor does not
  // allow. A failure here skips the test body.
  void SetUp() override { ASSERT_EQ(reg_.status(), ERROR_SUCCESS); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed
  // enumeration is recorded and the test goes on with whatever the list holds.
  std::vector<std::string> Subkeys(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    EXPECT_EQ(reg_.EnumSubkeys(hive, key, out), ERROR_SUCCESS);
    return out;
  }
  // Reduces the enumeration to its names, in the order delivered; the default value appears as an
  // empty string.
  std::vector<std::string> ValueNames(Hive hive, std::string_view key) {
    std::vector<NamedValue> values;
    EXPECT_EQ(reg_.EnumValues(hive, key, values), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const NamedValue& v : values) names.push_back(v.name);
    return names;
  }

  Registry reg_;
};

using Strings = std::vector<std::string>;
constexpr Hive kCU = Hive::CurrentUser;

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTrip) {
  // The literal is split after \x9F because a hexadecimal escape takes in all hex digits that
  // follow, and the e of the next part is one.
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e, line\nbreak";
  // Zero bytes at both ends would expose any handling of the data as a C string.
  const std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0x10, 0x00};
  ASSERT_EQ(reg_.SetString(kCU, "Software\\Maker\\Prog", "Text", text), ERROR_SUCCESS);
  // All 32 bits set, which would show a mix-up with a signed number on the way through the
  // database.
  ASSERT_EQ(reg_.SetDword(kCU, "Software\\Maker\\Prog", "Count", 0xFFFFFFFFu), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetBinary(kCU, "Software\\Maker\\Prog", "Blob", bytes), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetBinary(kCU, "Software\\Maker\\Prog", "Empty", {}), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(kCU, "Software\\Maker\\Prog", "EmptyText", ""), ERROR_SUCCESS);

  // Read back through a second connection, so nothing comes from memory.
  Registry other(reg_.path());
  Value v;
  ASSERT_EQ(other.GetValue(kCU, "Software\\Maker\\Prog", "Text", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_SZ);
  EXPECT_EQ(v.text, text);
  ASSERT_EQ(other.GetValue(kCU, "Software\\Maker\\Prog", "Count", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_DWORD);
  EXPECT_EQ(v.dword, 0xFFFFFFFFu);
  ASSERT_EQ(other.GetValue(kCU, "Software\\Maker\\Prog", "Blob", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_BINARY);
  EXPECT_EQ(v.data, bytes);
  ASSERT_EQ(other.GetValue(kCU, "Software\\Maker\\Prog", "Empty", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_BINARY);
  EXPECT_TRUE(v.data.empty());
  // Starts non-empty, so a getter that reports success without writing its result is noticed.
  std::string s = "stale";
  ASSERT_EQ(other.GetString(kCU, "Software\\Maker\\Prog", "EmptyText", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "");

  // The typed getters refuse a value of another type.
  std::uint32_t d = 0;
  // A value of the wrong type is reported just like a missing one; callers who need to tell them
  // apart have to use GetValue and look at the type.
  EXPECT_EQ(other.GetDword(kCU, "Software\\Maker\\Prog", "Text", d), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other.GetString(kCU, "Software\\Maker\\Prog", "Count", s), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, OverwritingChangesTypeAndKeepsFirstSpellingAndPlace) {
  ASSERT_EQ(reg_.SetString(kCU, "K", "First", "a"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(kCU, "K", "Second", "b"), ERROR_SUCCESS);
  // Key and name differ from the stored ones only in case, so this replaces First: the type turns
  // from REG_SZ to REG_DWORD, while the spelling and the first position stay.
  ASSERT_EQ(reg_.SetDword(kCU, "k", "FIRST", 7), ERROR_SUCCESS);
  std::vector<NamedValue> values;
  ASSERT_EQ(reg_.EnumValues(kCU, "K", values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].name, "First");
  EXPECT_EQ(values[0].value.type, REG_DWORD);
  EXPECT_EQ(values[0].value.dword, 7u);
  EXPECT_EQ(values[1].name, "Second");
}

TEST_F(RegistryTest, KeysAndValueNamesCompareWithoutCase) {
  ASSERT_EQ(reg_.SetString(kCU, "Software\\Maker\\Merulin\\UserSettings", "SimCountry", "GERMANY"),
            ERROR_SUCCESS);
  std::string s;
  EXPECT_EQ(reg_.GetString(kCU, "SOFTWARE\\maker\\MERULIN\\usersettings", "simcountry", s),
            ERROR_SUCCESS);
  EXPECT_EQ(s, "GERMANY");
  // Keys made implicitly on the way to a deeper one are found in any case as well.
  EXPECT_TRUE(reg_.KeyExists(kCU, "software\\MAKER"));
  // Later spellings do not change the stored one.
  ASSERT_EQ(reg_.CreateKey(kCU, "SOFTWARE\\MAKER\\Other"), ERROR_SUCCESS);
  // A single entry shows that the differently spelled path reused the existing key instead of
  // making a second one beside it.
  EXPECT_EQ(Subkeys(kCU, ""), Strings{"Software"});
  EXPECT_EQ(Subkeys(kCU, "software"), Strings{"Maker"});
  EXPECT_EQ(Subkeys(kCU, "software\\maker"), (Strings{"Merulin", "Other"}));
}

// A way of writing a path, and the plain path of the key it has to reach.
struct PathCase {
  const char* spelling;
  const char* sameKeyAs;  // nullptr: the hive's root
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.spelling << '"'; }

class RegistryPathForms : public RegistryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryPathForms, NameTheSameKey) {
  const PathCase& c = GetParam();
  ASSERT_EQ(reg_.CreateKey(kCU, "Software\\Maker\\Prog"), ERROR_SUCCESS);
  // The hive's root is addressed by an empty path.
  const char* canonical = c.sameKeyAs ? c.sameKeyAs : "";
  // Writes through the unusual spelling and reads through the plain one, so both have to resolve
  // to the same key.
  ASSERT_EQ(reg_.SetString(kCU, c.spelling, "Marker", "x"), ERROR_SUCCESS);
  std::string s;
  EXPECT_EQ(reg_.GetString(kCU, canonical, "Marker", s), ERROR_SUCCESS);
  EXPECT_TRUE(reg_.KeyExists(kCU, c.spelling));
  // No stray key was made for the spelling.
  EXPECT_EQ(Subkeys(kCU, ""), Strings{"Software"});
  EXPECT_EQ(Subkeys(kCU, "Software\\Maker"), Strings{"Prog"});
}

// Empty parts are dropped, so leading, trailing and repeated backslashes do not matter, and a path
// of nothing but backslashes is the root. Letter case is ignored in the same go.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryPathForms,
    ::testing::Values(PathCase{"Software\\Maker\\Prog", "Software\\Maker\\Prog"},
                      PathCase{"\\Software\\Maker\\Prog", "Software\\Maker\\Prog"},
                      PathCase{"Software\\Maker\\Prog\\", "Software\\Maker\\Prog"},
                      PathCase{"\\\\Software\\\\\\Maker\\\\Prog\\\\", "Software\\Maker\\Prog"},
                      PathCase{"sOFTWARE\\mAKER\\pROG", "Software\\Maker\\Prog"},
                      PathCase{"Software\\Maker", "Software\\Maker"},
                      PathCase{"software\\\\maker\\", "Software\\Maker"},
                      PathCase{"", nullptr}, PathCase{"\\", nullptr},
                      PathCase{"\\\\\\", nullptr}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST_F(RegistryTest, HivesAreSeparate) {
  // The same path holds 1 in one hive and 3 in another, and is absent from the third, so a lookup
  // that ignored the hive would return a wrong number or find too much.
  ASSERT_EQ(reg_.SetDword(Hive::ClassesRoot, "Same\\Path", "V", 1), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetDword(Hive::LocalMachine, "Same\\Path", "V", 3), ERROR_SUCCESS);
  std::uint32_t d = 0;
  EXPECT_EQ(reg_.GetDword(Hive::CurrentUser, "Same\\Path", "V", d), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reg_.KeyExists(Hive::CurrentUser, "Same"));
  ASSERT_EQ(reg_.GetDword(Hive::LocalMachine, "Same\\Path", "V", d), ERROR_SUCCESS);
  EXPECT_EQ(d, 3u);
  // Deleting in one hive must leave the key of the same path in the other.
  ASSERT_EQ(reg_.DeleteKey(Hive::ClassesRoot, "Same"), ERROR_SUCCESS);
  EXPECT_TRUE(reg_.KeyExists(Hive::LocalMachine, "Same\\Path"));
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
  const char* clsid = "CLSID\\{12345678-1234-1234-1234-123456789ABC}";
  ASSERT_EQ(reg_.SetString(Hive::ClassesRoot, clsid, "", "Project Class"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(Hive::ClassesRoot, clsid, "AppID", "x"), ERROR_SUCCESS);
  std::string s;
  ASSERT_EQ(reg_.GetString(Hive::ClassesRoot, clsid, "", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "Project Class");
  // The default value takes part in enumeration under its empty name, at the place where it was
  // created.
  EXPECT_EQ(ValueNames(Hive::ClassesRoot, clsid), (Strings{"", "AppID"}));
  // Deletes only the default value; the key and its named value remain.
  ASSERT_EQ(reg_.DeleteValue(Hive::ClassesRoot, clsid, ""), ERROR_SUCCESS);
  EXPECT_EQ(reg_.GetString(Hive::ClassesRoot, clsid, "", s), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ValueNames(Hive::ClassesRoot, clsid), Strings{"AppID"});
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrder) {
  // The names are in neither alphabetical order nor its reverse, so sorted output could not pass
  // for creation order.
  for (const char* name : {"Zeta", "alpha", "Mid", "Beta"}) {
    ASSERT_EQ(reg_.CreateKey(kCU, std::string("Order\\") + name), ERROR_SUCCESS);
    ASSERT_EQ(reg_.SetDword(kCU, "Order", name, 0), ERROR_SUCCESS);
  }
  // A deleted and re-created entry goes to the end.
  ASSERT_EQ(reg_.DeleteKey(kCU, "Order\\alpha"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.CreateKey(kCU, "Order\\Alpha"), ERROR_SUCCESS);
  // The delete finds alpha in spite of the capitals. The value set next is a new entry, so it
  // takes its own spelling, Alpha, and the last place.
  ASSERT_EQ(reg_.DeleteValue(kCU, "Order", "ALPHA"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetDword(kCU, "Order", "Alpha", 0), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(kCU, "Order"), (Strings{"Zeta", "Mid", "Beta", "Alpha"}));
  EXPECT_EQ(ValueNames(kCU, "Order"), (Strings{"Zeta", "Mid", "Beta", "Alpha"}));
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtree) {
  ASSERT_EQ(reg_.SetString(kCU, "Tree\\A", "v", "1"), ERROR_SUCCESS);
  // B is created on the way to C and has no values of its own, so the delete has to pass through a
  // key that holds only a subkey.
  ASSERT_EQ(reg_.SetString(kCU, "Tree\\A\\B\\C", "v", "2"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(kCU, "Tree\\A\\D", "v", "3"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(kCU, "Tree\\Keep", "v", "4"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.DeleteKey(kCU, "tree\\a"), ERROR_SUCCESS);
  EXPECT_FALSE(reg_.KeyExists(kCU, "Tree\\A"));
  EXPECT_FALSE(reg_.KeyExists(kCU, "Tree\\A\\B\\C"));
  EXPECT_EQ(Subkeys(kCU, "Tree"), Strings{"Keep"});
  // Re-creating the key finds nothing of the old subtree.
  ASSERT_EQ(reg_.CreateKey(kCU, "Tree\\A\\B"), ERROR_SUCCESS);
  // Values or subkeys left behind by the delete would come to light under the new key of the same
  // name.
  EXPECT_TRUE(ValueNames(kCU, "Tree\\A").empty());
  EXPECT_TRUE(Subkeys(kCU, "Tree\\A\\B").empty());
  std::string s;
  EXPECT_EQ(reg_.GetString(kCU, "Tree\\Keep", "v", s), ERROR_SUCCESS);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
  ASSERT_EQ(reg_.SetString(kCU, "Here", "v", "1"), ERROR_SUCCESS);
  Value v;
  std::vector<NamedValue> values;
  std::vector<std::string> keys;
  EXPECT_EQ(reg_.GetValue(kCU, "Missing", "v", v), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.GetValue(kCU, "Here", "missing", v), ERROR_FILE_NOT_FOUND);
  // The parent exists and only the last part is missing; the lookup must not fall back to the
  // value v of the parent.
  EXPECT_EQ(reg_.GetValue(kCU, "Here\\Deeper", "v", v), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.DeleteValue(kCU, "Here", "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.DeleteValue(kCU, "Missing", "v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.DeleteKey(kCU, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.EnumValues(kCU, "Missing", values), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg_.EnumSubkeys(kCU, "Missing", keys), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reg_.KeyExists(kCU, "Missing"));
  // Looking up created nothing.
  EXPECT_EQ(Subkeys(kCU, ""), Strings{"Here"});
}

TEST_F(RegistryTest, InvalidArgumentsAreRefused) {
  using namespace std::string_literals;
  // The s suffix makes a std::string of three characters with the zero byte inside; as a plain
  // literal the path would end after A.
  EXPECT_EQ(reg_.SetString(kCU, "A\0B"s, "v", "x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg_.SetString(kCU, "A", "v\0w"s, "x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg_.SetValue(kCU, "A", "v", Value{}), ERROR_INVALID_PARAMETER);  // REG_NONE
  // Not one of the declared hives, so the cast value has to be caught at run time.
  EXPECT_EQ(reg_.CreateKey(static_cast<Hive>(7), "A"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg_.DeleteKey(kCU, "\\"), ERROR_INVALID_PARAMETER);  // a hive's root stays
  // The refused writes above name key A with a bad value name or type. They must be turned down
  // before the key is created.
  EXPECT_FALSE(reg_.KeyExists(kCU, "A"));
}

TEST_F(RegistryTest, ValuesOnTheHiveRoot) {
  // The root takes values like any other key. It is written through the empty path and read
  // through a lone backslash, which mean the same.
  ASSERT_EQ(reg_.SetDword(Hive::LocalMachine, "", "RootValue", 5), ERROR_SUCCESS);
  std::uint32_t d = 0;
  ASSERT_EQ(reg_.GetDword(Hive::LocalMachine, "\\", "rootvalue", d), ERROR_SUCCESS);
  EXPECT_EQ(d, 5u);
}

TEST(RegistryOpen, CreatesMissingFoldersPrivately) {
  std::string base = testsupport::MakeTestDir("RegistryOpen_Folders");
  // Two levels of folders are missing, so both have to be created before the database file.
  std::string path = base + "/one/two/registry.sqlite3";
  Registry reg(path);
  ASSERT_EQ(reg.status(), ERROR_SUCCESS);
  for (const std::string& dir : {base + "/one", base + "/one/two"}) {
    struct stat st {};
    // The mask 0777 drops the file type bits and leaves the permissions; 0700 gives access to the
    // owner alone.
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  ASSERT_EQ(reg.SetString(kCU, "A", "v", "x"), ERROR_SUCCESS);
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
}

TEST(RegistryOpen, UnusableLocationIsAccessDenied) {
  std::string base = testsupport::MakeTestDir("RegistryOpen_Unusable");
  // Opening a Registry on this path leaves an ordinary file there, which the first case below then
  // uses as if it were a folder.
  std::string file = base + "/plain-file";
  { Registry make(file); }  // a file where a folder is needed
  // Two unusable places: a path that leads through a plain file, and one that names an existing
  // directory. Later calls have to repeat the status of the failed opening.
  for (const std::string& path : {file + "/sub/registry.sqlite3", base}) {
    Registry reg(path);
    EXPECT_EQ(reg.status(), ERROR_ACCESS_DENIED) << path;
    EXPECT_EQ(reg.SetString(kCU, "A", "v", "x"), ERROR_ACCESS_DENIED) << path;
    EXPECT_FALSE(reg.KeyExists(kCU, ""));
  }
}

// Sets or unsets environment variables for one test and restores them.
class ScopedEnv {
 public:
  // Can be called several times, also for the same name; a null value removes the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copies the old text at once, since the pointer from getenv may become invalid when the
    // environment changes. An unset variable is kept as nullopt, distinct from one set to an empty
    // text.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // Goes backwards so that a name set more than once ends with its oldest value. After three
    // changes of HALVEMARK_REGISTRY, the entry saved first is restored last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One environment and the path it has to produce; a null pointer means that the variable is unset.
struct PathEnvCase {
  const char* registry;  // nullptr: unset
  const char* xdg;
  const char* home;
  const char* expected;
};

void PrintTo(const PathEnvCase& c, std::ostream* os) { *os << c.expected; }

class RegistryDefaultPath : public ::testing::TestWithParam<PathEnvCase> {};

TEST_P(RegistryDefaultPath, FollowsTheEnvironment) {
  const PathEnvCase& c = GetParam();
  // Destroyed at the end of the test, also when an expectation fails, so the next case starts from
  // the original environment.
  ScopedEnv env;
  env.Set("HALVEMARK_REGISTRY", c.registry);
  env.Set("XDG_CONFIG_HOME", c.xdg);
  env.Set("HOME", c.home);
  EXPECT_EQ(DefaultDatabasePath(), c.expected);
}

// HALVEMARK_REGISTRY is used as it stands and comes first. Next is XDG_CONFIG_HOME, with
// halvemark/registry.sqlite3 added, and last .config under HOME. An empty variable counts as
// unset, and a relative XDG_CONFIG_HOME is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryDefaultPath,
    ::testing::Values(
        PathEnvCase{"/r/reg.db", "/x", "/h", "/r/reg.db"},
        PathEnvCase{nullptr, "/x/cfg", "/h", "/x/cfg/halvemark/registry.sqlite3"},
        PathEnvCase{"", "/x/cfg", "/h", "/x/cfg/halvemark/registry.sqlite3"},
        PathEnvCase{nullptr, nullptr, "/home/u", "/home/u/.config/halvemark/registry.sqlite3"},
        PathEnvCase{nullptr, "", "/home/u", "/home/u/.config/halvemark/registry.sqlite3"},
        PathEnvCase{nullptr, "relative", "/home/u",
                    "/home/u/.config/halvemark/registry.sqlite3"}),
    [](const ::testing::TestParamInfo<PathEnvCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(RegistryDefault, ReopensWhenTheEnvironmentNamesAnotherFile) {
  std::string dir = testsupport::MakeTestDir("RegistryDefault_Reopen");
  ScopedEnv env;
  env.Set("HALVEMARK_REGISTRY", (dir + "/first.sqlite3").c_str());
  Registry& first = Registry::Default();
  EXPECT_EQ(first.path(), dir + "/first.sqlite3");
  // As long as the variable names the same file, the same object is returned.
  EXPECT_EQ(&Registry::Default(), &first);
  ASSERT_EQ(first.SetString(kCU, "K", "v", "first"), ERROR_SUCCESS);

  env.Set("HALVEMARK_REGISTRY", (dir + "/second.sqlite3").c_str());
  // Default() looks at the environment again on each of these calls. The reference first is not
  // used from here on; the last step asks Default() again.
  Registry& second = Registry::Default();
  EXPECT_EQ(second.path(), dir + "/second.sqlite3");
  std::string s;
  // The second file knows nothing of the key, so the switch really changed databases.
  EXPECT_EQ(second.GetString(kCU, "K", "v", s), ERROR_FILE_NOT_FOUND);

  env.Set("HALVEMARK_REGISTRY", (dir + "/first.sqlite3").c_str());
  // The value survives the change away and back because it is in the file.
  ASSERT_EQ(Registry::Default().GetString(kCU, "K", "v", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "first");
}

TEST(RegistryHives, ParseAndName) {
  struct Case {
    const char* text;
    bool ok;
    Hive hive;
  };
  // Long and short names are accepted in any case. A path such as HKCU\Software is refused, so the
  // caller has to split off the hive name before parsing it.
  for (const Case& c : {Case{"HKEY_CLASSES_ROOT", true, Hive::ClassesRoot},
                        Case{"hkcr", true, Hive::ClassesRoot},
                        Case{"HKEY_CURRENT_USER", true, Hive::CurrentUser},
                        Case{"HkCu", true, Hive::CurrentUser},
                        Case{"hkey_local_machine", true, Hive::LocalMachine},
                        Case{"HKLM", true, Hive::LocalMachine}, Case{"HKU", false, Hive{}},
                        Case{"HKCU\\Software", false, Hive{}}, Case{"", false, Hive{}}}) {
    Hive h = Hive::LocalMachine;
    EXPECT_EQ(ParseHive(c.text, h), c.ok) << c.text;
    // After a refusal the result is not checked, since the rows that fail have no hive to compare
    // with.
    if (c.ok) {
      EXPECT_EQ(h, c.hive) << c.text;
    }
  }
  // The name of each hive has to parse back to the same hive, so output of HiveName can be used as
  // input.
  for (Hive h : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine}) {
    Hive back{};
    ASSERT_TRUE(ParseHive(HiveName(h), back));
    EXPECT_EQ(back, h);
  }
  // STREQ compares the characters; a plain comparison of C strings would compare pointers.
  EXPECT_STREQ(HiveName(Hive::CurrentUser), "HKEY_CURRENT_USER");
}

}  // namespace
}  // namespace registry

namespace registry {
namespace {

// Joins depth copies of name with backslashes: Chain(3) is k\k\k, and a depth of 0 gives an empty
// path.
std::string Chain(std::size_t depth, const std::string& name = "k") {
  std::string path;
  for (std::size_t i = 0; i < depth; ++i) path += (i ? "\\" : "") + name;
  return path;
}

// Keys deeper than 512 levels and names longer than 255 characters are
// refused, whatever the call; the limits themselves are accepted.
TEST_F(RegistryTest, DepthAndNameLimits) {
  // Each character takes two bytes in UTF-8, so a limit that counted bytes would wrongly refuse
  // this name.
  const std::string umlauts255 = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) s += "\xC3\xA4";  // 255 characters, 510 bytes
    return s;
  }();
  struct Case {
    std::string key;
    Status expected;
  };
  // Pairs just at and just past each limit: 512 and 513 levels, 255 and 256 characters. The part
  // in front of the umlauts shows that the length is measured per name and not over the whole
  // path.
  const std::vector<Case> cases = {
      {Chain(512), ERROR_SUCCESS},
      {Chain(513), ERROR_INVALID_PARAMETER},
      {"\\" + Chain(512) + "\\\\", ERROR_SUCCESS},  // empty parts do not count
      {std::string(255, 'n'), ERROR_SUCCESS},
      {std::string(256, 'n'), ERROR_INVALID_PARAMETER},
      {"a\\" + umlauts255, ERROR_SUCCESS},
      {"a\\" + umlauts255 + "x", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Creation comes first, so for accepted paths the calls below find the key, and the value set
    // next is there to be read.
    EXPECT_EQ(reg_.CreateKey(kCU, c.key), c.expected) << c.key.size();
    EXPECT_EQ(reg_.SetString(kCU, c.key, "v", "x"), c.expected);
    std::string text;
    EXPECT_EQ(reg_.GetString(kCU, c.key, "v", text), c.expected);
    std::vector<std::string> subkeys;
    EXPECT_EQ(reg_.EnumSubkeys(kCU, c.key, subkeys), c.expected);
    EXPECT_EQ(reg_.KeyExists(kCU, c.key), c.expected == ERROR_SUCCESS);
  }
  EXPECT_EQ(reg_.DeleteKey(kCU, Chain(513)), ERROR_INVALID_PARAMETER);
  // KeyExists cannot report a status, so a path that is too deep simply does not exist.
  EXPECT_FALSE(reg_.KeyExists(kCU, Chain(512) + "\\k"));
}

// The walk visits each key before its subkeys, subkeys in the order they
// were made, with the path as given plus the stored names.
TEST_F(RegistryTest, WalkTreeVisitsDepthFirstInCreationOrder) {
  // Creates Top and B before A, so B has to come first although A sorts before it. The later write
  // to B must not change its place.
  ASSERT_EQ(reg_.SetString(kCU, "Top\\B\\X", "x", "1"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetDword(kCU, "Top\\A", "a", 2), ERROR_SUCCESS);
  ASSERT_EQ(reg_.SetString(kCU, "Top\\B", "b", "3"), ERROR_SUCCESS);
  ASSERT_EQ(reg_.CreateKey(kCU, "Top\\B\\Y"), ERROR_SUCCESS);
  Strings seen;
  // The start path is given as top while Top is stored. The visits keep the caller's spelling for
  // that part and use stored names below it.
  ASSERT_EQ(reg_.WalkTree(kCU, "top", [&](const std::string& path, const std::vector<NamedValue>& values) {
    std::string line = path;
    for (const NamedValue& v : values) line += " " + v.name;
    seen.push_back(line);
    return ERROR_SUCCESS;
  }), ERROR_SUCCESS);
  // X and Y come before A: a key's whole subtree is finished before its next sibling is visited.
  EXPECT_EQ(seen, (Strings{"top", "top\\B b", "top\\B\\X x", "top\\B\\Y", "top\\A a"}));
  // A visit's status ends the walk.
  int visits = 0;
  // Returns ERROR_BUSY on the second visit merely as a recognisable status. WalkTree has to hand
  // it back unchanged and make no third visit.
  EXPECT_EQ(reg_.WalkTree(kCU, "Top", [&](const std::string&, const std::vector<NamedValue>&) {
    return ++visits == 2 ? ERROR_BUSY : ERROR_SUCCESS;
  }), ERROR_BUSY);
  EXPECT_EQ(visits, 2);
  // With a missing start key the walk answers not found instead of succeeding without a visit.
  EXPECT_EQ(reg_.WalkTree(kCU, "Missing", [](const std::string&, const std::vector<NamedValue>&) {
    return ERROR_SUCCESS;
  }), ERROR_FILE_NOT_FOUND);
}

// A new database is the user's alone: the file 0600 (its journal files
// too), the folders made for it 0700.
TEST(RegistryFile, NewDatabaseIsPrivate) {
  const std::string dir = testsupport::MakeTestDir("RegistryFile_NewDatabaseIsPrivate");
  const std::string path = dir + "/made/for/registry.sqlite3";
  {
    // Stays open during the checks, because SQLite normally removes the -wal and -shm files when
    // the last connection closes.
    Registry reg(path);
    ASSERT_EQ(reg.SetString(kCU, "Software", "v", "x"), ERROR_SUCCESS);
    struct stat st {};
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    for (const std::string& folder : {dir + "/made", dir + "/made/for"}) {
      ASSERT_EQ(::stat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
  }
}

}  // namespace
}  // namespace registry

namespace registry {
namespace {

// A batch is one transaction: another connection sees none of its writes
// until it ends, then all of them, also those of a batch inside it and
// those before a refused call or a failure body answers; a call from
// another thread waits for its end.
TEST_F(RegistryTest, ABatchIsOneTransaction) {
  // A second connection to the same file sees only committed data, which is what makes the batch's
  // hidden writes testable.
  Registry other(reg_.path());
  const auto seen = [&](const char* name) {
    std::string text;
    return other.GetString(kCU, "Software\\Batch", name, text) == ERROR_SUCCESS;
  };
  std::atomic<bool> threadWrote = false;
  // Declared outside the body so that it can be joined after the batch. Joining inside would hang,
  // since the thread waits for the batch to end and the batch would wait for the thread.
  std::thread writer;
  const Status s = reg_.Batch([&] {
    EXPECT_EQ(reg_.SetString(kCU, "Software\\Batch", "First", "1"), ERROR_SUCCESS);
    // A batch within a batch joins the outer one; its end commits nothing yet, as the check on
    // Inner below shows.
    EXPECT_EQ(reg_.Batch([&] { return reg_.SetString(kCU, "Software\\Batch", "Inner", "2"); }), ERROR_SUCCESS);
    // A name of 300 characters is over the limit of 255. The refusal must leave the batch open and
    // the earlier write intact.
    EXPECT_EQ(reg_.SetString(kCU, "Software\\" + std::string(300, 'x'), "Refused", "-"), ERROR_INVALID_PARAMETER);
    std::string text;
    // Within the batch, the object reads its own uncommitted write.
    EXPECT_EQ(reg_.GetString(kCU, "Software\\Batch", "First", text), ERROR_SUCCESS);
    EXPECT_FALSE(seen("First"));
    EXPECT_FALSE(seen("Inner"));
    // Uses the same Registry object as the batch, so the wait is between threads and not between
    // connections.
    writer = std::thread([&] {
      EXPECT_EQ(reg_.SetString(kCU, "Software\\Batch", "Thread", "3"), ERROR_SUCCESS);
      threadWrote = true;
    });
    // Gives the thread time to reach its call; if the call did not wait, threadWrote would be true
    // by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(threadWrote);
    EXPECT_EQ(reg_.SetString(kCU, "Software\\Batch", "Last", "4"), ERROR_SUCCESS);
    // The body's status becomes the result of Batch but does not undo anything: all writes made
    // before it are committed.
    return ERROR_FILE_NOT_FOUND;
  });
  EXPECT_EQ(s, ERROR_FILE_NOT_FOUND);
  // The thread's write can finish only now that the batch is over, and it has to be complete
  // before Thread is looked up.
  writer.join();
  for (const char* name : {"First", "Inner", "Last", "Thread"}) EXPECT_TRUE(seen(name)) << name;
}

// A batch waits for another connection's write lock as a single write
// does, and gives up with ERROR_BUSY without running its body.
TEST_F(RegistryTest, ABatchWaitsForAnotherWriterThenGivesUp) {
  Registry other(reg_.path(), 100);
  bool ran = false;
  ASSERT_EQ(reg_.Batch([&] {
    // Runs in the same thread while the outer batch holds the write lock, so the lock cannot be
    // released while this call waits. Only its time limit ends the wait.
    EXPECT_EQ(other.Batch([&] {
      ran = true;
      return ERROR_SUCCESS;
    }),
              ERROR_BUSY);
    return reg_.SetString(kCU, "Software\\Batch", "Held", "1");
  }),
            ERROR_SUCCESS);
  EXPECT_FALSE(ran);
  std::string text;
  // After giving up, the second connection still works and sees the batch that was committed in
  // the meantime.
  EXPECT_EQ(other.GetString(kCU, "Software\\Batch", "Held", text), ERROR_SUCCESS);
}

}  // namespace
}  // namespace registry
