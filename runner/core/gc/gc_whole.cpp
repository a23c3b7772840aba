// The whole-collector operations: a full collection, the reset of the generations and the
// release of the runner's own roots at shut-down.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/variables/global_object.h"

#include <cstdio>
#include <cstdlib>

namespace {

void (*g_shutdownForget)() = nullptr;

} // namespace

void GC_SetShutdownForget(void (*forget)()) {
    g_shutdownForget = forget;
}

void GC_CollectAll() {
    if (g_GC.headless) return;
    bool automatic = g_GC.enabled;
    g_GC.enabled = true;
    GC_Update(4);
    if (g_GCHandOff.threadedSweep) GCHandOff_Wait();
    g_GC.enabled = automatic;
}

void GC_Reset() {
    GCCut_EndUnderWay();
    GCHandOff_Wait();
    g_GC.nextGeneration = 0;
    g_GC.gcFrame = 0;
    // The next game numbers its variables afresh.
    g_GC.disposeSlotId = -1;
    for (GCGeneration& gen : g_GCGenerations)
        gen.Reset();
}

void GC_Shutdown() {
    GCHandOff_Wait();
    GC_RemoveFromRememberedSets(g_GlobalObject);
    g_GlobalObject = nullptr;
    g_GlobalScope = nullptr;
    g_ObjectContainer = nullptr;
    g_ObjectPrototype = nullptr;
    g_FunctionPrototype = nullptr;
    NativeClass_ForgetPrototypes();
    Instance_ForgetPrototype();
    Struct_ForgetPrototype();
    // The method prototype and the cached methods live in the container and go with it.
    ScriptRef_ForgetMethodPrototype();
    if (!g_shutdownForget) {
        std::fprintf(stderr, "no shut-down forget is set for the collector\n");
        std::abort();
    }
    g_shutdownForget();
}
