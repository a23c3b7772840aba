// The event being run: the built-in variables event_type, event_number, event_object and
// event_action, set and restored around every event by the dispatcher.
#pragma once

#include <cstdint>

// Event types outside the object events.
constexpr int32_t EVENT_TYPE_NONE = -1;          // no event; also a shader compilation
constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2; // a room's creation code
constexpr int32_t EVENT_TYPE_TIMELINE_MOMENT = 100000;

extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;
extern int32_t g_EventAction;
// The relative-action flag read as argument_relative; every event runs with it cleared.
extern bool g_ArgumentRelative;
