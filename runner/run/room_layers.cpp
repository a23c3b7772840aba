// A live room's layers at run time: linking instance elements to their instances at room
// start and the per-step scrolling of layer offsets.
#include "runner/core/instance.h"
#include "runner/core/instance_id_map.h"
#include "runner/layer/layer.h"
#include "runner/run/room.h"

void CRoom::SetupLayerElements() {
    for (CLayer* layer : layers->layers) {
        for (CLayerElement* element : layer->elements) {
            if (element->kind != LAYER_ELEMENT_INSTANCE) continue;
            element->instance = Instance_FindById(element->instanceId);
            if (!element->instance) continue;
            element->instance->SetOnLayer(true);
            element->instance->layer = layer->id;
        }
    }
}

void CRoom::UpdateLayerAnimation() {
    for (CLayer* layer : layers->layers) {
        layer->xOffset += layer->hSpeed;
        layer->yOffset += layer->vSpeed;
    }
}
