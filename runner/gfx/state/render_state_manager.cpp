// The render-state manager: current and applied values, dirty masks, the state stack.
#include "runner/gfx/state/render_state_manager.h"

#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <cstring>

namespace {

// Sampler states lie in one flat array, stage by stage: stage 2, id 3 is at 2 *
// SAMPLER_STATE_COUNT + 3.
constexpr int32_t kSamplerCount = SAMPLER_STAGE_COUNT * SAMPLER_STATE_COUNT;

// One saved level. The texture pointers are plain references, which is why ForgetTexture also has
// to search the stack.
struct StackEntry {
    uint32_t render[RENDER_STATE_COUNT];
    uint32_t sampler[kSamplerCount];
    GPUTexture* textures[SAMPLER_STAGE_COUNT];
};

// render and sampler hold what drawing code asked for; the applied arrays hold what the state
// cache was last given. A dirty bit marks an entry to hand over at the next FlushToCache.
struct ManagerState {
    uint64_t renderDirty = 0;
    // Two words, because 8 stages of 10 states make 80 bits. Index 64, which is stage 6, id 4, is
    // bit 0 of the second word.
    uint64_t samplerDirty[2] = {0, 0};
    uint32_t appliedRender[RENDER_STATE_COUNT] = {};
    uint32_t appliedSampler[kSamplerCount] = {};
    GPUTexture* textures[SAMPLER_STAGE_COUNT] = {};
    uint32_t render[RENDER_STATE_COUNT] = {};
    uint32_t sampler[kSamplerCount] = {};
    uint64_t anyDirty = 0;
    StackEntry stack[GPU_STATE_STACK_SIZE] = {};
    int32_t depth = 0;
};

ManagerState g_state;

// All sampler bits are folded into bit 0, which render state 0 uses too, so the result is only
// good for a test against zero. It must be rerun after each change to a mask.
void UpdateAnyDirty() {
    g_state.anyDirty =
        g_state.renderDirty | ((g_state.samplerDirty[0] | g_state.samplerDirty[1]) != 0 ? 1 : 0);
}

void SetBit(uint64_t& mask, int32_t bit, bool on) {
    if (on)
        mask |= uint64_t(1) << bit;
    else
        mask &= ~(uint64_t(1) << bit);
}

// Compares with the applied value as well as the current one, so a change undone before the flush
// costs nothing: from a clean 2, setting 5 marks the state and setting 2 again clears the mark.
// The id is used directly as index and shift, so it must lie below RENDER_STATE_COUNT.
void SetRender(int32_t id, uint32_t value) {
    if (g_state.render[id] == value) return;
    SetBit(g_state.renderDirty, id, value != g_state.appliedRender[id]);
    g_state.render[id] = value;
    UpdateAnyDirty();
}

void SetSampler(int32_t index, uint32_t value) {
    // Returning here keeps the dirty bit as it is, so an entry marked by SetAllDirty stays marked
    // when the same value is set again.
    if (g_state.sampler[index] == value) return;
    SetBit(g_state.samplerDirty[index / 64], index % 64, value != g_state.appliedSampler[index]);
    g_state.sampler[index] = value;
    UpdateAnyDirty();
}

// Also sets bits that belong to no state; the loops in FlushToCache stop at the real counts, and
// it then zeroes the masks whole.
void SetAllDirty() {
    g_state.renderDirty = ~uint64_t(0);
    g_state.samplerDirty[0] = g_state.samplerDirty[1] = ~uint64_t(0);
    g_state.anyDirty = ~uint64_t(0);
}

} // namespace

void RenderStateManager::SetRenderState(int32_t id, uint32_t value) {
    SetRender(id, value);
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t id, uint32_t value) {
    if (stage < 0 || stage >= SAMPLER_STAGE_COUNT || id < 0 || id >= SAMPLER_STATE_COUNT) return;
    SetSampler(stage * SAMPLER_STATE_COUNT + id, value);
}

uint32_t RenderStateManager::GetRenderState(int32_t id) {
    return id >= 0 && id < RENDER_STATE_COUNT ? g_state.render[id] : 0;
}

uint32_t RenderStateManager::GetSamplerState(int32_t stage, int32_t id) {
    if (stage < 0 || stage >= SAMPLER_STAGE_COUNT || id < 0 || id >= SAMPLER_STATE_COUNT) return 0;
    return g_state.sampler[stage * SAMPLER_STATE_COUNT + id];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int32_t stage, int32_t id) {
    if (stage < 0 || stage >= SAMPLER_STAGE_COUNT || id < 0 || id >= SAMPLER_STATE_COUNT) return 0;
    return g_state.appliedSampler[stage * SAMPLER_STATE_COUNT + id];
}

uint32_t RenderStateManager::PeekPrevState(int32_t id) {
    if (g_state.depth < 1) {
        RunnerConsole->Output(
            "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (id < 0 || id >= RENDER_STATE_COUNT) return 0;
    // depth is the next free level, so the last push lies one below it.
    return g_state.stack[g_state.depth - 1].render[id];
}

// Levels 0 to 30 can be pushed. At depth 31 the copy goes into the last entry but depth stays put,
// so the next pop restores level 30 and not this push.
void RenderStateManager::PushStates() {
    StackEntry& entry = g_state.stack[g_state.depth];
    std::memcpy(entry.render, g_state.render, sizeof entry.render);
    std::memcpy(entry.sampler, g_state.sampler, sizeof entry.sampler);
    std::memcpy(entry.textures, g_state.textures, sizeof entry.textures);
    if (g_state.depth > GPU_STATE_STACK_SIZE - 2)
        RunnerConsole->Output("GPU state stack has run out of space\n");
    else
        ++g_state.depth;
}

// Values go back through SetRender and SetSampler, so only those that differ from the applied ones
// become dirty, and the cache gets them at the next flush.
void RenderStateManager::PopStates(bool restoreTextures) {
    if (g_state.depth > 0)
        --g_state.depth;
    else
        RunnerConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    const StackEntry& entry = g_state.stack[g_state.depth];
    for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id)
        SetRender(id, entry.render[id]);
    for (int32_t index = 0; index < kSamplerCount; ++index)
        SetSampler(index, entry.sampler[index]);
    if (!restoreTextures) return;
    // Vertices still batched were meant for the present textures, so they are drawn before the
    // stages are bound again.
    VertexBuilder_Flush();
    for (int32_t stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage)
        GR_Texture_SetStage(stage, entry.textures[stage]);
}

// Current and applied values are set to the same default, yet everything is marked dirty, so the
// next flush hands over the full set whatever the cache holds.
void RenderStateManager::SetDefaults() {
    SetAllDirty();
    for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) {
        // These three take their applied value as the current one, which drops a pending change to
        // them.
        const bool neverReset = id == 0 || id == RS_BLENDOP || id == RS_BLENDOPALPHA;
        if (neverReset) {
            g_state.render[id] = g_state.appliedRender[id];
        } else {
            g_state.render[id] = g_state.appliedRender[id] = g_RenderStateDefaults[id];
        }
    }
    for (int32_t index = 0; index < kSamplerCount; ++index)
        g_state.sampler[index] = g_state.appliedSampler[index] =
            g_SamplerStateDefaults[index % SAMPLER_STATE_COUNT];
    for (GPUTexture*& texture : g_state.textures)
        texture = nullptr;
}

void RenderStateManager::ReapplyAll() {
    SetAllDirty();
    FlushToCache();
}

// Hands over marked entries only and records them as applied, which keeps the later comparisons in
// SetRender and SetSampler true to the cache. The masks are cleared after the loops that read
// them.
void RenderStateManager::FlushToCache() {
    if (g_state.renderDirty != 0) {
        for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) {
            if (!(g_state.renderDirty & (uint64_t(1) << id))) continue;
            GR_StateCache_SetRenderState(id, g_state.render[id]);
            g_state.appliedRender[id] = g_state.render[id];
        }
        g_state.renderDirty = 0;
    }
    if ((g_state.samplerDirty[0] | g_state.samplerDirty[1]) != 0) {
        for (int32_t index = 0; index < kSamplerCount; ++index) {
            if (!(g_state.samplerDirty[index / 64] & (uint64_t(1) << (index % 64)))) continue;
            // Splits the flat index back into stage and id: 64 gives stage 6, id 4.
            GR_StateCache_SetSamplerState(index / SAMPLER_STATE_COUNT, index % SAMPLER_STATE_COUNT,
                                          g_state.sampler[index]);
            g_state.appliedSampler[index] = g_state.sampler[index];
        }
        g_state.samplerDirty[0] = g_state.samplerDirty[1] = 0;
    }
    g_state.anyDirty = 0;
}

// Only records the texture for the stack and the getter; nothing is bound here.
void RenderStateManager::SetStageTexture(int32_t stage, GPUTexture* texture) {
    if (stage < 0 || stage >= SAMPLER_STAGE_COUNT) return;
    g_state.textures[stage] = texture;
}

GPUTexture* RenderStateManager::GetStageTexture(int32_t stage) {
    return stage >= 0 && stage < SAMPLER_STAGE_COUNT ? g_state.textures[stage] : nullptr;
}

// Clears the live stages and each pushed level, so that a later pop can't bind the freed texture
// again.
void RenderStateManager::ForgetTexture(GPUTexture* texture) {
    if (!texture) return;
    for (GPUTexture*& stage : g_state.textures)
        if (stage == texture) stage = nullptr;
    for (int32_t level = 0; level < g_state.depth; ++level)
        for (GPUTexture*& stage : g_state.stack[level].textures)
            if (stage == texture) stage = nullptr;
}

void RenderStateManager::SetLightingEnabled(uint8_t on) {
    SetRender(RS_LIGHTING, on);
}

// Colour and alpha get the same pair of factors: 5 and 6 by default, 5 and 2 for mode 1, 5 and 4
// for mode 2, 1 and 4 for mode 3. The blend operation states are left alone.
void RenderStateManager::SetBlendMode(int32_t mode) {
    uint32_t source = 5, destination = 6;
    if (mode == 1) destination = 2;
    if (mode == 2) destination = 4;
    if (mode == 3) source = 1, destination = 4;
    SetRender(RS_SRCBLEND, source);
    SetRender(RS_DESTBLEND, destination);
    SetRender(RS_SRCBLENDALPHA, source);
    SetRender(RS_DESTBLENDALPHA, destination);
}

// State 0 is left out, so word i holds state i + 1. Shifting byte by byte fixes the order on any
// platform: 0x0102 is written as 02 01 00 00.
int32_t RenderStateManager::WriteStates(IBuffer* buffer) {
    constexpr int32_t kCount = RENDER_STATE_COUNT - 1;
    uint8_t bytes[kCount * 4];
    for (int32_t i = 0; i < kCount; ++i) {
        const uint32_t value = g_state.render[i + 1];
        for (int32_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(value >> (8 * b));
    }
    buffer->WriteBytes(bytes, 1, sizeof bytes);
    return kCount;
}

uint64_t RenderStateManager::AnyDirty() {
    return g_state.anyDirty;
}

int32_t RenderStateManager::StackDepth() {
    return g_state.depth;
}

void GR_SetTextureInterpolation(bool on) {
    for (int32_t stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) {
        RenderStateManager::SetSamplerState(stage, SS_MAGFILTER, on ? 1 : 0);
        RenderStateManager::SetSamplerState(stage, SS_MINFILTER, on ? 1 : 0);
    }
}

// Stage 0's magnification filter answers for all stages, which holds as long as they are set
// together by the function above.
bool GR_GetTextureInterpolation() {
    return RenderStateManager::GetSamplerState(0, SS_MAGFILTER) == 1;
}
