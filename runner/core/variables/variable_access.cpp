// Variable reads and writes of one object and of the global object, under the owner stack.
#include "runner/core/variables/variable_access.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/variable_map_find.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"

// Finds the cell behind a slot id and reads or writes it. An instance's built-ins go to their
// getter or setter rows, and other ids go to the object's fixed slots or its variable map. Reads
// continue along the prototype chain and record in CurrentVariableOwner which object held the
// cell, while writes first pass the rollback check. The plain-cell functions are a short path for
// values without counts, and the global functions work on g_GlobalObject.
VVObjectBase* CurrentVariableOwner = nullptr;
bool VariableInstanceNotFound = false;

namespace {

// The tag of a ref value that names an instance by id.
constexpr uint32_t kInstanceRefTag = 0x04000001;

// Member attributes of a global written for the first time: enumerable, configurable, writable.
constexpr uint32_t kNewGlobalAttributes = 7;

// Only instances have built-ins. The same slot id on another kind of object is an ordinary
// variable.
bool InstanceBuiltin(const VVObjectBase* object, int32_t slotId) {
    return object->kind == OBJECT_KIND_INSTANCE && slotId >= 0 && slotId < BUILTIN_VARIABLE_LIMIT &&
           slotId < instanceBuiltinCount;
}

// The object's own cell of the slot id (fixed slot, else map entry), created nowhere.
RValue* OwnCell(VVObjectBase* object, int32_t slotId) {
    // An id within the fixed slots yields a cell even if that cell is unset, so such an id never
    // reaches the map or the prototypes.
    if (object->slots && slotId >= 0 && slotId < object->slotCapacity) return &object->slots[slotId];
    return VariableMap_FindCell(object, slotId);
}

// A reference to an instance that rollback does not manage.
CInstance* UnmanagedInstanceOf(const RValue* value) {
    // The upper half of v64 must be the instance tag: 0x04000001000186A0 shifted right by 32 gives
    // 0x04000001. The id itself is taken from v32.
    if (value->Kind() != VALUE_REF || static_cast<uint32_t>(value->v64 >> 32) != kInstanceRefTag)
        return nullptr;
    CInstance* instance = Instance_FindById(value->v32);
    return instance && !instance->IsManaged() ? instance : nullptr;
}

// While a rollback game runs, a managed instance is written only when the rollback layer
// allows changes, and never given a reference to an unmanaged instance. True when the write
// was refused (and reported).
bool RollbackRefusesWrite(VVObjectBase* object, int32_t slotId, const RValue* value) {
    if (!Rollback_GameRunning || object->kind != OBJECT_KIND_INSTANCE) return false;
    auto* instance = static_cast<CInstance*>(object);
    if (!g_InstanceRoom.instanceObjectManaged(instance)) return false;
    // The read-only state is tested before the value, so a locked write is refused whatever is
    // being stored.
    if (Rollback_WriteGuardState.readOnlyCount > 0) {
        Error_Report("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                     Variable_GetName(0, slotId), g_InstanceRoom.objectName(instance->object_index),
                     Rollback_WriteGuardState.lastError);
        return true;
    }
    if (CInstance* unmanaged = UnmanagedInstanceOf(value)) {
        Error_Report(
            "Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
            g_InstanceRoom.objectName(unmanaged->object_index), Variable_GetName(0, slotId),
            g_InstanceRoom.objectName(instance->object_index));
        return true;
    }
    return false;
}

// Makes the cell a new empty array, stored into the owner.
void MakeArray(VVObjectBase* owner, RValue* cell) {
    // The old content is released before the cell is overwritten. Unlike Array_MakeNew this clears
    // the flags and does not set the current stamp. The barrier comes last, when the owner's cell
    // already points to the array.
    RValue_Free(cell);
    RValueArray* array = Array_Create();
    cell->pRefArray = array;
    cell->flags = 0;
    cell->kind = VALUE_ARRAY;
    GC_WriteBarrier(owner, array->owner);
}

}  // namespace

bool Variable_GetFromObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare,
                            bool grow) {
    if (InstanceBuiltin(object, slotId)) return g_BuiltinVariables[slotId].getter(object, arrayIndex, out);
    CVariableOwnerScope owner(object);
    RValue* cell = OwnCell(object, slotId);
    // The walk ends at the nearest object that has a cell. CurrentVariableOwner then names that
    // prototype, and the scope above restores the earlier value on return.
    for (VVObjectBase* p = object->prototype; !cell && p; p = p->prototype) {
        cell = OwnCell(p, slotId);
        if (cell) CurrentVariableOwner = p;
    }
    if (!cell && !prepare) {
        RValue_Free(out);
        RValue_InitUnset(out);
        return false;
    }
    if (!cell) {
        // A missing variable is created on the object itself, not on a prototype.
        cell = object->GetSlot(slotId);
        MakeArray(object, cell);
    }
    // The object the read began with is passed on, even when the cell came from a prototype.
    return RValue_GetIndexed(out, cell, object, arrayIndex, prepare, grow);
}

bool Variable_SetOnObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, const RValue* value) {
    // A refused write returns true because it has already been reported, so the caller does not
    // take it for a failed one.
    if (RollbackRefusesWrite(object, slotId, value)) return true;
    if (InstanceBuiltin(object, slotId)) {
        const BuiltinVariableRow& row = g_BuiltinVariables[slotId];
        if (row.canSet) return row.setter(object, arrayIndex, value);
        Error_Report("unable to set built in variable %s\n", Variable_BuiltIn_GetName(slotId));
        return false;
    }
    COwnerScope owner(object);
    RValue* cell = OwnCell(object, slotId);
    // An inherited cell takes the write only when the direct prototype holds a property object
    // there. Any other inherited value is left alone, and the object gets its own cell that hides
    // it.
    if (!cell && object->prototype) {
        RValue* inherited = OwnCell(object->prototype, slotId);
        if (inherited && inherited->Kind() == VALUE_OBJECT && inherited->pObj &&
            inherited->pObj->kind == OBJECT_KIND_PROPERTY)
            cell = inherited;
    }
    if (!cell) cell = object->GetSlot(slotId);
    RValue_SetIndexed(cell, value, object, arrayIndex);
    return true;
}

RValue* Variable_CopiedOwnCell(VVObjectBase* object, int32_t slotId) {
    if (InstanceBuiltin(object, slotId)) return nullptr;
    RValue* cell = OwnCell(object, slotId);
    // A property object is excluded because its read is not a plain copy of the cell.
    if (!cell || (cell->Kind() == VALUE_OBJECT && cell->pObj &&
                  cell->pObj->kind == OBJECT_KIND_PROPERTY))
        return nullptr;
    return cell;
}

RValue* Variable_PlainOwnCell(VVObjectBase* object, int32_t slotId) {
    RValue* cell = Variable_CopiedOwnCell(object, slotId);
    // Cells holding counted values are excluded too, so a caller may overwrite the cell without
    // releasing anything.
    return cell && !RValue_IsRefcounted(cell->kind) ? cell : nullptr;
}

bool Variable_SetPlainOwn(VVObjectBase* object, int32_t slotId, const RValue* value) {
    // While a rollback game runs the short path is refused, so that the write goes through the
    // checks in Variable_SetOnObject.
    if (Rollback_GameRunning || RValue_IsRefcounted(value->kind)) return false;
    RValue* cell = Variable_PlainOwnCell(object, slotId);
    if (!cell) return false;
    // Neither the old nor the new value is counted, so copying the three fields is enough, with no
    // count to raise or drop.
    cell->v64 = value->v64;
    cell->flags = value->flags;
    cell->kind = value->kind;
    return true;
}

void Variable_Global_Set(int32_t slotId, int32_t arrayIndex, const RValue* value) {
    VVObjectBase* global = g_GlobalObject;
    if (!global) return;
    COwnerScope owner(global);
    if (global->variables || global->slots) {
        RValue* cell = global->GetSlot(slotId);
        // Both are read before RValue_SetIndexed, which may change the cell. A global that was
        // unset ends with flags 7, and one that had flags 3 keeps 3.
        bool wasUnset = cell->kind == VALUE_UNSET;
        uint32_t flags = cell->flags;
        RValue_SetIndexed(cell, value, global, arrayIndex);
        cell->flags = wasUnset ? kNewGlobalAttributes : flags;
    }
}

bool Variable_Global_Get(int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare, bool grow) {
    VVObjectBase* global = g_GlobalObject;
    // Without a global object, or before it has storage, the read fails and out is left untouched.
    if (!global || (!global->variables && !global->slots)) return false;
    RValue* cell = global->GetSlot(slotId);
    // With prepare, any content that is not an array is replaced: a global holding 5 becomes an
    // empty array. Variable_GetFromObject makes an array only when no cell was found.
    if (prepare && cell->Kind() != VALUE_ARRAY) MakeArray(global, cell);
    CVariableOwnerScope owner(global);
    return RValue_GetIndexed(out, cell, global, arrayIndex, prepare, grow);
}
