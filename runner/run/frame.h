// The frame body and the update pass.
#pragma once

// One frame body: input, the update pass, drawing.
void Run_Frame();
// The update pass of the frame.
void Run_Update();
// Applies the instance changes queued during an event stage.
void Run_ApplyDeferredChanges();
