// The runner's own implementations of the audio layer's hooks: memory from the memory manager,
// files opened by UTF-8 path, the runner's recursive Mutex and its CThread.
#pragma once

#include "runner/audio/mixer/vval_hooks.h"

const VVAL_AllocatorHooks& Audio_HostAllocatorHooks();
// The sound manager's file hooks: open by UTF-8 path for reading raw bytes, close, read, seek,
// tell.
void Audio_GetFileHooks(VVAL_FileHooks* hooks);
const VVAL_MutexHooks& Audio_HostMutexHooks();
// The thread hooks start-up installs: the runner's CThread ones unless another table was given.
const VVAL_ThreadHooks& Audio_HostThreadHooks();
// Replaces the thread hooks start-up installs, as the clock can be replaced; null puts the
// runner's back.
void Audio_SetHostThreadHooks(const VVAL_ThreadHooks* hooks);
