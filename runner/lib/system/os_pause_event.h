// The operating system's pause event: asked for when the window is deactivated, latched by
// the input step of the next frame.
#pragma once

void OS_RequestPauseEvent();
// Whether a pause event was asked for since the last take; clears the request.
bool OS_TakePauseEventRequest();
