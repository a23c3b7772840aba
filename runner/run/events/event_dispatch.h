// Running an object's event for instances: the dispatch routines every pass calls.
#pragma once

#include <cstdint>

class CInstance;
class VVObjectBase;

// Nested dispatches allowed before the recursion error.
constexpr int32_t EVENT_DISPATCH_MAX_DEPTH = 32;

// Runs the handler of (type, subtype) of the object for self and other, with event_type,
// event_number and event_object set; held back by a pending room change as rooms require.
void PerformEvent(VVObjectBase* self, VVObjectBase* other, int32_t objectIndex, int32_t type,
                  int32_t subtype);
// PerformEvent with self's own object; a script exception escaping the event goes to the
// unhandled-exception handler.
void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// PerformEvent for every live, active instance of the current room, as self and other.
void PerformEventAll(int32_t type, int32_t subtype);
// PerformEvent without the instance, current-room and pending-room checks.
void PerformEventAsync(VVObjectBase* self, VVObjectBase* other, int32_t objectIndex, int32_t type,
                       int32_t subtype);
// The number of dispatches in progress.
int32_t Event_DispatchDepth();
