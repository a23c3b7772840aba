// Element holders of "Arguments" and "Array" objects: numeric member names read and write the
// holder's fixed slots.
#include "runner/core/objects/script_elements.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/values/rvalue_copy.h"

#include <algorithm>
#include <cstring>

namespace {

// Attributes of elements written by a put, and of the "length" and "callee" members.
constexpr uint32_t kElementAttributes = 6;
constexpr uint32_t kArgumentsMemberAttributes = 6;

// Releases the cell and stores a counted copy of the value, the holder as the barrier's owner.
void StoreElement(VVObjectBase* holder, RValue* cell, const RValue* value, uint32_t attributes) {
    COwnerScope owner(holder);
    // The old content is released before the copy, so the value must not be the cell itself.
    RValue_Free(cell);
    RValue_Copy(cell, value);
    // Set after the copy, so that the given attributes decide the cell's final flags.
    cell->flags = attributes;
}

// A plain object with n fixed slots, each undefined.
VVObjectBase* NewHolder(int32_t n) {
    VVObjectBase* holder = VVObjectBase::Alloc(n, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
    for (int32_t i = 0; i < n; ++i)
        RValue_InitUndefined(&holder->slots[i]);
    return holder;
}

} // namespace

VVObjectBase* JS_ElementHolder(VVObjectBase* object) {
    // Slot 1 exists only with a capacity of at least 2. Null tells the callers that the object has
    // no element store.
    if (!object->slots || object->slotCapacity < 2) return nullptr;
    const RValue* slot = &object->slots[1];
    return slot->Kind() == VALUE_OBJECT ? slot->pObj : nullptr;
}

// Accepts decimal digits only, so "-1" and "1.5" are ordinary member names, while "007" means
// element 7.
bool JS_ParseElementIndex(const char* name, int64_t* index) {
    int64_t n = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        // Capping at 2^40 on each step keeps n * 10 within an int64 however many digits the name
        // has.
        n = std::min<int64_t>(n * 10 + (*p - '0'), INT64_C(1) << 40);
    }
    *index = n;
    return true;
}

void JS_ArgumentsGetOwnProperty(VVObjectBase* object, RValue* result, const char* name) {
    int64_t index;
    VVObjectBase* holder = JS_ElementHolder(object);
    // An index at or past the slot count is not an error; it goes on to the ordinary member
    // lookup.
    if (holder && JS_ParseElementIndex(name, &index) && index < holder->slotCount) {
        // A bitwise copy takes no count, so the result only borrows the string or object that the
        // slot holds.
        std::memcpy(static_cast<void*>(result), &holder->slots[index], sizeof(RValue));
        return;
    }
    JS_DefaultGetOwnProperty(object, result, name);
}

int32_t JS_ArgumentsPut(VVObjectBase* object, const char* name, RValue* descriptor,
                        bool throwOnRefuse) {
    int64_t index;
    VVObjectBase* holder = JS_ElementHolder(object);
    if (holder && JS_ParseElementIndex(name, &index)) {
        // The holder does not grow here: an index past its slots is refused, whereas JS_ArrayPut
        // extends the holder.
        if (index < holder->slotCount) {
            StoreElement(holder, &holder->slots[index], descriptor,
                         descriptor->flags & MEMBER_ATTRIBUTES);
            return DEFINE_DONE;
        }
        return throwOnRefuse ? DEFINE_REFUSED_THROW : DEFINE_REFUSED;
    }
    return JS_DefineHookOf(object)(object, name, descriptor, throwOnRefuse);
}

int32_t JS_ArrayPut(VVObjectBase* object, const char* name, RValue* descriptor,
                    bool throwOnRefuse) {
    int64_t index;
    // Parsed before the holder is looked up, so a name such as "length" reaches the define hook
    // even when there are no elements.
    if (!JS_ParseElementIndex(name, &index))
        return JS_DefineHookOf(object)(object, name, descriptor, throwOnRefuse);
    VVObjectBase* holder = JS_ElementHolder(object);
    if (!holder) return throwOnRefuse ? DEFINE_REFUSED_THROW : DEFINE_REFUSED;
    auto asInt32 = static_cast<int32_t>(static_cast<uint32_t>(index));
    if (asInt32 >= 0) {
        JS_ArraySetElement(holder, asInt32, descriptor);
    } else if (holder->IsExtensible()) {
        holder->AddRValue(name, descriptor, descriptor->flags & MEMBER_ATTRIBUTES);
    }
    return DEFINE_DONE;
}

// The index must not be negative; JS_ArrayPut filters that before calling.
bool JS_ArraySetElement(VVObjectBase* holder, int32_t index, const RValue* value) {
    if (index >= holder->slotCapacity) {
        // Grows by half, or just far enough for the index: from capacity 4, index 4 gives 6 and
        // index 100 gives 101.
        int32_t capacity = std::max(holder->slotCapacity * 3 / 2, index + 1);
        holder->slots = static_cast<RValue*>(
            MM_REALLOC(holder->slots, sizeof(RValue) * static_cast<uint64_t>(capacity)));
        // Reallocation leaves the new cells with undefined contents, and StoreElement releases a
        // cell before writing it, so each must first be a valid empty value.
        for (int32_t i = holder->slotCapacity; i < capacity; ++i) {
            holder->slots[i].v64 = 0;
            holder->slots[i].flags = 0;
            holder->slots[i].kind = VALUE_UNSET;
        }
        holder->slotCapacity = capacity;
    }
    if (index >= holder->slotCount) {
        // Fills the gap below the index: with 2 elements and index 5, unset cells 2 to 4 become
        // undefined and the count becomes 6.
        for (int32_t i = holder->slotCount; i < index; ++i)
            if (holder->slots[i].Kind() == VALUE_UNSET) RValue_InitUndefined(&holder->slots[i]);
        holder->slotCount = index + 1;
    }
    StoreElement(holder, &holder->slots[index], value, kElementAttributes);
    return true;
}

void JS_CreateArgumentsObject(RValue* result, VVObjectBase* function, int32_t argc, RValue* args,
                              bool strict) {
    JS_CreateObject(result);
    VVObjectBase* arguments = result->pObj;
    COwnerScope owner(arguments);
    arguments->className = "Arguments";
    arguments->getOwnProperty = JS_ArgumentsGetOwnProperty;
    // Counts the arguments actually passed, which can be fewer than the holder's slots.
    arguments->AddInt("length", argc, kArgumentsMemberAttributes);
    if (!strict) arguments->AddObject("callee", function, kArgumentsMemberAttributes);

    RValue length{};
    JS_GetProperty(function, &length, "length");
    int32_t declared = length.Kind() == VALUE_REAL ? static_cast<int32_t>(length.val) : 0;
    // A function declaring 3 parameters and called with 1 argument gets 3 slots, the last two
    // undefined, so a later put to those indices is accepted.
    VVObjectBase* holder = NewHolder(std::max(declared, argc));
    for (int32_t i = 0; i < argc; ++i)
        StoreElement(holder, &holder->slots[i], &args[i], MEMBER_ATTRIBUTES);

    // Fixed slot 1 holds the elements; the object's members stay in its variable map.
    arguments->slots = static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * 2, true));
    // JS_ElementHolder needs a capacity of 2 and an object in slot 1; until both are set, numeric
    // names are treated as plain members.
    arguments->slotCount = 2;
    arguments->slotCapacity = 2;
    RValue_InitUndefined(&arguments->slots[0]);
    RValue_SetObject(&arguments->slots[1], holder);
    // Tells the collector about the link from the arguments object to the holder, which was stored
    // directly in the slot.
    GC_WriteBarrier(arguments, holder);
}
