// The stack of render-target sets: up to eight pushes of four colour targets and a depth
// target. A level with no target binds the swap chain's back buffer.
#pragma once

#include <cstdint>

struct GPUTexture;

constexpr int32_t RENDER_TARGET_LEVELS = 9;
constexpr int32_t RENDER_TARGET_SLOTS = 4;

struct RenderTargetLevel {
    GPUTexture* colour[RENDER_TARGET_SLOTS] = {};
    GPUTexture* depth = nullptr;
};

// False when eight levels are already pushed.
bool GR_RenderTarget_Push();
bool GR_RenderTarget_Pop();
// Slot 0 also sets the depth target (the colour texture itself when none is given, which
// binds no depth view); false for a slot above 3.
bool GR_RenderTarget_Set(int32_t slot, GPUTexture* colour, GPUTexture* depth);
void GR_RenderTarget_Apply();
const RenderTargetLevel& GR_RenderTarget_Current();
int32_t GR_RenderTarget_Level();
// Empties every slot that holds the texture; true when a level up to the current one held it
// as a colour target.
bool GR_RenderTarget_IsBound(const GPUTexture* texture);
void GR_RenderTarget_Forget(const GPUTexture* texture);
// Back to one empty level.
void GR_RenderTarget_Reset();
