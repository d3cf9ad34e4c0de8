#include "engine/platform/SettingsStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PersistentData.h"

namespace cf {
namespace {

using Value = std::variant<int, float, std::string>;

// Finalizes on destruction; a statement is prepared once and reused for every write.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { Reset(); }

  bool Prepare(sqlite3* db, const char* sql) {
    Reset();
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) == SQLITE_OK;
  }
  void Reset() {
    if (_stmt) sqlite3_finalize(_stmt);
    _stmt = nullptr;
  }
  sqlite3_stmt* get() const { return _stmt; }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

std::string DbError(sqlite3* db) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string("out of memory");
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Chooses a name next to `path` that is not taken, so an earlier damaged copy is never replaced.
std::string AsideName(const std::string& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  for (int n = 2; FileExists(name) || FileExists(name + "-wal"); ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Moves the database and its journal files aside together (a journal replayed into a fresh file
// would bring the damage back). False with `error` set when the main file cannot be moved.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
  aside = AsideName(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!FileExists(from)) continue;
    std::filesystem::rename(from, aside + suffix, ec);
    if (ec) Log::Error("Settings database journal " + from + " could not be moved aside: " + ec.message());
  }
  return true;
}

class SqliteSettingsStore final : public SettingsStore {
 public:
  SqliteSettingsStore(std::string path, SettingsSync sync) : _sync(sync), _path(std::move(path)) {}
  ~SqliteSettingsStore() override {
    if (_db && (_inTransaction || _needsResync)) Save();
    Close();
  }

  // Opens the connection, checks the file and loads every row. False with `error` set when the
  // file is damaged, is not a database or cannot be opened; the connection is then closed, and
  // Damaged() tells whether the file itself is at fault (only then is it moved aside).
  bool Connect(std::string& error) {
    _damaged = false;
    const std::string target = _path.empty() ? std::string(":memory:") : _path;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(target.c_str(), &_db, flags, nullptr) != SQLITE_OK) return Fail(error);
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 250);
    if (!_path.empty()) {
      // Only reads until the file is known to be ours: a damaged or foreign file is moved aside
      // exactly as it was found.
      std::string check;
      if (!QueryText("PRAGMA quick_check", check)) return Fail(error);
      if (check != "ok") {
        error = "integrity check failed: " + check;
        _damaged = true;
        Close();
        return false;
      }
      if (!CheckLayout(error)) {
        _damaged = true;
        Close();
        return false;
      }
      std::string mode;
      if (!QueryText("PRAGMA journal_mode=WAL", mode)) return Fail(error);
      // Where shared memory is missing (a browser's file system) WAL cannot be had; the rollback
      // journal still keeps every commit whole, only slower.
      if (mode != "wal")
        Log::Warning("Settings database " + _path + ": WAL journal not available, using \"" + mode + "\"");
      if (!Exec(_sync == SettingsSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
        return Fail(error);
    }
    if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"))
      return Fail(error);
    if (!LoadAll(error)) {
      _damaged = true;  // rows that cannot be read: a broken table or a foreign one
      Close();
      return false;
    }
    if (!_upsert.Prepare(_db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)") ||
        !_delete.Prepare(_db, "DELETE FROM prefs WHERE key = ?1") || !_begin.Prepare(_db, "BEGIN") ||
        !_commit.Prepare(_db, "COMMIT"))
      return Fail(error);
    return true;
  }

  int GetInt(const std::string& key, int defaultValue) override {
    auto it = _cache.find(key);
    if (it == _cache.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
  }
  float GetFloat(const std::string& key, float defaultValue) override {
    auto it = _cache.find(key);
    if (it == _cache.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
  }
  std::string GetString(const std::string& key, const std::string& defaultValue) override {
    auto it = _cache.find(key);
    if (it == _cache.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
  }

  void SetInt(const std::string& key, int value) override { Write(key, Value(value)); }
  void SetFloat(const std::string& key, float value) override { Write(key, Value(value)); }
  void SetString(const std::string& key, const std::string& value) override { Write(key, Value(value)); }

  bool HasKey(const std::string& key) override { return _cache.find(key) != _cache.end(); }

  void DeleteKey(const std::string& key) override {
    if (_cache.erase(key) == 0) return;
    if (!WritableNow()) return;
    sqlite3_stmt* s = _delete.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!StepWrite(s, "delete", key)) _needsResync = true;
  }

  void DeleteAll() override {
    _cache.clear();
    if (!WritableNow()) return;
    if (!Exec("DELETE FROM prefs")) WriteFailed("delete all keys");
  }

  void Save() override {
    if (!_db) return;
    if (_needsResync) {
      Resync();
      return;
    }
    if (!_inTransaction) return;
    const int rc = sqlite3_step(_commit.get());
    sqlite3_reset(_commit.get());
    if (rc == SQLITE_DONE) {
      _inTransaction = false;
      Committed();
      return;
    }
    // A failed COMMIT may or may not have rolled back; either way the cache is the truth now.
    WriteFailed("save");
    if (sqlite3_get_autocommit(_db))
      _inTransaction = false;
    else
      RollBack();
    _needsResync = true;
    RecoverIfDamaged(rc);
  }

  const std::string& FilePath() const override { return _path; }
  bool Damaged() const { return _damaged; }

  void Close() {
    _upsert.Reset();
    _delete.Reset();
    _begin.Reset();
    _commit.Reset();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
    _inTransaction = false;
  }

 private:
  // The file holds nothing yet, or exactly our one table with its two columns. Anything else is
  // another program's database (or an older layout) and is not ours to write into.
  bool CheckLayout(std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT type, name FROM sqlite_master", -1, &s, nullptr) != SQLITE_OK) {
      error = DbError(_db);
      return false;
    }
    std::string foreign;
    bool prefs = false;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const char* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const std::string t = type ? type : "", n = name ? name : "";
      if (t == "table" && n == "prefs")
        prefs = true;
      else if (n.rfind("sqlite_", 0) == 0)
        continue;  // the database's own bookkeeping
      else if (foreign.empty())
        foreign = t + " \"" + n + "\"";
    }
    sqlite3_finalize(s);
    if (!foreign.empty()) {
      error = "not a settings store: it holds the " + foreign;
      return false;
    }
    if (!prefs) return true;
    std::vector<std::string> columns;
    if (sqlite3_prepare_v2(_db, "PRAGMA table_info(prefs)", -1, &s, nullptr) != SQLITE_OK) {
      error = DbError(_db);
      return false;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      const char* c = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      columns.emplace_back(c ? c : "");
    }
    sqlite3_finalize(s);
    if (columns != std::vector<std::string>{"key", "value"}) {
      std::string list;
      for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
      error = "not a settings store: its table prefs has the columns (" + list + "), not (key, value)";
      return false;
    }
    return true;
  }

  bool Fail(std::string& error) {
    error = DbError(_db);
    const int primary = _db ? sqlite3_errcode(_db) & 0xff : SQLITE_NOMEM;
    _damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    Close();
    return false;
  }

  bool Exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // First column of the first row.
  bool QueryText(const char* sql, std::string& out) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  bool LoadAll(std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, value FROM prefs", -1, &s, nullptr) != SQLITE_OK) {
      error = DbError(_db);
      return false;
    }
    _cache.clear();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
          const sqlite3_int64 v = sqlite3_column_int64(s, 1);
          if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            // Kept at the nearest value an int holds, so the owner of the key can see and repair it.
            const int clamped = v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
            Log::Warning("Settings key \"" + key + "\" holds the integer " + std::to_string(v) +
                         ", out of range; read as " + std::to_string(clamped));
            _cache[key] = Value(clamped);
            break;
          }
          _cache[key] = Value(static_cast<int>(v));
          break;
        }
        case SQLITE_FLOAT:
          _cache[key] = Value(static_cast<float>(sqlite3_column_double(s, 1)));
          break;
        case SQLITE_TEXT: {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
          _cache[key] = Value(std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1))));
          break;
        }
        default:
          Log::Warning("Settings key \"" + key + "\" holds a value of no known type; ignored");
          break;
      }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
      error = DbError(_db);
      return false;
    }
    return true;
  }

  // Opens the write transaction that the next Save commits. False when writes must wait for a
  // resync (the cache already holds the value).
  bool WritableNow() {
    if (!_db || _needsResync) return false;
    if (_inTransaction) return true;
    const int rc = sqlite3_step(_begin.get());
    sqlite3_reset(_begin.get());
    if (rc != SQLITE_DONE) {
      WriteFailed("begin a write");
      _needsResync = true;
      return false;
    }
    _inTransaction = true;
    return true;
  }

  static void BindValue(sqlite3_stmt* s, const Value& v) {
    if (const int* i = std::get_if<int>(&v))
      sqlite3_bind_int(s, 2, *i);
    else if (const float* f = std::get_if<float>(&v))
      sqlite3_bind_double(s, 2, static_cast<double>(*f));
    else {
      const std::string& t = std::get<std::string>(v);
      sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
  }

  void Write(const std::string& key, Value value) {
    auto it = _cache.find(key);
    if (it == _cache.end())
      it = _cache.emplace(key, std::move(value)).first;
    else
      it->second = std::move(value);
    if (!WritableNow()) return;
    sqlite3_stmt* s = _upsert.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    BindValue(s, it->second);
    if (!StepWrite(s, "write", key)) _needsResync = true;
  }

  bool StepWrite(sqlite3_stmt* s, const char* verb, const std::string& key) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc == SQLITE_DONE) return true;
    WriteFailed(std::string(verb) + " \"" + key + "\"");
    RecoverIfDamaged(rc);
    return false;
  }

  void RollBack() {
    Exec("ROLLBACK");
    _inTransaction = false;
  }

  // Rewrites the database from the cache in one transaction, after a write was lost.
  void Resync() {
    if (_inTransaction) RollBack();
    bool ok = Exec("BEGIN") && Exec("DELETE FROM prefs");
    for (auto it = _cache.begin(); ok && it != _cache.end(); ++it) {
      sqlite3_stmt* s = _upsert.get();
      sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
      BindValue(s, it->second);
      ok = sqlite3_step(s) == SQLITE_DONE;
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
    ok = ok && Exec("COMMIT");
    if (!ok) {
      const int rc = sqlite3_errcode(_db);
      WriteFailed("save");
      if (!sqlite3_get_autocommit(_db)) RollBack();
      RecoverIfDamaged(rc);
      return;
    }
    _needsResync = false;
    Committed();
  }

  // A file that went bad while the game runs is treated as at start-up: moved aside, a fresh file
  // takes its place, and the next Save writes the cache into it.
  void RecoverIfDamaged(int rc) {
    const int primary = rc & 0xff;
    if (_path.empty() || (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)) return;
    const std::string reason = DbError(_db);
    Close();
    std::string aside, moveError;
    if (!MoveAside(_path, aside, moveError)) {
      Log::Error("Settings database " + _path + " is damaged (" + reason +
                 ") and could not be moved aside (" + moveError +
                 "); settings are kept in memory for this run");
      return;
    }
    Log::Error("Settings database " + _path + " is damaged (" + reason + "); moved it aside to " + aside);
    std::string error;
    auto cache = std::move(_cache);
    if (!Connect(error)) {
      Log::Error("Settings database " + _path + " cannot be created (" + error +
                 "); settings are kept in memory for this run");
    }
    _cache = std::move(cache);
    _needsResync = true;
  }

  void WriteFailed(const std::string& what) {
    if (_failing) return;  // one line per outage, not one per write
    _failing = true;
    Log::Error("Settings database " + (_path.empty() ? std::string(":memory:") : _path) + ": cannot " + what +
               ": " + DbError(_db) + " (values are kept for this run and written again on the next save)");
  }
  // A commit reached the file; the browser build keeps files in memory until they are flushed.
  void Committed() {
    if (!_path.empty()) PersistentData::Flush();
    WriteWorked();
  }
  void WriteWorked() {
    if (!_failing) return;
    _failing = false;
    Log::Info("Settings database " + _path + ": saving works again");
  }

 private:
  SettingsSync _sync;
  std::string _path;
  sqlite3* _db = nullptr;
  Statement _upsert, _delete, _begin, _commit;
  std::unordered_map<std::string, Value> _cache;
  bool _inTransaction = false;
  bool _needsResync = false;
  bool _failing = false;
  bool _damaged = false;
};

// What the database would take without a word: an empty main file (every value gone, as after a
// failed copy) and a write-ahead journal that is not one (the database would throw it away).
void CheckFilesBeforeOpening(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec)
    Log::Warning("Settings database " + path +
                 " is empty (0 bytes): no saved values, starting from defaults");
  const std::string wal = path + "-wal";
  if (!std::filesystem::is_regular_file(wal, ec)) return;
  const auto size = std::filesystem::file_size(wal, ec);
  if (ec || size == 0) return;
  unsigned char magic[4] = {0, 0, 0, 0};
  if (std::FILE* f = std::fopen(wal.c_str(), "rb")) {
    if (std::fread(magic, 1, 4, f) != 4) magic[0] = 0;
    std::fclose(f);
  }
  // A journal starts with 0x377f0682 or 0x377f0683 (big-endian) and a 32-byte header.
  const bool journal = size >= 32 && magic[0] == 0x37 && magic[1] == 0x7f && magic[2] == 0x06 &&
                       (magic[3] == 0x82 || magic[3] == 0x83);
  if (journal) return;
  const std::string aside = AsideName(path) + "-wal";
  std::filesystem::rename(wal, aside, ec);
  if (ec)
    Log::Error("Settings database journal " + wal + " is not a journal and could not be moved aside (" +
               ec.message() + ")");
  else
    Log::Error("Settings database journal " + wal + " is not a journal; moved it aside to " + aside);
}

std::unique_ptr<SettingsStore>& InstanceSlot() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, SettingsSync sync) {
  if (path.empty()) return OpenInMemory();
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  CheckFilesBeforeOpening(path);
  auto store = std::make_unique<SqliteSettingsStore>(path, sync);
  std::string error;
  if (store->Connect(error)) return store;

  if (store->Damaged() && FileExists(path)) {
    std::string aside, moveError;
    if (MoveAside(path, aside, moveError)) {
      Log::Error("Settings database " + path + " is damaged or not a database (" + error +
                 "); moved it aside to " + aside + " and starting from defaults");
      std::string retryError;
      if (store->Connect(retryError)) return store;
      error = retryError;
    } else {
      Log::Error("Settings database " + path + " is damaged or not a database (" + error +
                 ") and could not be moved aside (" + moveError + ")");
    }
  }
  Log::Error("Settings database " + path + " cannot be opened (" + error +
             "); settings are kept in memory for this run and will not be saved");
  return OpenInMemory();
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  auto store = std::make_unique<SqliteSettingsStore>(std::string(), SettingsSync::Normal);
  std::string error;
  if (!store->Connect(error)) {
    // Only possible when memory runs out; the cache alone still serves the run.
    Log::Error("In-memory settings database cannot be created: " + error);
  }
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenDefault() {
  std::string error;
  if (!PersistentData::EnsureExists(&error)) Log::Error("Settings: " + error);
  return Open(PersistentData::FilePath(kFileName));
}

SettingsStore& SettingsStore::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot = OpenInMemory();
  return *slot;
}

void SettingsStore::SetInstance(std::unique_ptr<SettingsStore> store) {
  InstanceSlot() = std::move(store);
}

}  // namespace cf
