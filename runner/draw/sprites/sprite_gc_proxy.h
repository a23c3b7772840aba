// Sprite_GCProxy: the collected object through which a sprite keeps its nine-slice struct alive.
#pragma once

#include "runner/core/objects/object_base.h"

class CSprite;

class Sprite_GCProxy : public VVObjectBase {
  public:
    CSprite* sprite;

    // Registers with the collector and keeps itself alive in the global object container.
    explicit Sprite_GCProxy(CSprite* owner);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};
