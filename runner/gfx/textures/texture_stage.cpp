// Binding textures to the pixel-shader stages.
#include "runner/gfx/textures/texture_stage.h"

#include "runner/core/system/console.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/textures/gpu_texture.h"

// Binds pixel-shader resource views and remembers in a table which texture each of the eight
// stages holds, so that asking for the same texture again costs nothing. A null entry stands for
// the default stage texture. GR_Texture_SetStage goes through the render-state manager first and
// then through GR_Texture_BindStage, which also turns away textures in use as targets. Bind is the
// single place that touches the context, and it counts the bindings here.
int32_t g_TextureSwaps = 0;

namespace {

GPUTexture* g_stages[8] = {};

// The default stage texture's view, remade when stale; null without one.
CGpuShaderResourceView* DefaultView() {
    if (!g_DefaultStageTexture) return nullptr;
    // The view is looked up only after this call, because it may remake the texture's resources.
    GR_Texture_EnsureD3D(g_DefaultStageTexture);
    return g_DefaultStageTexture->resources ? g_DefaultStageTexture->resources->view : nullptr;
}

void Bind(int32_t stage, CGpuShaderResourceView* view) {
    g_DisplayDevice.context->PSSetShaderResources(uint32_t(stage), 1, &view);
    ++g_TextureSwaps;
}

} // namespace

void GR_Texture_SetStage(int32_t stage, GPUTexture* texture) {
    // The manager records the texture even when the binding below is then refused or skipped.
    RenderStateManager::SetStageTexture(stage, texture);
    GR_Texture_BindStage(stage, texture, false);
}

void GR_Texture_BindStage(int32_t stage, GPUTexture* texture, bool force) {
    if (stage < 0 || stage > 7) return;
    // Force skips the comparison with the table as well as both target checks, for when the table
    // may not match the device.
    if (!force) {
        if (g_stages[stage] == texture) return;
        if (texture && GR_RenderTarget_Level() > 0) {
            const RenderTargetLevel& level = GR_RenderTarget_Current();
            if (level.depth == texture) {
                RunnerConsole->Output(
                    "Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (const GPUTexture* colour : level.colour) {
                if (colour == texture) {
                    RunnerConsole->Output(
                        "Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (!g_DisplayDevice.device) return;
    if (!texture) {
        g_stages[stage] = nullptr;
        Bind(stage, DefaultView());
        return;
    }
    // A stage leaving the default texture needs its sampler state sent again; stage 3 marks
    // STATE_DIRTY_SAMPLER0 shifted left by 3.
    if (!g_stages[stage]) GR_StateCache_MarkDirty(STATE_DIRTY_SAMPLER0 << stage);
    g_stages[stage] = texture;
    GR_Texture_EnsureD3D(texture, true,
                         int32_t(RenderStateManager::GetAppliedSamplerState(stage, SS_MIPENABLE)));
    if (texture->resources && texture->resources->view) {
        Bind(stage, texture->resources->view);
    } else {
        // Without a view the entry goes back to null, so the next request for this texture tries
        // again instead of being skipped as already bound.
        g_stages[stage] = nullptr;
        Bind(stage, DefaultView());
    }
}

void GR_Texture_ResetStages() {
    if (!g_DisplayDevice.device) return;
    CGpuShaderResourceView* view = DefaultView();
    // Binds without consulting the table, so the context and the table agree afterwards whatever
    // was bound before.
    for (int32_t stage = 0; stage < 8; ++stage) {
        g_stages[stage] = nullptr;
        Bind(stage, view);
    }
}

GPUTexture* GR_Texture_GetStageBinding(int32_t stage) {
    return stage >= 0 && stage < 8 ? g_stages[stage] : nullptr;
}
