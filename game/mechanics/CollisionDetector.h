#pragma once
// Lives in game/core/CollisionDetector.h now; this name stays for the files that include it here.
#include "game/core/CollisionDetector.h"
