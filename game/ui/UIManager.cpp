#include "game/ui/UIManager.h"

#include "engine/core/Log.h"
#include "engine/templates/Fields.h"
#include "game/services/RateUsPanel.h"

namespace cf {

void UIManager::Describe(Fields<UIManager>& f) { f.Field("rateUsPanel", &UIManager::rateUsPanel); }

void UIManager::ShowFailPanel() { Log::Warning("UIManager: the fail panel is not built yet"); }

}  // namespace cf
