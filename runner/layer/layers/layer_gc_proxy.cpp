// Layer_GCProxy: marking a layer's values and letting go of them.
#include "runner/layer/layers/layer_gc_proxy.h"

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/layer/layers/layer.h"

// Lets the collector reach values held by a layer, which is not itself a collected object. The
// container keeps the proxy reachable until Layer_ReleaseProxy removes it, and marking the proxy
// marks the layer's values.
Layer_GCProxy::Layer_GCProxy(CLayer* owner) : VVObjectBase(0, VALUE_UNSET), layer(owner) {
    RegisterWithCollector();
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool Layer_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    // A released proxy can still be marked before it is collected, and has no layer by then.
    if (layer) {
        GC_MarkRValue(&layer->scriptBegin);
        GC_MarkRValue(&layer->scriptEnd);
        GC_MarkRValue(&layer->effect);
    }
    return true;
}

void Layer_GCProxy::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void Layer_GCProxy::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void Layer_ReleaseProxy(Layer_GCProxy* proxy) {
    if (!proxy) return;
    // Cleared first, so later marking cannot follow a pointer to a destroyed layer.
    proxy->layer = nullptr;
    ObjectContainer_Remove(proxy);
}
