#pragma once
// Lives in game/core/ILassoGameController.h now; this name stays for the files that include it here.
#include "game/core/ILassoGameController.h"
