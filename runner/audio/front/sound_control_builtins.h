// The audio built-ins that control voices, query sounds and set the global audio state.
#pragma once

#include "runner/code/builtins/builtin_registry.h"

#include <span>

// The playback and sound rows.
std::span<const BuiltinFunction> SoundControlBuiltins_Rows();
