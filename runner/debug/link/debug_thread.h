// The "Debugger Thread": serves the debugger link while a modal dialog blocks the main thread.
#pragma once

#include <cstdint>

// Starts the thread (the profiler pauses meanwhile); nothing more when it already runs.
void Debug_StartThread();
// Stops the thread, waits for its end and resumes the profiler.
void Debug_StopThread();
// The thread's loop: the link served every 16 ms until the stop request.
int64_t DebuggerThread_Run(void* thread);
