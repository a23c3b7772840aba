// VVObjectBase: construction and reuse, variable look-up along the prototype chain, member
// adders, marking and release.
#include "runner/core/objects/object_base.h"

#include <cstring>
#include <typeinfo>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/rvalue_cell_pool.h"
#include "runner/core/memory/string_nursery.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/objects/property.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/variable_map_find.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/util/prefetch.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Holds an object's variables in a fixed slot array or a hash map of pooled cells, and carries the
// object from allocation to reuse. Alloc recycles or constructs an object and enters it in the
// collector's table. Look-ups find or make cells, the adders write through them, and stores of
// object pointers are reported to the write barrier. In a collection Mark queues whatever a live
// object holds. Reclaim takes a dead one apart in a fixed order: out of the collector's tables,
// then the dispose call, then the release of its values, and last reuse or deletion.
constexpr int32_t kVariableMapCapacity = 8;

void SetUndefined(RValue* cell) {
    cell->ptr = nullptr;
    cell->flags = 0;
    cell->kind = VALUE_UNDEFINED;
}

RValue* NewCell(int32_t kind) {
    RValue* cell = RValueCellPool_Alloc();
    cell->ptr = nullptr;
    cell->flags = 0;
    cell->kind = static_cast<uint32_t>(kind);
    return cell;
}

// n zero-filled cells, each of the given kind unless that is undefined.
RValue* AllocSlots(int32_t n, int32_t kind) {
    // At least one cell is asked for, so an object made with n of 0 still gets an array rather
    // than a request for zero bytes.
    auto* cells = static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * static_cast<uint64_t>(n > 0 ? n : 1), true));
    if (kind != VALUE_UNDEFINED)
        for (int32_t i = 0; i < n; ++i) cells[i].kind = static_cast<uint32_t>(kind);
    return cells;
}

void FreeMap(VariableMap* map) {
    delete map;
}

bool IsStringOrArray(const RValue* v) { return v->Kind() == VALUE_STRING || v->Kind() == VALUE_ARRAY; }

// Reclaim puts these kinds on a reuse list, where Alloc finds them by kind, and has the others
// deleted.
bool Reusable(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_SCRIPT_ACCESSOR || kind == OBJECT_KIND_PROPERTY;
}

// The cell that a member adder writes, its old value released; null when members may not be added.
RValue* MemberCell(VVObjectBase* o, const char* name) {
    if (!o->IsExtensible()) return nullptr;
    // GetSlot looks at this object alone, so adding a name that a prototype also has hides the
    // inherited member and leaves it unchanged.
    RValue* cell = o->GetSlot(Variable_GetIdOrAdd(name));
    RValue_FreeIfRefcounted(cell);
    return cell;
}

void Store(RValue* cell, uint32_t kind, uint32_t attributes) {
    cell->kind = kind;
    cell->flags = attributes;
}

}  // namespace

std::atomic<int32_t> g_VariableEntryHints[VARIABLE_ENTRY_HINTS];

VVObjectBase::VVObjectBase(int32_t n, int32_t defaultKind)
    : slotCount(n), slotCapacity(n), creationEpoch(GC_CurrentEpoch()), defaultVariableKind(defaultKind) {}

VVObjectBase::~VVObjectBase() {
    if (variables) {
        for (int32_t i = 0; i < variables->capacity; ++i) {
            auto& e = variables->entries[i];
            if (e.hash <= 0) continue;
            // The value is released before the cell is wiped, because wiping drops the pointer
            // that the release needs. The cell goes back to its pool last.
            RValue_Free(e.value);
            SetUndefined(e.value);
            RValueCellPool_Free(e.value, nullptr);
        }
        FreeMap(variables);
        variables = nullptr;
    }
    if (slots) {
        for (int32_t i = 0; i < slotCount; ++i) RValue_Free(&slots[i]);
        MM_FREE(slots);
        slots = nullptr;
    }
    MM_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
    slotCount = 0;
    prototype = nullptr;
}

// Every object joins its generation's slot range, so a collection can always reach it.
void VVObjectBase::RegisterWithCollector() {
    gcSlot = g_GCObjectTable.Add(this);
    generation = GC_AllocationGeneration();
    g_GCGenerations[generation].UpdateSlotRange(gcSlot);
}

VVObjectBase* VVObjectBase::Alloc(int32_t n, int32_t defaultKind, int32_t kindIndex, bool withSlots) {
    VVObjectBase* o = ObjectReuseList_Pop(kindIndex);
    // A recycled object skips the constructor, so the counts, default kind and prototype that it
    // would have set are assigned by hand here.
    if (o) {
        if (o->slotCapacity < n) {
            if (withSlots && o->slots) {
                o->slots = static_cast<RValue*>(MM_REALLOC(o->slots, sizeof(RValue) * static_cast<uint64_t>(n)));
                // The zeroing starts at the old capacity: going from 3 cells to 5 clears cells 3
                // and 4 and keeps the rest. slotCapacity must therefore be raised after this, not
                // before.
                std::memset(static_cast<void*>(o->slots + o->slotCapacity), 0,
                            sizeof(RValue) * static_cast<size_t>(n - o->slotCapacity));
            }
            o->slotCapacity = n;
        }
        o->slotCount = n;
        o->defaultVariableKind = defaultKind;
        o->kind = kindIndex;
        o->prototype = nullptr;
        if (defaultKind != VALUE_UNDEFINED && o->slots)
            for (int32_t i = 0; i < n; ++i) o->slots[i].kind = static_cast<uint32_t>(defaultKind);
    } else {
        o = new VVObjectBase(n, defaultKind);
        o->kind = kindIndex;
    }
    if (withSlots && !o->slots) {
        o->slots = AllocSlots(n, defaultKind);
        o->slotCapacity = n;
    }
    o->gcSlot = g_GCObjectTable.Add(o);
    o->generation = GC_AllocationGeneration();
    o->creationEpoch = GC_CurrentEpoch();
    o->flags = OBJECT_FLAG_EXTENSIBLE;
    // Needs both the table slot and the generation, so it follows the two assignments above.
    g_GCGenerations[o->generation].UpdateSlotRange(o->gcSlot);
    return o;
}

RValue* VVObjectBase::FindOrCreateOwnVariable(int32_t slotId) { return GetMapVar(slotId); }

RValue* VVObjectBase::GetMapVar(int32_t slotId) {
    if (!variables) {
        variables = new VariableMap(kVariableMapCapacity);
    }
    if (RValue** cell = variables->FindInt(slotId)) return *cell;
    // A new cell starts with the object's default kind, not always undefined, and its payload is
    // null.
    RValue* cell = NewCell(defaultVariableKind);
    variables->InsertInt(slotId, cell);
    return cell;
}

RValue* VVObjectBase::FindOwnVar(int32_t slotId) { return VariableMap_FindCell(this, slotId); }

// First of three steps that build on each other: this fetches the entry array,
// PrefetchVariableCells reads that array to fetch the cells, and PrefetchHeldValues reads the
// cells to fetch what they point at. In another order a step would itself wait for memory that an
// earlier one should have fetched.
void VVObjectBase::PrefetchVariableMap() const {
    if (!variables) return;
    Prefetch_Bytes(variables->entries,
                   sizeof(*variables->entries) * static_cast<size_t>(variables->capacity));
}

void VVObjectBase::PrefetchVariableCells() const {
    if (!variables) return;
    for (const auto& entry : *variables) __builtin_prefetch(entry.value);
}

void VVObjectBase::PrefetchHeldValues() const {
    if (!variables) return;
    for (const auto& entry : *variables) {
        const uint32_t kind = entry.value->Kind();
        if (kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_OBJECT)
            __builtin_prefetch(entry.value->ptr);
    }
}

RValue* VVObjectBase::GetSlot(int32_t slotId) {
    // A slot id beyond the fixed-slot array falls back to the map instead of reading past it.
    if (slots && slotId >= 0 && slotId < slotCapacity) return &slots[slotId];
    return FindOrCreateOwnVariable(slotId);
}

RValue* VVObjectBase::GetVarByName(const char* name) { return GetSlot(Variable_GetIdOrAdd(name)); }

// Null means that the name has no slot id. For a known id GetSlot makes a missing cell, so a
// non-null result does not prove that the variable existed before; HasVariable answers that for
// the map without creating anything.
RValue* VVObjectBase::FindVarByName(const char* name) {
    int32_t id = Variable_LookupSlot(this, name);
    return id < 0 ? nullptr : GetSlot(id);
}

bool VVObjectBase::HasVariable(const char* name) {
    if (!variables) return false;
    int32_t id = Variable_LookupSlot(this, name);
    if (id < 0) return false;
    RValue** found = variables->FindInt(id);
    const RValue* cell = found ? *found : nullptr;
    // A cell of kind VALUE_UNSET counts as absent, while one that holds undefined counts as
    // present.
    return cell && cell->Kind() != VALUE_UNSET;
}

RValue* VVObjectBase::FindOrCreateVariable(int32_t slotId) {
    if (!variables) {
        variables = new VariableMap(kVariableMapCapacity);
    }
    RValue** found = variables->FindInt(slotId);
    RValue* cell = found ? *found : nullptr;
    // The nearest object in the chain wins, and its cell is returned without a copy. A plain
    // variable found on a prototype is therefore shared with all that inherit it.
    for (VVObjectBase* p = prototype; !cell && p; p = p->prototype) cell = p->FindOwnVar(slotId);
    if (!cell) cell = GetMapVar(slotId);
    // A property is read rather than handed out. Its value goes into a temporary nursery cell, so
    // a write through the returned pointer does not reach the variable. The read is given this
    // object, even when the property was found on a prototype.
    if (cell->Kind() == VALUE_OBJECT && cell->pObj && cell->pObj->kind == OBJECT_KIND_PROPERTY) {
        auto* temporary = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
        std::memset(static_cast<void*>(temporary), 0, sizeof(RValue));
        temporary->kind = VALUE_UNSET;
        RValue_GetIndexed(temporary, cell, this, ARRAY_INDEX_NONE, false, false);
        return temporary;
    }
    return cell;
}

void VVObjectBase::AddString(const char* name, const char* value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    RValue_InitString(cell, value);
    cell->flags = attributes;
}

void VVObjectBase::AddRValue(const char* name, const RValue* value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    GCOwner_Push(this);
    RValue_Copy(cell, value);
    GCOwner_Pop(1);
    // Written after the copy, so the given attributes stand whatever the copy did to the flags.
    cell->flags = attributes;
}

void VVObjectBase::AddInt(const char* name, int32_t value, uint32_t attributes) {
    // Stored as a real: a double holds each 32-bit integer exactly, so no digit is lost. AddInt64
    // keeps its value as an integer instead.
    AddReal(name, static_cast<double>(value), attributes);
}

void VVObjectBase::AddReal(const char* name, double value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    cell->val = value;
    Store(cell, VALUE_REAL, attributes);
}

void VVObjectBase::AddObject(const char* name, VVObjectBase* value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    cell->pObj = value;
    Store(cell, VALUE_OBJECT, attributes);
    // Tells the collector that this object now points at value, since the two may belong to
    // different generations. Any new code that stores an object pointer in a cell needs the same
    // call.
    GC_WriteBarrier(this, value);
}

void VVObjectBase::AddPtr(const char* name, void* value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    cell->ptr = value;
    Store(cell, VALUE_PTR, attributes);
}

void VVObjectBase::AddInt64(const char* name, int64_t value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    cell->v64 = value;
    Store(cell, VALUE_INT64, attributes);
}

void VVObjectBase::AddBool(const char* name, int32_t value, uint32_t attributes) {
    RValue* cell = MemberCell(this, name);
    if (!cell) return;
    // Only the low byte decides: 1 and 257 store 1.0, while 0 and 256 store 0.0. The truth value
    // is kept as a double.
    cell->val = (value & 0xFF) ? 1.0 : 0.0;
    Store(cell, VALUE_BOOL, attributes);
}

// Lists a weak reference whose target PreFree must clear when this object goes. Mark also queues
// the listed references, so they live as long as the object does. The list grows by one entry per
// call: with 2 present, room is made for 3 and the new one lands at index 2.
void VVObjectBase::AddChild(CWeakRef* weakRef) {
    weakRefs = static_cast<CWeakRef**>(
        MM_REALLOC(weakRefs, sizeof(CWeakRef*) * (static_cast<uint64_t>(weakRefCount) + 1)));
    weakRefs[weakRefCount++] = weakRef;
    GC_WriteBarrier(this, weakRef);
}

namespace {

// The holders of the shared prototypes made so far.
std::vector<VVObjectBase**>& NativePrototypeHolders() {
    // Keeps the addresses of the holder pointers, not the prototypes, so that
    // NativeClass_ForgetPrototypes can null them. A holder must stay valid for as long as it is
    // listed.
    static std::vector<VVObjectBase**> holders;
    return holders;
}

}  // namespace

void NativeClass_ForgetPrototypes() {
    // Name tables made afresh while the container lives let it go of them too: what was made
    // with one still holds it.
    for (VVObjectBase** holder : NativePrototypeHolders()) {
        ObjectContainer_Remove(*holder);
        *holder = nullptr;
    }
    NativePrototypeHolders().clear();
}

// The first call with an empty holder builds the prototype that the class shares. Later calls with
// that holder only link to it, and their prototypeName and members are ignored. Once the holder
// has been nulled, the next call builds a new prototype.
void VVObjectBase::InitNativeClass(VVObjectBase** prototypeHolder, const char* name, const char* prototypeName,
                                   const NativeClassMember* members, int32_t memberCount) {
    flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(this);
    className = name;
    // Without a holder the object gets its hooks and class name, and its prototype stays as it
    // was.
    if (!prototypeHolder) return;
    if (!*prototypeHolder) {
        VVObjectBase* root = JS_CreateObjectPrototype();
        RValue value{};
        VVObjectBase* p = Struct_CreateValue(&value);
        p->flags |= OBJECT_FLAG_EXTENSIBLE;
        p->prototype = root;
        GC_WriteBarrier(p, root);
        p->className = prototypeName;
        p->kind = OBJECT_KIND_PROTOTYPE;
        p->getOwnProperty = JS_DefaultGetOwnProperty;
        for (int32_t i = 0; i < memberCount; ++i) {
            // The built-in table is asked first, and a name is registered as an ordinary variable
            // only when it is not found there.
            int32_t id = Variable_BuiltIn_Find(members[i].name);
            if (id < 0) id = Variable_GetIdOrAdd(members[i].name);
            VVObjectBase* accessor = Property_Create(nullptr, members[i].getter, members[i].setter);
            RValue* cell = p->GetSlot(id);
            RValue_FreeIfRefcounted(cell);
            cell->pObj = accessor;
            cell->kind = VALUE_OBJECT;
            GC_WriteBarrier(p, accessor);
        }
        ObjectContainer_Add(p);
        *prototypeHolder = p;
        // Listed once per prototype built, so that it can be taken out of the container again
        // later.
        NativePrototypeHolders().push_back(prototypeHolder);
    }
    prototype = *prototypeHolder;
    GC_WriteBarrier(this, prototype);
}

bool VVObjectBase::MarkOnlyThis(uint32_t* bitmap, int32_t bitCount) {
    if (markEpoch >= g_GC.currentEpoch) return false;
    markEpoch = g_GC.currentEpoch;
    // Slot 70 sets bit 6 of word 2. The range test skips objects without a table slot, whose
    // gcSlot is -1, and slots beyond the end of the bitmap.
    if (gcSlot >= 0 && gcSlot < bitCount) bitmap[gcSlot >> 5] |= 1u << (gcSlot & 31);
    return true;
}

bool VVObjectBase::Mark(uint32_t* bitmap, int32_t bitCount) {
    // A collection of younger generations passes over older objects here, unless the force flag
    // lets one through. The flag is cleared right after, so it covers a single object.
    if (!g_GC.forceMark && generation > g_GC.markedGeneration) return false;
    g_GC.forceMark = 0;
    // Stops cycles: two objects that refer to each other are each expanded once per epoch.
    if (markEpoch >= g_GC.currentEpoch) return false;
    markEpoch = g_GC.currentEpoch;
    ++g_GC.markedCount;
    flags &= ~OBJECT_FLAG_DISPOSED;
    // A script reference keeps values in fields of its own, outside the variables and slots walked
    // below. Unless they are marked here, what only they refer to would be missed.
    if (kind == OBJECT_KIND_SCRIPTREF) {
        auto* method = static_cast<CScriptRef*>(this);
        GC_MarkRValue(&method->staticScope);
        GC_MarkRValue(&method->boundSelf);
        GC_MarkListPush(method->constructPrototype, false);
    }
    if (gcSlot >= 0 && gcSlot < bitCount) bitmap[gcSlot >> 5] |= 1u << (gcSlot & 31);
    GC_MarkListPush(prototype, false);
    if (variables)
        for (int32_t i = 0; i < variables->capacity; ++i)
            if (variables->entries[i].hash > 0) GC_MarkRValue(variables->entries[i].value);
    if (slots)
        for (int32_t i = 0; i < slotCount; ++i) GC_MarkRValue(&slots[i]);
    for (uint32_t i = 0; i < weakRefCount; ++i) GC_MarkListPush(weakRefs[i], false);
    return true;
}

// Marks directly held objects without queueing them, so the walk ends after one level. Only object
// and accessor values count; an array is not opened to look for objects inside.
bool VVObjectBase::MarkOnlyChildren(uint32_t* bitmap, int32_t bitCount) {
    if (prototype) prototype->MarkOnlyThis(bitmap, bitCount);
    auto visit = [&](const RValue* v) {
        uint32_t k = v->Kind();
        if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->pObj) v->pObj->MarkOnlyThis(bitmap, bitCount);
    };
    if (variables)
        for (int32_t i = 0; i < variables->capacity; ++i)
            if (variables->entries[i].hash > 0) visit(variables->entries[i].value);
    if (slots)
        for (int32_t i = 0; i < slotCount; ++i) visit(&slots[i]);
    return true;
}

void VVObjectBase::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
}

// Leaves the weak references alone, unlike Free, so PreFree has to be called separately. With a
// list, strings and arrays are handed over to it instead of being released here.
void VVObjectBase::ThreadFree(bool compact, GCDecrementList* list) { FreeVariables(compact, list); }

void VVObjectBase::PreFree() {
    for (uint32_t i = 0; i < weakRefCount; ++i) weakRefs[i]->target = nullptr;
    MM_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
}

RValue* VVObjectBase::GetDisposeMethod() {
    // The collector looks the slot id up once per game; a name look-up per object would cost
    // every sweep.
    int32_t id = g_GC.disposeSlotId >= 0 ? g_GC.disposeSlotId : Variable_FindSlot("@@Dispose@@");
    if (id < 0) return nullptr;
    // GetSlot is avoided because it would create a cell in every object that has no such method.
    RValue* cell = (slots && id < slotCapacity) ? &slots[id] : FindOwnVar(id);
    return cell && cell->Kind() == VALUE_OBJECT ? cell : nullptr;
}

void VVObjectBase::FreeVariables(bool compact, GCDecrementList* list) {
    if (slots) {
        for (int32_t i = 0; i < slotCount; ++i) {
            RValue* cell = &slots[i];
            if (list && IsStringOrArray(cell)) {
                // The array goes away now: the deferred value moves to a pooled cell of its own.
                RValue* moved = RValueCellPool_AllocShared();
                // The bytes move without touching the reference count, so the one reference now
                // belongs to the pooled cell. The old cell is then wiped without a release, which
                // would otherwise drop that reference twice.
                std::memcpy(static_cast<void*>(moved), cell, sizeof(RValue));
                GCDecrementList_AddValue(list, moved, 1);
            } else {
                RValue_Free(cell);
            }
            SetUndefined(cell);
        }
        MM_FREE(slots);
        slots = nullptr;
        slotCount = 0;
        slotCapacity = 0;
    }
    if (variables) {
        for (int32_t i = 0; i < variables->capacity; ++i) {
            auto& e = variables->entries[i];
            if (e.hash <= 0) continue;
            if (list && IsStringOrArray(e.value)) {
                // The list takes over the cell along with its value. It is neither wiped nor
                // returned to the pool here, as the list still points at it.
                GCDecrementList_AddValue(list, e.value, 1);
            } else {
                RValue_Free(e.value);
                SetUndefined(e.value);
                RValueCellPool_Free(e.value, list);
            }
            if (compact) {
                e.hash = 0;
                --variables->count;
            }
        }
        // After a compacting release an emptied map of capacity 8 stays for the object's next use,
        // while a larger one is freed. Without compacting the entries keep their old hashes, so
        // the map has to go.
        if (!compact || variables->capacity > kVariableMapCapacity) {
            FreeMap(variables);
            variables = nullptr;
        }
    }
    prototype = nullptr;
}

void VVObjectBase::CallDisposeProperty() {
    // Only structs that keep their variables in the map are asked for a dispose method.
    if (kind != OBJECT_KIND_STRUCT || slots) return;
    // The look-up lends the member's own value: the struct's release lets it go.
    RValue method{};
    JS_GetProperty(this, &method, "dispose");
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    if (Method_CallIfCallable(this, &result, &method, 0, nullptr) == 0) RValue_FreeIfRefcounted(&result);
}

void VVObjectBase::Reclaim(bool compact) {
    // No remembered set or mark list may keep the pointer.
    GC_RemoveFromRememberedSets(this);
    if (kind == OBJECT_KIND_SCRIPTREF) {
        g_GCObjectTable.Vacate(gcSlot);
        // The destructor frees the weak reference list without clearing the targets, so this must
        // run before the delete or they would point at freed memory.
        PreFree();
        delete this;
        return;
    }
    if (gcSlot != -1) {
        // The table entry goes before the object can be reused or deleted. The -1 then marks it as
        // being in no table, and Alloc assigns a new slot when the object is recycled.
        g_GCObjectTable.Vacate(gcSlot);
        gcSlot = -1;
        generation = 0;
    }
    // Must come before the prototype is dropped and the variables are freed, since the method is
    // looked up on the object and runs with it as self.
    CallDisposeProperty();
    className = nullptr;
    prototype = nullptr;
    flags = OBJECT_FLAG_EXTENSIBLE;
    if (Reusable(kind)) {
        // Values are released before the push, so an object on a reuse list holds no references,
        // at most an empty map.
        Free(compact);
        ObjectReuseList_Push(this);
        return;
    }
    // The type is read before Free, because a derived class may have deleted the object by the
    // time Free returns and it could no longer be examined.
    bool plain = typeid(*this) == typeid(VVObjectBase);
    Free(compact);
    // Derived classes delete themselves in Free; a plain object of another kind is deleted here.
    if (plain) delete this;
}

void VVObjectBase::FreeReuseLists() {
    // Each list is popped until it gives null. The destructor also frees any empty map that a
    // compacting release left on the object.
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k)
        while (VVObjectBase* o = ObjectReuseList_Pop(k)) delete o;
}
