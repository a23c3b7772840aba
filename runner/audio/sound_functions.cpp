// InitSoundFunctions: the audio built-ins in their registration order.
#include "runner/audio/sound_functions.h"

#include "runner/audio/recording_builtins.h"

void InitSoundFunctions() {
    RecordingBuiltins_AddRows();
}
