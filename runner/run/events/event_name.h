// Readable names of events and keys, for error texts.
#pragma once

#include <cstdint>

// The event's name ("Create Event", "Alarm Event for alarm 3", ...), in a shared buffer.
const char* Event_GetName(int32_t type, int32_t subtype);
// The key's name ("<Enter>", "A-key", "F5", ...), in a shared buffer.
const char* Event_GetKeyName(int32_t key);
