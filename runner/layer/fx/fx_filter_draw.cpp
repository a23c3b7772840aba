// A filter around a layer: layer_begin redirects a single-layer filter's layer into a
// temporary surface; layer_end draws that surface, or the whole bound target, back through the
// effect's shader with its uniforms.
#include <vector>

#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/fx/effect_info.h"
#include "runner/layer/fx/fx_filter_host.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/fx/fx_objects.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"

namespace {

using RSM = RenderStateManager;

// Blend factors in the numbering of the RS_*BLEND states. LayerBegin compares the current states
// with them as well as setting them.
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSourceAlpha = 5;
constexpr uint32_t kBlendInverseSourceAlpha = 6;
constexpr uint32_t kBlendInverseDestAlpha = 8;

// LayerBegin and LayerEnd both start with this test, so outside the main draw event neither half
// of the pair acts.
bool InDrawEvent() {
    return g_EventType == EVENT_DRAW && g_EventNumber == 0;
}

// The projection without the vertical flip that a camera applies.
Matrix Unflipped(const Matrix& projection) {
    Matrix m = projection;
    // Negating the second element of each row mirrors the projected y: a row (0, -0.01, 0, 0)
    // becomes (0, 0.01, 0, 0). Applying it twice restores the original.
    for (auto& row : m.m)
        row[1] = -row[1];
    return m;
}

// The fallback camera takes the saved transforms and makes them current.
void ApplySaved(const Matrix& world, const Matrix& view, const Matrix& projection) {
    // The world matrix is set directly, while view and projection go through the camera, whose
    // Apply adds the vertical flip. The projection passed in must therefore be unflipped.
    GR_SetMatrix(MATRIX_WORLD, world);
    CCamera* camera = CameraManager::GetDefault();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    camera->Apply();
}

// With identity transforms, positions are taken as clip coordinates from -1 to 1, which
// DrawCovering relies on.
void SetIdentityMatrices() {
    const Matrix identity = Matrix_Identity();
    GR_SetMatrices(&identity, &identity, &identity);
}

// Draws the surface over the whole target with identity matrices, its first row at the top.
void DrawCovering(int32_t surface, int32_t width, int32_t height) {
    Draw_SetDepthUnclamped(0);
    // The scale stretches the surface over the clip range. At 800 by 600, x runs from -1 to -1 +
    // 800 * 0.0025 = 1, and y from 1 down to 1 - 600 * 2 / 600 = -1.
    GR_Surface_DrawExt(surface, -1, 1, 2.0f / float(width), -2.0f / float(height), 0, 0xFFFFFF, 1);
    // The quad must be sent now, since the callers go on to change target, shader, states and
    // matrices.
    VertexBuilder_Flush();
}

// Commits at once instead of waiting for a draw, because uniforms are written right after the
// selection. Null selects no effect shader.
void Select(ShaderRecord* shader) {
    Shader_SetPending(shader);
    if (Shader_IsDirty()) Shader_CommitPending();
}

// An empty side gives 0, so a texel size never becomes infinite.
double Reciprocal(double side) {
    return side > 0 ? 1.0 / side : 0.0;
}

} // namespace

void FilterHost::LayerBegin(int32_t) {
    if (!InDrawEvent()) return;
    bool found = false;
    const RValue* single = FX_GetStructMember(this, kSingleLayerMember, &found);
    // Without the flag nothing is redirected and tempSurface stays -1, which makes LayerEnd filter
    // the whole target instead.
    if (!found || !RValue_ToBool(single)) return;
    const int32_t target = GR_Surface_GetTarget();
    // A negative target means the back buffer is being drawn to, so the size comes from the
    // display device.
    const int32_t width =
        target >= 0 ? GR_Surface_GetWidth(target) : g_DisplayDevice.backBufferWidth;
    const int32_t height =
        target >= 0 ? GR_Surface_GetHeight(target) : g_DisplayDevice.backBufferHeight;
    // Besides naming the surface, a value of 0 or more here tells LayerEnd that this layer was
    // redirected.
    tempSurface = EffectsManager::AcquireTempSurface(width, height);

    Matrix projection;
    // The transforms are read before the target changes and applied again after it, so the layer
    // is drawn in the temporary surface just where it would have been on the target.
    GR_GetMatrix(MATRIX_WORLD, savedWorld);
    GR_GetMatrix(MATRIX_VIEW, savedView);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    // The current projection already carries the camera's flip. Saving it as it is would flip it a
    // second time in ApplySaved.
    savedProjection = Unflipped(projection);

    GR_Surface_SetTarget(0, tempSurface, -1);
    // A pooled surface can still hold an earlier layer, so it is cleared to transparent before
    // anything is drawn.
    GR_D3D_Clear(0, 1.0f, 0, 7);
    ApplySaved(savedWorld, savedView, savedProjection);

    // This push is undone by LayerEnd in its single-layer branch, so the two calls have to come in
    // pairs.
    RSM::PushStates();
    // Alpha written into the transparent surface accumulates the layer's coverage.
    if (RSM::GetRenderState(RS_SEPARATEALPHA) == 0 &&
        RSM::GetRenderState(RS_SRCBLEND) == kBlendSourceAlpha &&
        RSM::GetRenderState(RS_DESTBLEND) == kBlendInverseSourceAlpha) {
        // Only the usual alpha blend is changed; a blend mode chosen otherwise is kept. Drawing
        // alpha 0.5 over 0.5 now gives 0.5 * (1 - 0.5) + 0.5 = 0.75, where the plain blend would
        // give 0.5 * 0.5 + 0.5 * 0.5 = 0.5.
        RSM::SetRenderState(RS_SEPARATEALPHA, 1);
        RSM::SetRenderState(RS_SRCBLENDALPHA, kBlendInverseDestAlpha);
        RSM::SetRenderState(RS_DESTBLENDALPHA, kBlendOne);
    }
}

void FilterHost::LayerEnd(int32_t) {
    if (!InDrawEvent()) return;
    // For a redirected layer this is the temporary surface. Otherwise it is the surface to be
    // filtered, and with the back buffer bound there is none to read, so the call ends.
    int32_t bound = GR_Surface_GetTarget();
    if (bound < 0) return;
    const bool singleLayer = tempSurface >= 0;
    int32_t whole = -1;
    if (singleLayer) {
        // Vertices still batched belong to the layer, so they must be drawn before its states and
        // its target are taken away.
        VertexBuilder_Flush();
        RSM::PopStates(false);
        GR_Surface_ResetTarget();
        // The rest of the room continues on the former target with the transforms it had before
        // LayerBegin.
        ApplySaved(savedWorld, savedView, savedProjection);
        bound = tempSurface;
    }
    const int32_t width = GR_Surface_GetWidth(bound);
    const int32_t height = GR_Surface_GetHeight(bound);
    // A surface cannot be read and written at the same time, so the whole-target case filters into
    // a second surface and then copies the result back.
    if (!singleLayer) whole = EffectsManager::AcquireTempSurface(width, height);

    // Shader, depth and matrices are kept beside the pushed render states, so that later layers
    // find all of them as they were.
    ShaderRecord* previousShader = Shader_GetPending();
    const float previousDepth = Draw_GetDepth();
    RSM::PushStates();
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    const CCamera* active = CameraManager::GetActive();
    const float camX = active ? active->GetViewX() : 0.0f;
    const float camY = active ? active->GetViewY() : 0.0f;

    if (!singleLayer) GR_Surface_SetTarget(0, whole, -1);
    // The shader must be current before SetUniforms writes to it.
    Select(Shader());
    // Depth, culling and blending are off so that each source pixel replaces the target pixel. The
    // single-layer case turns blending on again below.
    RSM::SetRenderState(RS_ZTESTENABLE, 0);
    RSM::SetRenderState(RS_ZWRITEENABLE, 0);
    RSM::SetRenderState(RS_BLENDENABLE, 0);
    RSM::SetRenderState(RS_COLORWRITEENABLE, 0xFFFFFFFF);
    RSM::SetRenderState(RS_CULLMODE, 0);
    SetIdentityMatrices();
    SetUniforms(width, height, camX, camY, singleLayer);
    if (singleLayer) {
        // The layer is composited as premultiplied colour.
        RSM::SetRenderState(RS_BLENDENABLE, 1);
        RSM::SetRenderState(RS_SEPARATEALPHA, 0);
        // The target keeps what the layer leaves uncovered: a stored colour of 0.25 with alpha 0.5
        // over 0.8 gives 0.25 + 0.8 * 0.5 = 0.65.
        RSM::SetRenderState(RS_SRCBLEND, kBlendOne);
        RSM::SetRenderState(RS_DESTBLEND, kBlendInverseSourceAlpha);
    }
    DrawCovering(bound, width, height);

    if (singleLayer) {
        EffectsManager::ReleaseTempSurface(tempSurface);
        // Back to -1, so that the next LayerEnd does not take this surface for its own and RoomEnd
        // does not free a surface the pool has back.
        tempSurface = -1;
    } else {
        GR_Surface_ResetTarget();
        SetIdentityMatrices();
        // The copy back runs without the effect's shader, or the filter would be applied twice.
        // Blending is still off, so the filtered picture replaces the old one.
        Select(nullptr);
        DrawCovering(whole, width, height);
        EffectsManager::ReleaseTempSurface(whole);
    }

    // Undoes the push made in this method; the one from LayerBegin has already been undone above.
    RSM::PopStates(false);
    Select(previousShader);
    Draw_SetDepthUnclamped(previousDepth);
    GR_SetMatrices(&world, &view, &projection);
}

void FilterHost::SetUniforms(int32_t width, int32_t height, float camX, float camY,
                             bool singleLayer) {
    // The clock counts microseconds: an elapsed value of 2500000 becomes 2.5 seconds.
    const double seconds = double(elapsed) / 1000000.0;
    Shader_SetUniformF(timeVertex, 1, seconds, 0, 0, 0);
    Shader_SetUniformF(timePixel, 1, seconds, 0, 0, 0);
    Shader_SetUniformF(surfaceDimensions, 2, width, height, 0, 0);
    Shader_SetUniformF(surfaceTexelSize, 2, Reciprocal(width), Reciprocal(height), 0, 0);
    Shader_SetUniformF(camOffset, 2, camX, camY, 0, 0);
    Shader_SetUniformF(preMultiplyAlpha, 1, singleLayer ? 1 : 0, 0, 0, 0);
    // Handle i belongs to parameter i, so the two lists must have the same length. They differ
    // when the shader was not found at binding, and then only the general uniforms above are set.
    if (!info || handles.size() != info->parameters.size()) return;
    for (size_t i = 0; i < info->parameters.size(); ++i) {
        bool found = false;
        // Values are read from the host's members at each draw, so a change made by a script shows
        // at the next one.
        const RValue* value = FX_GetStructMember(this, info->parameters[i].name.c_str(), &found);
        if (found) SetParameter(i, value, seconds);
    }
}

void FilterHost::SetParameter(size_t index, const RValue* value, double seconds) {
    const EffectParameter& p = info->parameters[index];
    const int32_t handle = handles[index];
    if (value->Kind() == VALUE_ARRAY) {
        RValueArray* array = value->pRefArray;
        // A null array counts as length 0.
        const int32_t n = array ? array->Length() : 0;
        if (p.type == EFFECT_PARAMETER_FLOAT) {
            std::vector<float> floats(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                floats[size_t(i)] =
                    float(FX_TimeModulate(RValue_ToReal(array->Item(i)), p.period, seconds));
            Shader_SetUniformFArray(handle, n, floats.data());
        } else if (p.type == EFFECT_PARAMETER_INT || p.type == EFFECT_PARAMETER_BOOL) {
            std::vector<int32_t> ints(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                ints[size_t(i)] = RValue_ToInt32(array->Item(i));
            Shader_SetUniformIArray(handle, n, ints.data());
        }
        // An array given for any other type, samplers included, sets nothing.
        return;
    }
    if (p.type == EFFECT_PARAMETER_FLOAT) {
        Shader_SetUniformF(handle, 1, FX_TimeModulate(RValue_ToReal(value), p.period, seconds), 0,
                           0, 0);
        return;
    }
    if (p.type == EFFECT_PARAMETER_INT || p.type == EFFECT_PARAMETER_BOOL) {
        Shader_SetUniformI(handle, 1, RValue_ToInt32(value), 0, 0, 0);
        return;
    }
    if (p.type != EFFECT_PARAMETER_SAMPLER) return;
    const CSprite* sprite = Sprite_Get(RValue_ToInt32(value));
    // A negative handle means the shader has no such sampler; it must not reach the texture stage
    // calls below.
    if (!sprite || sprite->kind != SPRITE_KIND_BITMAP || handle < 0) return;
    // Only the first frame of the sprite is used as the texture.
    const TPE* entry = sprite->GetFrameTPE(0);
    const TextureRecord* texture =
        entry ? GR_Texture_Get(entry->texture, false, false, false, false) : nullptr;
    if (!texture) return;
    // Batched vertices would otherwise be drawn with the new texture and sampler states.
    VertexBuilder_Flush();
    GR_Texture_SetStage(handle, texture->gpu);
    // These are the sprite's own dimensions. A 64 by 32 sprite also gets a texel size of 1/64 by
    // 1/32.
    Shader_SetUniformF(dimensionHandles[index], 2, sprite->width, sprite->height, 0, 0);
    Shader_SetUniformF(texelHandles[index], 2, Reciprocal(sprite->width),
                       Reciprocal(sprite->height), 0, 0);
    // Address and filter modes come from the effect's definition, not from the sprite.
    RSM::SetSamplerState(handle, SS_ADDRESSU, p.repeat ? 0 : 1);
    RSM::SetSamplerState(handle, SS_ADDRESSV, p.repeat ? 0 : 1);
    RSM::SetSamplerState(handle, SS_MAGFILTER, p.filter ? 1 : 0);
    RSM::SetSamplerState(handle, SS_MINFILTER, p.filter ? 1 : 0);
}
