// Draining the main thread's message queue: window messages to their window, thread
// messages to the runner, WM_QUIT ends the run.
#pragma once

// Set when WM_QUIT has been taken from the queue.
extern bool g_QuitRequested;

// Takes every waiting message once; on any thread but the main one it returns at once.
void Runner_PumpMessages();
