// The object property protocol over the property hooks, the variable maps and the member
// attributes kept in each cell's flags word.
#include "runner/core/objects/script_property.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_accessor.h"
#include "runner/core/objects/script_elements.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Applies script reads, writes, definitions and deletions to members, guarded by the attribute
// bits in each cell's flags word. An assignment enters at JS_PutProperty, which asks JS_CanPut,
// then runs a setter or passes a descriptor to the object's define hook or element writer.
// JS_DefineOwnProperty checks the change with MayRedefine and StoreMember writes the cell. Reads
// hand out uncounted bit copies, so the counted copy is taken only on storing. Unset means no
// member; several checks treat undefined the same way.
bool IsMissing(const RValue* member) {
    return member->Kind() == VALUE_UNSET || member->Kind() == VALUE_UNDEFINED;
}

GetOwnPropertyHook GetHookOf(const VVObjectBase* object) {
    for (const VVObjectBase* o = object; o; o = o->prototype)
        if (o->getOwnProperty) return o->getOwnProperty;
    return nullptr;
}

// An object without a class name matches nothing.
bool ClassIs(const VVObjectBase* object, const char* name) {
    return object->className && std::strcmp(object->className, name) == 0;
}

// Overwrites the object's own cell of the name with a counted copy and the attributes.
void StoreMember(VVObjectBase* object, const char* name, const RValue* value, uint32_t attributes) {
    RValue* cell = object->FindOrCreateOwnVariable(Variable_GetIdOrAdd(name));
    COwnerScope owner(object);
    RValue_Free(cell);
    RValue_Copy(cell, value);
    // Set after the copy, so that the attributes replace whatever flags the copy left in the cell.
    cell->flags = attributes;
}

// Whether a define with these attributes may change the member; the attributes to store.
bool MayRedefine(const RValue* member, const RValue* descriptor, uint32_t* attributes) {
    uint32_t had = member->flags & MEMBER_ATTRIBUTES;
    uint32_t asked = descriptor->flags & MEMBER_ATTRIBUTES;
    *attributes = asked;
    bool configurable = (had & MEMBER_CONFIGURABLE) != 0;
    // A permanent member can be made neither configurable nor enumerable by a later define.
    if (!configurable) {
        if (asked & MEMBER_CONFIGURABLE) return false;
        if ((asked & MEMBER_ENUMERABLE) && !(had & MEMBER_ENUMERABLE)) return false;
    }
    bool memberAccessor = RValue_IsAccessor(member);
    bool descriptorAccessor = RValue_IsAccessor(descriptor);
    if (memberAccessor != descriptorAccessor) {
        if (!configurable) return false;
        // Switching between accessor and plain value keeps configurable and enumerable only where
        // the old member and the request both have them. Had 2 and asked 7 gives both = 2, and 4 |
        // 2 stores 6: writable and configurable, no longer enumerable.
        uint32_t both = had & asked & (MEMBER_CONFIGURABLE | MEMBER_ENUMERABLE);
        *attributes = (asked & MEMBER_WRITABLE) | both;
    } else if (memberAccessor) {
        Error_Report("these are both accessors i guess??");
    } else if (!configurable && !(had & MEMBER_WRITABLE)) {
        // A member that is neither configurable nor writable accepts only a define that repeats
        // its value and does not ask for writable.
        if ((asked & MEMBER_WRITABLE) || !JS_SameValue(member, descriptor)) return false;
    }
    return true;
}

} // namespace

int32_t JS_FindMemberSlot(const char* name) {
    int32_t id = Variable_FindSlot(name);
    // Built-in variables are searched only when the first look-up has no id for the name.
    return id >= 0 ? id : Variable_BuiltIn_Find(name);
}

DefineOwnPropertyHook JS_DefineHookOf(const VVObjectBase* object) {
    for (const VVObjectBase* o = object; o; o = o->prototype)
        if (o->defineOwnProperty) return o->defineOwnProperty;
    return JS_DefineOwnProperty;
}

void JS_GetOwnProperty(VVObjectBase* object, RValue* result, const char* name) {
    // Clearing the result first makes an object without a hook on its chain read as having no
    // member.
    RValue_InitUnset(result);
    if (GetOwnPropertyHook hook = GetHookOf(object)) hook(object, result, name);
}

bool JS_HasProperty(VVObjectBase* object, const char* name) {
    RValue member{};
    JS_GetOwnProperty(object, &member, name);
    // A member holding undefined counts as present here, unlike in JS_CanPut.
    if (member.Kind() != VALUE_UNSET) return true;
    return object->prototype && JS_GetProperty(object->prototype, &member, name) != VALUE_UNSET;
}

// The own member decides first: an accessor by having a setter, a value by its writable bit.
// Failing that, a read-only value on a prototype blocks the write, and otherwise the object must
// be extensible to gain the member.
bool JS_CanPut(VVObjectBase* object, const char* name) {
    RValue member{};
    JS_GetOwnProperty(object, &member, name);
    if (RValue_IsAccessor(&member)) return Accessor_HasSetter(member.pObj);
    if (!IsMissing(&member)) return (member.flags & MEMBER_WRITABLE) != 0;
    if (object->prototype) {
        RValue inherited{};
        JS_GetProperty(object->prototype, &inherited, name);
        if (!IsMissing(&inherited) && !RValue_IsAccessor(&inherited))
            return (inherited.flags & MEMBER_WRITABLE) != 0;
    }
    return object->IsExtensible();
}

void JS_PutProperty(VVObjectBase* object, const RValue* value, const char* name,
                    bool throwOnRefuse) {
    if (!JS_CanPut(object, name)) {
        if (throwOnRefuse) Error_Report("NoMessage");
        return;
    }
    RValue own{};
    JS_GetOwnProperty(object, &own, name);
    RValue descriptor;
    // A bit copy lets the flags word carry attributes without changing the caller's value. It owns
    // nothing; StoreMember makes the counted copy.
    std::memcpy(static_cast<void*>(&descriptor), value, sizeof(RValue));
    if (own.Kind() == VALUE_UNSET || RValue_IsAccessor(&own)) {
        RValue found{};
        JS_GetProperty(object, &found, name);
        if (RValue_IsAccessor(&found)) {
            // The setter runs on the object assigned to, even when a prototype holds the accessor.
            Accessor_CallSetter(object, value, &found);
            return;
        }
        // A member created by assignment gets all three attributes (7), so it can later be
        // changed, listed and deleted.
        descriptor.flags = MEMBER_ATTRIBUTES;
        JS_DefineHookOf(object)(object, name, &descriptor, throwOnRefuse);
        return;
    }
    // Overwriting keeps the member's attributes, which lets the define rules pass. For a member
    // with only writable (4), asked is also 4, so MayRedefine finds nothing new requested and
    // skips the value test.
    descriptor.flags = own.flags & MEMBER_ATTRIBUTES;
    if (ClassIs(object, "Array"))
        JS_ArrayPut(object, name, &descriptor, throwOnRefuse);
    else if (ClassIs(object, "Arguments"))
        JS_ArgumentsPut(object, name, &descriptor, throwOnRefuse);
    else
        JS_DefineHookOf(object)(object, name, &descriptor, throwOnRefuse);
}

int32_t JS_DefineOwnProperty(VVObjectBase* object, const char* name, RValue* descriptor,
                             bool throwOnRefuse) {
    const int32_t refused = throwOnRefuse ? DEFINE_REFUSED_THROW : DEFINE_REFUSED;
    RValue member{};
    JS_GetOwnProperty(object, &member, name);
    // A member holding undefined is handled as new: MayRedefine is not consulted, but the object
    // must be extensible.
    if (IsMissing(&member)) {
        if (!object->IsExtensible()) return refused;
        StoreMember(object, name, descriptor, descriptor->flags & MEMBER_ATTRIBUTES);
        return DEFINE_DONE;
    }
    // For an existing member, a descriptor without a value changes nothing, not even the
    // attributes.
    if (descriptor->Kind() == VALUE_UNSET) return DEFINE_DONE;
    uint32_t attributes = descriptor->flags & MEMBER_ATTRIBUTES;
    if (JS_SameValue(&member, descriptor) && (member.flags & MEMBER_ATTRIBUTES) == attributes)
        return DEFINE_DONE;
    if (!MayRedefine(&member, descriptor, &attributes)) return refused;
    StoreMember(object, name, descriptor, attributes);
    return DEFINE_DONE;
}

void JS_DeleteProperty(VVObjectBase* object, RValue* result, const char* name, bool strict) {
    bool deleted = true;
    int64_t index;
    // The parser counts the empty name as 0, so without the name[0] test, deleting "" would clear
    // element 0.
    if (name && name[0] && JS_ParseElementIndex(name, &index) &&
        (ClassIs(object, "Array") || ClassIs(object, "Arguments"))) {
        VVObjectBase* holder = JS_ElementHolder(object);
        // The name has digits only, so the index needs just the upper check. At or past the
        // length, or without a holder, the result is false.
        deleted = holder && index < holder->slotCount;
        if (deleted) {
            RValue* cell = &holder->slots[index];
            RValue_Free(cell);
            cell->v64 = 0;
            // The element becomes undefined and the length stays: deleting "1" of three elements
            // still leaves three.
            cell->kind = VALUE_UNDEFINED;
        }
    } else if (int32_t id = JS_FindMemberSlot(name); id >= 0) {
        RValue* cell = object->FindOwnVar(id);
        if (cell && cell->Kind() != VALUE_UNSET) {
            if (!(cell->flags & MEMBER_CONFIGURABLE)) {
                deleted = false;
                if (strict)
                    Error_Report(
                        "Trying to delete a non-configurable variable in a strict mode script.");
            } else {
                RValue_Free(cell);
                cell->v64 = 0;
                // The map entry stays with an unset cell, which reads treat as absent. A name that
                // was not there to begin with also reports true.
                cell->kind = VALUE_UNSET;
            }
        }
    }
    result->val = deleted ? 1 : 0;
    result->flags = 0;
    result->kind = VALUE_BOOL;
}

bool JS_SameValue(const RValue* a, const RValue* b) {
    // Kinds are not converted: a real 1 and an int32 1 are different values.
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind()) {
    case VALUE_REAL:
        // Comparing bits tells 0.0 from -0.0. NaN equals nothing, so redefining a NaN member with
        // NaN is not taken as unchanged.
        return !std::isnan(a->val) && a->v64 == b->v64;
    case VALUE_INT32:
        return a->v32 == b->v32;
    case VALUE_REF:
    case VALUE_INT64:
        return a->v64 == b->v64;
    case VALUE_STRING: {
        const char* x = RValue_GetText(a);
        const char* y = RValue_GetText(b);
        return std::strcmp(x ? x : "", y ? y : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return a->pObj == b->pObj;
    default:
        return false;
    }
}
