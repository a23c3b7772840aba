// variable_clone: deep copies of arrays and structs to a depth, each reached value cloned
// once, then methods bound inside the copy rebound to the copies (Fixup_Scriptrefs).
#include <unordered_map>
#include <unordered_set>

#include "runner/code/builtins/arguments.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_access.h"
#include "runner/lib/variables/struct_builtins.h"

namespace {

// Source array holders, structs and methods to their clones.
using FixupMap = std::unordered_map<const void*, VVObjectBase*>;
using VisitedSet = std::unordered_set<const void*>;

// Lives for one variable_clone call. The cloned map holds values made by RValue_Copy, which the
// destructor releases; fixup holds bare pointers and frees nothing.
struct CloneState {
    // Arrays and objects already cloned, by identity, to their clone values.
    std::unordered_map<const void*, RValue> cloned;
    // Arrays are keyed here by their owner, unlike in cloned, because Fixup looks entries up with
    // a method's boundSelf.pObj, which is an object pointer.
    FixupMap fixup;

    ~CloneState() {
        for (auto& entry : cloned)
            RValue_Free(&entry.second);
    }
};

// The kind is tested before pObj is read, and a null object is no method, so a true answer lets
// callers cast pObj to CScriptRef.
bool IsMethod(const RValue* v) {
    return v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind == OBJECT_KIND_SCRIPTREF;
}

// A method like the old one in every field, for binding to a copy later.
CScriptRef* CopyMethod(const CScriptRef* old) {
    auto* made = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    made->className = old->className;
    made->prototype = old->prototype;
    made->flags = old->flags;
    made->code = old->code;
    made->nativeHandler = old->nativeHandler;
    made->nativeCount = old->nativeCount;
    made->compiledEntry = old->compiledEntry;
    made->name = old->name;
    RValue_Copy(&made->staticScope, &old->staticScope);
    RValue_Copy(&made->boundSelf, &old->boundSelf);
    made->constructPrototype = old->constructPrototype;
    made->hasInstance = old->hasInstance;
    made->construct = old->construct;
    made->hook4 = old->hook4;
    // The fields above were stored directly, so the collector is told of each object the new
    // method now refers to. The two values are checked first because pObj is meaningful just for
    // objects.
    GC_WriteBarrier(made, made->prototype);
    if (made->boundSelf.Kind() == VALUE_OBJECT) GC_WriteBarrier(made, made->boundSelf.pObj);
    if (made->staticScope.Kind() == VALUE_OBJECT) GC_WriteBarrier(made, made->staticScope.pObj);
    return made;
}

// A method bound to an object is copied; the copy is stored in place of the method.
void StoreMethod(CloneState& state, RValue* cell, VVObjectBase* holder) {
    auto* old = static_cast<CScriptRef*>(cell->pObj);
    // An unbound method has nothing to rebind, so the cell keeps the same method as the source.
    if (old->boundSelf.Kind() != VALUE_OBJECT) return;
    CScriptRef* made = CopyMethod(old);
    GC_WriteBarrier(holder, made);
    RValue_SetObject(cell, made);
    // A method held in two cells is copied for each, and the later copy replaces the earlier one
    // in the map.
    state.fixup[old] = made;
}

// Depth counts the container levels still to be copied. With depth 1 an outer array is cloned,
// while an array inside it arrives with depth 0 and gets a plain RValue_Copy.
void Clone(CloneState& state, const RValue* source, RValue* out, int32_t depth, bool topLevel);

void CloneArray(CloneState& state, const RValue* source, RValue* out, int32_t depth) {
    RValueArray* from = source->pRefArray;
    RValueArray* copy = Array_Create();
    copy->ownerStamp = g_ArrayOwnerStamp;
    out->pRefArray = copy;
    out->kind = VALUE_ARRAY;
    // Registered before any element is visited, so an array that contains itself ends the
    // recursion: for a[0] = a, the lookup in Clone finds this copy and stores it in copy[0].
    RValue_Copy(&state.cloned[from], out);
    state.fixup[from->owner] = copy->owner;
    int32_t n = from->length;
    // The copy needs its full length first, since the loop writes through copy->Item(i) from the
    // last index down.
    if (n > 0) Array_SetLength(copy, n);
    // Paired with the pop after the loop. A return added inside the loop would leave this owner on
    // the stack.
    GCOwner_Push(copy->owner);
    for (int32_t i = n - 1; i >= 0; --i) {
        RValue* element = from->Item(i);
        if (IsMethod(element)) {
            // StoreMethod reads the old method from the cell it is given and replaces it there, so
            // the method must be put in the copy's cell first.
            RValue_Copy(copy->Item(i), element);
            StoreMethod(state, copy->Item(i), copy->owner);
            continue;
        }
        CHeldValue cloned;
        // Clone returns without writing on its error paths, and the element then receives this
        // unset value.
        cloned.Get()->kind = VALUE_UNSET;
        Clone(state, element, cloned.Get(), depth - 1, false);
        RValue_Copy(copy->Item(i), cloned.Get());
    }
    GCOwner_Pop(1);
}

void CloneStruct(CloneState& state, const RValue* source, RValue* out, int32_t depth) {
    VVObjectBase* from = source->pObj;
    VVObjectBase* made = Struct_CreateValue(out);
    Struct_InitObject(out);
    made->className = from->className;
    // The prototype is shared by source and clone; Clone itself refuses prototype objects.
    made->prototype = from->prototype;
    if (made->prototype) GC_WriteBarrier(made, made->prototype);
    // Registered before the members are walked, so a struct reachable from itself resolves to this
    // clone instead of recursing.
    RValue_Copy(&state.cloned[from], out);
    state.fixup[from] = made;
    if (!from->variables) return;
    for (auto& e : *from->variables) {
        const RValue* member = e.value;
        if (IsMethod(member)) {
            if (!Variable_SetOnObject(made, e.key, ARRAY_INDEX_NONE, member)) continue;
            // The stored cell is fetched from the clone because StoreMethod rewrites in place;
            // passing the member would change the source struct.
            if (RValue* cell = made->FindOwnVar(e.key)) StoreMethod(state, cell, made);
            continue;
        }
        CHeldValue cloned;
        cloned.Get()->kind = VALUE_UNSET;
        Clone(state, member, cloned.Get(), depth - 1, false);
        Variable_SetOnObject(made, e.key, ARRAY_INDEX_NONE, cloned.Get());
    }
}

void Clone(CloneState& state, const RValue* source, RValue* out, int32_t depth, bool topLevel) {
    uint32_t kind = source->Kind();
    if (kind == VALUE_UNSET) {
        Error_Report("HASH argument is unset");
        return;
    }
    // Null pointers and plain values have no identity, so they skip the lookup and are settled by
    // the switch.
    const void* identity = kind == VALUE_ARRAY    ? static_cast<const void*>(source->pRefArray)
                           : kind == VALUE_OBJECT ? static_cast<const void*>(source->pObj)
                                                  : nullptr;
    if (identity) {
        // The lookup comes before the depth tests, so a container cloned earlier is reused even
        // where depth has run out, and two references to one struct stay references to one clone.
        auto found = state.cloned.find(identity);
        if (found != state.cloned.end()) {
            RValue_Copy(out, &found->second);
            return;
        }
    }
    switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        RValue_Copy(out, source);
        return;
    case VALUE_ARRAY:
        if (depth < 1 || !source->pRefArray)
            RValue_Copy(out, source);
        else
            CloneArray(state, source, out, depth);
        return;
    case VALUE_OBJECT: {
        VVObjectBase* o = source->pObj;
        if (!o) {
            Error_Report("variable_clone(): Trying to clone variable of object type but object "
                         "pointer is null");
            return;
        }
        if (o->kind == OBJECT_KIND_PROTOTYPE) {
            Error_Report("variable_clone(): Unable to clone a static structure");
            return;
        }
        // A script reference gets here just as the top-level argument, since CloneArray and
        // CloneStruct take methods out before they recurse.
        if (o->kind != OBJECT_KIND_STRUCT && o->kind != OBJECT_KIND_SCRIPTREF) {
            RunnerConsole->Output("variable_clone(): Trying to clone unsupported object type - "
                                  "object will only be shallow copied\n");
            RValue_Copy(out, source);
        } else if (depth < 1) {
            RValue_Copy(out, source);
        } else {
            CloneStruct(state, source, out, depth);
        }
        return;
    }
    default:
        // Vectors, matrices, accessors, null and iterators are not copied.
        out->kind = topLevel ? VALUE_UNDEFINED : VALUE_UNSET;
        return;
    }
}

void Fixup(RValue* value, int32_t depth, const FixupMap& fixup, VisitedSet& visited);

// A method is rebound to the copy of its bound object; anything else is walked.
void FixupCell(RValue* cell, int32_t depth, const FixupMap& fixup, VisitedSet& visited) {
    if (!IsMethod(cell)) {
        // Depth falls as it does in Clone, so the walk stops where copying stopped and leaves the
        // methods in shared containers bound as they were.
        Fixup(cell, depth - 1, fixup, visited);
        return;
    }
    auto* m = static_cast<CScriptRef*>(cell->pObj);
    if (!visited.insert(m).second) return;
    if (m->boundSelf.Kind() != VALUE_OBJECT) return;
    auto found = fixup.find(m->boundSelf.pObj);
    // A method bound to something outside the cloned values keeps its binding. One bound to a
    // struct that was cloned moves to that struct's clone.
    if (found == fixup.end()) return;
    RValue_SetObject(&m->boundSelf, found->second);
    GC_WriteBarrier(m, found->second);
}

void Fixup(RValue* value, int32_t depth, const FixupMap& fixup, VisitedSet& visited) {
    if (depth <= 0) return;
    if (value->Kind() == VALUE_ARRAY) {
        RValueArray* array = value->pRefArray;
        if (!array || !array->owner) {
            Error_Report("Fixup_Scriptrefs: NULL array pointer");
            return;
        }
        // The visited set ends the walk on cyclic data and is keyed by owner for arrays, as the
        // fixup map is.
        if (!visited.insert(array->owner).second) return;
        for (int32_t i = array->length - 1; i >= 0; --i)
            FixupCell(array->Item(i), depth, fixup, visited);
    } else if (value->Kind() == VALUE_OBJECT) {
        VVObjectBase* o = value->pObj;
        if (!o) {
            Error_Report("Fixup_Scriptrefs: NULL object pointer");
            return;
        }
        if (!visited.insert(o).second || !o->variables) return;
        for (auto& e : *o->variables)
            FixupCell(e.value, depth, fixup, visited);
    }
}

} // namespace

void F_variable_clone(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t depth = 128;
    if (argc > 1) {
        int32_t given = Arg_GetInt32(args, 1);
        // Zero and negative depths both become 0, which gives a plain copy of an array or struct.
        depth = given > 0 ? given : 0;
    }
    FixupMap fixup;
    CHeldValue clone;
    {
        // The inner scope releases the references in cloned before the fixup walk; the swap
        // carries the pointer map out first. The copies stay reachable through clone.
        CloneState state;
        Clone(state, &args[0], clone.Get(), depth, true);
        fixup.swap(state.fixup);
    }
    VisitedSet visited;
    Fixup(clone.Get(), depth, fixup, visited);
    // The old result is released once args[0] has been read in full and the clone is finished.
    RValue_Free(result);
    RValue_CopyInto(result, clone.Get());
}
