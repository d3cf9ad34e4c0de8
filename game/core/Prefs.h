#pragma once
// Typed wrappers that bind one key (or one key prefix) of the settings store to a value.
//
// A wrapper reads the store once when it is built and serves every later read from its cache, so
// per-frame queries cost nothing. Every real change is written through and flushed to disk at once;
// writing the cached value again touches nothing and raises nothing. Encodings in the store:
//   bool     integer 1 or 0 (any non-zero integer reads as true)
//   int      integer            float   float            string  string
//   DateTime decimal string of whole seconds since 1970-01-01T00:00:00Z
//   arrays   one key per element: the key followed by the decimal index ("UnlockedBalls3")
//   int-int dictionary: one key per entry, the name followed by the decimal entry key ("LevelStars12")
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "game/core/DateTime.h"

namespace cf {

// Holds back the flush of every wrapper write made while it lives, so that they reach the disk in
// one commit when the outermost batch ends: a change that spans several keys (coins credited and a
// key spent, a skin granted and its price paid) is either wholly saved or not at all, even when
// the game is killed between the writes. Reads see every write at once, as without a batch.
// Batches nest; main thread only.
class PrefsBatch {
 public:
  PrefsBatch();
  ~PrefsBatch();
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;

  // Commits the store's writes unless a batch is open (then its end commits them).
  static void Flush();
  static bool IsOpen();
};

template <class T>
class PersistentValue {
 public:
  using LoadFn = std::function<T(const std::string& key, const T& defaultValue)>;
  using SaveFn = std::function<void(const std::string& key, const T& value)>;

  // Loads the stored value at once.
  PersistentValue(std::string key, T defaultValue, LoadFn load, SaveFn save);
  virtual ~PersistentValue() = default;
  PersistentValue(const PersistentValue&) = delete;
  PersistentValue& operator=(const PersistentValue&) = delete;

  // Reloads from the store into the cache.
  const T& RefreshValue();
  const T& GetValue() const { return _currentValue; }
  // True when the value is (now) the one asked for; false when a subclass refused it.
  virtual bool SetValue(const T& value);
  // Removes the key from the store; the cache keeps its value.
  void Delete();

  const std::string Key;
  const T DefaultValue;
  Event<T> OnChange;

 private:
  LoadFn _getValue;
  SaveFn _setValue;
  T _currentValue;
};

template <class T>
class PersistentArray {
 public:
  using LoadFn = std::function<T(const std::string& key, int index, const T& defaultValue)>;
  using SaveFn = std::function<void(const std::string& key, int index, const T& value)>;

  PersistentArray(std::string key, int size, T defaultValue, LoadFn load, SaveFn save);
  virtual ~PersistentArray() = default;
  PersistentArray(const PersistentArray&) = delete;
  PersistentArray& operator=(const PersistentArray&) = delete;

  void RefreshValues();
  // Both throw std::out_of_range for an index outside [0, Size).
  T GetValueAt(int index) const;
  bool SetValueAt(int index, const T& value);
  void ResetValues();
  int GetSize() const { return Size; }

  const std::string Key;
  const int Size;
  const T DefaultValue;
  Event<int, T> OnChange;

 private:
  void CheckIndex(int index) const;
  LoadFn _getElement;
  SaveFn _setElement;
  std::vector<T> _currentValues;
};

// A sparse map kept one entry per key, read straight from the store (no cache).
template <class K, class V>
class PersistentDictionary {
 public:
  using HasFn = std::function<bool(const std::string& name, const K& key)>;
  using LoadFn = std::function<V(const std::string& name, const K& key)>;
  using SaveFn = std::function<void(const std::string& name, const K& key, const V& value)>;

  PersistentDictionary(std::string name, HasFn has, LoadFn load, SaveFn save);
  virtual ~PersistentDictionary() = default;
  PersistentDictionary(const PersistentDictionary&) = delete;
  PersistentDictionary& operator=(const PersistentDictionary&) = delete;

  bool HasValue(const K& key) const { return _hasValue(Name, key); }
  V GetValue(const K& key) const { return _getValue(Name, key); }
  bool SetValue(const K& key, const V& value);

  const std::string Name;
  Event<K, V> OnChange;

 private:
  HasFn _hasValue;
  LoadFn _getValue;
  SaveFn _setValue;
};

extern template class PersistentValue<bool>;
extern template class PersistentValue<int>;
extern template class PersistentValue<float>;
extern template class PersistentValue<std::string>;
extern template class PersistentValue<DateTime>;
extern template class PersistentArray<bool>;
extern template class PersistentDictionary<int, int>;

// ---- the concrete wrappers over the game's settings store ----

class PrefsBoolValue : public PersistentValue<bool> {
 public:
  PrefsBoolValue(std::string key, bool defaultValue);
};

class PrefsIntValue : public PersistentValue<int> {
 public:
  PrefsIntValue(std::string key, int defaultValue);
};

// Progress counters that can never go below zero (coins, keys, level index).
class PrefsNonNegativeIntValue : public PersistentValue<int> {
 public:
  PrefsNonNegativeIntValue(std::string key, int defaultValue);
  // A negative value is refused: logged, false returned, store and cache unchanged.
  bool SetValue(const int& value) override;
  // A change that would end below zero is refused as a whole.
  bool AddValue(int delta);
};

class PrefsFloatValue : public PersistentValue<float> {
 public:
  PrefsFloatValue(std::string key, float defaultValue);
};

class PrefsNonNegativeFloatValue : public PrefsFloatValue {
 public:
  PrefsNonNegativeFloatValue(std::string key, float defaultValue);
  bool SetValue(const float& value) override;
};

class PrefsStringValue : public PersistentValue<std::string> {
 public:
  PrefsStringValue(std::string key, std::string defaultValue);
};

class PrefsDatetimeValue : public PersistentValue<DateTime> {
 public:
  // Loading returns a universal time; sub-second parts are not kept.
  PrefsDatetimeValue(std::string key, DateTime defaultValue);
};

class PrefsBoolArray : public PersistentArray<bool> {
 public:
  PrefsBoolArray(std::string key, int size, bool defaultValue);
};

// Absent entries read 0.
class PrefsIntIntDictionary : public PersistentDictionary<int, int> {
 public:
  explicit PrefsIntIntDictionary(std::string name);
};

}  // namespace cf
