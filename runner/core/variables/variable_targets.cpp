// Variable reads and writes through a target number: all instances of the room, an object's
// instances, an instance id, noone and the global object.
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"

#include <cstring>

namespace {

// Target numbers fall into three ranges: negative values are the special targets named here, 0 to
// 99999 are object indexes, and anything higher is an instance id.
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kLastObjectIndex = 99999;
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetUnprefixed = -6;
constexpr const char* kNoInstance = "Unable to find any instance for object index '%d' name '%s'";
constexpr const char* kUnknownObject = "<unknown_object>";
constexpr const char* kScriptPrefix = "lfc_Script_";
constexpr const char* kStructClass = "___struct___";

bool IsObjectIndex(int32_t target) { return target >= 0 && target <= kLastObjectIndex; }

const char* ObjectNameOrNull(int32_t index) {
    return g_InstanceRoom.objectExists(index) ? g_InstanceRoom.objectName(index) : "(null)";
}

// A look-up by id skips dead instances and those awaiting destruction, not deactivated ones.
CInstance* FindUsableById(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    if (!instance || instance->HasFlag(INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED))
        return nullptr;
    return instance;
}

CInstance* FirstLiveInRoom() {
    for (CInstance* i = g_InstanceRoom.firstInRoom(); i; i = i->nextInRoom)
        if (i->IsLive()) return i;
    return nullptr;
}

// Calls visit on each instance of the object and its descendants until it returns false.
template <typename Visit> void EachOfObject(int32_t objectIndex, Visit visit) {
    // The callback takes a plain function and a context pointer, so the visitor travels as the
    // address of this call's parameter. That address is valid only until EachOfObject returns.
    g_InstanceRoom.eachOfObject(
        objectIndex,
        [](CInstance* instance, void* context) {
            return (*static_cast<Visit*>(context))(instance);
        },
        &visit);
}

CInstance* FirstLiveOfObject(int32_t objectIndex) {
    CInstance* found = nullptr;
    EachOfObject(objectIndex, [&](CInstance* instance) {
        if (instance->IsLive()) found = instance;
        // Returning false ends the walk as soon as a live instance has been found.
        return found == nullptr;
    });
    return found;
}

// The instance a read names; VariableInstanceNotFound is set when all, an object or an id has
// none (other negative targets name nothing and are reported as plain failed reads).
CInstance* ReadTarget(int32_t target) {
    CInstance* instance = nullptr;
    if (target == kTargetAll) instance = FirstLiveInRoom();
    else if (IsObjectIndex(target)) instance = FirstLiveOfObject(target);
    else if (target > kLastObjectIndex) instance = FindUsableById(target);
    // The flag is rewritten on each call, so a successful read also clears it. Target -3 in a room
    // without live instances sets it, as does object 5 without any; target -4 leaves it false.
    VariableInstanceNotFound = instance == nullptr && (target == kTargetAll || target >= 0);
    return instance;
}

// The first live instance of a pending-change list whose object is the index or descends
// from it.
CInstance* FirstPendingOf(PointerList& list, int32_t objectIndex) {
    for (int32_t k = 0; k < list.count; ++k) {
        auto* i = static_cast<CInstance*>(list.items[k]);
        // An exact object match is tested first, and the parent chain is asked about only when
        // that fails.
        if (i->IsLive() && (i->object_index == objectIndex ||
                            g_InstanceRoom.objectDescendsFrom(i->object_index, objectIndex)))
            return i;
    }
    return nullptr;
}

// What a target number names for error texts: self, other, the global object (also for a
// prefix-less global), else the instance a read would use.
VVObjectBase* DesignatedObject(VVObjectBase* self, VVObjectBase* other, int32_t target,
                               int32_t slotId) {
    switch (target) {
    case kTargetSelf:
        return self;
    case kTargetOther:
        return other;
    case kTargetGlobal:
        return g_GlobalObject;
    case kTargetUnprefixed:
        return Variable_Global_GetFlag(slotId) ? g_GlobalObject : self;
    default:
        // This branch also rewrites VariableInstanceNotFound as a side effect of ReadTarget; the
        // cases above leave it alone.
        return ReadTarget(target);
    }
}

// The instance's own variable, created when absent, written without the built-in dispatch.
void SetOwn(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, const RValue* value) {
    // A named local, so that the owner scope lasts until the store below has finished.
    COwnerScope owner(object);
    RValue_SetIndexed(object->GetSlot(slotId), value, object, arrayIndex);
}

// Calls write on every live instance the target names; the number of instances written.
template <typename Write> int32_t ForEachLive(int32_t target, Write write) {
    int32_t count = 0;
    if (target == kTargetAll) {
        for (CInstance* i = g_InstanceRoom.firstInRoom(); i; i = i->nextInRoom)
            if (i->IsLive()) write(i), ++count;
        return count;
    }
    if (target > kLastObjectIndex) {
        // An instance id goes through FindUsableById, not IsLive, so a deactivated instance named
        // by its id is still written, whereas the two walks skip what is not live.
        CInstance* instance = FindUsableById(target);
        if (instance) write(instance), ++count;
        return count;
    }
    EachOfObject(target, [&](CInstance* instance) {
        if (instance->IsLive()) write(instance), ++count;
        // Returning true keeps the walk going, so that later instances are written too.
        return true;
    });
    return count;
}

// The integer a non-object target stands for.
int32_t TargetNumber(const RValue* target) {
    switch (target->Kind()) {
    case VALUE_INT32:
    case VALUE_REF:
        // The cast keeps the low 32 bits, so a reference whose v64 is 0x0100000000000007 stands
        // for target 7.
        return static_cast<int32_t>(target->v64);
    case VALUE_REAL:
        return Double_TruncInt32(target->val);
    default:
        return RValue_ToInt32(target);
    }
}

void ReportFailedRead(int32_t target, int32_t slotId, int32_t arrayIndex) {
    // An index out of range is tested first because it is the most specific cause; the last text
    // covers failures that set neither flag.
    if (VariableIndexOutOfRange.pending) {
        Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)",
                     VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, target, slotId,
                     slotId, arrayIndex);
    } else if (VariableInstanceNotFound) {
        Error_Report(kNoInstance, target, g_InstanceRoom.objectName(target));
    } else {
        Error_Report("Variable Get %d (%d, %d)", target, slotId, arrayIndex);
    }
}

} // namespace

CInstance* Instance_FindFirstOfObject(int32_t objectIndex) {
    // The two pending lists are consulted only when the object already has a live instance.
    // Without one the number goes to the id look-up below, which reports an error and returns null
    // if it finds nothing.
    CInstance* candidate =
        IsObjectIndex(objectIndex) ? g_InstanceRoom.firstLiveInObject(objectIndex) : nullptr;
    if (candidate) {
        // An instance changing into the object or re-activated this step is preferred.
        if (CInstance* changed = FirstPendingOf(g_InstanceRoom.objectChangeList(), objectIndex))
            candidate = changed;
        CInstance* activated = FirstPendingOf(g_InstanceRoom.activationList(), objectIndex);
        // A pending activation wins over a pending object change, which in turn wins over the
        // instance found in the object's own list.
        return activated ? activated : candidate;
    }
    CInstance* instance = Instance_FindById(objectIndex);
    if (!instance) Error_Report(kNoInstance, objectIndex, ObjectNameOrNull(objectIndex));
    return instance;
}

const char* Variable_GetTargetTypeName(VVObjectBase* self, VVObjectBase* other, int32_t target,
                                       int32_t slotId) {
    VVObjectBase* object = DesignatedObject(self, other, target, slotId);
    if (!object) {
        // Set here as well because a null self, other or global object does not pass through
        // ReadTarget.
        VariableInstanceNotFound = true;
        return kUnknownObject;
    }
    switch (object->kind) {
    case OBJECT_KIND_INSTANCE: {
        const char* name = g_InstanceRoom.instanceObjectName(static_cast<CInstance*>(object));
        return name ? name : kUnknownObject;
    }
    case OBJECT_KIND_SCRIPT_ACCESSOR:
    case OBJECT_KIND_PROPERTY:
        return "accessor";
    case OBJECT_KIND_SCRIPTREF:
        return "function";
    default:
        break;
    }
    const char* name = object->className;
    if (!name) return kUnknownObject;
    if (std::strncmp(name, kScriptPrefix, std::strlen(kScriptPrefix)) == 0)
        return name + std::strlen(kScriptPrefix);
    // Only the prefix is compared, so a class name such as "___struct___12" is shown as plain
    // "struct".
    if (std::strncmp(name, kStructClass, std::strlen(kStructClass)) == 0) return "struct";
    return name;
}

// Resolves a target without reporting anything and without touching VariableInstanceNotFound.
// Kinds other than reference, int32 and real give null, and so do negative numbers, including the
// one for all.
CInstance* Variable_ReadInstance(const RValue* target) {
    const uint32_t kind = target->Kind();
    if (kind != VALUE_REF && kind != VALUE_INT32 && kind != VALUE_REAL) return nullptr;
    const int32_t number = TargetNumber(target);
    if (number > kLastObjectIndex) return FindUsableById(number);
    return IsObjectIndex(number) ? FirstLiveOfObject(number) : nullptr;
}

bool Variable_GetFromInstances(int32_t target, int32_t slotId, int32_t arrayIndex, RValue* out,
                               bool prepare, bool grow) {
    CInstance* instance = ReadTarget(target);
    return instance && Variable_GetFromObject(instance, slotId, arrayIndex, out, prepare, grow);
}

bool Variable_GetFromTargetIndex(int32_t target, int32_t slotId, int32_t arrayIndex, RValue* out,
                                 bool prepare, bool grow) {
    // Several returns below come before ReadTarget, so a true left by an earlier read has to be
    // cleared here or Variable_Get would report a missing instance.
    VariableInstanceNotFound = false;
    if (target == kTargetGlobal) {
        return g_GlobalObject &&
               Variable_GetFromObject(g_GlobalObject, slotId, arrayIndex, out, prepare, grow);
    }
    if (target == kTargetNoone) {
        // Reading from noone succeeds with undefined. The old content of out is released before
        // its kind is overwritten.
        RValue_Free(out);
        out->kind = VALUE_UNDEFINED;
        return true;
    }
    // Without a room the read fails with VariableInstanceNotFound still false, which keeps
    // Variable_Get silent.
    if (target == kTargetAll && !g_InstanceRoom.hasRoom()) return false;
    if (target < 0 && target != kTargetAll) return false;
    CInstance* instance = ReadTarget(target);
    if (!instance) return target != kTargetAll;
    return Variable_GetFromObject(instance, slotId, arrayIndex, out, prepare, grow);
}

bool Variable_Get(const RValue* target, int32_t slotId, int32_t arrayIndex, RValue* out,
                  bool prepare, bool grow) {
    // Cleared before the read, because the failure branches use this flag to choose the error
    // text.
    VariableIndexOutOfRange.pending = false;
    if (target->Kind() == VALUE_OBJECT) {
        VVObjectBase* object = target->pObj;
        if (Variable_GetFromObject(object, slotId, arrayIndex, out, prepare, grow)) return true;
        if (VariableIndexOutOfRange.pending) {
            // The error text shows the instance's object index, or -1 for an object that is not an
            // instance.
            int32_t index = object->kind == OBJECT_KIND_INSTANCE
                                ? static_cast<CInstance*>(object)->object_index
                                : -1;
            Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)",
                         VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, index,
                         slotId, slotId, arrayIndex);
        } else {
            Error_Report("Unable to get variable %s from object %p\n",
                         Variable_GetName(0, slotId), static_cast<void*>(object));
        }
        return false;
    }
    int32_t number = TargetNumber(target);
    if (Variable_GetFromTargetIndex(number, slotId, arrayIndex, out, prepare, grow)) return true;
    // A failed read of all is reported only when no live instance was found. With no room, or when
    // the first live instance could not supply the value, the result is just false.
    if (number != kTargetAll || VariableInstanceNotFound)
        ReportFailedRead(number, slotId, arrayIndex);
    return false;
}

bool Variable_SetOnInstances(int32_t target, int32_t slotId, int32_t arrayIndex,
                             const RValue* value) {
    if (target > kLastObjectIndex) {
        // The plain id look-up is used so that two cases stay apart: an unknown id is an error,
        // while an instance that is dead or awaiting destruction makes the write fail silently.
        CInstance* instance = Instance_FindById(target);
        if (!instance) {
            Error_Report("Unable to find any instance for object index '%d'", target);
            return false;
        }
        if (instance->HasFlag(INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED)) return false;
        return Variable_SetOnObject(instance, slotId, arrayIndex, value);
    }
    if (target != kTargetAll && !IsObjectIndex(target)) return false;
    bool result = false;
    int32_t count = ForEachLive(target, [&](CInstance* i) {
        // Each write replaces the result, so with three live instances the caller gets the outcome
        // of the third.
        result = Variable_SetOnObject(i, slotId, arrayIndex, value);
    });
    if (count > 0) return result;
    // The number for all has no object name to print, so it gets the shorter text.
    if (target == kTargetAll)
        Error_Report("Unable to find any instance for object index '%d'", target);
    else
        Error_Report(kNoInstance, target, ObjectNameOrNull(target));
    return false;
}

bool Variable_SetOnTargetIndex(int32_t target, int32_t slotId, int32_t arrayIndex,
                               const RValue* value) {
    // Of the negative numbers only all is accepted, so a write to the global object by number
    // returns false.
    if (target < 0 && target != kTargetAll) return false;
    ForEachLive(target, [&](CInstance* i) { SetOwn(i, slotId, arrayIndex, value); });
    // True means that the target was acceptable, not that anything was written: an object without
    // live instances also ends here, and no error is reported.
    return true;
}

// The two paths differ: an object value is written through Variable_SetOnObject, while a number
// ends in SetOwn, which skips the built-in dispatch. Neither result is passed on.
void Variable_Set(const RValue* target, int32_t slotId, int32_t arrayIndex, const RValue* value) {
    if (target->Kind() == VALUE_OBJECT) {
        Variable_SetOnObject(target->pObj, slotId, arrayIndex, value);
        return;
    }
    Variable_SetOnTargetIndex(TargetNumber(target), slotId, arrayIndex, value);
}

bool Variable_SetOnTarget(const RValue* target, int32_t slotId, int32_t arrayIndex,
                          const RValue* value) {
    // Only these number-like kinds and objects are accepted; others, such as strings, return false
    // without a conversion. Numbers take the reporting path of Variable_SetOnInstances, unlike in
    // Variable_Set.
    switch (target->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return Variable_SetOnInstances(RValue_ToInt32(target), slotId, arrayIndex, value);
    case VALUE_OBJECT:
        return Variable_SetOnObject(target->pObj, slotId, arrayIndex, value);
    default:
        return false;
    }
}
