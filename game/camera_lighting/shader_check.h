// Whether a shader of the game data compiled on this machine's GL. A shader that did not is
// reported once, with the device's log, and its callers draw on without it.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

bool ShaderCheck_Usable(VVObjectBase* self, const CValue& shader);
