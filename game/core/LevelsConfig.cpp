#include "game/core/LevelsConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/templates/DataFile.h"

namespace cf {

using nlohmann::json;

void LevelConfig::Describe(Fields<LevelConfig>& f) {
  // Every chunk is built when the level starts: a list of thousands would never finish.
  f.Field("lasso", &LevelConfig::lasso)
      .Field("borders", &LevelConfig::borders)
      .Check<std::vector<std::string>>(
          [](const std::vector<std::string>& b) {
            return b.size() <= LevelsConfig::kMaxBordersPerLevel
                       ? std::string()
                       : "expected at most " + std::to_string(LevelsConfig::kMaxBordersPerLevel) +
                             " border chunks, got " + std::to_string(b.size());
          },
          "at most " + std::to_string(LevelsConfig::kMaxBordersPerLevel) + " chunks");
}

void LevelsConfig::Describe(Fields<LevelsConfig>& f) {
  f.Field("levels", &LevelsConfig::levels);
}

std::string LevelsConfig::ToJson() const {
  json levelsJson = json::array();
  for (const LevelConfig& l : levels) levelsJson.push_back(json{{"lasso", l.lasso}, {"borders", l.borders}});
  return json{{"levels", levelsJson}}.dump();
}

LevelsConfig LevelsConfig::FromJson(const std::string& text) {
  // A null stands for a missing key, as a serialiser that writes nulls for empty fields means it.
  ReadOptions options;
  options.ignoreUnknown = true;
  options.nullIsDefault = true;
  LevelsConfig config;
  std::string error;
  if (!ParseData(text, config, "", error, options)) throw std::runtime_error(error);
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
