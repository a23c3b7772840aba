// The sprite's collected proxy and the attachment of nine-slice structs through it.
#include "runner/draw/sprites/sprite_gc_proxy.h"

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner) : VVObjectBase(0, VALUE_UNSET), sprite(owner) {
    RegisterWithCollector();
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool Sprite_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (sprite && sprite->nineSlice) GC_MarkListPush(sprite->nineSlice, false);
    return true;
}

namespace {

// A proxy the collector frees (the container went with the game) leaves its sprite without the
// nine-slice struct it no longer keeps alive.
void LetGoOfSprite(Sprite_GCProxy* proxy) {
    if (!proxy->sprite) return;
    proxy->sprite->gcProxy = nullptr;
    proxy->sprite->nineSlice = nullptr;
    proxy->sprite = nullptr;
}

} // namespace

void Sprite_GCProxy::Free(bool compact) {
    LetGoOfSprite(this);
    FreeVariables(compact, nullptr);
    delete this;
}

void Sprite_GCProxy::ThreadFree(bool compact, GCDecrementList* list) {
    LetGoOfSprite(this);
    FreeVariables(compact, list);
    delete this;
}

void CSprite::SetNineSlice(CNineSliceData* data) {
    nineSlice = data;
    if (data) {
        if (!gcProxy) gcProxy = new Sprite_GCProxy(this);
        GC_WriteBarrier(gcProxy, data);
    } else if (gcProxy) {
        gcProxy->sprite = nullptr;
        ObjectContainer_Remove(gcProxy);
        gcProxy = nullptr;
    }
}

bool CSprite::HasNineSlice() const {
    return nineSlice && nineSlice->enabled;
}
