// The audio and video steps of every frame.
#pragma once

// Applies the audio system's queued work; the end of every deferred-change step.
void Audio_ApplyQueued();
// Steps the video player; after the draw part of the frame.
void Video_Update();
