// The bus, effect, channel-count and audio debug built-ins.
#pragma once

#include "runner/code/builtins/builtin_registry.h"

#include <span>

std::span<const BuiltinFunction> SoundBusBuiltins_Rows();
