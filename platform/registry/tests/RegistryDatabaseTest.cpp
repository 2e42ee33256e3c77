// The database under stress: damaged or foreign files, locks held by other
// connections, and several processes writing at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "testsupport/Environment.h"

namespace registry {
namespace {

// Checks which status Registry answers when its file is damaged, locked or written by two
// processes at once. Each damage case writes a bad file, after which the calls have to answer
// ERROR_BADDB and leave its bytes alone. The lock tests hold a transaction on a separate SQLite
// connection, expect ERROR_BUSY, then release it and expect the same Registry object to work
// again. The last test forks two writers, starts them together through a pipe and counts what
// arrived.
constexpr Hive kCU = Hive::CurrentUser;

using testsupport::ReadFile;
using testsupport::WriteFile;

// The fixed seed yields the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// Runs SQL on a connection of its own (no registry involved).
void RawSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// make receives a path in a fresh test directory and has to leave the finished file there, with
// its own connections closed.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class RegistryDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RegistryDamaged, IsReportedAsBadByEveryCallAndLeftAlone) {
  std::string path = testsupport::MakeTestDir(std::string("Damaged_") + GetParam().name) + "/r.db";
  GetParam().make(path);
  // Taken before the library first opens the file, so a change made while opening would be noticed
  // too.
  const std::string before = ReadFile(path);

  Registry reg(path);
  // The damage has to be found on opening, before any key is touched, even if only a page in the
  // middle of the file is bad.
  EXPECT_EQ(reg.status(), ERROR_BADDB);
  Value v;
  std::vector<NamedValue> values;
  std::vector<std::string> keys;
  EXPECT_EQ(reg.CreateKey(kCU, "A"), ERROR_BADDB);
  EXPECT_EQ(reg.SetString(kCU, "A", "v", "x"), ERROR_BADDB);
  EXPECT_EQ(reg.GetValue(kCU, "A", "v", v), ERROR_BADDB);
  EXPECT_EQ(reg.DeleteValue(kCU, "A", "v"), ERROR_BADDB);
  EXPECT_EQ(reg.DeleteKey(kCU, "A"), ERROR_BADDB);
  EXPECT_EQ(reg.EnumValues(kCU, "", values), ERROR_BADDB);
  EXPECT_EQ(reg.EnumSubkeys(kCU, "", keys), ERROR_BADDB);
  // The bool result has no room for a status, so damage reads as absent, even for the hive's root.
  EXPECT_FALSE(reg.KeyExists(kCU, ""));
  EXPECT_EQ(reg.status(), ERROR_BADDB);
  // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
  EXPECT_TRUE(ReadFile(path) == before) << "the damaged file was changed";
}

void MakeLargeRegistry(const std::string& path) {
  Registry reg(path);
  ASSERT_EQ(reg.status(), ERROR_SUCCESS);
  // 300 texts of 400 characters make 120,000 bytes spread over seven keys, enough for halving the
  // file or overwriting one page to hit real content.
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(reg.SetString(kCU, "Key" + std::to_string(i % 7), "Value" + std::to_string(i),
                            std::string(400, static_cast<char>('a' + i % 26))),
              ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegistryDamaged,
    ::testing::Values(
        DamageCase{"RandomBytes", [](const std::string& p) { WriteFile(p, RandomBytes(8192, 1)); }},
        DamageCase{"HeaderThenGarbage",
                   [](const std::string& p) {
                     // The literal has 15 characters; length 16 takes in its closing zero byte,
                     // which belongs to the SQLite header. With 8176 random bytes the file is 8192
                     // bytes long.
                     WriteFile(p, std::string("SQLite format 3", 16) + RandomBytes(8176, 2));
                   }},
        DamageCase{"ForeignSchema",
                   [](const std::string& p) {
                     // A sound SQLite file whose user_version is still 0. It must not be taken for
                     // a new, empty registry.
                     RawSql(p, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x')");
                   }},
        DamageCase{"NewerSchemaVersion",
                   [](const std::string& p) { RawSql(p, "PRAGMA user_version = 99"); }},
        DamageCase{"OurVersionForeignTables",
                   [](const std::string& p) {
                     // The version number matches but the table keys lacks the expected columns,
                     // so the number alone must not be enough.
                     RawSql(p, "CREATE TABLE keys(x); PRAGMA user_version = 1");
                   }},
        DamageCase{"Truncated",
                   [](const std::string& p) {
                     MakeLargeRegistry(p);
                     // The first page survives, but the page count in its header no longer fits
                     // the file.
                     std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                   }},
        DamageCase{"PageOverwritten",
                   [](const std::string& p) {
                     MakeLargeRegistry(p);
                     // The replacement is as long as what it replaces, so the file size gives no
                     // hint of the damage.
                     std::string bytes = ReadFile(p);
                     // Scribble over the third page (b-tree pages of the tables).
                     bytes.replace(2 * 4096, 4096, RandomBytes(4096, 3));
                     WriteFile(p, bytes);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

class RegistryLocked : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testsupport::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "/r.db";
    // This connection closes at the end of SetUp, so it holds nothing when a test takes its lock.
    Registry setup(path_);
    ASSERT_EQ(setup.status(), ERROR_SUCCESS);
    ASSERT_EQ(setup.SetString(kCU, "K", "v", "before"), ERROR_SUCCESS);
    ASSERT_EQ(setup.SetString(kCU, "K\\Sub", "w", "x"), ERROR_SUCCESS);
  }
  void TearDown() override {
    // Closing also ends a transaction still open if a test stopped before ReleaseLock.
    if (holder_) sqlite3_close(holder_);
  }
  // A second connection takes the database's write lock and keeps it.
  void HoldLock(const char* journalMode = nullptr) {
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder_), SQLITE_OK);
    // Has to come before BEGIN, since SQLite does not switch the journal mode inside a
    // transaction. Leaving write-ahead logging also needs the file to itself, so a test passing a
    // mode calls this before opening its Registry.
    if (journalMode) {
      ASSERT_EQ(sqlite3_exec(holder_, journalMode, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // EXCLUSIVE takes the lock at once instead of at the first write.
    ASSERT_EQ(sqlite3_exec(holder_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void ReleaseLock() {
    ASSERT_EQ(sqlite3_exec(holder_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  }

  std::string path_;
  sqlite3* holder_ = nullptr;
};

TEST_F(RegistryLocked, WritesGiveUpWithBusyWhileReadsGoOn) {
  // Opened before the lock is taken, so the writes meet the lock and not the opening.
  Registry reg(path_, 50);
  ASSERT_EQ(reg.status(), ERROR_SUCCESS);
  HoldLock();
  EXPECT_EQ(reg.SetString(kCU, "K", "v", "after"), ERROR_BUSY);
  EXPECT_EQ(reg.CreateKey(kCU, "New"), ERROR_BUSY);
  EXPECT_EQ(reg.DeleteValue(kCU, "K", "v"), ERROR_BUSY);
  EXPECT_EQ(reg.DeleteKey(kCU, "K"), ERROR_BUSY);
  std::string s;
  EXPECT_EQ(reg.GetString(kCU, "K", "v", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "before");
  EXPECT_TRUE(reg.KeyExists(kCU, "K\\Sub"));
  EXPECT_EQ(reg.status(), ERROR_SUCCESS);  // a lock is no damage

  ReleaseLock();
  ASSERT_EQ(reg.SetString(kCU, "K", "v", "after"), ERROR_SUCCESS);
  ASSERT_EQ(reg.GetString(kCU, "K", "v", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "after");
  EXPECT_TRUE(reg.KeyExists(kCU, "K\\Sub"));  // the failed delete left the subtree
}

TEST_F(RegistryLocked, OpeningALockedFileIsBusyAndRecoversLater) {
  // In rollback-journal mode an exclusive lock keeps readers out, too.
  HoldLock("PRAGMA journal_mode = DELETE");
  Registry reg(path_, 50);
  EXPECT_EQ(reg.status(), ERROR_BUSY);
  std::string s;
  EXPECT_EQ(reg.GetString(kCU, "K", "v", s), ERROR_BUSY);

  ReleaseLock();
  // The same object recovers: a busy opening is not final, and a later call succeeds once the lock
  // is gone.
  ASSERT_EQ(reg.GetString(kCU, "K", "v", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "before");
  EXPECT_EQ(reg.status(), ERROR_SUCCESS);
}

// Two processes write 1,000 values each into the same key of a database
// that neither has created yet.
TEST(RegistryConcurrent, AllWritesOfBothArrive) {
  const std::string path = testsupport::MakeTestDir("RegistryConcurrent") + "/r.db";
  constexpr int kPerProcess = 1000;
  // The pipe is a starting gate. No byte is written to it; a child's read returns only when all
  // write ends are closed.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // With its own copy open, the child would wait for itself.
      close(go[1]);
      char c;
      while (read(go[0], &c, 1) < 0) {
      }  // returns 0 when the parent closes its end
      // Exit code: 0, or the low byte of the first failure's status.
      Status first = ERROR_SUCCESS;
      // Opened after the fork, because an SQLite connection must not be carried into a child
      // process. Both children now race to create the database.
      Registry reg(path);
      for (int i = 0; i < kPerProcess; ++i) {
        std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
        Status s = reg.SetDword(kCU, "Software\\Shared", name, static_cast<std::uint32_t>(i));
        if (first == ERROR_SUCCESS) first = s;
      }
      // Bit 0 is forced on so that a status with a zero low byte, 0x100 for example, still exits
      // non-zero; an even low byte therefore shows one higher. _exit keeps the child from running
      // the rest of the test program.
      _exit(first == ERROR_SUCCESS ? 0 : static_cast<int>(first & 0xFF) | 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // both start now
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer failed (low byte of its status)";
  }

  Registry reg(path);
  ASSERT_EQ(reg.status(), ERROR_SUCCESS);
  std::vector<NamedValue> values;
  ASSERT_EQ(reg.EnumValues(kCU, "Software\\Shared", values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 2u * kPerProcess);
  // One slot per expected value: p1_37 is process 1, number 37, and lands in slot 1037.
  std::vector<int> seen(2 * kPerProcess, 0);
  for (const NamedValue& nv : values) {
    int p = nv.name[1] - '0';
    int i = std::stoi(nv.name.substr(3));
    ASSERT_EQ(nv.value.dword, static_cast<std::uint32_t>(i));
    ++seen[p * kPerProcess + i];
  }
  for (int n : seen) EXPECT_EQ(n, 1);
  std::vector<std::string> keys;
  ASSERT_EQ(reg.EnumSubkeys(kCU, "Software", keys), ERROR_SUCCESS);
  // Both processes created the same path at the same time, and only one key may result.
  EXPECT_EQ(keys, std::vector<std::string>{"Shared"});
}

}  // namespace
}  // namespace registry
