// VVObjectBase: construction, variable look-up along the prototype chain, marking and release.
#include "runner/core/object_base.h"

#include <cstring>

#include "runner/core/gc.h"
#include "runner/core/gc_generation.h"
#include "runner/core/gc_object_table.h"
#include "runner/core/memory_manager.h"
#include "runner/core/object_reuse_list.h"
#include "runner/core/open_hash_map.h"
#include "runner/core/rvalue_cell_pool.h"
#include "runner/core/weak_ref.h"

namespace {

// Stores an object's variables in an optional fixed slot array or in a hash map of pooled cells
// that is made on first need. Alloc takes an object from a reuse list or constructs one, then
// enters it in the collector's table. Look-ups return pointers to cells, so callers read and write
// in place. During a collection Mark sets the object's bit and queues what it holds, and Free
// later clears the weak references before it drops the variables.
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

RValue* AllocSlots(int32_t n, int32_t kind) {
    auto* cells = static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * static_cast<uint64_t>(n), true));
    if (kind != VALUE_UNDEFINED)
        for (int32_t i = 0; i < n; ++i) cells[i].kind = static_cast<uint32_t>(kind);
    return cells;
}

void FreeMap(VariableMap* map) {
    map->FreeEntries();
    MM_FREE(map);
}

}  // namespace

VVObjectBase::VVObjectBase(int32_t n, int32_t defaultKind)
    : slotCount(n), slotCapacity(n), creationEpoch(GC_CurrentEpoch()), defaultVariableKind(defaultKind) {}

VVObjectBase::~VVObjectBase() {
    if (variables) {
        for (int32_t i = 0; i < variables->capacity; ++i) {
            auto& e = variables->entries[i];
            // Entries with a hash of zero or less hold no variable, so their value pointer must
            // not be touched.
            if (e.hash <= 0) continue;
            SetUndefined(e.value);
            RValueCellPool_Free(e.value, nullptr);
        }
        FreeMap(variables);
        variables = nullptr;
    }
    if (slots) {
        MM_FREE(slots);
        slots = nullptr;
    }
    MM_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
    slotCount = 0;
    prototype = nullptr;
}

void VVObjectBase::RegisterWithCollector() {
    gcSlot = g_GCObjectTable.Add(this);
    if (GC_IsEnabled()) {
        generation = GC_AllocationGeneration();
        g_GCGenerations[generation].UpdateSlotRange(gcSlot);
    }
}

VVObjectBase* VVObjectBase::Alloc(int32_t n, int32_t defaultKind, int32_t kindIndex, bool withSlots) {
    VVObjectBase* o = ObjectReuseList_Pop(kindIndex);
    if (o) {
        if (o->slotCapacity < n) {
            if (withSlots && o->slots) {
                o->slots = static_cast<RValue*>(
                    MM_REALLOC(o->slots, sizeof(RValue) * static_cast<uint64_t>(n)));
                // Only the added cells are cleared: growing from 4 to 6 zeroes cells 4 and 5. This
                // reads the old slotCapacity, so the field may be updated only afterwards.
                std::memset(o->slots + o->slotCapacity, 0, sizeof(RValue) * static_cast<size_t>(n - o->slotCapacity));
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
    // Serves new objects as well as reused ones that came back without an array.
    if (withSlots && !o->slots) {
        o->slots = AllocSlots(n, defaultKind);
        o->slotCapacity = n;
    }
    o->gcSlot = g_GCObjectTable.Add(o);
    o->generation = GC_AllocationGeneration();
    o->creationEpoch = GC_CurrentEpoch();
    o->flags = OBJECT_FLAG_EXTENSIBLE;
    if (GC_IsEnabled()) g_GCGenerations[o->generation].UpdateSlotRange(o->gcSlot);
    return o;
}

RValue* VVObjectBase::FindOrCreateOwnVariable(int32_t slotId) { return GetMapVar(slotId); }

RValue* VVObjectBase::GetMapVar(int32_t slotId) {
    if (!variables) {
        variables = static_cast<VariableMap*>(MM_ALLOC(sizeof(VariableMap), true));
        variables->InitInt(kVariableMapCapacity);
    }
    // Looking before creating keeps one cell per slot id, so repeated calls return the same
    // pointer.
    if (RValue* cell = variables->FindInt(slotId)) return cell;
    RValue* cell = NewCell(defaultVariableKind);
    variables->InsertInt(slotId, cell);
    return cell;
}

RValue* VVObjectBase::FindOwnVar(int32_t slotId) { return variables ? variables->FindInt(slotId) : nullptr; }

RValue* VVObjectBase::GetSlot(int32_t slotId) {
    if (slots) return &slots[slotId];
    return FindOrCreateOwnVariable(slotId);
}

// A cell found on a prototype is returned itself, not copied, so a write through the result
// changes the prototype's variable. Only when the whole chain lacks the id is a cell made, and
// then on this object.
RValue* VVObjectBase::FindOrCreateVariable(int32_t slotId) {
    RValue* cell = FindOwnVar(slotId);
    for (VVObjectBase* p = prototype; !cell && p; p = p->prototype) cell = p->FindOwnVar(slotId);
    if (!cell) cell = GetMapVar(slotId);
    return cell;
}

bool VVObjectBase::MarkOnlyThis(uint32_t* bitmap, int32_t bitCount) {
    // An object already marked in this epoch is turned away, so a second path to it does no work.
    if (markEpoch >= g_GC.currentEpoch) return false;
    markEpoch = g_GC.currentEpoch;
    // The bitmap has one bit per table slot in 32-bit words: slot 37 is bit 5 of word 1, as 37 >>
    // 5 is 1 and 37 & 31 is 5.
    if (gcSlot >= 0 && gcSlot < bitCount) bitmap[gcSlot >> 5] |= 1u << (gcSlot & 31);
    return true;
}

bool VVObjectBase::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!g_GC.forceMark && generation > g_GC.markedGeneration) return false;
    // The force flag serves one object: whichever next gets past the generation test uses it up,
    // and later ones are judged by their generation again.
    g_GC.forceMark = 0;
    if (markEpoch >= g_GC.currentEpoch) return false;
    markEpoch = g_GC.currentEpoch;
    ++g_GC.markedCount;
    flags &= ~OBJECT_FLAG_DISPOSED;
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

// Goes one level down only. Held objects get their bit through MarkOnlyThis, and nothing is pushed
// on the mark list, so their own children are not visited.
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

void VVObjectBase::ThreadFree(bool compact, GCDecrementList* list) { FreeVariables(compact, list); }

// Clears each target before the list goes, so a weak reference that outlives the object reads
// null. With the count at zero and the list null, a second call does nothing.
void VVObjectBase::PreFree() {
    for (uint32_t i = 0; i < weakRefCount; ++i) weakRefs[i]->target = nullptr;
    MM_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
}

RValue* VVObjectBase::GetDisposeMethod() { return nullptr; }

void VVObjectBase::FreeVariables(bool compact, GCDecrementList* list) {
    if (slots) {
        for (int32_t i = 0; i < slotCount; ++i) SetUndefined(&slots[i]);
        MM_FREE(slots);
        slots = nullptr;
        slotCount = 0;
        slotCapacity = 0;
    }
    if (variables) {
        for (int32_t i = 0; i < variables->capacity; ++i) {
            auto& e = variables->entries[i];
            if (e.hash <= 0) continue;
            SetUndefined(e.value);
            RValueCellPool_Free(e.value, list);
            // A zero hash turns the entry into an empty one, which lets the emptied map stay with
            // the object.
            if (compact) e.hash = 0;
        }
        // A map that grew past 8 entries is freed even when compacting, so an object waiting for
        // reuse holds at most a small one.
        if (compact && variables->capacity <= kVariableMapCapacity) {
            variables->count = 0;
        } else {
            FreeMap(variables);
            variables = nullptr;
        }
    }
    prototype = nullptr;
}

void VVObjectBase::FreeReuseLists() {
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k)
        while (VVObjectBase* o = ObjectReuseList_Pop(k)) delete o;
}
