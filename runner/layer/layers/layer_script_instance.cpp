// The process-wide layer script instance.
#include "runner/layer/layers/layer_script_instance.h"

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/run/objects/object_table.h"

namespace {

CInstance* g_instance = nullptr;

} // namespace

CInstance* LayerScriptInstance_Get() {
    return g_instance;
}

CInstance* LayerScriptInstance_Ensure() {
    // Listed by the internal object, like the camera manager's.
    if (!g_instance) g_instance = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, true);
    return g_instance;
}

void LayerScriptInstance_Drop() {
    if (g_instance && !GC_IsEnabled()) delete g_instance;
    g_instance = nullptr;
}
