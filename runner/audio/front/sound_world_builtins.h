// The listener, emitter and audio-group built-ins.
#pragma once

#include "runner/code/builtins/builtin_registry.h"

#include <span>

std::span<const BuiltinFunction> SoundWorldBuiltins_ListenerAndEmitterRows();
std::span<const BuiltinFunction> SoundWorldBuiltins_GroupRows();
