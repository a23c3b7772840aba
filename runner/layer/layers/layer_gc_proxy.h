// Layer_GCProxy: the collected object that keeps a layer's script and effect objects alive.
#pragma once

#include "runner/core/objects/object_base.h"

struct CLayer;

class Layer_GCProxy : public VVObjectBase {
  public:
    CLayer* layer;

    // Registers with the collector and keeps itself alive in the global object container.
    explicit Layer_GCProxy(CLayer* owner);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};

// Detaches the proxy from its layer and lets the collector have it.
void Layer_ReleaseProxy(Layer_GCProxy* proxy);
