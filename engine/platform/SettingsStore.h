#pragma once
// The key-value settings store: a persistent map from string keys to integers, floats or
// strings, kept in one SQLite database file in the persistent data folder (or in memory for
// tests). Reads are served from an in-memory cache; writes go to the database at once and are
// committed by Save().
//
// Durability: a value that was saved survives the process being killed at any instant; a value
// that was written but not saved is either fully there or absent after a crash, never half-written.
// A database file that is damaged, not a database, or another program's database (any table but
// ours, or ours with other columns) is moved aside untouched (never deleted, nothing written to it
// first) with a logged error naming both paths, and the store starts empty. An empty file and a
// write-ahead journal that is not one are logged too; such a journal is moved aside before the
// database could drop it. An integer beyond the int range is read as the nearest int (logged).
//
// Each key holds one type: reading a key with another type's getter gives the default, as if the
// key were absent. Keys are bound as SQL parameters, so any text is a valid key.
//
// Writes that fail (disk full, file gone bad while running) are logged; the cache keeps the value,
// so play goes on, and the next Save writes the whole cache again once the database works.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace cf {

// How hard each Save() pushes the commit towards the disk.
//   Normal: the commit reaches the operating system; it survives the process being killed at any
//           instant (the game's choice: about 0.02 ms per saved write on a desktop).
//   Full:   also waits for the device (fsync) on every commit, so it survives power loss too, at
//           ten times the cost here and far more on phone flash.
enum class SettingsSync { Normal = 0, Full = 1 };

class SettingsStore {
 public:
  // The database file's name inside the persistent data folder.
  static constexpr const char* kFileName = "settings.db";

  // Opens (creating if needed, with its folder) the database at `path`. Never throws; on a damaged
  // file see above. When even a fresh file cannot be created, the store lives in memory for the
  // run (logged).
  static std::unique_ptr<SettingsStore> Open(const std::string& path,
                                             SettingsSync sync = SettingsSync::Normal);
  static std::unique_ptr<SettingsStore> OpenInMemory();
  // Open(PersistentData folder / kFileName).
  static std::unique_ptr<SettingsStore> OpenDefault();

  // Commits writes that were not saved yet (a clean shutdown keeps them).
  virtual ~SettingsStore() = default;

  virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Commits every write since the last Save. Cheap when nothing was written.
  virtual void Save() = 0;

  // The database file, or empty for a store that lives in memory.
  virtual const std::string& FilePath() const = 0;

  // The process-wide store the game uses. Until SetInstance is called it is an in-memory store.
  static SettingsStore& Instance();
  // Replaces the process-wide store (the old one is closed, committing what it held); null goes
  // back to a fresh in-memory store on the next Instance().
  static void SetInstance(std::unique_ptr<SettingsStore> store);
};

}  // namespace cf
