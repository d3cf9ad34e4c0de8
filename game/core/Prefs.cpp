/*
 * Connects cached game values to the settings store through pairs of load and save functions. The
 * generic templates hold the caching, change detection and events, and the concrete wrappers pick
 * the functions that encode their type. A write goes from SetValue through the save function to
 * the store, then to PrefsBatch::Flush, which saves at once or leaves it to the end of the
 * outermost open batch. The batch depth is one counter shared by all wrappers. The dictionary
 * keeps no cache and asks the store each time.
 */
#include "game/core/Prefs.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"

namespace cf {

// ---- generic bases ----

template <class T>
PersistentValue<T>::PersistentValue(std::string key, T defaultValue, LoadFn load, SaveFn save)
    : Key(std::move(key)),
      DefaultValue(std::move(defaultValue)),
      _getValue(std::move(load)),
      _setValue(std::move(save)),
      _currentValue(DefaultValue) {
  // Loads through _getValue with DefaultValue, so both must be initialised before this point.
  RefreshValue();
}

template <class T>
const T& PersistentValue<T>::RefreshValue() {
  // Replaces the cache without raising OnChange, so listeners do not hear of a value picked up by
  // a reload.
  _currentValue = _getValue(Key, DefaultValue);
  return _currentValue;
}

template <class T>
bool PersistentValue<T>::SetValue(const T& value) {
  // Every write flushes to disk, so only real changes reach the store.
  if (value == _currentValue) return true;
  // The store is written first, then the cache, and listeners are told last, so a handler calling
  // GetValue already sees the new value.
  _setValue(Key, value);
  _currentValue = value;
  OnChange.Raise(value);
  return true;
}

template <class T>
void PersistentValue<T>::Delete() {
  SettingsStore::Instance().DeleteKey(Key);
  PrefsBatch::Flush();
}

// A negative size becomes 0, giving an empty array on which every index is refused.
template <class T>
PersistentArray<T>::PersistentArray(std::string key, int size, T defaultValue, LoadFn load, SaveFn save)
    : Key(std::move(key)),
      Size(size < 0 ? 0 : size),
      DefaultValue(std::move(defaultValue)),
      _getElement(std::move(load)),
      _setElement(std::move(save)) {
  RefreshValues();
}

template <class T>
void PersistentArray<T>::RefreshValues() {
  // Fills a separate vector and moves it in at the end, so a load that throws part-way leaves the
  // old cache whole.
  std::vector<T> values;
  values.reserve(static_cast<std::size_t>(Size));
  for (int i = 0; i < Size; ++i) values.push_back(_getElement(Key, i, DefaultValue));
  _currentValues = std::move(values);
}

template <class T>
void PersistentArray<T>::CheckIndex(int index) const {
  if (index < 0 || index >= Size)
    throw std::out_of_range(fmt::format("index {} is outside the {} elements of \"{}\"", index, Size, Key));
}

// Returns a copy, since T is bool here and std::vector<bool> packs its elements and has no plain
// bool reference to give.
template <class T>
T PersistentArray<T>::GetValueAt(int index) const {
  CheckIndex(index);
  return _currentValues[static_cast<std::size_t>(index)];
}

template <class T>
bool PersistentArray<T>::SetValueAt(int index, const T& value) {
  CheckIndex(index);
  if (_currentValues[static_cast<std::size_t>(index)] == value) return true;
  _setElement(Key, index, value);
  _currentValues[static_cast<std::size_t>(index)] = value;
  OnChange.Raise(index, value);
  return true;
}

// Goes through SetValueAt, so elements already at the default are neither written nor announced.
// Each changed one flushes on its own unless the caller holds a PrefsBatch.
template <class T>
void PersistentArray<T>::ResetValues() {
  for (int i = 0; i < Size; ++i) SetValueAt(i, DefaultValue);
}

template <class K, class V>
PersistentDictionary<K, V>::PersistentDictionary(std::string name, HasFn has, LoadFn load, SaveFn save)
    : Name(std::move(name)),
      _hasValue(std::move(has)),
      _getValue(std::move(load)),
      _setValue(std::move(save)) {}

template <class K, class V>
bool PersistentDictionary<K, V>::SetValue(const K& key, const V& value) {
  // An absent entry reads 0 in the int-int dictionary, so comparing values alone would drop a
  // first write of 0. Asking HasValue first lets that write create the key.
  if (HasValue(key) && GetValue(key) == value) return true;
  _setValue(Name, key, value);
  OnChange.Raise(key, value);
  return true;
}

// The template bodies live in this file, so other files can link only against the types listed
// here. A new type needs a line here and a matching extern line in the header.
template class PersistentValue<bool>;
template class PersistentValue<int>;
template class PersistentValue<float>;
template class PersistentValue<std::string>;
template class PersistentValue<DateTime>;
template class PersistentArray<bool>;
template class PersistentDictionary<int, int>;

// ---- batches ----

namespace {
int gBatchDepth = 0;
}  // namespace

PrefsBatch::PrefsBatch() {
  ++gBatchDepth;
}

PrefsBatch::~PrefsBatch() {
  // Two nested batches take the depth from 2 to 1 without saving, then from 1 to 0 with one save
  // for both.
  if (--gBatchDepth == 0) SettingsStore::Instance().Save();
}

void PrefsBatch::Flush() {
  if (gBatchDepth == 0) SettingsStore::Instance().Save();
}

bool PrefsBatch::IsOpen() {
  return gBatchDepth > 0;
}

// ---- store encodings ----

namespace {

SettingsStore& Store() {
  return SettingsStore::Instance();
}

// No separator goes between the parts, so prefixes must not differ only by trailing digits:
// "Stars" with 12 and "Stars1" with 2 both give "Stars12".
std::string IndexedKey(const std::string& prefix, int index) {
  return prefix + std::to_string(index);
}

bool LoadBool(const std::string& key, const bool& def) {
  return Store().GetInt(key, def ? 1 : 0) != 0;
}
void SaveBool(const std::string& key, const bool& value) {
  Store().SetInt(key, value ? 1 : 0);
  PrefsBatch::Flush();
}
int LoadInt(const std::string& key, const int& def) {
  return Store().GetInt(key, def);
}
void SaveInt(const std::string& key, const int& value) {
  Store().SetInt(key, value);
  PrefsBatch::Flush();
}
float LoadFloat(const std::string& key, const float& def) {
  return Store().GetFloat(key, def);
}
void SaveFloat(const std::string& key, const float& value) {
  Store().SetFloat(key, value);
  PrefsBatch::Flush();
}
std::string LoadString(const std::string& key, const std::string& def) {
  return Store().GetString(key, def);
}
void SaveString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
  PrefsBatch::Flush();
}

std::string EncodeDateTime(const DateTime& t) {
  return std::to_string(t.ToUnixSeconds());
}

// Strict: optional minus sign, then decimal digits only, within 64 bits.
bool ParseInt64(const std::string& text, long long& out) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  // strtoll alone would accept leading spaces and a plus sign, so the characters are checked
  // first.
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  // strtoll signals overflow through errno and does not clear it on success, so a leftover value
  // must be wiped before the call.
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size();
}

DateTime LoadDateTime(const std::string& key, const DateTime& def) {
  const std::string encodedDefault = EncodeDateTime(def);
  const std::string text = Store().GetString(key, encodedDefault);
  long long seconds = 0;
  if (!ParseInt64(text, seconds)) {
    // A damaged save must not stop the game: say what was wrong and play on with the default.
    Log::Error("Stored date-time is not a decimal integer | Key: " + key + " | Value: " + text);
    // A text beyond 64 bits leaves strtoll's clamped limit in seconds, so the default is parsed
    // over it.
    ParseInt64(encodedDefault, seconds);
  }
  return DateTime::FromUnixSeconds(seconds);
}
void SaveDateTime(const std::string& key, const DateTime& value) {
  Store().SetString(key, EncodeDateTime(value));
  PrefsBatch::Flush();
}

}  // namespace

PrefsBoolValue::PrefsBoolValue(std::string key, bool defaultValue)
    : PersistentValue<bool>(std::move(key), defaultValue, LoadBool, SaveBool) {}

PrefsIntValue::PrefsIntValue(std::string key, int defaultValue)
    : PersistentValue<int>(std::move(key), defaultValue, LoadInt, SaveInt) {}

PrefsNonNegativeIntValue::PrefsNonNegativeIntValue(std::string key, int defaultValue)
    : PersistentValue<int>(std::move(key), defaultValue, LoadInt, SaveInt) {}

bool PrefsNonNegativeIntValue::SetValue(const int& value) {
  if (value < 0) {
    Log::Error("Attempt to set negative value | Key: " + Key + " | Value: " + std::to_string(value));
    return false;
  }
  return PersistentValue<int>::SetValue(value);
}

// Adding 100 to 2147483600 gives 2147483700, which is refused here. Adding -8 to 5 gives -3, which
// is passed on and refused by SetValue.
bool PrefsNonNegativeIntValue::AddValue(int delta) {
  // In 64 bits, so a huge delta cannot wrap around into a "valid" value.
  const long long sum = static_cast<long long>(GetValue()) + delta;
  if (sum > 2147483647LL) {
    Log::Error("Attempt to set a value above the integer range | Key: " + Key +
               " | Value: " + std::to_string(sum));
    return false;
  }
  return SetValue(static_cast<int>(sum));
}

PrefsFloatValue::PrefsFloatValue(std::string key, float defaultValue)
    : PersistentValue<float>(std::move(key), defaultValue, LoadFloat, SaveFloat) {}

PrefsNonNegativeFloatValue::PrefsNonNegativeFloatValue(std::string key, float defaultValue)
    : PrefsFloatValue(std::move(key), defaultValue) {}

bool PrefsNonNegativeFloatValue::SetValue(const float& value) {
  if (value < 0.0f) {
    Log::Error(fmt::format("Attempt to set negative value | Key: {} | Value: {}", Key, value));
    return false;
  }
  return PrefsFloatValue::SetValue(value);
}

PrefsStringValue::PrefsStringValue(std::string key, std::string defaultValue)
    : PersistentValue<std::string>(std::move(key), std::move(defaultValue), LoadString, SaveString) {}

PrefsDatetimeValue::PrefsDatetimeValue(std::string key, DateTime defaultValue)
    : PersistentValue<DateTime>(std::move(key), defaultValue, LoadDateTime, SaveDateTime) {}

PrefsBoolArray::PrefsBoolArray(std::string key, int size, bool defaultValue)
    : PersistentArray<bool>(
          std::move(key), size, defaultValue,
          [](const std::string& k, int i, const bool& def) { return LoadBool(IndexedKey(k, i), def); },
          [](const std::string& k, int i, const bool& v) { SaveBool(IndexedKey(k, i), v); }) {}

// SaveInt does the flush, so entries follow the same batch rule as single values.
PrefsIntIntDictionary::PrefsIntIntDictionary(std::string name)
    : PersistentDictionary<int, int>(
          std::move(name),
          [](const std::string& n, const int& k) { return Store().HasKey(IndexedKey(n, k)); },
          [](const std::string& n, const int& k) { return Store().GetInt(IndexedKey(n, k), 0); },
          [](const std::string& n, const int& k, const int& v) { SaveInt(IndexedKey(n, k), v); }) {}

}  // namespace cf
