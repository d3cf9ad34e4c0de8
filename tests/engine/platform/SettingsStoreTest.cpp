/*
 * Exercises the SQLite-backed settings store: typed values, commits, recovery from damaged or
 * foreign files, and the process-wide instance. A typical test opens a store in a temporary
 * folder, writes, drops the store and opens the same path again to see what lasted. Damage tests
 * spoil the file first, then look for a file with .damaged- in its name and for the matching log
 * line. Raw sqlite3 calls read or alter the file behind the store's back. A LogCapture has to be
 * created before the call whose messages are checked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestTempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/PersistentData.h"
#include "engine/platform/SettingsStore.h"

namespace cf {
namespace {

// Returns the full paths of databases that were moved aside. Names with -wal or -shm are skipped,
// so a database moved together with its companion files counts once.
std::vector<std::string> AsideFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos)
      out.push_back(e.path().string());
  }
  return out;
}

// Runs the database's own full integrity check on a file, outside the store.
std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  // Stays as the result when opening, preparing or stepping fails, so a comparison with "ok" fails
  // too. A healthy file yields the single row "ok"; otherwise the first row describes a problem.
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // The text belongs to the statement, so it had to be copied into result before this call.
    // Finalizing a null statement is harmless.
    sqlite3_finalize(s);
  }
  // Runs after a failed open as well, because SQLite normally hands back a handle that still has
  // to be released.
  sqlite3_close(db);
  return result;
}

TEST(SettingsStore, TypedValuesDefaultsAndDeletes) {
  auto store = SettingsStore::OpenInMemory();
  EXPECT_EQ(store->GetInt("missing", 7), 7);
  EXPECT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("missing", "d"), "d");
  EXPECT_FALSE(store->HasKey("missing"));

  store->SetInt("i", -3);
  store->SetFloat("f", 0.1f);
  store->SetString("s", "text");
  EXPECT_EQ(store->GetInt("i"), -3);
  EXPECT_EQ(store->GetFloat("f"), 0.1f);
  EXPECT_EQ(store->GetString("s"), "text");

  // A key holds one type: another type's getter reads it as absent.
  EXPECT_EQ(store->GetFloat("i", 9.0f), 9.0f);
  EXPECT_EQ(store->GetString("i", "none"), "none");
  EXPECT_EQ(store->GetInt("s", 4), 4);
  // Writing a key under another type replaces the old entry, so the integer is gone and its getter
  // falls back to the default.
  store->SetString("i", "now text");
  EXPECT_EQ(store->GetInt("i", 5), 5);
  EXPECT_EQ(store->GetString("i"), "now text");

  store->DeleteKey("i");
  EXPECT_FALSE(store->HasKey("i"));
  // Deleting a key that does not exist is allowed.
  store->DeleteKey("never there");
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("f"));
  EXPECT_FALSE(store->HasKey("s"));
  store->Save();
}

TEST(SettingsStore, SavedValuesComeBackFromTheFileExactly) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  // Keys are outside input: quotes and SQL text must stay plain text.
  const std::vector<std::string> keys = {"LevelIndex",
                                         "it's",
                                         "\"q\"",
                                         "k'); DROP TABLE prefs; --",
                                         "",
                                         "Cup12State",
                                         std::string("nul\0inside", 10)};
  {
    auto store = SettingsStore::Open(path);
    ASSERT_EQ(store->FilePath(), path);
    // Every key gets its own number, from -1 for index 0 to 5999 for index 6, so keys mixed up
    // with one another would show. The last key contains a zero byte and is built with an explicit
    // length of 10, since a plain literal would end at that byte.
    for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) * 1000 - 1);
    store->SetInt("max", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum has no
    // direct int literal.
    store->SetInt("min", -2147483647 - 1);
    // Floats must return bit for bit. One third has no finite decimal form, so rounding to a few
    // digits would show, and 1e-38 lies below the smallest normal float, so flushing small values
    // to zero would show.
    store->SetFloat("third", 1.0f / 3.0f);
    store->SetFloat("tiny", 1e-38f);
    store->SetString("json", "{\"levels\":[{\"lasso\":\"L1\"}]}\n\xc3\xa9");
    store->SetString("gone", "x");
    // Set and deleted before the same save: the file must end up without the key.
    store->DeleteKey("gone");
    store->Save();
  }
  auto store = SettingsStore::Open(path);
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(store->GetInt(keys[i], -99), static_cast<int>(i) * 1000 - 1) << "key #" << i;
  EXPECT_EQ(store->GetInt("max"), 2147483647);
  EXPECT_EQ(store->GetInt("min"), -2147483647 - 1);
  EXPECT_EQ(store->GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(store->GetFloat("tiny"), 1e-38f);
  EXPECT_EQ(store->GetString("json"), "{\"levels\":[{\"lasso\":\"L1\"}]}\n\xc3\xa9");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(IntegrityOf(path), "ok");
}

// The browser build copies the data folder to the page's storage on every flush, so a flush must
// follow each commit that wrote (progress is then kept if the tab closes) and no other call.
int g_flushes = 0;
TEST(SettingsStore, FlushesTheDataFolderAfterEveryCommitThatWrote) {
  test::TempDir dir;
  g_flushes = 0;
  // The handler is process-wide and stays set until it is replaced, so the test clears it at the
  // end; later tests would otherwise keep calling it.
  PersistentData::SetFlushHandler([] { ++g_flushes; });
  {
    auto store = SettingsStore::Open(dir.File("settings.db"));
    store->Save();
    EXPECT_EQ(g_flushes, 0) << "nothing was written";
    store->SetInt("LevelIndex", 1);
    EXPECT_EQ(g_flushes, 0) << "a write is not lasting before it is saved";
    store->Save();
    EXPECT_EQ(g_flushes, 1);
    store->SetInt("LevelIndex", 2);
    store->SetString("s", "x");
    store->Save();
    // Nothing was written since the previous save, so this one must not flush: two writes and two
    // saves add one flush.
    store->Save();
    EXPECT_EQ(g_flushes, 2);
    // Left unsaved so that the commit has to come from the store's destructor at the end of the
    // block.
    store->SetInt("LevelIndex", 3);
  }
  EXPECT_EQ(g_flushes, 3) << "closing commits the unsaved write and flushes it";
  auto memory = SettingsStore::OpenInMemory();
  memory->SetInt("a", 1);
  memory->Save();
  EXPECT_EQ(g_flushes, 3) << "a store in memory has no file to keep";
  PersistentData::SetFlushHandler(nullptr);
}

TEST(SettingsStore, UsesWriteAheadLogAndCreatesItsFolder) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/nested/deeper/settings.db";
  {
    auto store = SettingsStore::Open(path);
    store->SetInt("a", 1);
    store->Save();
  }
  sqlite3* db = nullptr;
  // WAL mode is recorded in the database file itself, so a new connection still reports it after
  // the store has closed.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(SettingsStore, CleanCloseKeepsWritesThatWereNotSaved) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  {
    auto store = SettingsStore::Open(path);
    // No Save follows; the destructor has to commit this write.
    store->SetInt("unsaved", 5);
  }
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("unsaved"), 5);
}

// The child writes and saves in a loop and reports each saved round through a pipe; it is killed
// somewhere in the middle of a round. Every reported round must be there, and nothing half-written.
TEST(SettingsStore, SavedValuesSurviveTheProcessBeingKilled) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  const std::string payload(3000, 'x');  // spans pages, so a torn write would show
  // Kept across rounds because each child carries on from the count it finds in the same file.
  int lastReported = -1;
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child must not fall back into the test runner. It loops until it is killed or leaves
    // through _exit, which skips destructors and so cannot commit the pending write on the way
    // out.
    if (pid == 0) {
      close(fds[0]);
      Log::SetQuiet(true);
      auto store = SettingsStore::Open(path);
      // Continues after the last committed count, or at 0 when there is none yet.
      for (int i = store->GetInt("count", -1) + 1;; ++i) {
        store->SetString("value" + std::to_string(i % 50), std::to_string(i) + ":" + payload);
        // The value and the count go into the same commit, so a count of 120 promises that
        // "value20" holds round 120.
        store->SetInt("count", i);
        store->Save();
        // Left unsaved on purpose: after the kill it must be absent or whole.
        store->SetString("pending", std::to_string(i) + ":" + payload);
        // Reported after Save has returned, so a number the parent reads stands for a finished
        // commit. A write this small to a pipe is not split.
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
      }
    }
    // The parent has to close its copy of the write end, or read would block for ever instead of
    // reporting the end if the child died.
    close(fds[1]);
    // Let the child get a varying way into its loop before killing it mid-write.
    const int wanted = 40 + round * 57;
    int seen = 0, value = -1;
    // Waits for 40, then 97, then 154 reports. A short read means the child is gone, and the check
    // of seen below then fails.
    while (seen < wanted && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
      lastReported = value;
      ++seen;
    }
    // SIGKILL cannot be caught, so no cleanup runs in the child. Waiting for it ensures that it no
    // longer uses the file when the parent opens it.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own";
    ASSERT_EQ(seen, wanted);

    EXPECT_EQ(IntegrityOf(path), "ok");
    LogCapture log;
    auto store = SettingsStore::Open(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    const int count = store->GetInt("count", -1);
    // The count may be ahead of the last report, because the child can save further rounds before
    // the signal reaches it.
    EXPECT_GE(count, lastReported);
    // Keys repeat every 50 rounds, so just the newest 50 can still be checked: with a count of 120
    // these are rounds 71 to 120.
    for (int i = count; i > count - 50 && i >= 0; --i)
      EXPECT_EQ(store->GetString("value" + std::to_string(i % 50)), std::to_string(i) + ":" + payload);
    // The last "pending" write was never saved, so the one before it (committed by the next
    // round's save) is what must be there, whole.
    EXPECT_EQ(store->GetString("pending"), std::to_string(count - 1) + ":" + payload);
    ASSERT_TRUE(AsideFiles(dir.Path()).empty());
  }
}

// One kind of broken settings file. With truncateValidDb set, contents is not used and the test
// builds the file itself.
struct DamagedCase {
  const char* name;
  std::string contents;  // what the file holds before the store opens it
  bool truncateValidDb;  // or: a real database cut in half
};
// Printed by name: gtest would otherwise print the raw bytes, padding and pointers included.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsStoreDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(SettingsStoreDamaged, IsMovedAsideAndPlayStartsFromDefaults) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  const DamagedCase& c = GetParam();
  if (c.truncateValidDb) {
    {
      auto store = SettingsStore::Open(path);
      // About 80,000 bytes of values, so the file spans many pages and cutting it in half removes
      // some that are in use.
      for (int i = 0; i < 400; ++i)
        store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
      store->Save();
    }
    // Fold the journal into the main file, then cut it: pages are missing.
    sqlite3* db = nullptr;
    // The store has to be closed by now, since leaving WAL mode needs the database to itself.
    // Without this step the lost pages might still be found in the journal.
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  } else {
    std::ofstream(path, std::ios::binary) << c.contents;
  }
  const auto before = std::filesystem::file_size(path);

  LogCapture log;
  auto store = SettingsStore::Open(path);
  EXPECT_EQ(store->FilePath(), path);
  // In the truncated case key1 had been saved as a string, so its absence shows that nothing is
  // read from the damaged file.
  EXPECT_EQ(store->GetInt("key1", 42), 42);
  EXPECT_FALSE(store->HasKey("key1"));

  const auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(aside[0]), before) << "the damaged file must be kept as it was";
  bool named = false;
  // The space after the path makes the line name the original file itself; a longer path that
  // merely begins the same way does not match.
  for (const LogLine& l : log.Lines())
    named |= l.level == LogLevel::Error && l.text.find(path + " ") != std::string::npos &&
             l.text.find(aside[0]) != std::string::npos;
  EXPECT_TRUE(named) << "one error line names both paths";

  // The fresh file works and keeps what is saved.
  store->SetInt("LevelIndex", 3);
  store->Save();
  // Closed first so that the reopened store depends on the file alone. That second open must also
  // accept the fresh file, so the count of moved files stays at one.
  store.reset();
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("LevelIndex"), 3);
  EXPECT_EQ(AsideFiles(dir.Path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreDamaged,
    ::testing::Values(DamagedCase{"Garbage", std::string(5000, '\x5a'), false},
                      DamagedCase{"TextFile", "LevelIndex=3\nSettingsSoundOn=1\n", false},
                      DamagedCase{"HeaderThenGarbage",
                                  std::string("SQLite format 3\0", 16) + std::string(8000, '\x01'), false},
                      DamagedCase{"TruncatedDatabase", "", true}),
    [](const auto& p) { return std::string(p.param.name); });

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, not an
// error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another program's database, or a settings table of another layout, is not ours: it is moved
// aside exactly as it was (no journal mode set, no table added) and play starts from defaults.
class SettingsStoreForeign : public ::testing::TestWithParam<const char*> {};

TEST_P(SettingsStoreForeign, IsMovedAsideUntouched) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, GetParam(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Taken after the raw connection has closed. Switching the file to WAL would change bytes in its
  // header, so the later comparison would catch a store that did so before checking the layout.
  const std::string before = Bytes(path);

  LogCapture log;
  auto store = SettingsStore::Open(path);
  EXPECT_TRUE(log.Contains("not a settings store", LogLevel::Error));
  const auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Bytes(aside[0]), before) << "moved aside byte for byte";
  store->SetInt("LevelIndex", 4);
  store->Save();
  store.reset();
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("LevelIndex"), 4);
}

// The last two layouts hold a prefs table with a key and a value plus one extra table or index.
// Finding such a table is therefore not enough for the store to accept a file.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SettingsStoreForeign,
    ::testing::Values("CREATE TABLE prefs (a, b, c); INSERT INTO prefs VALUES (1, 2, 3);",
                      "CREATE TABLE users (name TEXT, mail TEXT); INSERT INTO users VALUES ('a', 'b');",
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                      "CREATE TABLE extra (x);",
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                      "CREATE INDEX byvalue ON prefs (value);"));

TEST(SettingsStore, EmptyFileAndGarbageJournalAreNotTakenSilently) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  { std::ofstream touch(path, std::ios::binary); }
  {
    LogCapture log;
    // SQLite itself takes an empty file as a new database without complaint, so the warning has to
    // come from the store.
    auto store = SettingsStore::Open(path);
    EXPECT_TRUE(log.Contains("is empty (0 bytes)", LogLevel::Warning));
    store->SetInt("kept", 5);
    store->Save();
  }
  // A journal that is not one would be thrown away by the database; it is kept beside it instead.
  const std::string garbage = std::string("\x13garbage") + std::string(4000, 'g');
  // The store above has closed, and SQLite folds the journal into the main file on the last close.
  // That is why "kept" can still be read with this garbage in the journal's place.
  std::ofstream(path + "-wal", std::ios::binary) << garbage;
  LogCapture log;
  auto store = SettingsStore::Open(path);
  EXPECT_TRUE(log.Contains("-wal is not a journal; moved it aside", LogLevel::Error));
  EXPECT_EQ(store->GetInt("kept"), 5);
  bool kept = false;
  // AsideFiles leaves out -wal names, so the folder is searched directly and the file is
  // recognised by its contents.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    kept |= e.path().filename().string().find(".damaged-") != std::string::npos &&
            Bytes(e.path().string()) == garbage;
  EXPECT_TRUE(kept);
  // A real journal is never touched.
  store.reset();
  LogCapture quiet;
  SettingsStore::Open(path);
  EXPECT_EQ(quiet.Count(LogLevel::Warning), 0);
}

TEST(SettingsStore, IntegerBeyondTheIntRangeIsReadAsTheNearestInt) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  // The temporary store commits and closes at the end of this statement, which leaves the prefs
  // table that the raw INSERT needs.
  SettingsStore::Open(path)->SetInt("seed", 1);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // These are 2^40 and its negative, which fit SQLite's 64-bit integers but not an int. Keeping
  // just the low 32 bits would give 0, so clamping can be told from truncation.
  sqlite3_exec(db, "INSERT OR REPLACE INTO prefs VALUES ('big', 1099511627776), ('low', -1099511627776)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  LogCapture log;
  auto store = SettingsStore::Open(path);
  EXPECT_EQ(store->GetInt("big"), INT32_MAX);
  EXPECT_EQ(store->GetInt("low"), INT32_MIN);
  EXPECT_TRUE(log.Contains("\"big\" holds the integer 1099511627776", LogLevel::Warning));
}

TEST(SettingsStore, FileDamagedWhileRunningIsMovedAsideAndNothingIsLost) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  auto store = SettingsStore::Open(path);
  for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'a'));
  store->Save();
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Moves the saved pages into the main file and empties the journal, so that the overwrite
    // below hits data the open store relies on.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Opening for both input and output keeps the existing contents, so the garbage replaces the
    // header and the first pages in place.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string garbage(8192, 'Z');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  LogCapture log;
  // The log is examined after both saves, so the test does not fix which of them notices the
  // damage.
  store->SetInt("after", 1);
  store->Save();
  store->SetInt("after2", 2);
  store->Save();
  EXPECT_TRUE(log.Contains("moved it aside", LogLevel::Error));
  EXPECT_EQ(AsideFiles(dir.Path()).size(), 1u);
  store.reset();

  auto reopened = SettingsStore::Open(path);
  // Both writes made after the damage must last, along with key399, which was saved before it and
  // not set again.
  EXPECT_EQ(reopened->GetInt("after", -1), 1);
  EXPECT_EQ(reopened->GetInt("after2", -1), 2);
  EXPECT_EQ(reopened->GetString("key399"), std::string(200, 'a'))
      << "the cache was written into the fresh file";
  EXPECT_EQ(IntegrityOf(path), "ok");
}

TEST(SettingsStore, SecondDamagedFileIsKeptBesideTheFirst) {
  test::TempDir dir;
  const std::string path = dir.File("settings.db");
  // Both rounds use the same path and may run within one second, so the second moved file needs a
  // name that does not overwrite the first.
  for (int i = 0; i < 2; ++i) {
    std::ofstream(path, std::ios::binary) << "not a database " << i << std::string(600, '#');
    LogCapture log;
    SettingsStore::Open(path);
  }
  EXPECT_EQ(AsideFiles(dir.Path()).size(), 2u);
}

TEST(SettingsStore, UnopenableFileFallsBackToMemory) {
  test::TempDir dir;
  // A folder where the file should be: cannot be opened, and is not ours to move.
  std::filesystem::create_directories(dir.File("settings.db"));
  LogCapture log;
  auto store = SettingsStore::Open(dir.File("settings.db"));
  EXPECT_TRUE(log.Contains("kept in memory", LogLevel::Error));
  store->SetInt("a", 1);
  // Saving must still be possible on the fallback store, and the value stays readable from it
  // afterwards.
  store->Save();
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("settings.db")));
}

TEST(SettingsStore, ProcessWideInstance) {
  // Drops whatever store was installed. The next Instance() call still returns a usable one,
  // without a file path.
  SettingsStore::SetInstance(nullptr);
  SettingsStore::Instance().SetInt("x", 1);
  EXPECT_TRUE(SettingsStore::Instance().FilePath().empty());

  test::TempDir dir;
  SettingsStore::SetInstance(SettingsStore::Open(dir.File("settings.db")));
  EXPECT_FALSE(SettingsStore::Instance().HasKey("x"));
  SettingsStore::Instance().SetInt("y", 2);
  SettingsStore::SetInstance(nullptr);  // closing commits
  EXPECT_FALSE(SettingsStore::Instance().HasKey("y"));
  EXPECT_EQ(SettingsStore::Open(dir.File("settings.db"))->GetInt("y"), 2);
  // Discards the store that the Instance() call above brought back, so later tests start without
  // it.
  SettingsStore::SetInstance(nullptr);
}

}  // namespace
}  // namespace cf
