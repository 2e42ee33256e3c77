// The registry kept in one SQLite database.
//
// Schema (version 1, kept in PRAGMA user_version):
//   keys(id, hive, parent, name, lname)   one row per key; each hive has a
//       root row (parent 0, name ""); lname is the name folded for lookups.
//   key_values(id, key_id, name, lname, type, data)
// Rows are listed by id, which follows the order they were created in.
//
// Every write runs in one BEGIN IMMEDIATE transaction; the database is in
// WAL mode so that readers never wait for a writer, and writers wait for
// each other up to the busy timeout. All SQL is constant text with bound
// parameters.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "KeyPath.h"
#include "registry/registry.h"

namespace registry {
namespace {

constexpr int kSchemaVersion = 1;

const char* const kCreateSchema[] = {
    "CREATE TABLE keys("
    " id INTEGER PRIMARY KEY,"
    " hive INTEGER NOT NULL,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL)",
    "CREATE UNIQUE INDEX keys_by_name ON keys(hive, parent, lname)",
    "CREATE TABLE key_values("
    " id INTEGER PRIMARY KEY,"
    " key_id INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL)",
    "CREATE UNIQUE INDEX values_by_name ON key_values(key_id, lname)",
    "INSERT INTO keys(hive, parent, name, lname) VALUES (0, 0, '', ''), (1, 0, '', ''), (2, 0, '', '')",
    "PRAGMA user_version = 1",
};

// The hive numbers stored in the database; fixed, whatever the enum says.
bool HiveCode(Hive hive, int& code) {
  switch (hive) {
    case Hive::ClassesRoot:
      code = 0;
      return true;
    case Hive::CurrentUser:
      code = 1;
      return true;
    case Hive::LocalMachine:
      code = 2;
      return true;
  }
  return false;
}

Status MapSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:       // e.g. our tables are missing or malformed
    case SQLITE_CONSTRAINT:  // rows break the schema's rules
    case SQLITE_MISMATCH:
    case SQLITE_SCHEMA:
      return ERROR_BADDB;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
      return ERROR_INVALID_PARAMETER;
    default:  // CANTOPEN, READONLY, PERM, IOERR, FULL, NOMEM, ...
      return ERROR_ACCESS_DENIED;
  }
}

// Creates the missing folders above a file, each with mode 0700.
bool MakeParentFolders(const std::string& file) {
  std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string dir = file.substr(0, slash);
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A prepared statement that is reset and unbound when the scope ends.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* get() const { return s_; }
  void Text(int i, std::string_view v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Int(int i, sqlite3_int64 v) { sqlite3_bind_int64(s_, i, v); }
  void Blob(int i, const std::vector<std::uint8_t>& v) {
    if (v.empty())
      sqlite3_bind_zeroblob(s_, i, 0);
    else
      sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(s_); }

 private:
  sqlite3_stmt* s_;
};

enum StmtId {
  kRoot,
  kFindChild,
  kInsertKey,
  kGetValue,
  kSetValue,
  kDeleteValue,
  kEnumValues,
  kEnumSubkeys,
  kEnumSubkeyRows,
  kDeleteTreeValues,
  kDeleteTreeKeys,
  // The transactions' own statements: made once like the others, since
  // every call runs two or three of them.
  kBegin,
  kBeginWrite,
  kCommit,
  kRollback,
  kSavepoint,
  kRollbackToSavepoint,
  kReleaseSavepoint,
  kStmtCount
};

const char* const kStatements[kStmtCount] = {
    "SELECT id FROM keys WHERE hive = ?1 AND parent = 0 AND lname = ''",
    "SELECT id FROM keys WHERE hive = ?1 AND parent = ?2 AND lname = ?3",
    "INSERT INTO keys(hive, parent, name, lname) VALUES (?1, ?2, ?3, ?4)",
    "SELECT type, data FROM key_values WHERE key_id = ?1 AND lname = ?2",
    "INSERT INTO key_values(key_id, name, lname, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key_id, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM key_values WHERE key_id = ?1 AND lname = ?2",
    "SELECT name, type, data FROM key_values WHERE key_id = ?1 ORDER BY id",
    "SELECT name FROM keys WHERE hive = ?1 AND parent = ?2 ORDER BY id",
    "SELECT id, name FROM keys WHERE hive = ?1 AND parent = ?2 ORDER BY id",
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.hive = ?2 AND keys.parent = tree.id)"
    " DELETE FROM key_values WHERE key_id IN tree",
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.hive = ?2 AND keys.parent = tree.id)"
    " DELETE FROM keys WHERE id IN tree",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT call",
    "ROLLBACK TO call",
    "RELEASE call",
};

bool ReadValue(sqlite3_stmt* s, int typeColumn, Value& out) {
  out = Value{};
  auto type = static_cast<std::uint32_t>(sqlite3_column_int64(s, typeColumn));
  int dataColumn = typeColumn + 1;
  switch (type) {
    case REG_SZ: {
      const unsigned char* text = sqlite3_column_text(s, dataColumn);
      int size = sqlite3_column_bytes(s, dataColumn);
      out.type = REG_SZ;
      if (text) out.text.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
      return true;
    }
    case REG_DWORD:
      out.type = REG_DWORD;
      out.dword = static_cast<std::uint32_t>(sqlite3_column_int64(s, dataColumn));
      return true;
    case REG_BINARY: {
      const void* blob = sqlite3_column_blob(s, dataColumn);
      int size = sqlite3_column_bytes(s, dataColumn);
      out.type = REG_BINARY;
      if (blob) {
        auto* bytes = static_cast<const std::uint8_t*>(blob);
        out.data.assign(bytes, bytes + size);
      }
      return true;
    }
    case REG_MULTI_SZ: {
      const void* blob = sqlite3_column_blob(s, dataColumn);
      int size = sqlite3_column_bytes(s, dataColumn);
      out.type = REG_MULTI_SZ;
      if (blob) {
        auto* bytes = static_cast<const std::uint8_t*>(blob);
        out.data.assign(bytes, bytes + size);  // the stored form, for inspection
        out.list = DecodeMultiString(bytes, static_cast<std::size_t>(size));
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& list) {
  std::vector<std::uint8_t> out;
  for (const std::string& text : list) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

std::vector<std::string> DecodeMultiString(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < size) {
    std::size_t end = i;
    while (end < size && data[end] != 0) ++end;
    if (end == i) break;  // an empty text ends the list
    out.emplace_back(reinterpret_cast<const char*>(data + i), end - i);
    i = end + 1;
  }
  return out;
}

struct Registry::Impl {
  std::string path;
  int busyTimeoutMs = kDefaultBusyTimeoutMs;
  // Recursive: the calls of a batch take it again inside Batch.
  mutable std::recursive_mutex mutex;
  int batch = 0;  // depth of Batch calls under way
  sqlite3* db = nullptr;
  sqlite3_stmt* stmts[kStmtCount] = {};
  Status state = ERROR_ACCESS_DENIED;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt*& s : stmts) {
      sqlite3_finalize(s);
      s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // Records an SQLite failure; a corrupt database stays reported as such.
  Status Fail(int rc) {
    Status s = MapSqlite(rc);
    if (s == ERROR_SUCCESS) s = ERROR_ACCESS_DENIED;
    if (s == ERROR_BADDB) state = ERROR_BADDB;
    return s;
  }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // Runs a prepared statement without rows (a transaction's); SQLITE_OK
  // when done, as Exec.
  int Run(StmtId id) {
    Use statement(stmts[id]);
    const int rc = statement.Step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Runs a one-row query and hands back its first column as an integer.
  int QueryInt(const char* sql, sqlite3_int64& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(s, 0);
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_CORRUPT;
      }
    }
    sqlite3_finalize(s);
    return rc;
  }

  // The whole file is well-formed when quick_check answers exactly "ok".
  int QuickCheck() {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        rc = (text && std::string_view(reinterpret_cast<const char*>(text)) == "ok")
                 ? SQLITE_OK
                 : SQLITE_CORRUPT;
      }
    }
    sqlite3_finalize(s);
    return rc;
  }

  // Opens the database, checks it and creates the schema in a new file.
  Status Open() {
    Close();
    if (!MakeParentFolders(path)) return ERROR_ACCESS_DENIED;
    // A new database (and with it its journal files, which take its mode)
    // is for the user alone.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      Close();
      return ERROR_ACCESS_DENIED;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);

    // Read-only checks first, so that a foreign or damaged file is left as
    // it is; one read transaction, so that a schema another process is
    // creating meanwhile is seen whole or not at all.
    sqlite3_int64 version = 0;
    sqlite3_int64 objects = 0;
    rc = Exec("BEGIN");
    if (rc == SQLITE_OK) rc = QueryInt("PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = QuickCheck();
    if (rc == SQLITE_OK) rc = QueryInt("SELECT count(*) FROM sqlite_master", objects);
    if (rc == SQLITE_OK) rc = Exec("COMMIT");
    if (rc != SQLITE_OK) {
      if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
      return Fail(rc);
    }
    if (version > kSchemaVersion || (version == 0 && objects != 0) || version < 0)
      return ERROR_BADDB;

    // An existing file must have our tables before anything is changed.
    if (version == kSchemaVersion && !PrepareStatements()) return ERROR_BADDB;

    if ((rc = Exec("PRAGMA journal_mode = WAL")) != SQLITE_OK) return Fail(rc);
    if ((rc = Exec("PRAGMA synchronous = NORMAL")) != SQLITE_OK) return Fail(rc);

    if (version == 0) {
      if ((rc = Exec("BEGIN IMMEDIATE")) != SQLITE_OK) return Fail(rc);
      // Another process may have set the file up meanwhile.
      rc = QueryInt("PRAGMA user_version", version);
      if (rc == SQLITE_OK) rc = QueryInt("SELECT count(*) FROM sqlite_master", objects);
      if (rc == SQLITE_OK && version == 0 && objects == 0) {
        for (const char* sql : kCreateSchema) {
          if ((rc = Exec(sql)) != SQLITE_OK) break;
        }
      } else if (rc == SQLITE_OK && version != kSchemaVersion) {
        Exec("ROLLBACK");
        return ERROR_BADDB;
      }
      if (rc == SQLITE_OK) rc = Exec("COMMIT");
      if (rc != SQLITE_OK) {
        Exec("ROLLBACK");
        return Fail(rc);
      }
    }

    if (!stmts[0] && !PrepareStatements()) return ERROR_BADDB;
    return ERROR_SUCCESS;
  }

  // False when the tables are not ours (missing, or other columns).
  bool PrepareStatements() {
    for (int i = 0; i < kStmtCount; ++i) {
      if (sqlite3_prepare_v3(db, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i],
                             nullptr) != SQLITE_OK)
        return false;
    }
    return true;
  }

  // Makes the database usable for a call: a file found corrupt stays so;
  // other open failures (locked, folder missing) are tried again.
  Status Ready() {
    if (state == ERROR_SUCCESS || state == ERROR_BADDB) return state;
    state = Open();
    if (state != ERROR_SUCCESS) Close();
    return state;
  }

  Status RootId(int hive, sqlite3_int64& id) {
    Use q(stmts[kRoot]);
    q.Int(1, hive);
    int rc = q.Step();
    if (rc == SQLITE_ROW) {
      id = sqlite3_column_int64(q.get(), 0);
      return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? Fail(SQLITE_CORRUPT) : Fail(rc);
  }

  // Finds the key of a path; with create, adds the missing keys on the way.
  Status Resolve(int hive, const std::vector<std::string_view>& parts, bool create,
                 sqlite3_int64& id) {
    if (Status s = RootId(hive, id)) return s;
    for (std::string_view part : parts) {
      std::string folded = detail::FoldName(part);
      {
        Use q(stmts[kFindChild]);
        q.Int(1, hive);
        q.Int(2, id);
        q.Text(3, folded);
        int rc = q.Step();
        if (rc == SQLITE_ROW) {
          id = sqlite3_column_int64(q.get(), 0);
          continue;
        }
        if (rc != SQLITE_DONE) return Fail(rc);
      }
      if (!create) return ERROR_FILE_NOT_FOUND;
      Use ins(stmts[kInsertKey]);
      ins.Int(1, hive);
      ins.Int(2, id);
      ins.Text(3, part);
      ins.Text(4, folded);
      int rc = ins.Step();
      if (rc != SQLITE_DONE) return Fail(rc);
      id = sqlite3_last_insert_rowid(db);
    }
    return ERROR_SUCCESS;
  }

  // Runs body inside one transaction: BEGIN IMMEDIATE for writes (so the
  // write lock is taken, or waited for, before anything is read) or a
  // deferred BEGIN for reads that need one consistent view.
  // Inside a batch a call runs in a savepoint of the batch's transaction
  // instead, undone when the call fails.
  template <class Body>
  Status Transaction(bool write, Body&& body) {
    if (Status s = Ready()) return s;
    if (batch > 0) {
      int rc = Run(kSavepoint);
      if (rc != SQLITE_OK) return Fail(rc);
      Status s = body();
      if (s != ERROR_SUCCESS) Run(kRollbackToSavepoint);
      rc = Run(kReleaseSavepoint);
      if (rc != SQLITE_OK && s == ERROR_SUCCESS) s = Fail(rc);
      return s;
    }
    int rc = Run(write ? kBeginWrite : kBegin);
    if (rc != SQLITE_OK) return Fail(rc);
    Status s = body();
    if (s == ERROR_SUCCESS) {
      rc = Run(kCommit);
      if (rc != SQLITE_OK) s = Fail(rc);
    }
    if (!sqlite3_get_autocommit(db)) Run(kRollback);
    return s;
  }

  // Splits and checks the arguments shared by every call on a key.
  static Status Prepare(Hive hive, std::string_view key, int& code,
                        std::vector<std::string_view>& parts) {
    if (!HiveCode(hive, code) || !detail::SplitKeyPath(key, parts)) return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
  }

  // Appends the values of the key row id, in the order they were made.
  Status ReadValues(sqlite3_int64 id, std::vector<NamedValue>& out) {
    Use q(stmts[kEnumValues]);
    q.Int(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      NamedValue nv;
      const unsigned char* name = sqlite3_column_text(q.get(), 0);
      if (name)
        nv.name.assign(reinterpret_cast<const char*>(name),
                       static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 0)));
      if (!ReadValue(q.get(), 1, nv.value)) return Fail(SQLITE_CORRUPT);
      out.push_back(std::move(nv));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
  }

  enum class KeyMode { Read, Write, Create };

  // The frame of every call on one key: checks the path, takes the lock and
  // runs body(hiveCode, keyId) inside one transaction (a write transaction
  // unless mode is Read), on the key's row, which Create makes with its
  // parents when missing.
  template <class Body>
  Status OnKey(Hive hive, std::string_view key, KeyMode mode, Body&& body) {
    int code = 0;
    std::vector<std::string_view> parts;
    if (Status s = Prepare(hive, key, code, parts)) return s;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return Transaction(mode != KeyMode::Read, [&] {
      sqlite3_int64 id = 0;
      if (Status s = Resolve(code, parts, mode == KeyMode::Create, id)) return s;
      return body(code, id);
    });
  }
};

Registry::Registry(std::string path) : Registry(std::move(path), kDefaultBusyTimeoutMs) {}

Registry::Registry(std::string path, int busyTimeoutMs) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  impl_->busyTimeoutMs = busyTimeoutMs < 0 ? 0 : busyTimeoutMs;
  impl_->state = impl_->Open();
  if (impl_->state != ERROR_SUCCESS) impl_->Close();
}

Registry::~Registry() = default;

Registry& Registry::Default() {
  // Kept for the whole process (never destroyed), so references handed out
  // stay valid when the environment later names another file.
  static std::mutex& mutex = *new std::mutex;
  static auto& opened = *new std::map<std::string, std::unique_ptr<Registry>>;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Registry>& slot = opened[DefaultDatabasePath()];
  if (!slot) slot = std::make_unique<Registry>(DefaultDatabasePath());
  return *slot;
}

Status Registry::Batch(const std::function<Status()>& body) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (impl_->batch > 0) return body();
  if (Status s = impl_->Ready()) return s;
  int rc = impl_->Run(kBeginWrite);
  if (rc != SQLITE_OK) return impl_->Fail(rc);
  struct Depth {
    int& n;
    explicit Depth(int& depth) : n(++depth) {}
    ~Depth() { --n; }
  };
  Status s = ERROR_SUCCESS;
  try {
    Depth depth(impl_->batch);
    s = body();
  } catch (...) {
    if (!sqlite3_get_autocommit(impl_->db)) impl_->Run(kRollback);
    throw;
  }
  // A failure the database could not keep inside the transaction (a full
  // disk, say) has ended it already.
  if (!sqlite3_get_autocommit(impl_->db)) {
    rc = impl_->Run(kCommit);
    if (rc != SQLITE_OK) {
      if (s == ERROR_SUCCESS) s = impl_->Fail(rc);
      if (!sqlite3_get_autocommit(impl_->db)) impl_->Run(kRollback);
    }
  }
  return s;
}

const std::string& Registry::path() const { return impl_->path; }

Status Registry::status() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->state;
}

Status Registry::CreateKey(Hive hive, std::string_view key) {
  return impl_->OnKey(hive, key, Impl::KeyMode::Create, [](int, sqlite3_int64) { return ERROR_SUCCESS; });
}

bool Registry::KeyExists(Hive hive, std::string_view key) {
  int code = 0;
  std::vector<std::string_view> parts;
  if (Impl::Prepare(hive, key, code, parts)) return false;
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (impl_->Ready()) return false;
  sqlite3_int64 id = 0;
  return impl_->Resolve(code, parts, false, id) == ERROR_SUCCESS;
}

Status Registry::DeleteKey(Hive hive, std::string_view key) {
  int hiveCode = 0;
  std::vector<std::string_view> path;
  if (Status s = Impl::Prepare(hive, key, hiveCode, path)) return s;
  if (path.empty()) return ERROR_INVALID_PARAMETER;  // a hive's root stays
  return impl_->OnKey(hive, key, Impl::KeyMode::Write, [&](int code, sqlite3_int64 id) {
    for (StmtId which : {kDeleteTreeValues, kDeleteTreeKeys}) {
      Use del(impl_->stmts[which]);
      del.Int(1, id);
      del.Int(2, code);
      int rc = del.Step();
      if (rc != SQLITE_DONE) return impl_->Fail(rc);
    }
    return ERROR_SUCCESS;
  });
}

Status Registry::SetString(Hive hive, std::string_view key, std::string_view name,
                           std::string_view text) {
  Value v;
  v.type = REG_SZ;
  v.text = text;
  return SetValue(hive, key, name, v);
}

Status Registry::SetDword(Hive hive, std::string_view key, std::string_view name,
                          std::uint32_t value) {
  Value v;
  v.type = REG_DWORD;
  v.dword = value;
  return SetValue(hive, key, name, v);
}

Status Registry::SetBinary(Hive hive, std::string_view key, std::string_view name,
                           const std::vector<std::uint8_t>& data) {
  Value v;
  v.type = REG_BINARY;
  v.data = data;
  return SetValue(hive, key, name, v);
}

Status Registry::SetValue(Hive hive, std::string_view key, std::string_view name,
                          const Value& value) {
  if (!detail::ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  if (value.type != REG_SZ && value.type != REG_DWORD && value.type != REG_BINARY &&
      value.type != REG_MULTI_SZ)
    return ERROR_INVALID_PARAMETER;
  if (value.type == REG_MULTI_SZ)
    for (const std::string& text : value.list)
      if (text.find('\0') != std::string::npos) return ERROR_INVALID_PARAMETER;
  return impl_->OnKey(hive, key, Impl::KeyMode::Create, [&](int, sqlite3_int64 id) {
    Use set(impl_->stmts[kSetValue]);
    set.Int(1, id);
    set.Text(2, name);
    set.Text(3, detail::FoldName(name));
    set.Int(4, value.type);
    switch (value.type) {
      case REG_SZ:
        set.Text(5, value.text);
        break;
      case REG_DWORD:
        set.Int(5, value.dword);
        break;
      case REG_MULTI_SZ:
        set.Blob(5, EncodeMultiString(value.list));
        break;
      default:
        set.Blob(5, value.data);
        break;
    }
    int rc = set.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : impl_->Fail(rc);
  });
}

Status Registry::GetValue(Hive hive, std::string_view key, std::string_view name, Value& out) {
  out = Value{};
  if (!detail::ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  return impl_->OnKey(hive, key, Impl::KeyMode::Read, [&](int, sqlite3_int64 id) {
    Use get(impl_->stmts[kGetValue]);
    get.Int(1, id);
    get.Text(2, detail::FoldName(name));
    int rc = get.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return impl_->Fail(rc);
    return ReadValue(get.get(), 0, out) ? ERROR_SUCCESS : impl_->Fail(SQLITE_CORRUPT);
  });
}

Status Registry::GetString(Hive hive, std::string_view key, std::string_view name,
                           std::string& out) {
  Value v;
  Status s = GetValue(hive, key, name, v);
  if (s != ERROR_SUCCESS) return s;
  if (v.type != REG_SZ) return ERROR_FILE_NOT_FOUND;
  out = std::move(v.text);
  return ERROR_SUCCESS;
}

Status Registry::GetDword(Hive hive, std::string_view key, std::string_view name,
                          std::uint32_t& out) {
  Value v;
  Status s = GetValue(hive, key, name, v);
  if (s != ERROR_SUCCESS) return s;
  if (v.type != REG_DWORD) return ERROR_FILE_NOT_FOUND;
  out = v.dword;
  return ERROR_SUCCESS;
}

Status Registry::DeleteValue(Hive hive, std::string_view key, std::string_view name) {
  if (!detail::ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  return impl_->OnKey(hive, key, Impl::KeyMode::Write, [&](int, sqlite3_int64 id) {
    Use del(impl_->stmts[kDeleteValue]);
    del.Int(1, id);
    del.Text(2, detail::FoldName(name));
    int rc = del.Step();
    if (rc != SQLITE_DONE) return impl_->Fail(rc);
    return sqlite3_changes(impl_->db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

Status Registry::EnumValues(Hive hive, std::string_view key, std::vector<NamedValue>& out) {
  out.clear();
  Status s = impl_->OnKey(hive, key, Impl::KeyMode::Read,
                          [&](int, sqlite3_int64 id) { return impl_->ReadValues(id, out); });
  if (s != ERROR_SUCCESS) out.clear();
  return s;
}

Status Registry::WalkTree(Hive hive, std::string_view key, const TreeVisitor& visit) {
  struct Pending {
    sqlite3_int64 id;
    std::string path;
  };
  return impl_->OnKey(hive, key, Impl::KeyMode::Read, [&](int code, sqlite3_int64 id) {
    std::vector<Pending> stack{Pending{id, std::string(key)}};
    std::vector<NamedValue> values;
    std::vector<Pending> children;
    while (!stack.empty()) {
      Pending current = std::move(stack.back());
      stack.pop_back();
      values.clear();
      if (Status s = impl_->ReadValues(current.id, values)) return s;
      if (Status s = visit(current.path, values)) return s;
      children.clear();
      {
        Use q(impl_->stmts[kEnumSubkeyRows]);
        q.Int(1, code);
        q.Int(2, current.id);
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) {
          const unsigned char* name = sqlite3_column_text(q.get(), 1);
          std::string path = current.path;
          if (!path.empty()) path += '\\';
          if (name)
            path.append(reinterpret_cast<const char*>(name),
                        static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 1)));
          children.push_back(Pending{sqlite3_column_int64(q.get(), 0), std::move(path)});
        }
        if (rc != SQLITE_DONE) return impl_->Fail(rc);
      }
      // Reversed onto the stack, so the first created comes out first.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
    }
    return ERROR_SUCCESS;
  });
}

Status Registry::EnumSubkeys(Hive hive, std::string_view key, std::vector<std::string>& out) {
  out.clear();
  Status s = impl_->OnKey(hive, key, Impl::KeyMode::Read, [&](int code, sqlite3_int64 id) {
    Use q(impl_->stmts[kEnumSubkeys]);
    q.Int(1, code);
    q.Int(2, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(q.get(), 0);
      out.emplace_back(name ? reinterpret_cast<const char*>(name) : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 0)));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : impl_->Fail(rc);
  });
  if (s != ERROR_SUCCESS) out.clear();
  return s;
}

}  // namespace registry
