// Event dispatch: the checks before an event runs, the depth limit and the current-event values
// set around the handler.
#include "runner/run/events/event_dispatch.h"

#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/error_display.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

// Runs one object's handler for a pair of self and other. PerformEventInstance and PerformEventAll
// lead into PerformEvent, which makes the instance and room checks and hands over to
// PerformEventAsync, where the handler is looked up and run. Each run opens a DispatchLevel, which
// counts g_depth and saves the current-event values, so events can nest and the outer one finds
// its values again afterwards.
int32_t g_depth = 0;

// One level of dispatch with the current-event values and the current instance saved; they
// are restored on every way out, a script error included.
class DispatchLevel {
  public:
    DispatchLevel()
        : m_type(g_EventType), m_number(g_EventNumber), m_object(g_EventObject),
          m_instance(Skeleton_CurrentInstance) {
        ++g_depth;
    }
    ~DispatchLevel() {
        g_EventType = m_type;
        g_EventNumber = m_number;
        g_EventObject = m_object;
        Skeleton_CurrentInstance = m_instance;
        --g_depth;
    }
    DispatchLevel(const DispatchLevel&) = delete;
    DispatchLevel& operator=(const DispatchLevel&) = delete;

  private:
    int32_t m_type;
    int32_t m_number;
    int32_t m_object;
    CInstance* m_instance;
};

// Whether a pending room change lets the event through.
bool AllowedWhileRoomChanges(VVObjectBase* self, int32_t type) {
    // Clean Up is decided before the pending room is looked at, so it still runs during a room
    // change, but not once an aborting error has been shown.
    if (type == EVENT_CLEAN_UP) return !Error_FatalShown();
    if (PendingRoom == PENDING_ROOM_NONE) return true;
    // The cast and the room access rely on PerformEvent, which has already refused non-instances
    // and a null current room.
    bool persistent = static_cast<CInstance*>(self)->HasFlag(INSTANCE_FLAG_PERSISTENT) ||
                      Run_CurrentRoom->persistent;
    return persistent && (type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM ||
                          type == EVENT_OTHER || type == EVENT_PRE_CREATE);
}

} // namespace

void PerformEventAsync(VVObjectBase* self, VVObjectBase* other, int32_t objectIndex, int32_t type,
                       int32_t subtype) {
    CObject* object = Object_Get(objectIndex);
    CEvent* event = object ? object->FindEvent(type, subtype) : nullptr;
    if (!event) return;
    DispatchLevel level;
    // The level has already counted itself, so 32 nested handlers run and the 33rd is refused with
    // g_depth at 33.
    if (g_depth > EVENT_DISPATCH_MAX_DEPTH) {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check "
                     "objects for parenting");
        return;
    }
    g_EventType = type;
    // The owner comes from the handler that was found, so event_object can differ from the
    // objectIndex asked for.
    g_EventObject = event->owner;
    g_EventNumber = subtype;
    if (self && self->kind == OBJECT_KIND_INSTANCE)
        Skeleton_CurrentInstance = static_cast<CInstance*>(self);
    event->Execute(self, other);
}

void PerformEvent(VVObjectBase* self, VVObjectBase* other, int32_t objectIndex, int32_t type,
                  int32_t subtype) {
    if (!self || self->kind != OBJECT_KIND_INSTANCE) {
        Error_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    if (!Run_CurrentRoom || !AllowedWhileRoomChanges(self, type)) return;
    PerformEventAsync(self, other, objectIndex, type, subtype);
}

void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (!self) return;
    try {
        PerformEvent(self, other, self->object_index, type, subtype);
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}

void PerformEventAll(int32_t type, int32_t subtype) {
    if (PendingRoom != PENDING_ROOM_NONE || !Run_CurrentRoom) return;
    constexpr uint32_t skipped =
        INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_DEFERRED;
    for (CInstance* i = Run_CurrentRoom->active.first; i;) {
        // The successor is taken first, so the walk does not depend on the link of i after its
        // handler has run.
        CInstance* next = i->nextInRoom;
        // PerformEvent tests PendingRoom again for each instance, so a room change requested
        // midway holds back the rest by the rules of AllowedWhileRoomChanges.
        if (!i->HasFlag(skipped)) PerformEvent(i, i, i->object_index, type, subtype);
        i = next;
    }
}

int32_t Event_DispatchDepth() {
    return g_depth;
}
