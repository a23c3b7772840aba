// The frame benchmark's reading of the runner's profiler: totals since profiling began of the
// frame's stages and of the sprite and text drawing, taken at two moments and subtracted.
#pragma once

#include <cstdint>

#include "tests/bench/frame_bench_builtins.h"

struct FrameProfile {
    int64_t frames = 0;
    // Microseconds of the main thread.
    double body = 0;    // the frame body: the update pass and the draw pass
    double draw = 0;    // the draw pass, inside the body
    double begin = 0;   // the graphics frame's begin
    double present = 0; // the graphics frame's end: the last batch and the present
    double wait = 0;    // the frame pacing's wait
    // Drawing under the markers of the sprite built-ins and the runner's sprite markers, and
    // under those of the text built-ins; a marker inside another of them is not counted again.
    double sprites = 0;
    double text = 0;
    uint64_t spriteCalls = 0;
    uint64_t textCalls = 0;
};

// Starts the profiler from empty, without a dump file; it records from the next frame on.
void FrameProfile_Start();
// The totals so far; builtins are the marker ids of the wrapped drawing built-ins.
FrameProfile FrameProfile_Take(const DrawBuiltinIds& builtins);
// later minus earlier.
FrameProfile FrameProfile_Between(const FrameProfile& earlier, const FrameProfile& later);
