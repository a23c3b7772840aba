// The error capture of programs that link the whole runner: its error display's record.
#include "runner/run/frame/run_state.h"
#include "runner/run/window/error_display.h"
#include "tests/support/error_capture.h"

void ErrorCapture_Reset() {
    Error_ResetState();
}

void ErrorCapture_ResetRun() {
    Error_ResetState();
    PendingRoom = PENDING_ROOM_NONE;
}

std::string ErrorCapture_Last() {
    return Error_GetLast();
}
