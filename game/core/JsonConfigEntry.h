#pragma once
// A typed value read from a JSON text of the remote settings, with a safe default.
//
// T provides `static const char* JsonTypeName()`, `std::string ToJson() const` and
// `static T FromJson(const std::string& text)`, which throws on malformed text or wrong types and
// leaves T's own defaults for keys that are missing.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace cf {

template <class T>
class JsonConfigEntry {
 public:
  // The text function returns no value when the setting does not exist.
  using JsonTextFn = std::function<std::optional<std::string>()>;

  // Keeps a private copy of the default (written out and read back), so that later changes to the
  // caller's object cannot leak into it.
  JsonConfigEntry(JsonTextFn getJson, const T& defaultValue)
      : _defaultValue(T::FromJson(defaultValue.ToJson())), _getJson(std::move(getJson)) {}
  virtual ~JsonConfigEntry() = default;

  virtual T GetValue() const {
    std::optional<std::string> text = _getJson ? _getJson() : std::nullopt;
    if (!text) return _defaultValue;
    try {
      return T::FromJson(*text);
    } catch (const std::exception&) {
      std::optional<std::string> again = _getJson();
      Log::Error(std::string("Unable to parse JSON for ") + T::JsonTypeName() +
                 "! json: " + again.value_or(""));
      return _defaultValue;
    }
  }

 private:
  T _defaultValue;
  JsonTextFn _getJson;
};

}  // namespace cf
