// The string nursery: temporary blocks that stay valid until the next frame starts.
#pragma once

#include <cstdint>

// n bytes (rounded up to a multiple of 8) valid until the next frame starts.
void* Nursery_Alloc(int32_t n);
// Gives the block back when it is the one handed out last; any other block is ignored.
void Nursery_Release(void* block);
// At the start of every frame: frees the overflow blocks and resizes the main block to the
// size the last frame needed.
void Nursery_FrameRelease();
