// The audio step of every frame that posts the audio asynchronous events.
#pragma once

// Runs under the frame lock before the frame body: the audio update, ended playbacks, group
// loads and recording.
void Audio_ProcessAsyncEvents();
