#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/ui/HudLayout.h"
#include "game/ui/LevelEndBanner.h"
#include "game/ui/UIManager.h"

namespace cf {
void RegisterGameUiTypes() {
  RegisterComponent<LevelEndBanner>("LevelEndBanner");
  RegisterComponent<UIManager>("UIManager");
  RegisterComponent<HudLayout>("HudLayout");
  RegisterComponent<HudPlacement>("HudPlacement");
}
}  // namespace cf
