#include "game/lasso/LassoChanger.h"

#include "engine/core/Log.h"
#include "engine/templates/Fields.h"

namespace cf {

void LassoChanger::Describe(Fields<LassoChanger>& f) { f.Field("lassoDrawObject", &LassoChanger::lassoDrawObject); }

void LassoChanger::Init(SessionData& session, LassoPhaseListener& listener) {
  _sessionData = &session;
  _lassoPhaseListener = &listener;
}

ILassoGameController* LassoChanger::CreateLassoGameController() {
  Log::Warning("LassoChanger: the lasso is not built yet; this run has no lasso controller");
  return nullptr;
}

}  // namespace cf
