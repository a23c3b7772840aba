// The count of completed frames.
#include "runner/core/threads/frame_counter.h"

uint64_t g_FrameCounter = 0;
