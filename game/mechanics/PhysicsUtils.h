#pragma once
// Lives in game/core/PhysicsUtils.h now; this name stays for the files that include it here.
#include "game/core/PhysicsUtils.h"
