// The debug-reference table and reading and writing through its records.
#include "runner/debug/debug_refs.h"

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"

#include <algorithm>
#include <vector>

namespace {

// Stores debug references as numbered records and reads or writes the values they lead to. A root
// record names a variable slot on a weakly held object; a derived record starts from another
// record's value, and either may take its index from a further record. Paths are followed again on
// each access, so changes in a base or an index show at once. Records point directly at one
// another, and DebugRef_FreeAll deletes them all together.
std::vector<DebugRef*> g_table;
// The end of the used range and the next new number, not the size of the table, which also has
// spare null slots.
int32_t g_count = 0;

// The first empty slot, else the end; a full table grows to 3/2 of max(count, 10).
int32_t Register(DebugRef* ref) {
    for (int32_t i = 0; i < g_count; ++i) {
        if (!g_table[size_t(i)]) {
            g_table[size_t(i)] = ref;
            return i;
        }
    }
    // From empty the table grows to 15 slots, then to 22 and 33.
    if (size_t(g_count) == g_table.size())
        g_table.resize(size_t(std::max(g_count, 10)) * 3 / 2, nullptr);
    g_table[size_t(g_count)] = ref;
    return g_count++;
}

DebugRef* At(int32_t ref) {
    return ref >= 0 && ref < g_count ? g_table[size_t(ref)] : nullptr;
}

// For example, "list" with index 3 becomes "list@3"; a negative index leaves the name alone.
std::string WithIndex(const std::string& name, int32_t index) {
    return index >= 0 ? name + "@" + std::to_string(index) : name;
}

// The weak reference stays alive for the run; it does not keep the object alive.
CWeakRef* WeakTo(VVObjectBase* object) {
    auto* weak = new CWeakRef();
    weak->SetTarget(object);
    object->AddChild(weak);
    ObjectContainer_Add(weak);
    return weak;
}

int32_t MakeRoot(std::string name, VVObjectBase* object, int32_t slot, int32_t index,
                 DebugRef* indexRef) {
    auto* ref = new DebugRef();
    ref->name = std::move(name);
    // Without an object the record is still registered, but reading or writing it fails.
    ref->target = object ? WeakTo(object) : nullptr;
    ref->slot = slot;
    ref->index = index;
    ref->indexRef = indexRef;
    return Register(ref);
}

// Holds a resolved value and frees it.
struct Resolved {
    RValue value{};
    // Runs on each return path, so a failed step still frees what was read before it.
    ~Resolved() { RValue_Free(&value); }
};

// Declared early because IndexOf and Resolve call each other: an index may itself be a derived
// reference.
bool Resolve(const DebugRef* ref, RValue* out);

bool IndexOf(const DebugRef* indexRef, int32_t* index) {
    Resolved resolved;
    if (!Resolve(indexRef, &resolved.value)) return false;
    *index = RValue_ToInt32(&resolved.value);
    return true;
}

bool ReadElement(const RValue* holder, int32_t index, RValue* out) {
    const RValueArray* array = holder->pRefArray;
    // The kind is tested first, so the array pointer is not followed for a value of another kind.
    if (holder->Kind() != VALUE_ARRAY || !array || index < 0 || index >= array->length)
        return false;
    RValue_Copy(out, &array->items[index]);
    return true;
}

bool Resolve(const DebugRef* ref, RValue* out) {
    if (!ref) return false;
    if (!ref->base) {
        int32_t index = ref->index;
        // A root whose index reference fails falls back to its stored index, whereas a derived
        // record fails outright.
        if (ref->indexRef && !IndexOf(ref->indexRef, &index)) index = ref->index;
        VVObjectBase* target = ref->target ? ref->target->Live() : nullptr;
        if (!target) return false;
        return Variable_GetFromObject(target, ref->slot, index, out, false, false);
    }
    Resolved base;
    // Recursion reaches the root first. For "grid@2@1" it reads grid, then its element 2, and this
    // call takes element 1 of that.
    if (!Resolve(ref->base, &base.value)) return false;
    if (ref->indexRef) {
        int32_t index = 0;
        return IndexOf(ref->indexRef, &index) && ReadElement(&base.value, index, out);
    }
    // The base's present kind decides the step: an array uses the index alone, an object uses slot
    // and index.
    if (base.value.Kind() == VALUE_ARRAY) return ReadElement(&base.value, ref->index, out);
    if (base.value.Kind() == VALUE_OBJECT && base.value.pObj)
        return Variable_GetFromObject(base.value.pObj, ref->slot, ref->index, out, false, false);
    return false;
}

bool WriteElement(RValue* holder, int32_t index, const RValue* value) {
    // There is no upper limit here, unlike in ReadElement; an index past the end is passed on to
    // Array_SetElement.
    if (holder->Kind() != VALUE_ARRAY || !holder->pRefArray || index < 0) return false;
    Array_SetElement(holder, value, nullptr, index);
    return true;
}

bool Write(const DebugRef* ref, const RValue* value) {
    if (!ref) return false;
    if (!ref->base) {
        int32_t index = ref->index;
        if (ref->indexRef && !IndexOf(ref->indexRef, &index)) index = ref->index;
        VVObjectBase* target = ref->target ? ref->target->Live() : nullptr;
        return target && Variable_SetOnObject(target, ref->slot, index, value);
    }
    Resolved base;
    // Only the base is read; the last step is written, so the target itself need not be readable
    // beforehand.
    if (!Resolve(ref->base, &base.value)) return false;
    if (ref->indexRef) {
        int32_t index = 0;
        return IndexOf(ref->indexRef, &index) && WriteElement(&base.value, index, value);
    }
    if (base.value.Kind() == VALUE_ARRAY) return WriteElement(&base.value, ref->index, value);
    if (base.value.Kind() == VALUE_OBJECT && base.value.pObj)
        return Variable_SetOnObject(base.value.pObj, ref->slot, ref->index, value);
    return false;
}

} // namespace

int32_t DebugRef_Create(const char* name, VVObjectBase* object, int32_t slot, int32_t index) {
    return MakeRoot(WithIndex(name, index), object, slot, index, nullptr);
}

int32_t DebugRef_DeriveNamed(const char* name, VVObjectBase* object, int32_t slot, int32_t n) {
    DebugRef* indexRef = At(n);
    if (!indexRef) return -1;
    // A name "list" with an index reference named "i" gives "list@i". The index record is kept,
    // not its current value.
    return MakeRoot(std::string(name) + "@" + indexRef->name, object, slot, DEBUG_REF_NO_INDEX,
                    indexRef);
}

int32_t DebugRef_DeriveWithIndex(int32_t b, int32_t n) {
    DebugRef* base = At(b);
    DebugRef* indexRef = At(n);
    if (!base || !indexRef) return -1;
    auto* ref = new DebugRef();
    ref->base = base;
    // With indexRef set, Resolve and Write treat the base as an array and do not use this record's
    // slot or index.
    ref->indexRef = indexRef;
    ref->name = base->name + "@" + indexRef->name;
    return Register(ref);
}

int32_t DebugRef_DeriveWithKey(int32_t b, int32_t index) {
    return DebugRef_DeriveWithTwoKeys(b, -1, index);
}

int32_t DebugRef_DeriveWithTwoKeys(int32_t b, int32_t slot, int32_t index) {
    DebugRef* base = At(b);
    if (!base) return -1;
    auto* ref = new DebugRef();
    ref->base = base;
    ref->slot = slot;
    // Negative indices are all stored as one marker, and the name then gets no suffix.
    ref->index = index >= 0 ? index : DEBUG_REF_NO_INDEX;
    ref->name = WithIndex(base->name, index);
    return Register(ref);
}

bool DebugRef_Get(int32_t ref, RValue* out) {
    // An unknown number becomes a null record, which Resolve turns into false; DebugRef_Set relies
    // on Write in the same way.
    return Resolve(At(ref), out);
}

bool DebugRef_Set(int32_t ref, const RValue* value) {
    return Write(At(ref), value);
}

const DebugRef* DebugRef_At(int32_t ref) {
    return At(ref);
}

int32_t DebugRef_Count() {
    return g_count;
}

int32_t DebugRef_Capacity() {
    return int32_t(g_table.size());
}

void DebugRef_FreeAll() {
    // Spare slots are null, which delete accepts. Numbering restarts at 0, so numbers handed out
    // earlier must not be used afterwards.
    for (DebugRef* ref : g_table)
        delete ref;
    g_table.clear();
    g_count = 0;
}
