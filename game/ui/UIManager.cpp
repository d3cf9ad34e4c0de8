#include "game/ui/UIManager.h"

#include "engine/core/Log.h"
#include "engine/templates/Fields.h"
#include "game/services/RateUsPanel.h"
#include "game/ui/LevelEndBanner.h"

namespace cf {

void UIManager::Describe(Fields<UIManager>& f) { f.Field("rateUsPanel", &UIManager::rateUsPanel); }

// The fail panel itself is still to come; the plain banner offers the retry meanwhile.
void UIManager::ShowFailPanel() { LevelEndBanner::Report(LevelEndBanner::Outcome::Fail); }

}  // namespace cf
