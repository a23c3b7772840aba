// Frame-time markers. The frame-time view that shows them is not built, so a span is only
// opened and closed.
#include "runner/debug/debug_timing.h"

#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"

void DebugTiming_Begin(uint32_t, const char*) {}

void DebugTiming_End() {}

void DebugTiming_StartFrame() {
    g_VertexBatch.batchesDrawn = 0;
    g_VertexBatch.reserveCalls = 0;
    g_TextureSwaps = 0;
}
