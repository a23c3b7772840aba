// The frame body and the update pass.
#pragma once

void Run_Frame();
void Run_Update();
// Applies the deferred instance changes queued during a stage.
void Run_ApplyDeferredChanges();
