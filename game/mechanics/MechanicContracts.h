#pragma once
// Lives in game/core/MechanicContracts.h now; this name stays for the files that include it here.
#include "game/core/MechanicContracts.h"
