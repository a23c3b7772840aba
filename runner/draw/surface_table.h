// The surface table: the off-screen targets that scripts and the draw pass draw into, and the
// stack of surface targets.
#pragma once

#include <cstdint>

struct GPUTexture;

// A new surface of the size and format under the id (-1: the next free id); -1 when the size
// is not positive.
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format);
bool GR_Surface_Exists(int32_t id);
// The surface's colour texture, null when the id names none.
GPUTexture* GR_Surface_GetTexture(int32_t id);
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
// A new colour texture of the size; the old contents go.
void GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
void GR_Surface_Free(int32_t id, bool forced);
// Releases every surface's textures and records (before a display reset, at device loss and
// at shut-down).
void GR_Surface_FreeAll();
// Pushes the current targets and viewport and binds the surface at the slot; false when the
// stack is full or the surface does not exist.
bool GR_Surface_SetTarget(int32_t slot, int32_t id, int32_t depthId);
// Pops back to the targets and viewport pushed last; false on an empty stack.
bool GR_Surface_ResetTarget();
// The number of surface targets pushed.
int32_t GR_Surface_StackDepth();
// Draws the surface stretched over the rectangle with a colour (0xBBGGRR) and alpha.
void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height,
                              uint32_t colour, float alpha);
