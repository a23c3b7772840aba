// The event built-ins: the parent's version of the running event, events of the caller's own
// object or of any object run on demand, and asynchronous events posted for the frame.
#include "runner/lib/game/event_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/data/async/async_request.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/object.h"

namespace {

// Script calls are turned into event dispatches here. event_perform and event_user share
// PerformOwnEvent, which takes the object from the caller, while event_perform_object names the
// object itself. event_inherited works from the globals that describe the current event, so it
// depends on being called while one runs. event_perform_async dispatches nothing and only hands
// its request to Async_PostEvent.
constexpr int32_t kUserEventBase = 10;

// Runs the event of self's own object; a script exception inside goes to the unhandled path.
void PerformOwnEvent(VVObjectBase* self, VVObjectBase* other, int32_t type, int32_t subtype) {
    if (!self) return;
    // The kind must be known before the cast below, since only an instance has an object_index.
    if (self->kind != OBJECT_KIND_INSTANCE) {
        Error_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    // Only script exceptions are stopped here; other C++ exceptions pass through to the caller.
    try {
        PerformEvent(self, other, static_cast<CInstance*>(self)->object_index, type, subtype);
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}

void event_inherited(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t, RValue*) {
    Script_EventInherited(self, other);
}

void event_perform(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* args) {
    int32_t type = Arg_GetInt32(args, 0);
    int32_t subtype = Arg_GetInt32(args, 1);
    PerformOwnEvent(self, other, type, subtype);
}

void event_user(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* args) {
    // User events are numbered from 0 in scripts, so event_user(3) runs subtype 13 of EVENT_OTHER.
    PerformOwnEvent(self, other, EVENT_OTHER, Arg_GetInt32(args, 0) + kUserEventBase);
}

void event_perform_object(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                          RValue* args) {
    int32_t object = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t subtype = Arg_GetInt32(args, 2);
    // The object need not be self's own, and a script exception is not caught here but travels on
    // to the caller.
    PerformEvent(self, other, object, type, subtype);
}

void event_perform_async(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t type = Arg_GetInt32(args, 0);
    int32_t map = Arg_GetInt32(args, 1);
    // The script gives the type first and the map second, the reverse of what Async_PostEvent
    // takes.
    Async_PostEvent(map, type);
}

const BuiltinFunction kRows[] = {
    {"event_inherited", event_inherited, 0},
    {"event_perform", Builtin_Fixed<2, event_perform>, 2},
    {"event_perform_async", Builtin_Fixed<2, event_perform_async>, 2},
    {"event_user", Builtin_Fixed<1, event_user>, 1},
    {"event_perform_object", Builtin_Fixed<3, event_perform_object>, 3},
};

} // namespace

void Script_EventInherited(VVObjectBase* self, VVObjectBase* other) {
    if (!Object_Exists(g_EventObject)) {
        Error_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    // The search starts at the object whose event is running, not at self's object_index. When an
    // instance runs an event of its parent, starting from self would find that parent again
    // instead of the grandparent.
    PerformEvent(self, other, Object_Get(g_EventObject)->parentIndex, g_EventType, g_EventNumber);
}

void EventBuiltins_AddRows() {
    Function_AddRows(kRows);
}
