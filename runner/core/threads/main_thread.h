// The main-thread marker: lets any code test cheaply whether it runs on the main thread.
#pragma once

// Writes the marker into the calling thread's word (the start-up sequence, on the main thread).
void Runner_MarkMainThread();
// Whether the calling thread is the main thread.
bool Runner_IsMainThread();
// Returns quietly on the main thread; elsewhere reports the caller's text and returns.
void Runner_CheckMainThread(const char* text);
