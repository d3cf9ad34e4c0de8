#include "game/core/LevelsConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace cf {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& where, const char* expected, const json& v) {
  throw std::runtime_error(where + ": expected " + expected + ", got " + v.dump());
}

// A null stands for a missing key, as a serialiser that writes nulls for empty fields means it.
std::string ReadName(const json& v, const std::string& where) {
  if (v.is_null()) return {};
  if (!v.is_string()) Fail(where, "a string", v);
  return v.get<std::string>();
}

}  // namespace

std::string LevelsConfig::ToJson() const {
  json levelsJson = json::array();
  for (const LevelConfig& l : levels) levelsJson.push_back(json{{"lasso", l.lasso}, {"borders", l.borders}});
  return json{{"levels", levelsJson}}.dump();
}

LevelsConfig LevelsConfig::FromJson(const std::string& text) {
  const json root = json::parse(text);  // throws on malformed text
  if (!root.is_object()) Fail("LevelsConfig", "an object", root);
  LevelsConfig config;
  auto levels = root.find("levels");
  if (levels == root.end() || levels->is_null()) return config;
  if (!levels->is_array()) Fail("levels", "an array", *levels);
  for (std::size_t i = 0; i < levels->size(); ++i) {
    const json& entry = (*levels)[i];
    const std::string where = "levels[" + std::to_string(i) + "]";
    if (!entry.is_object()) Fail(where, "an object", entry);
    LevelConfig level;
    if (auto l = entry.find("lasso"); l != entry.end()) level.lasso = ReadName(*l, where + ".lasso");
    if (auto b = entry.find("borders"); b != entry.end() && !b->is_null()) {
      if (!b->is_array()) Fail(where + ".borders", "an array", *b);
      for (std::size_t k = 0; k < b->size(); ++k)
        level.borders.push_back(ReadName((*b)[k], where + ".borders[" + std::to_string(k) + "]"));
    }
    config.levels.push_back(std::move(level));
  }
  return config;
}

LevelsConfigEntry::LevelsConfigEntry(JsonTextFn getJson)
    : JsonConfigEntry(std::move(getJson), DefaultConfig()) {}

LevelsConfig LevelsConfigEntry::DefaultConfig() {
  LevelsConfig config;
  config.levels.push_back(LevelConfig{"L1", {"B1"}});
  return config;
}

}  // namespace cf
