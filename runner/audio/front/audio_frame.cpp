// The audio frame steps. No sound is played yet, so none queues work.
#include "runner/audio/front/audio_frame.h"

void Audio_ApplyQueued() {}
