#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/balls/BallsManager.h"
#include "game/core/GameData.h"
#include "game/meta/BallsData.h"
#include "game/meta/LevelChestKey.h"
#include "game/meta/StarManager.h"

namespace cf {
void RegisterMetaTypes() {
  RegisterComponent<StarManager>("StarManager");
  RegisterComponent<LevelChestKey>("LevelChestKey");
  // Balls wear the player's selected skins once the progress exists (the loader makes it); before
  // that, and in tools without progress, the default skins.
  BallsManager::SetSelectedBallStylesSource([]() -> std::vector<const SmallBallStyle*> {
    if (!GameData::HasInst()) return {};
    return BallsData::Inst().GetSelectedBallStyles();
  });
  BallsData::InstallPrizeSkins();
}
}  // namespace cf
