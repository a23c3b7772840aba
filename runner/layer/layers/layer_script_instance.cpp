// The process-wide layer script instance.
#include "runner/layer/layers/layer_script_instance.h"

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_container.h"
#include "runner/run/objects/object_table.h"

namespace {

CInstance* g_instance = nullptr;

} // namespace

CInstance* LayerScriptInstance_Get() {
    return g_instance;
}

CInstance* LayerScriptInstance_Ensure() {
    // Listed by the internal object, like the camera manager's; held in the object container
    // so a collection leaves it while the runner holds it.
    if (!g_instance) {
        g_instance = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, true);
        ObjectContainer_Add(g_instance);
    }
    return g_instance;
}

void LayerScriptInstance_Drop() {
    if (!g_instance) return;
    ObjectContainer_Remove(g_instance);
    if (!GC_IsEnabled()) {
        // Nothing the collector walks may still point at it.
        GC_RemoveFromRememberedSets(g_instance);
        delete g_instance;
    }
    g_instance = nullptr;
}
