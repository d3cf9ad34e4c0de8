#pragma once
// Places the chest key of a level. Levels carry key placeholders (LevelChestKey objects); all of
// them are switched off, and when the level is due a key (ChestRoomUtil::ShouldAddKeyToLevel)
// exactly one is switched on, picked by the level's own seeded generator (seed: level index x 5),
// so a level always shows its key at the same place. A level without placeholders shows none.
namespace cf {

class ChunkedLevel;

class ChestKeyLevelPostProcessor {
 public:
  static void Process(ChunkedLevel* level, int levelIndex);
};

}  // namespace cf
