// The buffer-sound, play-queue, stream and sync-group built-ins.
#pragma once

#include "runner/code/builtins/builtin_registry.h"

#include <span>

std::span<const BuiltinFunction> SoundBufferBuiltins_BufferRows();
std::span<const BuiltinFunction> SoundBufferBuiltins_SyncAndStreamRows();
