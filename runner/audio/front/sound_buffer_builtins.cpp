// Buffer sounds, play queues, streams and sync groups: each converts its arguments, calls one
// front-end operation and stores the result.
#include "runner/audio/front/sound_buffer_builtins.h"

#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_buffers.h"
#include "runner/audio/front/sound_play_builtins.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

using Args = RValue*;

// The six arguments go on in script order: buffer, format, rate, offset, length and channels. The
// handle comes back as a sound reference rather than a plain number.
void F_CreateBufferSound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    SoundRefResult(result, Audio_BufferSoundCreate(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1),
                                                   Arg_GetInt32(a, 2), Arg_GetInt32(a, 3),
                                                   Arg_GetInt32(a, 4), Arg_GetInt32(a, 5)));
}

void F_FreeBufferSound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Audio_BufferSoundFree(Arg_GetInt32(a, 0)));
}

// Script supplies format, rate and channels; notify is fixed to true, so a script cannot create a
// queue with it off.
void F_CreatePlayQueue(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    IntResult(result, Audio_CreatePlayQueue(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1),
                                            Arg_GetInt32(a, 2), true));
}

void F_FreePlayQueue(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Audio_FreePlayQueue(Arg_GetInt32(a, 0)));
}

// Takes queue, buffer, offset and length, and stores the front end's return code unchanged.
void F_QueueSound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    IntResult(result, Audio_QueueSound(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1),
                                       Arg_GetInt32(a, 2), Arg_GetInt32(a, 3)));
}

// The stream's handle is stored as a sound reference, in the same form as a buffer sound's.
void F_CreateStream(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    SoundRefResult(result, Audio_CreateStream(Arg_GetString(a, 0)));
}

// The front end's integer code is stored as a real, whereas freeing a buffer sound or a queue
// stores a bool.
void F_DestroyStream(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Audio_DestroyStream(Arg_GetInt32(a, 0)));
}

void F_CreateSyncGroup(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // Loops for positive values only: 1 gives true, while 0 and -1 give false.
    IntResult(result, Audio_CreateSyncGroup(Arg_GetInt32(a, 0) > 0));
}

void F_PlayInSyncGroup(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // Read into a local first so that the index is converted before the sound is validated; C++
    // leaves the order of arguments within one call open.
    const int32_t index = Arg_GetInt32(a, 0);
    IntResult(result, Audio_PlayInSyncGroup(index, SoundArg_Validated(a, 1)));
}

// Wraps a sync-group command as a built-in. The operation is a template argument, so each instance
// is an ordinary function that fits the table. The result is left as the registry set it.
template <void (*Op)(int32_t)>
void SyncCommand(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Op(Arg_GetInt32(a, 0));
}

// The same wrapper for the two state queries, storing the answer as a bool.
template <bool (*Op)(int32_t)>
void SyncBool(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Op(Arg_GetInt32(a, 0)));
}

void F_SyncGroupTrackPos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Audio_SyncGroupGetTrackPos(Arg_GetInt32(a, 0)));
}

// Each row holds the script name, the function and the argument count. The functions do not look
// at the count they are given, so a row must cover the highest index read:
// audio_create_buffer_sound reads indices 0 to 5 and needs 6.
const BuiltinFunction kBufferRows[] = {
    {"audio_create_buffer_sound", F_CreateBufferSound, 6},
    {"audio_free_buffer_sound", F_FreeBufferSound, 1},
    {"audio_create_play_queue", F_CreatePlayQueue, 3},
    {"audio_free_play_queue", F_FreePlayQueue, 1},
    {"audio_queue_sound", F_QueueSound, 4},
};

// Rows built from SyncCommand give no result of their own, while create, play, the queries and the
// stream calls store one. Pairing a name with the wrong template instance still compiles, because
// the instances share one signature.
const BuiltinFunction kSyncAndStreamRows[] = {
    {"audio_create_sync_group", F_CreateSyncGroup, 1},
    {"audio_destroy_sync_group", SyncCommand<Audio_DestroySyncGroup>, 1},
    {"audio_play_in_sync_group", F_PlayInSyncGroup, 4},
    {"audio_start_sync_group", SyncCommand<Audio_StartSyncGroup>, 1},
    {"audio_pause_sync_group", SyncCommand<Audio_PauseSyncGroup>, 1},
    {"audio_resume_sync_group", SyncCommand<Audio_ResumeSyncGroup>, 1},
    {"audio_stop_sync_group", SyncCommand<Audio_StopSyncGroup>, 1},
    {"audio_sync_group_get_track_pos", F_SyncGroupTrackPos, 1},
    {"audio_sync_group_is_playing", SyncBool<Audio_SyncGroupIsPlaying>, 1},
    {"audio_sync_group_is_paused", SyncBool<Audio_SyncGroupIsPaused>, 1},
    {"audio_create_stream", F_CreateStream, 1},
    {"audio_destroy_stream", F_DestroyStream, 1},
};

} // namespace

// The span views a static table, so it stays valid for the whole run, and it takes its length from
// the array when rows are added.
std::span<const BuiltinFunction> SoundBufferBuiltins_BufferRows() {
    return kBufferRows;
}

std::span<const BuiltinFunction> SoundBufferBuiltins_SyncAndStreamRows() {
    return kSyncAndStreamRows;
}
