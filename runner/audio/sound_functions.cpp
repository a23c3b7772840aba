// InitSoundFunctions: the audio built-ins in their registration order.
#include "runner/audio/sound_functions.h"

#include "runner/audio/recording_builtins.h"
#include "runner/audio/sound_control_builtins.h"

void InitSoundFunctions() {
    SoundControlBuiltins_AddRows();
    RecordingBuiltins_AddRows();
}
