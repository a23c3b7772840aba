// The audio frame steps. No sound is played yet, so none queues work.
#include "runner/audio/audio_frame.h"

void Audio_ApplyQueued() {}
