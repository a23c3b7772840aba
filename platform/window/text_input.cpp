// The windows' text input, as the backend keeps it.
#include "platform/window/window_backend.h"

void OsTextInput_Start() {
    if (OsWindowBackend* backend = OsWindow_GetBackend()) backend->SetTextInput(true);
}

void OsTextInput_Stop() {
    if (OsWindowBackend* backend = OsWindow_GetBackend()) backend->SetTextInput(false);
}

bool OsTextInput_IsActive() {
    OsWindowBackend* backend = OsWindow_GetBackend();
    return backend && backend->TextInputActive();
}
