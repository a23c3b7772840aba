// The collector's test world: a global object and object container made as the loader makes
// them, helpers to build and root objects through the barrier helpers, and table look-ups that
// never touch a freed object.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/gc/gc_store.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"

namespace gc_test {

inline VVObjectBase* Get(VVObjectBase* container, const std::string& name);
inline void EndWorld();

// Makes the global object (generation 4, remembered there) and the object container when there
// are none, as the loader does; the root prototypes live in the container. A world whose names
// were freed since, which a new name could take the container's place in, ends first.
inline VVObjectBase* World() {
    if (g_GlobalObject) {
        if (Get(g_GlobalObject, "@@ObjectContainer@@") == g_ObjectContainer) return g_GlobalObject;
        EndWorld();
    }
    // Shared prototypes made before, without a container to keep them, are forgotten.
    GC_Shutdown();
    GC_SetAllocationGeneration(4);
    VVObjectBase* global = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    g_GlobalObject = global;
    g_GCGenerations[4].Remember(global);
    g_ObjectContainer = new GCObjectContainer();
    global->AddObject("@@ObjectContainer@@", g_ObjectContainer, 0);
    ObjectContainer_Add(JS_CreateObjectPrototype());
    GC_SetAllocationGeneration(0);
    return global;
}

inline VVObjectBase* NewStruct() {
    RValue value{};
    VVObjectBase* o = Struct_CreateValue(&value);
    Struct_InitObject(&value);
    return o;
}

// The value refers to the object, or is undefined for null.
inline void ObjectValue(RValue* v, VVObjectBase* o) {
    v->pObj = o;
    v->flags = 0;
    v->kind = o ? VALUE_OBJECT : VALUE_UNDEFINED;
}

inline int32_t Slot(const std::string& name) {
    return Variable_GetIdOrAdd(name.c_str());
}

// Stores the object under the name in the container through the barrier helpers.
inline void Set(VVObjectBase* container, const std::string& name, VVObjectBase* o) {
    RValue v{};
    ObjectValue(&v, o);
    GC_StoreMember(container, Slot(name), &v);
}

inline void SetGlobal(const std::string& name, VVObjectBase* o) {
    Set(World(), name, o);
}

// The member's object, or null.
inline VVObjectBase* Get(VVObjectBase* container, const std::string& name) {
    RValue* cell = container->FindOwnVar(Slot(name));
    return cell && cell->Kind() == VALUE_OBJECT ? cell->pObj : nullptr;
}

// Whether the table holds the pointer; reads only the table.
inline bool TableHolds(const void* o) {
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (g_GCObjectTable.slots[i] == o) return true;
    return false;
}

inline int32_t TableCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        n += g_GCObjectTable.slots[i] != nullptr;
    return n;
}

// Every object's slot names itself and the live count is right.
inline bool TableConsistent() {
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i) {
        VVObjectBase* o = g_GCObjectTable.slots[i];
        if (o && o->gcSlot != i) return false;
    }
    return TableCount() == g_GCObjectTable.liveCount;
}

// The objects made so far owe the collector no steps: a step then ends at its 32nd step once
// its time is spent.
inline void ForgetMadeObjects() {
    g_GC.stepsOwed = 0;
    g_GC.madeSeen = g_GCObjectTable.made;
}

// Waits, with a bound of real time, until the thread has finished every batch handed to it.
inline bool ThreadCaughtUp() {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!GCHandOff_BatchFinished()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

// A test's collector: the world made, missed barriers reported, freeing on the thread or on
// the main thread. Returns the missed barriers counted so far.
inline int32_t StartCollector(bool onTheThread) {
    World();
    GC_StopThread();
    GC_SetVerifyMode(GC_VERIFY_REPORT);
    GC_SetMultithreaded(onTheThread);
    if (onTheThread) GC_StartThread();
    return GC_VerifyFailures();
}

// Collects everything unreachable and finishes the thread's work.
inline void CollectEverything() {
    GC_CollectAll();
    GC_ProcessDecrementList();
}

// Ends the world as a game change does: the global object and the shared prototypes, which hold
// their members under this game's variable names, are let go and everything is collected. The
// next World() starts afresh.
inline void EndWorld() {
    GC_Shutdown();
    CollectEverything();
}

} // namespace gc_test
