// Frame-time markers. The frame-time view that shows them is not built, so a span is only
// opened and closed.
#include "runner/debug/debug_timing.h"

void DebugTiming_Begin(uint32_t, const char*) {}

void DebugTiming_End() {}
