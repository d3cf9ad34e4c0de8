#include "game/balls/InactiveBallsGroup.h"

#include "engine/templates/Fields.h"
#include "game/balls/SmallBall.h"

namespace cf {

void InactiveBallsGroup::Describe(Fields<InactiveBallsGroup>& f) { f.Field("balls", &InactiveBallsGroup::balls); }

}  // namespace cf
