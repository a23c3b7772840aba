// The free-list pools that layers and the elements of each kind come from and go back to. Pool
// records are never given back to the memory manager while the program runs.
#include <cstring>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_script_instance.h"

namespace {

// A pool of records of one type: a free list through `next`, growing by its grow count, which
// then doubles.
template <class T> class Pool {
  public:
    // No records are made here: the first Take finds the free list empty and grows the pool by
    // `initial`.
    explicit Pool(int32_t initial) : m_grow(initial) {}

    // Pops the head, so the record given back last is handed out first. Only `next` is cleared;
    // other fields stay as the release left them, which is why records are reset before Give.
    T* Take() {
        if (!m_free) Grow();
        T* record = m_free;
        m_free = static_cast<T*>(record->next);
        record->next = nullptr;
        return record;
    }

    // Overwrites `next`, so the record must already be off any list that is walked through that
    // field.
    void Give(T* record) {
        record->next = m_free;
        m_free = record;
    }

    // Deletes whole blocks, including records still in use, so pointers from Take are dead
    // afterwards. The grow count keeps its doubled value.
    void FreeAll() {
        for (T* block : m_blocks)
            delete[] block;
        m_blocks.clear();
        m_free = nullptr;
    }

  private:
    // Called when the free list is empty. A pool starting at 32 adds 32, 64, then 128 records, 224
    // after three growths. Blocks are never moved or resized, so pointers to earlier records stay
    // valid.
    void Grow() {
        T* block = new T[size_t(m_grow)];
        m_blocks.push_back(block);
        // Runs backwards because Give pushes at the front: block[0] ends up as the head and
        // records come out in array order.
        for (int32_t i = m_grow - 1; i >= 0; --i)
            Give(&block[i]);
        m_grow *= 2;
    }

    int32_t m_grow;
    T* m_free = nullptr;
    std::vector<T*> m_blocks;
};

struct Pools {
    Pool<CLayer> layers{32};
    Pool<CLayerBackgroundElement> backgrounds{32};
    Pool<CLayerInstanceElement> instances{256};
    Pool<CLayerSpriteElement> sprites{64};
    Pool<CLayerTilemapElement> tilemaps{32};
    Pool<CLayerParticleElement> particles{32};
    Pool<CLayerTileElement> tiles{1024};
    Pool<CLayerSequenceElement> sequences{32};
    Pool<CLayerTextElement> texts{32};
};

Pools* g_pools = nullptr;

// A Take before LayerPools_Init also works, but then runs all of that function, including the tile
// mask reset and the drop of the script instance.
Pools& ThePools() {
    if (!g_pools) LayerPools_Init();
    return *g_pools;
}

// The cast holds only if `element` really is a T, so callers pick the pool by kind. Assigning T{}
// overwrites pointers without freeing what they own, so that must be freed earlier. Give comes
// last, since the assignment would wipe the free-list link.
template <class T> void ResetInto(Pool<T>& pool, CLayerElement* element) {
    auto* record = static_cast<T*>(element);
    *record = T{};
    pool.Give(record);
}

} // namespace

// -1 stands for no script, as HasBeginScript and HasEndScript want an index of 0 or more. The
// effect starts undefined, which a saved record also writes as -1.
CLayer::CLayer() {
    RValue_InitReal(&scriptBegin, -1);
    scriptBegin.flags = 0;
    RValue_InitReal(&scriptEnd, -1);
    scriptEnd.flags = 0;
    effect.v64 = 0;
    effect.flags = 0;
    effect.kind = VALUE_UNDEFINED;
}

void LayerPools_Init() {
    if (g_pools) return;
    g_pools = new Pools;
    g_TileGlobalMask = TILEMAP_MASK_DEFAULT;
    LayerScriptInstance_Drop();
}

// Pool has no destructor that frees its blocks, so each FreeAll must run before the delete. With
// g_pools null again, a later Take builds new pools.
void LayerPools_Free() {
    if (!g_pools) return;
    Pools& p = *g_pools;
    p.layers.FreeAll();
    p.backgrounds.FreeAll();
    p.instances.FreeAll();
    p.sprites.FreeAll();
    p.tilemaps.FreeAll();
    p.particles.FreeAll();
    p.tiles.FreeAll();
    p.sequences.FreeAll();
    p.texts.FreeAll();
    delete g_pools;
    g_pools = nullptr;
}

CLayer* LayerPool_Take() {
    return ThePools().layers.Take();
}

// Expects a layer already unlinked from its room and emptied of elements: the element list is
// simply replaced, not walked.
void LayerPool_Release(CLayer* layer) {
    // False keeps the record itself, which is part of a pool block and cannot be deleted alone.
    layer->Free(false);
    // CLayer::Free leaves these three values alone, so they are released here, before the fresh
    // ones are written over them.
    RValue_Free(&layer->scriptBegin);
    RValue_Free(&layer->scriptEnd);
    RValue_Free(&layer->effect);
    layer->id = -1;
    layer->depth = 0;
    layer->x = layer->y = layer->hspeed = layer->vspeed = 0.0f;
    layer->visible = true;
    layer->destroying = false;
    layer->dynamic = false;
    layer->effectSystem = -1;
    RValue_InitReal(&layer->scriptBegin, -1);
    RValue_InitReal(&layer->scriptEnd, -1);
    layer->effect.v64 = 0;
    layer->effect.kind = VALUE_UNDEFINED;
    layer->effectEnabled = layer->effectEnabledNext = true;
    layer->shader = -1;
    layer->elements = CLayerElementList{};
    layer->next = layer->prev = nullptr;
    ThePools().layers.Give(layer);
}

CLayerBackgroundElement* LayerPool_TakeBackground() {
    return ThePools().backgrounds.Take();
}
CLayerInstanceElement* LayerPool_TakeInstance() {
    return ThePools().instances.Take();
}
CLayerSpriteElement* LayerPool_TakeSprite() {
    return ThePools().sprites.Take();
}
CLayerTilemapElement* LayerPool_TakeTilemap() {
    return ThePools().tilemaps.Take();
}
CLayerParticleElement* LayerPool_TakeParticle() {
    return ThePools().particles.Take();
}
CLayerTileElement* LayerPool_TakeTile() {
    return ThePools().tiles.Take();
}
CLayerSequenceElement* LayerPool_TakeSequence() {
    return ThePools().sequences.Take();
}
CLayerTextElement* LayerPool_TakeText() {
    return ThePools().texts.Take();
}

// The kind chooses the pool, so it must still be the one the record was taken with. For an unknown
// kind the record is left untouched and false is returned.
bool LayerPool_ReleaseElement(CLayerElement* element) {
    Pools& p = ThePools();
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        ResetInto(p.backgrounds, element);
        return true;
    case LAYER_ELEMENT_INSTANCE:
        ResetInto(p.instances, element);
        return true;
    case LAYER_ELEMENT_SPRITE:
        ResetInto(p.sprites, element);
        return true;
    case LAYER_ELEMENT_TILEMAP:
        ResetInto(p.tilemaps, element);
        return true;
    case LAYER_ELEMENT_PARTICLE:
        ResetInto(p.particles, element);
        return true;
    case LAYER_ELEMENT_TILE:
        ResetInto(p.tiles, element);
        return true;
    case LAYER_ELEMENT_SEQUENCE:
        ResetInto(p.sequences, element);
        return true;
    case LAYER_ELEMENT_TEXT:
        ResetInto(p.texts, element);
        return true;
    default:
        return false;
    }
}
