// Frame-time markers: named, coloured spans of the frame that the frame code opens and closes,
// at most DEBUG_TIMING_MAX_MARKERS a frame; marker 0 of every frame is "Total".
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_TIMING_MAX_MARKERS = 1024;
constexpr int32_t DEBUG_TIMING_COUNTERS = 13;

struct DebugTimingMarker {
    int64_t start = 0;   // µs
    int64_t end = 0;     // µs; left from an earlier frame while never closed
    uint32_t colour = 0; // 0xAABBGGRR
    const char* name = nullptr;
};

struct DebugTimingFrame {
    bool started = false;
    int64_t frameStart = 0;
    uint64_t clearAndResetAtStart = 0; // the draw pass's clear-and-reset total, µs
    int32_t used = 0;
    int32_t depth = 0;
    DebugTimingMarker markers[DEBUG_TIMING_MAX_MARKERS];
    DebugTimingMarker* stack[DEBUG_TIMING_MAX_MARKERS] = {};
};

extern DebugTimingFrame g_DebugTiming;

// Opens a span (starting the frame first when it is not started); spans nest. Beyond the
// frame's limit the call is ignored.
void DebugTiming_Begin(uint32_t colour, const char* name);
// Closes the innermost open span; nothing when none is open.
void DebugTiming_End();
// Starts the frame: counters to 0, no markers, the overlay's interface frame begun, and
// "Total" opened.
void DebugTiming_StartFrame();
