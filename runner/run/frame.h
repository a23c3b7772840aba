// The frame: the frame delta and the drawn-frame counter.
#pragma once

#include <cstdint>

// Microseconds between the starts of the last two frame bodies.
extern int64_t Run_FrameDelta;
// Frames whose draw part ran; also the cursor sprite's frame.
extern int32_t Run_DrawnFrames;
