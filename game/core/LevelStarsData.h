#pragma once
// The best star count reached on each level: one stored entry per completed level, under the
// name followed by the decimal level index ("LevelStars12" for level index 12). A level never
// completed has no entry.
#include <string>

#include "game/core/Prefs.h"

namespace cf {

class LevelStarsData {
 public:
  static constexpr int MaxStars = 3;

  explicit LevelStarsData(std::string prefsKey);
  LevelStarsData(const LevelStarsData&) = delete;
  LevelStarsData& operator=(const LevelStarsData&) = delete;

  bool HasLevelStars(int levelIndex) const;
  // 0 to MaxStars. A stored count outside that range (a damaged save) is logged and read as the
  // nearest count in it, so a record can never pay more coins than there are stars.
  int GetLevelStars(int levelIndex) const;
  // `stars` is kept within 0 to MaxStars.
  void SetLevelStars(int levelIndex, int stars);

 private:
  PrefsIntIntDictionary _levelStars;
};

}  // namespace cf
