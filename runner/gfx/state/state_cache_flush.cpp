// GR_StateCache_Flush: the built-in constant buffers and the state objects made from the
// cache's values, just before a draw.
#include "runner/draw/gpu/light_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/state_translate.h"
#include "runner/gfx/state/view_matrices.h"

#include <cfloat>
#include <cstring>

namespace {

// Turns the cached render values into GPU buffers and state objects just before a draw, rebuilding
// only what the dirty bits name. GR_StateCache_Flush drives it: for the built-in shaders it first
// fills the constant buffers through Upload, then it remakes the blend, depth-stencil, rasterizer
// and sampler objects. Each maker reads g_StateCache.values, releases the old object and creates a
// new one; all but the samplers are bound there too. Constant buffers skipped by a draw without
// the built-in shaders stay dirty for the next one with them.
constexpr uint32_t kVertexMatricesSlot = 0;
constexpr uint32_t kVertexMaterialSlot = 1;
constexpr uint32_t kVertexLightsSlot = 2;
// Slots are numbered per shader stage, so this 0 does not collide with the matrices' slot 0 on the
// vertex stage.
constexpr uint32_t kPixelMaterialSlot = 0;

// Also nulls the caller's pointer, so if the creation that follows stores nothing, no dangling
// pointer stays in the cache.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Makes the buffer on first use, uploads the bytes and binds it to the stage's slot.
void Upload(CGpuBuffer*& buffer, uint32_t size, const void* bytes, bool vertexStage,
            uint32_t slot) {
    DisplayDevice& d = g_DisplayDevice;
    // The buffer is kept between draws, so size matters only on the call that creates it.
    if (!buffer) {
        GpuBufferDesc desc;
        desc.byteWidth = size;
        desc.usage = GPU_USAGE_DEFAULT;
        desc.bindFlags = GPU_BIND_CONSTANT_BUFFER;
        GR_CHECK(d.device->CreateBuffer(desc, nullptr, &buffer), "GR_D3D_Device->CreateBuffer");
        // The update below needs a buffer; with the pointer still null, the next dirty upload
        // tries to create it again.
        if (!buffer) return;
    }
    // The null box replaces the whole buffer, so bytes must cover its full width.
    d.context->UpdateSubresource(buffer, 0, nullptr, bytes, 0, 0);
    if (vertexStage)
        d.context->VSSetConstantBuffers(slot, 1, &buffer);
    else
        d.context->PSSetConstantBuffers(slot, 1, &buffer);
}

// Lays out world, world-view and world-view-projection in that order; three matrices of 64 bytes
// fill the 192 bytes of MATRICES_BUFFER_SIZE.
void UploadMatrices() {
    Matrix matrices[3];
    GR_GetMatrix(MATRIX_WORLD, matrices[0]);
    GR_GetMatrix(MATRIX_WORLD_VIEW, matrices[1]);
    Matrix projection;
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Multiply(matrices[2], matrices[1], projection);
    Upload(g_StateCache.matricesBuffer, MATRICES_BUFFER_SIZE, matrices, true, kVertexMatricesSlot);
}

void UploadVertexMaterial() {
    const StateCacheValues& v = g_StateCache.values;
    // Fog from 100 to 300 gives a reciprocal of 1 / 200 = 0.005; an empty or reversed range gives
    // 1, which avoids a division by zero.
    const float range = v.fogEnd - v.fogStart;
    struct {
        uint32_t lighting, fog;
        float fogStart, rcpFogRange;
    } material = {v.lightingEnable ? 1u : 0u, v.fogEnable ? 1u : 0u, v.fogStart,
                  range > 0 ? 1.0f / range : 1.0f};
    Upload(g_StateCache.vertexMaterialBuffer, VERTEX_MATERIAL_BUFFER_SIZE, &material, true,
           kVertexMaterialSlot);
}

// A light keeps its table index within the group of its kind; the groups are not compacted, so
// light 3 is entry 3 of one group and filler in the other.
void UploadLights() {
    // Ambient colour, 8 directional entries, 8 point entries; each entry two float4s.
    float lights[4 + 2 * LIGHT_COUNT * 8];
    std::memcpy(lights, g_AmbientColour, sizeof g_AmbientColour);
    for (int32_t kind = 0; kind < 2; ++kind) {
        for (int32_t i = 0; i < LIGHT_COUNT; ++i) {
            // With 8 lights per kind, light 3 of kind 1 starts at float 4 + (8 + 3) * 8 = 92. The
            // array's 132 floats are the 528 bytes of LIGHTS_BUFFER_SIZE.
            float* entry = lights + 4 + (kind * LIGHT_COUNT + i) * 8;
            const LightEntry& light = g_Lights[i];
            if (light.enabled && light.kind == kind) {
                const float values[8] = {light.x, light.y, light.z, light.range,
                                         light.r, light.g, light.b, light.a};
                std::memcpy(entry, values, sizeof values);
            } else {
                // Filler with a zero colour. It must be written because the array starts
                // uninitialised and is uploaded whole.
                const float values[8] = {0, 1, 0, 1, 0, 0, 0, 0};
                std::memcpy(entry, values, sizeof values);
            }
        }
    }
    Upload(g_StateCache.lightsBuffer, LIGHTS_BUFFER_SIZE, lights, true, kVertexLightsSlot);
}

void UploadPixelMaterial() {
    const StateCacheValues& v = g_StateCache.values;
    // The colour is unpacked from the low byte up: 0x0080FF gives 1.0, 0.502 and 0. The padding
    // brings 24 bytes of values to the 32 that Upload reads.
    struct {
        uint32_t fog;
        float fogColour[3];
        uint32_t alphaTest;
        float alphaRef;
        float padding[2];
    } material = {v.fogEnable ? 1u : 0u,
                  {float(v.fogColour & 0xFF) / 255.0f, float((v.fogColour >> 8) & 0xFF) / 255.0f,
                   float((v.fogColour >> 16) & 0xFF) / 255.0f},
                  v.alphaTestEnable ? 1u : 0u,
                  float(v.alphaRef) / 255.0f,
                  {0, 0}};
    Upload(g_StateCache.pixelMaterialBuffer, PIXEL_MATERIAL_BUFFER_SIZE, &material, false,
           kPixelMaterialSlot);
}

void MakeBlend() {
    const StateCacheValues& v = g_StateCache.values;
    DisplayDevice& d = g_DisplayDevice;
    Release(g_StateCache.blend);
    GpuBlendDesc desc;
    GpuRenderTargetBlendDesc& target = desc.renderTarget[0];
    target.blendEnable = v.blendEnable != 0;
    target.srcBlend = StateTranslate_ColourBlend(v.srcBlend);
    target.destBlend = StateTranslate_ColourBlend(v.destBlend);
    target.blendOp = StateTranslate_BlendOp(v.blendOp);
    target.srcBlendAlpha = StateTranslate_AlphaBlend(v.srcBlendAlpha);
    target.destBlendAlpha = StateTranslate_AlphaBlend(v.destBlendAlpha);
    target.blendOpAlpha = StateTranslate_BlendOp(v.blendOpAlpha);
    // Only the low four bits, one per colour channel, reach the mask.
    target.writeMask = uint8_t(v.colourWriteMask & 0xF);
    GR_CHECK(d.device->CreateBlendState(desc, &g_StateCache.blend),
             "GR_D3D_Device->CreateBlendState");
    const float factor[4] = {0, 0, 0, 0};
    d.context->OMSetBlendState(g_StateCache.blend, factor, 0xFFFFFFFF);
}

void MakeDepthStencil() {
    const StateCacheValues& v = g_StateCache.values;
    DisplayDevice& d = g_DisplayDevice;
    Release(g_StateCache.depthStencil);
    GpuDepthStencilDesc desc;
    desc.depthEnable = v.depthEnable != 0;
    desc.depthWrite = v.depthWrite != 0;
    desc.depthFunc = StateTranslate_Comparison(v.depthFunc);
    desc.stencilEnable = v.stencilEnable != 0;
    desc.stencilReadMask = uint8_t(v.stencilReadMask);
    desc.stencilWriteMask = uint8_t(v.stencilWriteMask);
    GpuStencilOpDesc face;
    face.failOp = StateTranslate_StencilOp(v.stencilFail);
    face.depthFailOp = StateTranslate_StencilOp(v.stencilDepthFail);
    face.passOp = StateTranslate_StencilOp(v.stencilPass);
    face.func = StateTranslate_Comparison(v.stencilFunc);
    // Both faces share one set of stencil operations, so front and back cannot differ.
    desc.frontFace = desc.backFace = face;
    GR_CHECK(d.device->CreateDepthStencilState(desc, &g_StateCache.depthStencil),
             "GR_D3D_Device->CreateDepthStencilState");
    // The reference value is no part of the object but is passed while binding, so a changed
    // stencilRef takes effect only when the depth-stencil bit is dirty.
    d.context->OMSetDepthStencilState(g_StateCache.depthStencil, v.stencilRef);
}

void MakeRasterizer() {
    const StateCacheValues& v = g_StateCache.values;
    DisplayDevice& d = g_DisplayDevice;
    Release(g_StateCache.rasterizer);
    GpuRasterizerDesc desc;
    desc.fillMode = StateTranslate_FillMode(v.fillMode);
    desc.cullMode = StateTranslate_CullMode(v.cullMode);
    desc.frontCounterClockwise = false;
    desc.depthClip = true;
    // Scissoring is on in every state made here, so the scissor rectangle must follow the
    // viewport; GR_D3D_SetViewport sets both.
    desc.scissor = true;
    desc.multisample = false;
    desc.antialiasedLine = false;
    GR_CHECK(d.device->CreateRasterizerState(desc, &g_StateCache.rasterizer),
             "GR_D3D_Device->CreateRasterizerState");
    d.context->RSSetState(g_StateCache.rasterizer);
}

} // namespace

// Returns the highest remade stage plus one, not how many were remade: with only stage 2 dirty the
// result is 3, and with none it is 0.
int32_t GR_StateCache_CreateSamplers() {
    const StateCacheValues& v = g_StateCache.values;
    DisplayDevice& d = g_DisplayDevice;
    int32_t count = 0;
    for (int32_t stage = 0; stage < 8; ++stage) {
        const uint32_t bit = STATE_DIRTY_SAMPLER0 << stage;
        if (!(g_StateCache.dirty & bit)) continue;
        Release(g_StateCache.samplers[stage]);
        GpuSamplerDesc desc;
        desc.filter =
            StateTranslate_Filter(v.magFilter[stage], v.minFilter[stage], v.mipFilter[stage]);
        desc.addressU = StateTranslate_Address(v.addressU[stage]);
        desc.addressV = StateTranslate_Address(v.addressV[stage]);
        desc.addressW = GPU_ADDRESS_CLAMP;
        desc.mipLodBias = v.mipBias[stage];
        desc.maxAnisotropy = v.maxAnisotropy[stage];
        desc.comparison = GPU_COMPARISON_NEVER;
        desc.minLod = v.minMip[stage];
        // At feature level 9_3 and below maxMip is ignored and the mip range has no upper limit.
        desc.maxLod = d.featureLevel <= GPU_FEATURE_LEVEL_9_3 ? FLT_MAX : v.maxMip[stage];
        GR_D3D_CheckResult(d.device->CreateSamplerState(desc, &g_StateCache.samplers[stage]), "",
                           "", 0);
        g_StateCache.dirty &= ~bit;
        count = stage + 1;
    }
    return count;
}

void GR_StateCache_Flush(bool builtIn) {
    GR_StateCache& c = g_StateCache;
    // Without a device the dirty bits stay set, so the pending changes are applied once there is
    // one.
    if (c.dirty == 0 || !g_DisplayDevice.device) return;
    if (builtIn) {
        if (c.dirty & STATE_DIRTY_MATRICES) UploadMatrices();
        if (c.dirty & STATE_DIRTY_VERTEX_MATERIAL) UploadVertexMaterial();
        if (c.dirty & STATE_DIRTY_LIGHTS) UploadLights();
        if (c.dirty & STATE_DIRTY_PIXEL_MATERIAL) UploadPixelMaterial();
    }
    if (c.dirty & STATE_DIRTY_BLEND) MakeBlend();
    if (c.dirty & STATE_DIRTY_DEPTH_STENCIL) MakeDepthStencil();
    if (c.dirty & STATE_DIRTY_RASTERIZER) MakeRasterizer();
    if (c.dirty & STATE_DIRTY_SAMPLERS) {
        const int32_t count = GR_StateCache_CreateSamplers();
        // Binding starts at slot 0, so clean stages below the highest remade one are bound again
        // with the samplers they already have.
        if (count > 0) g_DisplayDevice.context->PSSetSamplers(0, uint32_t(count), c.samplers);
    }
    // The sampler bits were cleared one by one above. A built-in draw therefore ends with nothing
    // dirty, while another draw keeps the bits of the buffers it did not upload.
    c.dirty &= builtIn ? STATE_DIRTY_SAMPLERS : STATE_DIRTY_CONSTANT_BUFFERS;
}
