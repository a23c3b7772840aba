// Conversion of SDL's events into the window layer's own events.
#pragma once

union SDL_Event;
struct OsEvent;

// Fills out from an SDL event; false for events the layer does not use.
bool OsSdl_ConvertEvent(const SDL_Event& event, OsEvent& out);
