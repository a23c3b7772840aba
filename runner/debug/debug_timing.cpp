// Frame-time markers.
#include "runner/debug/debug_timing.h"

#include "runner/core/threads/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/pass/draw_all.h"

// Times nested spans of a frame. Begin stamps the next marker and pushes its address on a stack;
// End pops the innermost one and stamps its end. The first Begin starts the frame, which resets
// the counters and opens a total span through Begin itself.
DebugTimingFrame g_DebugTiming;

namespace {
constexpr uint32_t kTotalColour = 0xFF000080;
}

void DebugTiming_Begin(uint32_t colour, const char* name) {
    DebugTimingFrame& f = g_DebugTiming;
    if (!f.started) DebugTiming_StartFrame();
    if (f.used >= DEBUG_TIMING_MAX_MARKERS) return;
    DebugTimingMarker& marker = f.markers[f.used++];
    f.stack[f.depth++] = &marker;
    marker.start = Timing_Time();
    marker.colour = colour;
    marker.name = name;
}

void DebugTiming_End() {
    DebugTimingFrame& f = g_DebugTiming;
    if (f.depth == 0) return;
    f.stack[--f.depth]->end = Timing_Time();
}

void DebugTiming_StartFrame() {
    DebugTimingFrame& f = g_DebugTiming;
    // Must be set before the Begin below, which would otherwise start the frame again without end.
    f.started = true;
    f.depth = 0;
    f.frameStart = Timing_Time();
    f.clearAndResetAtStart = g_ClearAndResetTime;
    f.used = 0;
    g_VertexBatch.batchesDrawn = 0;
    g_VertexBatch.reserveCalls = 0;
    g_TextureSwaps = 0;
    DebugOverlay_BeginFrame();
    DebugTiming_Begin(kTotalColour, "Total");
}
