#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/ui/HudLayout.h"
#include "game/ui/LevelEndBanner.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/SafeArea.h"
#include "game/ui/UIManager.h"

namespace cf {
void RegisterGameUiTypes() {
  RegisterComponent<LevelEndBanner>("LevelEndBanner");
  RegisterComponent<UIManager>("UIManager");
  RegisterComponent<HudLayout>("HudLayout");
  RegisterComponent<HudPlacement>("HudPlacement");
  RegisterComponent<UISafeAreaPanel>("UISafeAreaPanel");
  RegisterComponent<LocalizedText>("LocalizedText");
  RegisterComponent<LocalizedRichText>("LocalizedRichText");
  RegisterComponent<UISafeAreaNotchCalculator>("UISafeAreaNotchCalculator");
}
}  // namespace cf
