// The audio steps of every frame.
#pragma once

// Applies the audio system's queued work; the end of every deferred-change step.
void Audio_ApplyQueued();
