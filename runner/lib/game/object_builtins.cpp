// The object built-ins: names, parents, sprites, masks and flags of object definitions.
#include "runner/lib/game/object_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/run/objects/object.h"

namespace {

// Goes into the high 32 bits of an object reference, above the object index.
constexpr uint32_t kObjectTag = 0x1000000u;

// The object argument checked against the object count.
int32_t BoundedObject(RValue* args, int32_t position) {
    return Arg_GetHandle(args, position, kObjectTag, g_ObjectNumber, nullptr, false, false);
}

CObject* BoundedRecord(RValue* args) {
    return Object_Get(BoundedObject(args, 0));
}

void object_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, Object_Exists(Arg_GetRefIndex(args, 0, kObjectTag, true)));
}

void object_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValue_SetString(result, Object_GetName(Arg_GetRefIndex(args, 0, kObjectTag, false)));
}

// The answer is the definition's sprite index, or -1 when the argument names no object.
void object_get_sprite(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    Result_SetReal(result, object ? object->spriteIndex : -1);
}

void object_get_mask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    Result_SetReal(result, object ? object->maskIndex : -1);
}

// Answers with an object reference even when there is no parent. A parent index that names no
// existing object is reported as -1 too.
void object_get_parent(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    int32_t parent = object && Object_Exists(object->parentIndex) ? object->parentIndex : -1;
    Result_SetUndefined(result);
    // The index passes through uint32_t because a sign-extended -1 would set all the high bits and
    // overwrite the tag. A missing parent thus becomes the tag with 0xFFFFFFFF below it.
    result->v64 = static_cast<int64_t>(uint64_t{kObjectTag} << 32 | static_cast<uint32_t>(parent));
    result->kind = VALUE_REF;
}

// One handler body serves the solid, visible and persistent getters, with the flag fixed at
// compile time. A missing object reads as 0.
template <uint32_t Flag>
void ObjectGetFlag(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    Result_SetReal(result, object && object->HasFlag(Flag) ? 1 : 0);
}

// Sets or clears just the given bit in the object definition and leaves the other flags as they
// were. A missing object is ignored before the second argument is converted.
template <uint32_t Flag>
void ObjectSetFlag(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    if (!object) return;
    if (RValue_ToBool(&args[1]))
        object->flags |= Flag;
    else
        object->flags &= ~Flag;
}

// Physics is kept in a field of its own and not among the flag bits, so the flag template cannot
// serve it.
void object_get_physics(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    Result_SetReal(result, object && object->usesPhysics ? 1 : 0);
}

void object_is_ancestor(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The answer starts as 0, so each early return below means no.
    Result_SetReal(result, 0);
    CObject* child = BoundedRecord(args);
    if (!child) return;
    int32_t ancestor = BoundedObject(args, 1);
    // A parent chain that loops ends after as many steps as there are objects.
    int32_t parent = child->parentIndex;
    for (int32_t step = 0; step <= g_ObjectNumber; ++step) {
        if (parent == ancestor) {
            Result_SetReal(result, 1);
            return;
        }
        CObject* record = Object_Get(parent);
        // A parent index without a record marks the top of the chain.
        if (!record) return;
        parent = record->parentIndex;
    }
}

// Writes the sprite index into the object definition, the same field that object_get_sprite reads.
// The number is converted even when the object is missing, and then dropped.
void object_set_sprite(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    int32_t sprite = Arg_GetInt32(args, 1);
    if (object) object->spriteIndex = sprite;
}

// Works as object_set_sprite does, on the mask index that object_get_mask reads.
void object_set_mask(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CObject* object = BoundedRecord(args);
    int32_t mask = Arg_GetInt32(args, 1);
    if (object) object->maskIndex = mask;
}

// Getters take one argument and setters two, plus object_is_ancestor with two. The count in the
// template and the count in the row must be kept equal, since they are written separately here.
const BuiltinFunction kRows[] = {
    {"object_exists", Builtin_Fixed<1, object_exists>, 1},
    {"object_get_name", Builtin_Fixed<1, object_get_name>, 1},
    {"object_get_sprite", Builtin_Fixed<1, object_get_sprite>, 1},
    {"object_get_mask", Builtin_Fixed<1, object_get_mask>, 1},
    {"object_get_parent", Builtin_Fixed<1, object_get_parent>, 1},
    {"object_get_solid", Builtin_Fixed<1, ObjectGetFlag<OBJECT_SOLID>>, 1},
    {"object_get_visible", Builtin_Fixed<1, ObjectGetFlag<OBJECT_VISIBLE>>, 1},
    {"object_get_persistent", Builtin_Fixed<1, ObjectGetFlag<OBJECT_PERSISTENT>>, 1},
    {"object_get_physics", Builtin_Fixed<1, object_get_physics>, 1},
    {"object_is_ancestor", Builtin_Fixed<2, object_is_ancestor>, 2},
    {"object_set_sprite", Builtin_Fixed<2, object_set_sprite>, 2},
    {"object_set_mask", Builtin_Fixed<2, object_set_mask>, 2},
    {"object_set_solid", Builtin_Fixed<2, ObjectSetFlag<OBJECT_SOLID>>, 2},
    {"object_set_visible", Builtin_Fixed<2, ObjectSetFlag<OBJECT_VISIBLE>>, 2},
    {"object_set_persistent", Builtin_Fixed<2, ObjectSetFlag<OBJECT_PERSISTENT>>, 2},
};

} // namespace

void ObjectBuiltins_AddRows() {
    Function_AddRows(kRows);
}
