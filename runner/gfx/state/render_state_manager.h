// The numbered render and sampler states that drawing code sets, with dirty tracking against
// what was last handed to the state cache, and the GPU state stack.
#pragma once

#include "runner/gfx/state/render_state_tables.h"

#include <cstdint>

class IBuffer;
struct GPUTexture;

constexpr int32_t GPU_STATE_STACK_SIZE = 32;

class RenderStateManager {
  public:
    static void SetRenderState(int32_t id, uint32_t value);
    // Stages above 7 and ids above 9 are ignored.
    static void SetSamplerState(int32_t stage, int32_t id, uint32_t value);
    // The current value; 0 for an id out of range.
    static uint32_t GetRenderState(int32_t id);
    static uint32_t GetSamplerState(int32_t stage, int32_t id);
    // The value last handed to the state cache.
    static uint32_t GetAppliedSamplerState(int32_t stage, int32_t id);
    // The render value stored by the last push.
    static uint32_t PeekPrevState(int32_t id);
    static void PushStates();
    static void PopStates(bool restoreTextures);
    // Every state back to its default and dirty; ids 0, 36 and 37 keep their applied value.
    static void SetDefaults();
    // Hands every state over to the state cache.
    static void ReapplyAll();
    // Hands the dirty states over (the end of every batch flush).
    static void FlushToCache();
    static void SetStageTexture(int32_t stage, GPUTexture* texture);
    static GPUTexture* GetStageTexture(int32_t stage);
    // Drops every reference to a texture about to be freed.
    static void ForgetTexture(GPUTexture* texture);
    static void SetLightingEnabled(uint8_t on);
    // 1 add, 2 max, 3 subtract, anything else normal.
    static void SetBlendMode(int32_t mode);
    // Current render values 1 to 37 as little-endian words; returns 37.
    static int32_t WriteStates(IBuffer* buffer);
    // Non-zero while any state differs from what the cache holds.
    static uint64_t AnyDirty();
    static int32_t StackDepth();
};

// Linear filtering on every stage (magnification and minification).
void GR_SetTextureInterpolation(bool on);
bool GR_GetTextureInterpolation();
