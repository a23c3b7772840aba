// The audio step of every frame that posts the audio asynchronous events.
#pragma once

// Runs under the frame lock before the frame body: the recording step so far.
void Audio_ProcessAsyncEvents();
