// The operating system's pause event: asked for when the window is deactivated, latched once
// per frame so that the game sees it for exactly one frame.
#pragma once

void OS_RequestPauseEvent();
// Whether a pause event was asked for since the last take; clears the request.
bool OS_TakePauseEventRequest();
// Once per frame, before the update: latches the request, saying on the console when a pause
// event begins and when it ends.
void OS_UpdatePauseEvent();
// Whether the current frame has the pause event.
bool OS_PauseEventLatched();
