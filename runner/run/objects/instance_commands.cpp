// Creating instances with their events, applying a creation struct, destroying instances and
// changing their object.
#include "runner/run/objects/instance_commands.h"

#include <algorithm>
#include <vector>

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/layer/layers/layer.h"
#include "runner/net/rollback_frame.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

// Creates, changes and destroys instances and runs their events in a fixed order. The three create
// functions check the room and the object, let the room build the instance, and then share one
// path through the creation events. Destruction runs its events and marks the instance dead,
// without unlinking or freeing it here; a managed instance may get a step stamp and wait instead.
// An object change runs the old object's closing events, switches the object, and then runs the
// new object's opening events.
int32_t InstanceIdCounter = 0;
int32_t Run_DeadInstanceCount = 0;
int32_t Run_DeferredInstanceCount = 0;

namespace {

constexpr uint32_t kSequenceSpawnFlags = 0x830000;

// True means missing, so callers can join it to their room check. They test the room first, so
// without a room no error is reported.
bool ReportMissingObject(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return false;
    Error_Report("Creating instance for non-existing object: %d", objectIndex);
    return true;
}

// PreCreate, the struct's variables, Create and the created flag, after the room built it.
CInstance* RunCreation(CInstance* instance, VVObjectBase* sequenceOwner, VVObjectBase* variables) {
    // The owner and flags are set before the first event, so PreCreate code already finds them.
    // The write barrier tells the collector about the new reference.
    if (sequenceOwner) {
        instance->SetFlag(kSequenceSpawnFlags, true);
        instance->sequenceInstance = sequenceOwner;
        GC_WriteBarrier(instance, sequenceOwner);
    }
    PerformEventInstance(instance, instance, EVENT_PRE_CREATE, 0);
    // Written between the two events, the struct's values replace those set in PreCreate and can
    // already be read in Create.
    Command_ApplyCreateStruct(instance, variables);
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    // Set only once Create has returned, so code running in either creation event still sees the
    // instance as not created.
    instance->SetCreated(true);
    return instance;
}

// Dead until the next sweep; the dirty marker tells the cached instance arrays.
void MarkDead(CInstance* instance) {
    instance->SetDead(true);
    ++Run_DeadInstanceCount;
    // The flag must match the list the instance is in, as active and deactivated instances are
    // tracked apart.
    if (instance->IsDeactivated())
        Run_DeactivatedListChanged = true;
    else
        Run_ActiveListChanged = true;
}

// Leaves a managed instance alive until a rollback sweep passes the current step stamp.
void DeferDestruction(CInstance* instance, bool runDestroyEvent) {
    // A repeated request changes nothing: the counter rises once per instance, and the first stamp
    // and the first choice about the Destroy event stand.
    if (instance->IsDestroyDeferred()) return;
    instance->SetDestroyDeferred(true);
    ++Run_DeferredInstanceCount;
    instance->destroyStamp = Run_GetStepStamp();
    instance->SetDeferredRunsDestroy(runDestroyEvent);
}

// Null is reported as well, so after a true result the callers can cast to CInstance without
// another test.
bool IsInstance(VVObjectBase* value) {
    if (value && value->kind == OBJECT_KIND_INSTANCE) return true;
    Error_Report("not an instance");
    return false;
}

// A copy of the method bound to the instance.
CScriptRef* RebindMethod(const CScriptRef* method, CInstance* instance) {
    // The new method gets the same number of slots, and its fields are then copied one by one. The
    // bound self, set last, is the field that deliberately differs from the source.
    auto* made = new CScriptRef(method->slotCount, VALUE_UNSET);
    made->code = method->code;
    made->nativeHandler = method->nativeHandler;
    made->nativeCount = method->nativeCount;
    made->compiledEntry = method->compiledEntry;
    made->name = method->name;
    RValue_Copy(&made->staticScope, &method->staticScope);
    made->prototype = method->prototype;
    // Each object stored in the new method needs its own barrier call, or the collector could miss
    // the reference.
    if (made->prototype) GC_WriteBarrier(made, made->prototype);
    made->className = method->className;
    made->flags = method->flags;
    made->constructPrototype = method->constructPrototype;
    made->hasInstance = method->hasInstance;
    made->construct = method->construct;
    RValue_SetObject(&made->boundSelf, instance);
    GC_WriteBarrier(made, instance);
    return made;
}

} // namespace

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       VVObjectBase* sequenceOwner, VVObjectBase* variables) {
    if (!Run_CurrentRoom || ReportMissingObject(objectIndex)) return nullptr;
    CInstance* instance = Run_CurrentRoom->CreateInstanceAtDepth(x, y, depth, objectIndex);
    return RunCreation(instance, sequenceOwner, variables);
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       VVObjectBase* sequenceOwner, VVObjectBase* variables) {
    if (!Run_CurrentRoom || ReportMissingObject(objectIndex)) return nullptr;
    CLayer* layer = Layer_Find(Run_CurrentRoom, layerId);
    // An unknown id prints a console line and gives null, while the variant that takes a name
    // reports a script error.
    if (!layer) {
        RunnerConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    CInstance* instance = Run_CurrentRoom->CreateInstanceOnLayer(x, y, layer, objectIndex);
    return RunCreation(instance, sequenceOwner, variables);
}

CInstance* Command_CreateInstanceLayerByName(int32_t objectIndex, float x, float y,
                                             const char* layerName, VVObjectBase* sequenceOwner,
                                             VVObjectBase* variables) {
    if (!Run_CurrentRoom || ReportMissingObject(objectIndex)) return nullptr;
    CLayer* layer = Layer_FindByName(Run_CurrentRoom, layerName);
    if (!layer) {
        // Passing null for %s is undefined in C, so a null name is swapped for an empty one in the
        // message.
        Error_Report("instance_create_layer :: specified layer \"%s\" does not exist",
                     layerName ? layerName : "");
        return nullptr;
    }
    CInstance* instance = Run_CurrentRoom->CreateInstanceOnLayer(x, y, layer, objectIndex);
    return RunCreation(instance, sequenceOwner, variables);
}

void Command_ApplyCreateStruct(CInstance* instance, VVObjectBase* variables) {
    // Creation passes its struct on unchecked, so a missing struct or one without a variable map
    // must be harmless here.
    if (!variables || !variables->variables) return;
    // The keys are gathered before any write, so the map is not being walked while the setter
    // runs. Sorting makes the order of writes independent of the hash layout: slots 12, 5 and 9
    // are written as 5, 9, 12.
    std::vector<int32_t> slots;
    const VariableMap& map = *variables->variables;
    for (int32_t i = 0; i < map.capacity; ++i)
        if (map.entries[i].hash > 0) slots.push_back(map.entries[i].key);
    std::sort(slots.begin(), slots.end());
    for (int32_t slot : slots) {
        // The value is looked up afresh for each slot, so a variable that has gone since the keys
        // were gathered is skipped.
        RValue* value = variables->FindOwnVar(slot);
        if (!value || !Variable_SetOnObject(instance, slot, ARRAY_INDEX_NONE, value)) continue;
        // The value is read back from the instance, because the method check and the rebinding
        // work on what was really stored there. If the write left no own variable, there is
        // nothing to rebind.
        RValue* written = instance->FindOwnVar(slot);
        if (!written || written->Kind() != VALUE_OBJECT || !written->pObj ||
            written->pObj->kind != OBJECT_KIND_SCRIPTREF)
            continue;
        auto* method = static_cast<CScriptRef*>(written->pObj);
        // Only methods bound to this very struct are rebound; one bound to some other object keeps
        // its self.
        if (method->boundSelf.Kind() != VALUE_OBJECT || method->boundSelf.pObj != variables)
            continue;
        CScriptRef* made = RebindMethod(method, instance);
        RValue_SetObject(written, made);
        GC_WriteBarrier(instance, made);
        RValue_SetObject(&method->boundSelf, instance);
        GC_WriteBarrier(method, instance);
    }
}

void Command_DestroyInstance(VVObjectBase* value) {
    if (!IsInstance(value)) return;
    auto* instance = static_cast<CInstance*>(value);
    // The flag goes up before the events run. If the Destroy code destroys its own instance again,
    // that inner call returns here and the events do not repeat.
    if (instance->IsDestroyed()) return;
    instance->SetDestroyed(true);
    PerformEventInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventInstance(instance, instance, EVENT_CLEAN_UP, 0);
    // Comes after both events, so their code still runs on an instance that is not marked dead by
    // this call.
    MarkDead(instance);
}

void Instance_DestroyByTarget(VVObjectBase* self, VVObjectBase* other, int32_t target,
                              bool runDestroyEvent, bool immediate) {
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next()) {
        // Self, other and global targets can name a plain struct or the global object, which must
        // not be cast to an instance.
        if (it.Current()->kind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(it.Current());
        if (instance->IsDead() || instance->IsDeactivated()) continue;
        if (instance->object && instance->object->HasFlag(OBJECT_MANAGED) &&
            Rollback_ManagedCreationForbid > 0)
            Error_Report("Unable to destroy managed object during draw or destroy event and "
                         "before the rollback start event.");
        // Deferral needs all three: no immediate request, a managed instance, and a frame that
        // asks for it. Otherwise the instance goes now.
        if (!immediate && instance->IsManaged() && Run_GetDeferManagedDestroy()) {
            DeferDestruction(instance, runDestroyEvent);
        } else if (runDestroyEvent) {
            Command_DestroyInstance(instance);
        } else {
            PerformEventInstance(instance, instance, EVENT_CLEAN_UP, 0);
            MarkDead(instance);
        }
    }
}

void Command_PositionDestroy(float x, float y) {
    if (!Run_CurrentRoom) return;
    for (CInstance* i = Run_CurrentRoom->active.first; i;) {
        // The link is read before any event code runs, so the walk does not rely on the instance's
        // list pointers afterwards.
        CInstance* next = i->nextInRoom;
        // This goes straight to the destroy command, so managed instances are not deferred on this
        // route.
        if (i->CollisionPoint(x, y, true)) Command_DestroyInstance(i);
        i = next;
    }
}

void Command_ChangeInstance(VVObjectBase* value, int32_t objectIndex, bool performEvents) {
    if (!Object_Exists(objectIndex)) {
        Error_Report("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    // Changing into the object it already has does nothing at all: no events run, even when
    // performEvents is set.
    if (value && value->kind == OBJECT_KIND_INSTANCE &&
        static_cast<CInstance*>(value)->object_index == objectIndex)
        return;
    if (!IsInstance(value)) return;
    auto* instance = static_cast<CInstance*>(value);
    // An instance already destroyed has started these two events once, so they are not run again.
    // The creation events below have no such test.
    if (performEvents && !instance->IsDestroyed()) {
        PerformEventInstance(instance, instance, EVENT_DESTROY, 0);
        PerformEventInstance(instance, instance, EVENT_CLEAN_UP, 0);
    }
    // The switch must sit between the event pairs, since it decides whose handlers run: the old
    // object's before it, the new object's after it.
    instance->ChangeObject(objectIndex);
    if (!performEvents) return;
    PerformEventInstance(instance, instance, EVENT_PRE_CREATE, 0);
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents) {
    // Tested once up front, so a bad index gives a single error rather than one for every instance
    // hit.
    if (!Object_Exists(objectIndex)) {
        Error_Report("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    if (!Run_CurrentRoom) return;
    for (CInstance* i = Run_CurrentRoom->active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->CollisionPoint(x, y, true)) Command_ChangeInstance(i, objectIndex, performEvents);
        i = next;
    }
}
