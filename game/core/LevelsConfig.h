#pragma once
// The level list of the remote settings: for each level index, the names of its chunk templates.
// JSON form: {"levels": [{"lasso": "L1", "borders": ["B1", "B2"]}, ...]}.
#include <string>
#include <vector>

#include "game/core/JsonConfigEntry.h"

namespace cf {

template <class T>
class Fields;

struct LevelConfig {
  std::string lasso;                 // lasso chunk template name; empty for none
  std::vector<std::string> borders;  // border chunk template names, top to bottom

  static void Describe(Fields<LevelConfig>& f);
};

struct LevelsConfig {
  // The most border chunks one level may stack.
  static constexpr std::size_t kMaxBordersPerLevel = 32;

  std::vector<LevelConfig> levels;  // index = level index

  static void Describe(Fields<LevelsConfig>& f);
  static const char* JsonTypeName() { return "LevelsConfig"; }
  std::string ToJson() const;
  // Throws std::exception on malformed JSON or a value of the wrong type, the message naming the
  // place ("levels[2].borders[0]: expected a string, got a number 3"). Missing keys and nulls stay
  // empty; unknown keys are skipped (lists written for a newer game).
  static LevelsConfig FromJson(const std::string& text);
};

// The level list entry of the remote settings; its default is one level, lasso "L1" with border "B1".
class LevelsConfigEntry : public JsonConfigEntry<LevelsConfig> {
 public:
  explicit LevelsConfigEntry(JsonTextFn getJson);
  static LevelsConfig DefaultConfig();
};

}  // namespace cf
