// InitSoundFunctions: the audio built-ins in their registration order.
#include "runner/audio/sound_functions.h"

#include "runner/audio/recording_builtins.h"
#include "runner/audio/sound_buffer_builtins.h"
#include "runner/audio/sound_control_builtins.h"
#include "runner/audio/sound_world_builtins.h"

// Runs the row adders in registration order, with the world rows split around the control rows and
// the buffer rows split around the recording rows.
void InitSoundFunctions() {
    SoundWorldBuiltins_AddListenerAndEmitterRows();
    SoundControlBuiltins_AddRows();
    SoundWorldBuiltins_AddGroupRows();
    SoundBufferBuiltins_AddBufferRows();
    RecordingBuiltins_AddRows();
    SoundBufferBuiltins_AddSyncAndStreamRows();
}
