/*
 * Stores star counts through a prefs dictionary and clamps them on both writing and reading, so
 * callers see 0 to MaxStars whatever the save holds.
 */
#include "game/core/LevelStarsData.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace cf {

LevelStarsData::LevelStarsData(std::string prefsKey) : _levelStars(std::move(prefsKey)) {}

bool LevelStarsData::HasLevelStars(int levelIndex) const {
  return _levelStars.HasValue(levelIndex);
}

int LevelStarsData::GetLevelStars(int levelIndex) const {
  const int stored = _levelStars.GetValue(levelIndex);
  if (stored >= 0 && stored <= MaxStars) return stored;
  // A stored 7 is returned as 3 and a stored -2 as 0; the entry itself is not rewritten.
  const int read = std::clamp(stored, 0, MaxStars);
  Log::Error(fmt::format("Stored {}{} is {}, not a star count; read as {}", _levelStars.Name, levelIndex,
                         stored, read));
  return read;
}

void LevelStarsData::SetLevelStars(int levelIndex, int stars) {
  _levelStars.SetValue(levelIndex, std::clamp(stars, 0, MaxStars));
}

}  // namespace cf
