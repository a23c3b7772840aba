// Running one moment of a timeline for an instance.
#pragma once

#include <cstdint>

class VVObjectBase;

// Runs moment i of the timeline for self and other with event_type 100000, event_object the
// timeline and event_number the moment's time; nothing while a room change is pending or when
// the timeline or moment does not exist.
void TimeLine_RunMoment(VVObjectBase* self, VVObjectBase* other, int32_t timeline, int32_t moment);
