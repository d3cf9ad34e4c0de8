#pragma once
// The key-value settings store: a persistent map from string keys to integers, floats or
// strings, kept in one SQLite database file in the persistent data folder (or in memory for
// tests). Reads are served from an in-memory cache; writes go to the database at once and are
// committed by Save().
//
// Durability: a value that was saved survives the process being killed at any instant; a value
// that was written but not saved is either fully there or absent after a crash, never half-written.
// A database file that is damaged or not a database is moved aside (never deleted) with a logged
// error naming both paths, and the store starts empty.
#include <cstdint>
#include <memory>
#include <string>

namespace cf {

class SettingsStore {
 public:
  // Opens (creating if needed) the database at `path`. Never throws; on a damaged file see above.
  static std::unique_ptr<SettingsStore> Open(const std::string& path);
  static std::unique_ptr<SettingsStore> OpenInMemory();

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
  // Commits every write since the last Save.
  virtual void Save() = 0;

  // The process-wide store the game uses. Until SetInstance is called it is an in-memory store.
  static SettingsStore& Instance();
  static void SetInstance(std::unique_ptr<SettingsStore> store);
};

}  // namespace cf
