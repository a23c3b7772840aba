// Markers of the on-screen frame-time view: named, coloured spans of the frame.
#pragma once

#include <cstdint>

// Opens a span; spans nest.
void DebugTiming_Begin(uint32_t colour, const char* name);
// Closes the innermost span.
void DebugTiming_End();
// Notes the start of a frame: the batch and reserve counters start again from 0.
void DebugTiming_StartFrame();
