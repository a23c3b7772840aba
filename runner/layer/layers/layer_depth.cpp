// Applying an instance's depth change at the deferred point: a lone instance drags its dynamic
// layer along, any other moves to a dynamic layer of its new depth.
#include "runner/layer/layers/layer_depth.h"

#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/values/double_saturate.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/rooms/room.h"

void Layer_ApplyDepthChange(CRoom* room, CInstance* instance) {
    if (!room || !instance || !instance->IsOnLayer()) return;
    CLayer* layer = Layer_Find(room, instance->layer);
    if (!layer) return;
    const int32_t depth = Double_SaturateInt32(instance->depth);
    if (depth == layer->depth) return;
    if (std::fabs(instance->depth - static_cast<float>(layer->depth)) < 20.0f && layer->dynamic &&
        layer->elements.count == 1) {
        const CLayerElement* only = layer->elements.first;
        if (only->kind == LAYER_ELEMENT_INSTANCE &&
            static_cast<const CLayerInstanceElement*>(only)->instance == instance)
            Layer_SetDepth(room, layer, depth, true);
        return;
    }
    Layer_RemoveInstanceFromLayer(room, layer, instance);
    instance->layer = -1;
    Layer_AddInstance(room, instance);
}
