// The message pump of the main thread.
#include "runner/run/window/message_pump.h"

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/core/threads/main_thread.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

// Empties the main thread's queue in one call, routing by whether a message names a window.
// WM_QUIT ends the loop at once, so messages queued behind it are not handled in that call.
bool g_QuitRequested = false;

void Runner_PumpMessages() {
    if (!Runner_IsMainThread()) return;
    OsMessage message;
    while (OsMessage_Peek(message, true)) {
        if (message.message == WM_QUIT) {
            Run_GameRunning = false;
            g_QuitRequested = true;
            return;
        }
        if (message.window)
            OsMessage_Dispatch(message);
        else
            Runner_HandleThreadMessage(message.message, message.wParam, message.lParam);
    }
}
