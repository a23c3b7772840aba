// The frame-state record and the rollback frame values behind the frame-override hooks.
#include "runner/run/frame/frame.h"

#include "runner/net/rollback_frame.h"

namespace {

// The one record that Run_Frame and the override share by pointer, so changes to it are seen at
// once.
RunFrameState g_frameState;

} // namespace

// While set, Run_Frame calls this and skips its own body; null brings the usual body back.
void Run_SetFrameOverride(void (*frameOverride)(RunFrameState* state)) {
    g_frameState.frameOverride = frameOverride;
}

RunFrameState* Run_GetFrameState() {
    return &g_frameState;
}

void Run_SetDeferManagedDestroy(uint8_t defer) {
    g_frameState.deferManagedDestroy = defer;
}

uint8_t Run_GetDeferManagedDestroy() {
    return g_frameState.deferManagedDestroy;
}

// Written straight into the rollback module's shared record, so its own code sees the value too.
void Run_SetFrameValue(int64_t value) {
    Rollback_FrameValues.confirmedFrame = value;
}

int64_t Run_GetFrameValue() {
    return Rollback_FrameValues.confirmedFrame;
}

void Run_SetStepStamp(int64_t value) {
    Rollback_FrameValues.stepStamp = value;
}

int64_t Run_GetStepStamp() {
    return Rollback_FrameValues.stepStamp;
}
