// The event built-ins of the miscellaneous group, and the parent-event call of compiled events.
#pragma once

#include <cstdint>

class VVObjectBase;

// Runs the current event of the current object's parent for self and other; the body of
// event_inherited, called directly by the compiled events of child objects.
void Script_EventInherited(VVObjectBase* self, VVObjectBase* other);
// Adds event_inherited, event_perform, event_perform_async, event_user and
// event_perform_object.
void EventBuiltins_AddRows();
