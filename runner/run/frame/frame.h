// One frame of the game: the frame body, the update pass, the deferred instance changes applied
// between its stages, the frame figures, and the hooks through which a rollback game replaces
// the body.
#pragma once

#include <cstdint>

// The frame-state record handed to a frame override.
struct RunFrameState {
    // While set, instance_destroy defers the destruction of managed instances.
    uint8_t deferManagedDestroy = 0;
    void (*frameOverride)(RunFrameState* state) = nullptr;
};

// The frame body; called by Run_FrameTick only.
void Run_Frame();
// The update pass: all simulation and every event that is not a draw event.
void Run_Update();
// Applies the deferred-change lists in order (activations, object changes, depth changes,
// particle depths), each until it is empty, then the audio system's queued work.
void Run_ApplyDeferredChanges();

// Microseconds between the starts of the last two frame bodies, and the last start.
extern int64_t Run_FrameDelta;
extern int64_t Run_FrameStart;
// Frames whose draw part ran.
extern int32_t Run_DrawnFrames;

// Frame-override hooks of the rollback module.
void Run_SetFrameOverride(void (*frameOverride)(RunFrameState* state));
RunFrameState* Run_GetFrameState();
void Run_SetDeferManagedDestroy(uint8_t defer);
uint8_t Run_GetDeferManagedDestroy();
// The two rollback frame values, both -1 at start.
void Run_SetFrameValue(int64_t value);
int64_t Run_GetFrameValue();
void Run_SetStepStamp(int64_t value);
int64_t Run_GetStepStamp();
// The parts of the frame body an override composes its body from.
void Run_FrameStartPart();
void Run_IOPart();
void Run_UpdateWrapper(void* unused);
void Run_DrawPart();
void Run_GCPart();
bool Run_HandleRoomChangePart();
