// The variable built-ins: exists, get, set, names, count and remove by name or hash, on the
// global object, instances and structs.
#include "runner/lib/variables/variable_builtins.h"

#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/rvalue_cell_pool.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/lib/variables/struct_builtins.h"
#include "runner/lib/variables/variable_target.h"
#include "runner/run/objects/instance_iterator.h"

namespace {

// An unset value is turned into undefined on the way out, so scripts don't receive the unset kind
// from the getters.
void CopyResult(RValue* result, const RValue* value) {
    RValue_Free(result);
    RValue_CopyInto(result, value);
    if (result->Kind() == VALUE_UNSET) Result_SetUndefined(result);
}

// Reads a variable of the global object; instance built-ins are not read.
bool GlobalRead(int32_t id, RValue* out) {
    // Ids below instanceBuiltinCount belong to instance built-ins and are refused. Built-ins
    // between that count and USER_VARIABLE_BASE can be read, as can user variables. A negative id,
    // from a name that isn't known, fails as well.
    if (id < 0 || (id < USER_VARIABLE_BASE && id < instanceBuiltinCount) || !g_GlobalObject)
        return false;
    return Variable_GetFromObject(g_GlobalObject, id, ARRAY_INDEX_NONE, out, false, false);
}

// The variable must be readable and its value not unset; one that holds undefined therefore
// exists.
void F_variable_global_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CHeldValue read;
    bool ok = GlobalRead(VariableName_Find(Arg_GetString(args, 0)), read.Get());
    Result_SetBool(result, ok && read.Get()->Kind() != VALUE_UNSET);
}

// When the name is unknown or can't be read, the result is left untouched.
void F_variable_global_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CHeldValue read;
    if (GlobalRead(VariableName_Find(Arg_GetString(args, 0)), read.Get()))
        CopyResult(result, read.Get());
}

void F_variable_global_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Setting registers the name if it is new, whereas the exists and get handlers only look names
    // up.
    int32_t id = VariableName_FindOrAdd(Arg_GetString(args, 0));
    if (id < USER_VARIABLE_BASE) {
        // A write to an instance built-in is dropped without an error. Other built-ins are set on
        // the global object, and user variables take the separate path below.
        if (id >= instanceBuiltinCount && g_GlobalObject)
            Variable_SetOnObject(g_GlobalObject, id, ARRAY_INDEX_NONE, &args[1]);
        return;
    }
    Variable_Global_Set(id, ARRAY_INDEX_NONE, &args[1]);
}

// A cell for the id on the object or along its prototype chain; the value is not looked at.
bool HasCell(VVObjectBase* o, int32_t id) {
    for (; o; o = o->prototype) {
        // When the slot array covers the id, it alone decides for this object and FindOwnVar is
        // not asked. An unset slot sends the search on to the prototype.
        if (o->slots && id >= 0 && id < o->slotCapacity) {
            if (o->slots[id].Kind() != VALUE_UNSET) return true;
        } else if (o->FindOwnVar(id)) {
            return true;
        }
    }
    return false;
}

bool ObjectHas(VVObjectBase* o, int32_t id) {
    // Structs are answered by the presence of a cell, so a struct variable holding undefined
    // exists. Instances are asked through a real read, which must succeed with a value that isn't
    // unset.
    if (o->kind != OBJECT_KIND_INSTANCE) return HasCell(o, id);
    CHeldValue read;
    return Variable_GetFromObject(o, id, ARRAY_INDEX_NONE, read.Get(), false, false) &&
           read.Get()->Kind() != VALUE_UNSET;
}

// Exists: a struct alone, else every live object the target names until one has it.
bool Exists(RValue* args, VVObjectBase* self, VVObjectBase* other, int32_t id) {
    if (args[0].Kind() == VALUE_OBJECT)
        return args[0].pObj && id >= 0 && ObjectHas(args[0].pObj, id);
    if (id < 0) return false;
    // A number may name several objects, and one that has the variable is enough.
    InstanceIterator it;
    for (it.Init(Arg_GetInt32(args, 0), self, other); it.Current(); it.Next()) {
        VVObjectBase* o = it.Current();
        // Instances that are no longer live are passed over; objects of other kinds have no such
        // state and are tested directly.
        if (o->kind == OBJECT_KIND_INSTANCE && !static_cast<CInstance*>(o)->IsLive()) continue;
        if (ObjectHas(o, id)) return true;
    }
    return false;
}

void F_variable_instance_exists(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                                RValue* args) {
    Result_SetBool(result, Exists(args, self, other, VariableName_Find(Arg_GetString(args, 1))));
}

// The hash is the variable id itself, as F_variable_get_hash returns it, so no name lookup is
// needed.
void F_struct_exists_from_hash(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                               RValue* args) {
    Result_SetBool(result, Exists(args, self, other, Arg_GetInt32(args, 1)));
}

// Reads from the first object the target names. With no such object, a negative id or a failed
// read, the result stays untouched.
void Get(RValue* result, RValue* args, VVObjectBase* self, VVObjectBase* other, int32_t id) {
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    if (!o || id < 0) return;
    CHeldValue read;
    if (Variable_GetFromObject(o, id, ARRAY_INDEX_NONE, read.Get(), false, false))
        CopyResult(result, read.Get());
}

void F_variable_instance_get(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                             RValue* args) {
    // Looked up without adding, so reading an unknown name does not register it.
    int32_t id = VariableName_Find(Arg_GetString(args, 1));
    Get(result, args, self, other, id);
}

void F_struct_get_from_hash(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                            RValue* args) {
    int32_t id = Arg_GetInt32(args, 1);
    Get(result, args, self, other, id);
}

// The name checks of the set family; false after a reported error.
bool CheckName(const char* name, const char* emptyText) {
    // The second character is read only when the first is '@', so an empty name passes on to the
    // next test.
    if (name[0] == '@' && name[1] == '@') {
        Error_Report("illegal to use internal names (names that start with @@)");
        return false;
    }
    if (!name[0]) {
        // The text goes through "%s" so that it is never taken as a format string itself.
        Error_Report("%s", emptyText);
        return false;
    }
    return true;
}

// The name is checked before the target is looked up, so a bad name is reported even if there is
// no target. It is registered only once a target has been found.
void Set(VVObjectBase* self, VVObjectBase* other, RValue* args, const char* emptyText) {
    const char* name = Arg_GetString(args, 1);
    if (!CheckName(name, emptyText)) return;
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    if (!o) return;
    Variable_SetOnObject(o, VariableName_FindOrAdd(name), ARRAY_INDEX_NONE, &args[2]);
}

void F_variable_instance_set(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                             RValue* args) {
    Set(self, other, args, "variable_struct_set: illegal to use empty names");
}

// Takes the id as given; CheckName does not apply because no name is passed.
void F_struct_set_from_hash(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                            RValue* args) {
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    if (!o) return;
    Variable_SetOnObject(o, Arg_GetInt32(args, 1), ARRAY_INDEX_NONE, &args[2]);
}

// The pre and post forms write a user variable of a struct or instance into its own cell.
void SetKeeping(RValue* result, VVObjectBase* self, VVObjectBase* other, RValue* args, bool post) {
    // Both forms store args[2]. They differ in what they return: pre gives the new value, post the
    // one that was there before.
    const char* name = Arg_GetString(args, 1);
    if (!CheckName(name, post ? "variable_struct_set: illegal to use empty names"
                              : "illegal to use empty names"))
        return;
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    if (!o) return;
    int32_t id = VariableName_FindOrAdd(name);
    CHeldValue before;
    // The global object and the built-ins go through the general setter; only user variables of
    // other objects are written straight into their cell.
    if (o != g_GlobalObject && id > instanceBuiltinCount) {
        // The object is pushed as owner for the length of the cell write. Each push needs its pop,
        // so a return added between the two would leave the stack unbalanced.
        GCOwner_Push(o);
        RValue* cell = o->FindOrCreateOwnVariable(id);
        // The old value has to be copied before the assignment, which replaces it.
        RValue_CopyInto(before.Get(), cell);
        *cell = args[2];
        // An array still shared with another holder is copied, so that the variable has its own.
        if (cell->Kind() == VALUE_ARRAY) Array_CopyIfShared(cell);
        GCOwner_Pop(1);
    } else {
        // Only the post form needs the old value, so the pre form skips the read.
        if (post) Variable_GetFromObject(o, id, ARRAY_INDEX_NONE, before.Get(), false, false);
        Variable_SetOnObject(o, id, ARRAY_INDEX_NONE, &args[2]);
    }
    // If there was no earlier value to read, the post form ends in undefined through CopyResult.
    CopyResult(result, post ? before.Get() : &args[2]);
}

void F_variable_struct_set_pre(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                               RValue* args) {
    SetKeeping(result, self, other, args, false);
}

void F_variable_struct_set_post(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                                RValue* args) {
    SetKeeping(result, self, other, args, true);
}

void F_variable_instance_get_names(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                                   RValue* args) {
    // The array is made before the target is looked up, so the caller gets an empty array when
    // there is no target or it has no variables.
    RValueArray* names = Array_MakeNew(result);
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    if (!o || !o->variables) return;
    // Sized for the whole map first and cut to the names really stored at the end: with 3
    // variables of which one is skipped, the length goes from 4 to 2.
    Array_SetLength(names, o->variables->count + 1);
    int32_t stored = 0;
    // Bucket order, not the order the variables were made in.
    for (auto& e : *o->variables) {
        const char* name = Variable_GetName(0, e.key);
        // Names that begin with "<u" are left out of the list.
        if (name[0] == '<' && name[1] == 'u') continue;
        RValue_InitString(names->Item(stored++), name);
    }
    Array_SetLength(names, stored);
}

void F_variable_instance_names_count(RValue* result, VVObjectBase* self, VVObjectBase* other,
                                     int32_t, RValue* args) {
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    // -1 means no target and 0 a target without variables. The count is that of the whole map, so
    // it can be larger than the list of names, which leaves some out.
    Result_SetReal(result, !o ? -1 : o->variables ? o->variables->count : 0);
}

// The caller must have checked that the object has a variable map. An id that isn't in it is
// ignored.
void RemoveId(VVObjectBase* o, int32_t id) {
    RValue** cell = o->variables->FindInt(id);
    if (!cell) return;
    // The value is released and the cell reset to undefined before the cell goes back to the pool.
    RValue_Free(*cell);
    (*cell)->v64 = 0;
    (*cell)->flags = 0;
    (*cell)->kind = VALUE_UNDEFINED;
    RValueCellPool_Free(*cell, nullptr);
    // The map holds a pointer to the cell, so its entry has to go too, or it would lead to a cell
    // the pool may hand out again.
    o->variables->DeleteInt(id);
}

void Remove(VVObjectBase* self, VVObjectBase* other, RValue* args) {
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    // Removal works on the object's own map only; a variable that comes from a prototype stays
    // visible.
    if (!o || !o->variables) return;
    const char* name = Arg_GetString(args, 1);
    // Looked up without adding: a name that was never registered can't be in the map.
    int32_t id = VariableName_Find(name);
    if (id < 0) return;
    // A user variable may share its name with a built-in.
    if (id < USER_VARIABLE_BASE && !o->variables->FindInt(id))
        id = Variable_LookupSlot(nullptr, name);
    if (id >= 0) RemoveId(o, id);
}

void F_variable_struct_remove(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                              RValue* args) {
    Remove(self, other, args);
}

// The same removal with the id given directly; negative ids are ignored.
void F_struct_remove_from_hash(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                               RValue* args) {
    VVObjectBase* o = VariableTarget_First(args, 0, self, other);
    int32_t id = Arg_GetInt32(args, 1);
    if (o && o->variables && id >= 0) RemoveId(o, id);
}

// Registers the name if it is new, so the hash can be used before any variable of that name
// exists. "@@Dispose@@" is not registered and gives -1, an id that the exists, get and remove
// handlers refuse.
void F_variable_get_hash(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name = Arg_GetString(args, 0);
    Result_SetReal(result,
                   std::strcmp(name, "@@Dispose@@") == 0 ? -1 : VariableName_FindOrAdd(name));
}

} // namespace

// Lays the three values out as the argument array of variable_struct_set and runs the same code,
// so the name checks and their errors apply here too.
void Script_StructSet(VVObjectBase* self, VVObjectBase* other, RValue* target, RValue* name,
                      RValue* value) {
    RValue args[3];
    RValue_CopyInto(&args[0], target);
    RValue_CopyInto(&args[1], name);
    RValue_CopyInto(&args[2], value);
    // The copies are released by a destructor so that this happens however the function is left,
    // also when Set throws.
    struct Release {
        RValue* values;
        ~Release() {
            for (int i = 0; i < 3; ++i)
                RValue_Free(&values[i]);
        }
    } release{args};
    Set(self, other, args, "variable_struct_set: illegal to use empty names");
}

// The counterpart for removal, with two arguments and the same release on leaving.
void Script_StructRemove(VVObjectBase* self, VVObjectBase* other, RValue* target, RValue* name) {
    RValue args[2];
    RValue_CopyInto(&args[0], target);
    RValue_CopyInto(&args[1], name);
    struct Release {
        RValue* values;
        ~Release() {
            RValue_Free(&values[0]);
            RValue_Free(&values[1]);
        }
    } release{args};
    Remove(self, other, args);
}

// The variable_instance, variable_struct and struct families share handlers, so a change to
// F_variable_instance_get, for instance, alters three built-ins. Only variable_clone has -1 as its
// count, since its depth is optional.
void MiscVariables_AddRows() {
    const BuiltinFunction rows[] = {
        {"variable_global_exists", Builtin_Fixed<1, F_variable_global_exists>, 1},
        {"variable_global_get", Builtin_Fixed<1, F_variable_global_get>, 1},
        {"variable_global_set", Builtin_Fixed<2, F_variable_global_set>, 2},
        {"variable_instance_exists", Builtin_Fixed<2, F_variable_instance_exists>, 2},
        {"variable_instance_get", Builtin_Fixed<2, F_variable_instance_get>, 2},
        {"variable_instance_set", Builtin_Fixed<3, F_variable_instance_set>, 3},
        {"variable_instance_get_names", Builtin_Fixed<1, F_variable_instance_get_names>, 1},
        {"variable_instance_names_count", Builtin_Fixed<1, F_variable_instance_names_count>, 1},
        {"variable_struct_exists", Builtin_Fixed<2, F_variable_instance_exists>, 2},
        {"variable_struct_get", Builtin_Fixed<2, F_variable_instance_get>, 2},
        {"variable_struct_set", Builtin_Fixed<3, F_variable_instance_set>, 3},
        {"variable_struct_set_pre", Builtin_Fixed<3, F_variable_struct_set_pre>, 3},
        {"variable_struct_set_post", Builtin_Fixed<3, F_variable_struct_set_post>, 3},
        {"variable_struct_get_names", Builtin_Fixed<1, F_variable_instance_get_names>, 1},
        {"variable_struct_names_count", Builtin_Fixed<1, F_variable_instance_names_count>, 1},
        {"variable_struct_remove", Builtin_Fixed<2, F_variable_struct_remove>, 2},
        {"variable_clone", Builtin_Fixed<1, F_variable_clone>, -1},
        {"variable_get_hash", Builtin_Fixed<1, F_variable_get_hash>, 1},
        {"struct_exists", Builtin_Fixed<2, F_variable_instance_exists>, 2},
        {"struct_exists_from_hash", Builtin_Fixed<2, F_struct_exists_from_hash>, 2},
        {"struct_get", Builtin_Fixed<2, F_variable_instance_get>, 2},
        {"struct_get_from_hash", Builtin_Fixed<2, F_struct_get_from_hash>, 2},
        {"struct_set", Builtin_Fixed<3, F_variable_instance_set>, 3},
        {"struct_set_from_hash", Builtin_Fixed<3, F_struct_set_from_hash>, 3},
        {"struct_get_names", Builtin_Fixed<1, F_variable_instance_get_names>, 1},
        {"struct_names_count", Builtin_Fixed<1, F_variable_instance_names_count>, 1},
        {"struct_remove", Builtin_Fixed<2, F_variable_struct_remove>, 2},
        {"struct_remove_from_hash", Builtin_Fixed<2, F_struct_remove_from_hash>, 2},
        {"struct_foreach", Builtin_Fixed<2, F_struct_foreach>, 2},
        {"static_get", Builtin_Fixed<1, F_static_get>, 1},
        {"static_set", Builtin_Fixed<2, F_static_set>, 2},
    };
    Function_AddRows(rows);
}
