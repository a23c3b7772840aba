// Walking the live instances of an object and of its descendants, in the order instance_find
// gives them.
#pragma once

#include <cstdint>
#include <functional>

#include "game/link/game_value.h"

class VVObjectBase;

// Calls visit with each instance; stops early when visit returns false.
void UiInstances_Each(VVObjectBase* self, int32_t object,
                      const std::function<bool(const CValue& instance)>& visit);
