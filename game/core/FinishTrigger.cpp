#include "game/core/FinishTrigger.h"

namespace cf {

void FinishTrigger::Init(SessionData& session) { _session = &session; }

}  // namespace cf
