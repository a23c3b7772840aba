// The frame-state record and the rollback frame values behind the frame-override hooks.
#include "runner/run/frame.h"

namespace {

// Holds values for the frame hooks behind plain setters and getters, without locks or checks.
// Run_GetFrameState hands out the address of the record itself, so a write through it also shows
// in Run_GetDeferManagedDestroy.
RunFrameState g_frameState;
// This and the step stamp read -1 until set.
int64_t g_frameValue = -1;
int64_t g_stepStamp = -1;

} // namespace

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

void Run_SetFrameValue(int64_t value) {
    g_frameValue = value;
}

int64_t Run_GetFrameValue() {
    return g_frameValue;
}

void Run_SetStepStamp(int64_t value) {
    g_stepStamp = value;
}

int64_t Run_GetStepStamp() {
    return g_stepStamp;
}
