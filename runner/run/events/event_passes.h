// The event passes of the update: Step, alarms, timelines, the Other events and the
// asynchronous stage, over the per-event object lists.
#pragma once

#include <cstdint>

// Runs Step event `subtype` (0 Step, 1 Begin Step, 2 End Step) for the instances of every
// object that has it.
void Event_DispatchStep(int32_t subtype);
// Counts the alarms of instances whose object defines them down, running each that reaches 0.
void Event_DispatchAlarms();
// Advances the running timelines of the current room's instances, running the moments passed.
void Event_DispatchTimelines();
// The Outside Room, Intersect Boundary and per-view Other events.
void Event_DispatchOther();
// Delivers asynchronous Other event `subtype` (60 to 80 except 65 and 76 to 79) to the room's
// sequences and the instances of the objects that have it, whether or not a room change is
// pending.
void Event_DispatchAsync(int32_t subtype);
// The asynchronous stage: finished workers reaped, queued callbacks called, ready requests
// delivered, under "HttpMutex" and the data-structure lock.
void Event_ProcessAsync();
