#include "game/balls/BigInactiveBall.h"

#include "engine/templates/Fields.h"

namespace cf {

void BigInactiveBall::Describe(Fields<BigInactiveBall>& f) { f.Field("ballsAmount", &BigInactiveBall::ballsAmount); }

}  // namespace cf
