// The audio and video frame steps. No sound or video is played yet, so neither queues work.
#include "runner/audio/audio_frame.h"

void Audio_ApplyQueued() {}

void Video_Update() {}
