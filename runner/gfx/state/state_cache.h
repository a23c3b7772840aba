// The device side of the render states: the values that matter to the GPU's state objects and
// the built-in shaders' constant buffers, with a dirty bit per object and per buffer.
#pragma once

#include <cstdint>

class CGpuBuffer;
class CGpuBlendState;
class CGpuDepthStencilState;
class CGpuRasterizerState;
class CGpuSamplerState;

constexpr uint32_t STATE_DIRTY_MATRICES = 0x1;
constexpr uint32_t STATE_DIRTY_BLEND = 0x2;
constexpr uint32_t STATE_DIRTY_DEPTH_STENCIL = 0x4;
constexpr uint32_t STATE_DIRTY_RASTERIZER = 0x8;
constexpr uint32_t STATE_DIRTY_SAMPLER0 = 0x10; // << stage
constexpr uint32_t STATE_DIRTY_SAMPLERS = 0xFF0;
constexpr uint32_t STATE_DIRTY_PIXEL_MATERIAL = 0x1000;
constexpr uint32_t STATE_DIRTY_VERTEX_MATERIAL = 0x2000;
constexpr uint32_t STATE_DIRTY_LIGHTS = 0x4000;
constexpr uint32_t STATE_DIRTY_CONSTANT_BUFFERS = 0x7001;
// Every state object, sampler and material buffer.
constexpr uint32_t STATE_DIRTY_OBJECTS = 0x3FFE;

// Sizes of the built-in shaders' constant buffers.
constexpr uint32_t MATRICES_BUFFER_SIZE = 192;
constexpr uint32_t LIGHTS_BUFFER_SIZE = 528;
constexpr uint32_t PIXEL_MATERIAL_BUFFER_SIZE = 32;
constexpr uint32_t VERTEX_MATERIAL_BUFFER_SIZE = 16;

struct StateCacheValues {
    uint32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha;
    uint32_t colourWriteMask;
    uint8_t blendEnable;
    uint8_t depthEnable;
    uint32_t depthFunc;
    uint8_t depthWrite;
    uint8_t lightingEnable;
    uint32_t cullMode, fillMode;
    uint32_t magFilter[8], minFilter[8], mipFilter[8], addressU[8], addressV[8];
    float minMip[8], maxMip[8], mipBias[8];
    uint32_t maxAnisotropy[8];
    uint8_t alphaTestEnable;
    uint32_t alphaRef;
    uint8_t fogEnable;
    uint32_t fogColour;
    float fogStart, fogEnd;
    uint8_t stencilEnable;
    uint32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc;
    uint32_t stencilFail, stencilDepthFail, stencilPass;
};

struct GR_StateCache {
    StateCacheValues values;
    StateCacheValues backup;
    uint32_t dirty;
    CGpuBlendState* blend;
    CGpuRasterizerState* rasterizer;
    CGpuDepthStencilState* depthStencil;
    CGpuSamplerState* samplers[8];
    CGpuBuffer* matricesBuffer;
    CGpuBuffer* lightsBuffer;
    CGpuBuffer* pixelMaterialBuffer;
    CGpuBuffer* vertexMaterialBuffer;
};

extern GR_StateCache g_StateCache;

void GR_StateCache_SetRenderState(int32_t id, uint32_t value);
// A stage's sampler bit is set only while a texture is bound to it.
void GR_StateCache_SetSamplerState(int32_t stage, int32_t id, uint32_t value);
void GR_StateCache_MarkDirty(uint32_t bits);
// Makes and binds the dirty state objects and, for the built-in shaders, uploads the dirty
// constant buffers; called just before every draw.
void GR_StateCache_Flush(bool builtIn);
// Makes the dirty samplers; the number of sampler slots to bind.
int32_t GR_StateCache_CreateSamplers();
void GR_StateCache_Save();
void GR_StateCache_Restore();
void GR_StateCache_ResetDefaults();
void GR_StateCache_Release();
