// The reg tool end to end: the built program run against this test's
// registry ($HALVEMARK_REGISTRY).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "registry/registry.h"
#include "testsupport/Environment.h"

namespace registry {
namespace {

// Runs the built command-line program as a child process and compares its exit code, standard
// output and standard error with what is expected. The fixture points HALVEMARK_REGISTRY at a
// database in a directory of the running test, and the child inherits that variable. Tests also
// open a Registry on the same file, so what the program writes is read by the library and the
// other way round. A table of argument lists pins down the exit codes: 0 for success, 1 when the
// request fails, 2 when the arguments are refused. Two closing tests feed the program a junk file
// and an extremely deep key tree.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads until read() returns 0 at end of input or a negative value on an error, and the two look
// alike to the caller. On a pipe the end comes only once all write ends are closed, so the caller
// has to close its own copy first.
std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

class RegTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the directory, and for a parameterised test it includes the case
    // name, so table rows do not share a database.
    std::string dir = testsupport::MakeTestDir(
        std::string("RegTool_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    dbPath_ = dir + "/registry.sqlite3";
    // The last argument, 1, overwrites a value already present. execv passes the environment on,
    // which is how the program finds this database.
    setenv("HALVEMARK_REGISTRY", dbPath_.c_str(), 1);
  }
  void TearDown() override {
    // Sets the path testsupport names, not whatever the variable held before SetUp.
    setenv("HALVEMARK_REGISTRY", testsupport::RegistryPath().c_str(), 1);
  }

  // Runs reg with the arguments; stderr goes to a file so that neither
  // pipe can fill up while the other is read.
  RunResult Reg(const std::vector<std::string>& args) {
    // exitCode starts at -1, so a pipe that cannot be made is reported as a code that none of the
    // tests expects.
    RunResult r;
#ifdef HM_REG_TOOL
    std::string program = HM_REG_TOOL;
#else
    std::string program = testsupport::BinaryDir() + "/stage/reg";
#endif
    // Lies beside the database and is truncated on each run, so r.err holds the text of that run
    // alone.
    std::string errFile = dbPath_ + ".stderr";
    int out[2];
    if (pipe(out) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
      // Standard output now goes into the pipe. The original descriptor stays open across execv
      // too, but it closes when the program exits, so the parent still sees the end of input.
      dup2(out[1], 1);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      close(out[0]);
      std::vector<char*> argv{program.data()};
      // execv wants writable char pointers while args is const, hence the copy. It is filled
      // completely before pointers are taken, because a growing vector would move its strings.
      std::vector<std::string> copies = args;
      for (std::string& a : copies) argv.push_back(a.data());
      // execv finds the end of the argument list by this null pointer.
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
      // from the test process, and 127 cannot be mistaken for the 0, 1 or 2 the tests look for.
      _exit(127);
    }
    // While the parent holds a write end open, Drain would wait forever.
    close(out[1]);
    // Must come before waitpid. A program whose output exceeds the pipe's capacity blocks until
    // someone reads; the deep tree query below prints about 9 million characters.
    r.out = Drain(out[0]);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    int err = open(errFile.c_str(), O_RDONLY);
    if (err >= 0) {
      r.err = Drain(err);
      close(err);
    }
    return r;
  }

  std::string dbPath_;
};

// The steps build on each other: the program fills one key, the library and three forms of query
// read it back, then the deletes take it apart.
TEST_F(RegTool, AddQueryDelete) {
  const std::string key = "HKCU\\Software\\Maker\\Prog";
  ASSERT_EQ(Reg({"add", key, "-v", "Name", "-d", "hello world"}).exitCode, 0);
  // -ve addresses the default value, which has no name. With no type given, the text is stored as
  // REG_SZ.
  ASSERT_EQ(Reg({"add", key, "-ve", "-d", "default text"}).exitCode, 0);
  // Command, switches and type names are accepted in either case, and switches with either - or /.
  // 0x1F is read as hexadecimal, 31.
  ASSERT_EQ(Reg({"ADD", key, "/v", "Count", "/t", "REG_DWORD", "/d", "0x1F"}).exitCode, 0);
  // 4294967295 is the largest value 32 bits can hold; the exit code table below has 4294967296
  // refused.
  ASSERT_EQ(Reg({"add", key, "-v", "Decimal", "-t", "reg_dword", "-d", "4294967295"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", key + "\\Sub", "-v", "Bytes", "-t", "REG_BINARY", "-d", "00ff10"}).exitCode,
            0);
  // Without a value switch only the key is made.
  ASSERT_EQ(Reg({"add", "HKEY_CURRENT_USER\\Software\\Maker\\Prog\\Empty"}).exitCode, 0);

  // What reg wrote is what the library reads.
  Registry reg(dbPath_);
  std::uint32_t d = 0;
  ASSERT_EQ(reg.GetDword(Hive::CurrentUser, "Software\\Maker\\Prog", "Count", d), ERROR_SUCCESS);
  EXPECT_EQ(d, 0x1Fu);
  Value v;
  ASSERT_EQ(reg.GetValue(Hive::CurrentUser, "Software\\Maker\\Prog\\Sub", "Bytes", v),
            ERROR_SUCCESS);
  EXPECT_EQ(v.data, (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));
  EXPECT_TRUE(reg.KeyExists(Hive::CurrentUser, "Software\\Maker\\Prog\\Empty"));

  // A plain query prints the key's values in the order they were added, a blank line, then its
  // direct subkeys as full paths without their values. The short hive name comes back in its long
  // form.
  RunResult q = Reg({"query", key});
  EXPECT_EQ(q.exitCode, 0);
  EXPECT_EQ(q.out,
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\n"
            "    Name    REG_SZ    hello world\n"
            "    (Default)    REG_SZ    default text\n"
            "    Count    REG_DWORD    0x1f\n"
            "    Decimal    REG_DWORD    0xffffffff\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\\Sub\n"
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\\Empty\n");

  // Querying one value echoes the key path and value name as typed, so the stored Count appears as
  // count.
  RunResult one = Reg({"query", "hkcu\\software\\maker\\prog", "/V", "count"});
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(one.out, "HKEY_CURRENT_USER\\software\\maker\\prog\n    count    REG_DWORD    0x1f\n");

  RunResult deflt = Reg({"query", key, "-ve"});
  EXPECT_EQ(deflt.exitCode, 0);
  EXPECT_EQ(deflt.out, "HKEY_CURRENT_USER\\Software\\Maker\\Prog\n"
                       "    (Default)    REG_SZ    default text\n");

  // With /s each key forms a block closed by a blank line, even Maker, which has no values. Binary
  // data typed as 00ff10 is printed in capitals.
  RunResult tree = Reg({"query", "HKCU\\Software\\Maker", "/s"});
  EXPECT_EQ(tree.exitCode, 0);
  EXPECT_EQ(tree.out,
            "HKEY_CURRENT_USER\\Software\\Maker\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\n"
            "    Name    REG_SZ    hello world\n"
            "    (Default)    REG_SZ    default text\n"
            "    Count    REG_DWORD    0x1f\n"
            "    Decimal    REG_DWORD    0xffffffff\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\\Sub\n"
            "    Bytes    REG_BINARY    00FF10\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Maker\\Prog\\Empty\n"
            "\n");

  EXPECT_EQ(Reg({"delete", key, "-v", "Name", "-f"}).exitCode, 0);
  // reg has been open since before the delete, so this also shows that it notices changes made by
  // another process.
  EXPECT_EQ(reg.GetValue(Hive::CurrentUser, "Software\\Maker\\Prog", "Name", v),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Reg({"delete", key, "/ve"}).exitCode, 0);
  EXPECT_EQ(reg.GetValue(Hive::CurrentUser, "Software\\Maker\\Prog", "", v), ERROR_FILE_NOT_FOUND);
  // Removes Maker with all its subkeys; the parent key Software has to survive.
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\Maker", "/f"}).exitCode, 0);
  EXPECT_FALSE(reg.KeyExists(Hive::CurrentUser, "Software\\Maker"));
  EXPECT_TRUE(reg.KeyExists(Hive::CurrentUser, "Software"));
}

TEST_F(RegTool, ClassesRootKeyWithBraces) {
  // CLSID itself is not added explicitly. It comes into being as the parent of the braced key,
  // which is why the query below finds it without values.
  const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  ASSERT_EQ(Reg({"add", key, "/ve", "/d", "Project Class"}).exitCode, 0);
  RunResult q = Reg({"query", "HKCR\\CLSID"});
  EXPECT_EQ(q.exitCode, 0);
  EXPECT_EQ(q.out,
            "HKEY_CLASSES_ROOT\\CLSID\n\n"
            "HKEY_CLASSES_ROOT\\CLSID\\{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\n");
}

TEST_F(RegTool, RecursiveQueryForOneValueName) {
  ASSERT_EQ(Reg({"add", "HKLM\\A\\B", "-v", "X", "-d", "1"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\A\\C", "-v", "Y", "-d", "2"}).exitCode, 0);
  // Only keys that hold the value are printed, so A and A\C are missing from the output. Unlike
  // the single key query, this one shows the stored spelling, X for x.
  RunResult r = Reg({"query", "HKLM\\A", "-s", "-v", "x"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "HKEY_LOCAL_MACHINE\\A\\B\n    X    REG_SZ    1\n\n");
  // A recursive search without any hit counts as a failure.
  EXPECT_EQ(Reg({"query", "HKLM\\A", "-s", "-v", "none"}).exitCode, 1);
}

TEST_F(RegTool, StringListsAsStored) {
  Registry reg(dbPath_);
  Value list;
  list.type = REG_MULTI_SZ;
  list.list = {"F90", "Übergang", "x"};
  ASSERT_EQ(reg.SetValue(Hive::CurrentUser, "Software\\M\\P", "List", list), ERROR_SUCCESS);
  Value empty;
  empty.type = REG_MULTI_SZ;
  ASSERT_EQ(reg.SetValue(Hive::CurrentUser, "Software\\M\\P", "Empty", empty), ERROR_SUCCESS);
  Value v;
  ASSERT_EQ(reg.GetValue(Hive::CurrentUser, "Software\\M\\P", "Empty", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_MULTI_SZ);
  EXPECT_EQ(v.data, std::vector<std::uint8_t>{0});  // an empty list is one zero byte
  EXPECT_TRUE(v.list.empty());
  // A text holding a zero byte cannot be stored.
  Value bad = list;
  // The explicit length 3 keeps the zero byte; built from the bare literal, the string would end
  // after a.
  bad.list.push_back(std::string("a\0b", 3));
  EXPECT_EQ(reg.SetValue(Hive::CurrentUser, "Software\\M\\P", "Bad", bad), ERROR_INVALID_PARAMETER);

  RunResult q = Reg({"query", "HKCU\\Software\\M\\P"});
  EXPECT_EQ(q.exitCode, 0);
  // The program joins list entries with a backslash and the digit 0. An empty list leaves nothing
  // after the separating spaces.
  EXPECT_EQ(q.out, "HKEY_CURRENT_USER\\Software\\M\\P\n"
                   "    List    REG_MULTI_SZ    F90\\0Übergang\\0x\n"
                   "    Empty    REG_MULTI_SZ    \n");
  // The argument is the four characters a, backslash, 0 and b, which the program splits into two
  // entries.
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\M\\P", "-v", "Typed", "-t", "REG_MULTI_SZ", "-d", "a\\0b"}).exitCode, 0);
  ASSERT_EQ(reg.GetValue(Hive::CurrentUser, "Software\\M\\P", "Typed", v), ERROR_SUCCESS);
  EXPECT_EQ(v.list, (std::vector<std::string>{"a", "b"}));
  // Each text is followed by a zero byte and one more ends the list: 2 + 2 + 1 = 5 bytes.
  EXPECT_EQ(v.data, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0}));
}

TEST(MultiString, ReadingStopsAtAnEmptyText) {
  struct Case {
    std::string stored;
    std::vector<std::string> read;
  };
  // In the second row the empty text after a ends the list, so b is not read. The last row has no
  // closing zero bytes at all, and b still counts, ending where the data ends.
  const Case cases[] = {
      {std::string("a\0b\0\0", 5), {"a", "b"}},
      {std::string("a\0\0b\0\0", 6), {"a"}},
      {std::string("\0", 1), {}},
      {"", {}},
      {std::string("a\0b", 3), {"a", "b"}},
  };
  for (const Case& c : cases) {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(c.stored.data());
    EXPECT_EQ(DecodeMultiString(bytes, c.stored.size()), c.read);
  }
}

struct ExitCase {
  std::vector<std::string> args;
  int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase. Failures then show the command line instead of raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << "reg";
  for (const std::string& a : c.args) *os << ' ' << a;
  *os << " -> " << c.exitCode;
}

class RegToolExit : public RegTool, public ::testing::WithParamInterface<ExitCase> {};

// Each row starts from a database whose current user hive holds just the key Present, and must
// leave that set of top-level keys as it was.
TEST_P(RegToolExit, CodeAndMessage) {
  ASSERT_EQ(Reg({"add", "HKCU\\Present", "-v", "V", "-d", "x"}).exitCode, 0);
  RunResult r = Reg(GetParam().args);
  EXPECT_EQ(r.exitCode, GetParam().exitCode);
  // A failing run explains itself on standard error and prints nothing on standard output.
  if (r.exitCode != 0) {
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // A failed or refused call changed nothing.
  Registry reg(dbPath_);
  std::vector<std::string> keys;
  // The empty path is the hive's root. A refused add that had already created New would show up
  // here.
  ASSERT_EQ(reg.EnumSubkeys(Hive::CurrentUser, "", keys), ERROR_SUCCESS);
  EXPECT_EQ(keys, std::vector<std::string>{"Present"});
}

// Code 1 is for well-formed requests whose key or value is missing. Code 2 covers unknown
// commands, hives and switches, a switch without its argument, and data that does not fit its
// type, such as the odd digit count of abc.
INSTANTIATE_TEST_SUITE_P(
    Table, RegToolExit,
    ::testing::Values(
        ExitCase{{"query", "HKCU\\Present"}, 0}, ExitCase{{"query", "HKCU\\Missing"}, 1},
        ExitCase{{"query", "HKCU\\Present", "-v", "Missing"}, 1},
        ExitCase{{"query", "HKCU\\Present", "-ve"}, 1},
        ExitCase{{"query", "HKCU\\Missing", "/s"}, 1},
        ExitCase{{"delete", "HKCU\\Missing", "-f"}, 1},
        ExitCase{{"delete", "HKCU\\Present", "-v", "Missing"}, 1}, ExitCase{{}, 2},
        ExitCase{{"query"}, 2}, ExitCase{{"frobnicate", "HKCU\\Present"}, 2},
        ExitCase{{"query", "HKXX\\Present"}, 2}, ExitCase{{"query", "Present"}, 2},
        ExitCase{{"query", "HKCU\\Present", "-x"}, 2},
        ExitCase{{"query", "HKCU\\Present", "-v"}, 2},
        ExitCase{{"query", "HKCU\\Present", "-v", "A", "-ve"}, 2},
        ExitCase{{"query", "HKCU\\Present", "-t", "REG_SZ"}, 2},
        ExitCase{{"add", "HKCU\\New", "-v", "N", "-t", "REG_EXPAND_SZ", "-d", "x"}, 2},
        ExitCase{{"add", "HKCU\\New", "-v", "N", "-t", "REG_DWORD", "-d", "12abc"}, 2},
        ExitCase{{"add", "HKCU\\New", "-v", "N", "-t", "REG_DWORD", "-d", "4294967296"}, 2},
        ExitCase{{"add", "HKCU\\New", "-v", "N", "-t", "REG_BINARY", "-d", "abc"}, 2},
        ExitCase{{"add", "HKCU\\New", "-v", "N", "-t", "REG_BINARY", "-d", "zz"}, 2},
        ExitCase{{"add", "HKCU\\New", "-s"}, 2}, ExitCase{{"delete", "HKCU"}, 2},
        ExitCase{{"delete", "HKCU\\Present", "extra"}, 2}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
      // GoogleTest requires unique names made of letters, digits and underscores. The index makes
      // them unique even for the row without arguments, Case7; the first row becomes
      // Case0_query_HKCUPresent.
      std::string name = "Case" + std::to_string(info.index);
      for (const std::string& a : info.param.args) {
        name += '_';
        for (char c : a)
          if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

TEST_F(RegTool, CorruptDatabaseFailsCleanly) {
  {
    int fd = open(dbPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 4096 bytes without an SQLite header.
    std::string junk(4096, 'J');
    ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    close(fd);
  }
  RunResult r = Reg({"query", "HKCU\\Anything"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("corrupt"), std::string::npos) << r.err;
}

// A tree 3,000 levels deep (as an old or foreign database may hold it)
// is walked without recursion; a key path of 513 levels is refused.
TEST_F(RegTool, RecursiveQueryOfAVeryDeepTreeAndTheDepthLimit) {
  {
    // Lets the library create the tables and the top key, and closes its connection before the raw
    // one below starts writing.
    Registry reg(dbPath_);
    ASSERT_EQ(reg.CreateKey(Hive::CurrentUser, "Deep"), ERROR_SUCCESS);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
  // Row i gets id 100000 + i and parent 99999 + i, so level 2 (100002) hangs under level 1
  // (100001), and level 1 under Deep. The value End belongs to id 103000, the deepest key. lname
  // holds the lower-case name used for lookups, so it has to be filled in as well.
  const char* sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
      " INSERT INTO keys(id, hive, parent, name, lname) SELECT 100000 + i, 1,"
      " CASE WHEN i = 1 THEN (SELECT id FROM keys WHERE hive = 1 AND lname = 'deep') ELSE 99999 + i END,"
      " 'k', 'k' FROM n;"
      "INSERT INTO key_values(key_id, name, lname, type, data) VALUES (103000, 'End', 'end', 1, 'bottom');";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  RunResult tree = Reg({"query", "HKCU\\Deep", "-s"});
  EXPECT_EQ(tree.exitCode, 0) << tree.err;
  // Each key's heading contains this prefix once: Deep itself plus 3000 levels makes 3001.
  std::size_t keys = 0;
  for (std::size_t pos = 0; (pos = tree.out.find("HKEY_CURRENT_USER\\Deep", pos)) != std::string::npos; ++pos) ++keys;
  EXPECT_EQ(keys, 3001u);
  std::string bottom = "HKEY_CURRENT_USER\\Deep";
  for (int i = 0; i < 3000; ++i) bottom += "\\k";
  EXPECT_NE(tree.out.find(bottom + "\n    End    REG_SZ    bottom\n"), std::string::npos);

  // The hive name does not count as a level, so 512 parts are still accepted and one more is
  // refused, for add and query alike.
  std::string deep = "HKCU";
  for (int i = 0; i < 512; ++i) deep += "\\n";
  EXPECT_EQ(Reg({"add", deep}).exitCode, 0);
  RunResult refused = Reg({"add", deep + "\\n"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("invalid key path"), std::string::npos) << refused.err;
  EXPECT_EQ(Reg({"query", deep + "\\n"}).exitCode, 1);
}

}  // namespace
}  // namespace registry
