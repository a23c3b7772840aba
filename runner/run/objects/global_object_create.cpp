// The global object keeps its variables in its map (no fixed slots) and has no default kind.
#include "runner/run/objects/global_object_create.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/variables/global_object.h"

namespace {

constexpr int32_t kLoadGeneration = 4;

// The container is a root of its own: code can overwrite or remove any variable of the global
// object, its member too.
VVObjectBase* ContainerRoot() {
    return g_ObjectContainer;
}

} // namespace

void Wad_CreateGlobalObject(int32_t slotCount) {
    if (g_GlobalObject) return;
    VVObjectBase* root = JS_CreateObjectPrototype();
    VVObjectBase* global = VVObjectBase::Alloc(slotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    global->prototype = root;
    GC_WriteBarrier(global, root);
    global->className = nullptr;
    auto* container = new GCObjectContainer();
    g_ObjectContainer = container;
    GC_AddRootSource(ContainerRoot);
    global->AddObject("@@ObjectContainer@@", container, 0);
    // The root prototype's function made the method prototype before there was a container
    // to keep it.
    container->Add(ScriptRef_MethodPrototype());
    g_GlobalObject = global;
    g_GlobalScope = global;
    if (GC_IsEnabled()) g_GCGenerations[kLoadGeneration].Remember(global);
}
