// The count of completed frames: advanced by the frame loop, read by whatever spreads its work
// over frames.
#pragma once

#include <cstdint>

// Completed frames.
extern uint64_t g_FrameCounter;
