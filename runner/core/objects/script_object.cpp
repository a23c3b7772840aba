// Script objects: root prototypes, the struct prototype, function objects and own-member reads.
#include "runner/core/objects/script_object.h"

#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/core/variables/variable_names.h"

// Creates script objects and the shared prototypes their chains end in, and reads members along
// those chains. JS_SetDefaultHooks gives an object its get, delete and define hooks;
// JS_GetProperty then climbs from object to prototype, asking the nearest get hook at each level
// until a member turns up. Prototypes are made on first use and kept in file-level pointers. A
// struct takes two steps, Struct_CreateValue and then Struct_InitObject, while JS_CreateObject
// does the whole job for plain objects.
VVObjectBase* g_ObjectPrototype = nullptr;
VVObjectBase* g_FunctionPrototype = nullptr;

namespace {

// Member attributes: configurable and writable.
constexpr uint32_t kMethodMemberAttributes = 6;
// A slot id that no member text shows.
constexpr int32_t kReservedSlotId = 99999;

VVObjectBase* g_structPrototype = nullptr;

void SetObjectValue(RValue* value, VVObjectBase* object) {
    value->pObj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

VVObjectBase* StructPrototype() {
    if (g_structPrototype) return g_structPrototype;
    VVObjectBase* p = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                          OBJECT_KIND_PROTOTYPE, false);
    p->className = "___struct___";
    // With the hooks the member reads of the object protocol reach its toString.
    JS_SetDefaultHooks(p);
    g_structPrototype = p;
    p->AddObject("toString", JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false),
                 kMethodMemberAttributes);
    ObjectContainer_Add(p);
    return p;
}

} // namespace

// Clears only the pointer and frees nothing; the next Struct_InitObject builds a new prototype.
void Struct_ForgetPrototype() {
    g_structPrototype = nullptr;
}

namespace {

// The text being built by Struct_DefaultToString.
struct MemberText {
    char* start = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    bool first = true;

    void Append(const char* text) {
        auto n = static_cast<int32_t>(std::strlen(text));
        int32_t used = start ? static_cast<int32_t>(position - start) : 0;
        // The extra 1 is for the terminator. Capacity grows by half from 4: a text needing 10
        // bytes goes 4, 6, 9, 13. Starting at 4 keeps grown / 2 above zero, without which the loop
        // would not end.
        if (used + n + 1 > capacity) {
            int32_t grown = capacity ? capacity : 4;
            while (used + n + 1 > grown)
                grown += grown / 2;
            start = static_cast<char*>(MM_REALLOC(start, static_cast<uint64_t>(grown)));
            capacity = grown;
            // The block may have moved, so position is rebuilt from the offset taken before the
            // reallocation.
            position = start + used;
        }
        std::memcpy(position, text, static_cast<size_t>(n) + 1);
        // The terminator was copied but is not counted, so the next Append overwrites it and the
        // buffer is a complete C string in between.
        position += n;
    }
    void Member(const char* name, RValue* cell, VVObjectBase* self) {
        if (!first) Append(", ");
        first = false;
        Append(name ? name : "");
        Append(" : ");
        RValue value{};
        // The read is given self, the object being printed, even when the cell belongs to one of
        // its prototypes.
        RValue_GetIndexed(&value, cell, self, ARRAY_INDEX_NONE, false, false);
        RValue_ToString(&start, &position, &capacity, &value);
        RValue_Free(&value);
    }
};

// Names starting with "@@" are left out of the text. A null name is not hidden; Member prints it
// as empty.
bool Hidden(const char* name) {
    return name && name[0] == '@' && name[1] == '@';
}

// The construct hook of constructible built-in functions.
void ConstructPlainObject(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    JS_CreateObject(result);
}

} // namespace

// Builds the text in two passes, own members first and then the prototypes' property members, in
// the order of the map entries rather than of creation. Each end brings its own space, so an
// object with nothing to show, or a null self, gives "{  }" with two spaces.
void Struct_DefaultToString(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    MemberText text;
    text.Append("{ ");
    if (self && self->variables) {
        const VariableMap* map = self->variables;
        for (int32_t i = 0; i < map->capacity; ++i) {
            const auto& e = map->entries[i];
            // A deleted member keeps its map entry with an unset cell (see JS_DeleteProperty), so
            // testing the hash alone would still print it.
            if (e.hash <= 0 || e.key == kReservedSlotId || e.value->kind == VALUE_UNSET) continue;
            const char* name = Variable_GetName(0, e.key);
            if (!Hidden(name)) text.Member(name, e.value, self);
        }
    }
    for (VVObjectBase* p = self ? self->prototype : nullptr; p; p = p->prototype) {
        if (!p->variables) continue;
        for (int32_t i = 0; i < p->variables->capacity; ++i) {
            const auto& e = p->variables->entries[i];
            // Only cells holding a property object pass, which keeps inherited methods such as
            // toString out of the text. The kind is tested before pObj is followed.
            if (e.hash <= 0 || e.value->Kind() != VALUE_OBJECT || !e.value->pObj ||
                e.value->pObj->kind != OBJECT_KIND_PROPERTY)
                continue;
            const char* name = Variable_GetName(0, e.key);
            if (!Hidden(name)) text.Member(name, e.value, self);
        }
    }
    text.Append(" }");
    RValue_SetString(result, text.start);
    MM_FREE(text.start);
}

void JS_SetDefaultHooks(VVObjectBase* object) {
    object->getOwnProperty = JS_DefaultGetOwnProperty;
    object->deleteProperty = JS_DeleteProperty;
    object->defineOwnProperty = JS_DefineOwnProperty;
}

VVObjectBase* JS_CreateObjectPrototype() {
    if (g_ObjectPrototype) return g_ObjectPrototype;
    VVObjectBase* o = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                          OBJECT_KIND_PROTOTYPE, false);
    o->className = "Object";
    JS_SetDefaultHooks(o);
    g_ObjectPrototype = o;
    auto* f = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    f->className = "Function";
    JS_SetDefaultHooks(f);
    // The CScriptRef constructor has already put f under the "[[Method]]" prototype. Clearing the
    // link makes this function a root with no chain above it.
    f->prototype = nullptr;
    // This one object serves twice: as g_FunctionPrototype and as the root's "toString" member,
    // hence the handler.
    f->nativeHandler = Struct_DefaultToString;
    f->hasInstance = JS_FunctionHasInstance;
    // Attributes 0 make "length" read-only and permanent: JS_CanPut refuses to assign it and
    // JS_DeleteProperty refuses to delete it.
    f->AddReal("length", 0.0, 0);
    g_FunctionPrototype = f;
    o->AddObject("toString", f, kMethodMemberAttributes);
    return o;
}

void JS_CreateObject(RValue* result) {
    VVObjectBase* root = JS_CreateObjectPrototype();
    VVObjectBase* o = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                          OBJECT_KIND_STRUCT, false);
    o->className = "Object";
    JS_SetDefaultHooks(o);
    o->prototype = root;
    // The prototype link is stored directly in the field, so the collector has to be told of the
    // new reference.
    GC_WriteBarrier(o, root);
    SetObjectValue(result, o);
}

VVObjectBase* JS_CreateBuiltinFunction(BuiltinHandler handler, int32_t length, bool constructible) {
    auto* f = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    f->className = "Function";
    JS_SetDefaultHooks(f);
    f->nativeHandler = handler;
    // A negative length is clamped for the argument count only: -1 gives nativeCount 0, while the
    // "length" member below still reads -1.
    f->nativeCount = length > 0 ? length : 0;
    f->hasInstance = JS_FunctionHasInstance;
    if (constructible) f->construct = ConstructPlainObject;
    f->AddReal("length", static_cast<double>(length), 0);
    return f;
}

// The value is tested before the function, so a non-object gives 0 even when the function has no
// prototype to compare. The walk compares addresses and starts at the value's prototype, so an
// object never matches by being the function's prototype itself.
int32_t JS_FunctionHasInstance(VVObjectBase* function, const RValue* value) {
    if (value->Kind() != VALUE_OBJECT) return 0;
    const RValue* slot =
        function->slots && function->slotCapacity > 0 ? &function->slots[0] : nullptr;
    if (!slot || slot->Kind() != VALUE_OBJECT || !slot->pObj) return 2;
    for (VVObjectBase* p = value->pObj ? value->pObj->prototype : nullptr; p; p = p->prototype)
        if (p == slot->pObj) return 1;
    return 0;
}

void JS_DefaultGetOwnProperty(VVObjectBase* object, RValue* result, const char* name) {
    // Even a read registers an unknown name. JS_FindMemberSlot is the look-up that adds nothing.
    int32_t id = Variable_GetIdOrAdd(name);
    const RValue* cell = object->FindOwnVar(id);
    if (cell) {
        // A bit copy takes no reference: the caller must not free it, and needs RValue_Copy to
        // keep the value beyond the life of the cell.
        std::memcpy(static_cast<void*>(result), cell, sizeof(RValue));
        return;
    }
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = VALUE_UNSET;
}

uint32_t JS_GetProperty(VVObjectBase* object, RValue* result, const char* name) {
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = VALUE_UNSET;
    for (VVObjectBase* o = object; o; o = o->prototype) {
        GetOwnPropertyHook hook = nullptr;
        // An object without a hook borrows the nearest one above it, but the hook is still called
        // with o, so each level's own members are read.
        for (VVObjectBase* p = o; p && !hook; p = p->prototype)
            hook = p->getOwnProperty;
        if (!hook) break;
        hook(o, result, name);
        // Only unset means absent. A member holding undefined ends the walk and hides one of the
        // same name further up.
        if (result->Kind() != VALUE_UNSET) return result->Kind();
    }
    return VALUE_UNSET;
}

// The object has no class name, hooks or prototype from here yet; Struct_InitObject supplies them
// and expects a value that already holds an object.
VVObjectBase* Struct_CreateValue(RValue* value) {
    VVObjectBase* o = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                          OBJECT_KIND_STRUCT, false);
    SetObjectValue(value, o);
    return o;
}

void Struct_InitObject(RValue* value) {
    VVObjectBase* o = value->pObj;
    o->flags |= OBJECT_FLAG_EXTENSIBLE;
    o->className = "Object";
    JS_SetDefaultHooks(o);
    o->prototype = StructPrototype();
    GC_WriteBarrier(o, o->prototype);
}

void ScriptRef_CreateValue(RValue* value) {
    SetObjectValue(value, new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET));
}
