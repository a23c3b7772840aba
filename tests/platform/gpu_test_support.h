// Helpers of the GPU layer tests: a device on SDL's offscreen driver, render targets read
// back through staging textures, and small shaders and vertex buffers.
#pragma once

#include "platform/gpu/gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Drops one reference when it goes.
template <class T> struct GpuHeld {
    T* object = nullptr;
    GpuHeld() = default;
    GpuHeld(const GpuHeld&) = delete;
    GpuHeld& operator=(const GpuHeld&) = delete;
    GpuHeld(GpuHeld&& other) noexcept : object(other.object) { other.object = nullptr; }
    GpuHeld& operator=(GpuHeld&& other) noexcept {
        reset();
        std::swap(object, other.object);
        return *this;
    }
    ~GpuHeld() { reset(); }
    void reset() {
        if (object) object->Release();
        object = nullptr;
    }
    T** operator&() { return &object; }
    T* operator->() const { return object; }
    T* get() const { return object; }
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& colour);
// True when every channel is within `tolerance` of the other's.
bool Near(const Rgba& a, const Rgba& b, int tolerance);

// A colour target with its view; shaderResource adds the shader-resource bind flag.
struct Target {
    GpuHeld<CGpuTexture2D> texture;
    GpuHeld<CGpuRenderTargetView> view;
};

// Position (x, y, z in Direct3D clip space) and colour of the coloured pipeline.
struct ColourVertex {
    float x, y, z;
    Rgba colour;
};

// Position and texture coordinates of the textured pipeline.
struct TexturedVertex {
    float x, y, u, v;
};

class GpuTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    Target MakeTarget(uint32_t width, uint32_t height, GpuFormat format = GPU_FORMAT_R8G8B8A8_UNORM,
                      uint32_t samples = 1, uint32_t extraBind = 0);
    // The texture's level 0, copied through a staging texture: rows top first, tightly packed.
    std::vector<uint8_t> ReadBytes(CGpuTexture2D* texture);
    std::vector<Rgba> ReadRgba(CGpuTexture2D* texture);
    GpuHeld<CGpuBuffer> MakeVertexBuffer(const void* data, uint32_t bytes,
                                         GpuUsage usage = GPU_USAGE_DEFAULT);
    GpuHeld<CGpuBuffer> MakeConstantBuffer(const void* data, uint32_t bytes);
    // Binds the coloured pipeline (vertex colours) with no blend, depth or culling states.
    void UseColourPipeline();
    // Binds the textured pipeline: texture slot 2, sampler slot 3.
    void UseTexturedPipeline();
    // Binds one target (and a depth view) with a viewport over the whole target.
    void BindTarget(CGpuRenderTargetView* view, uint32_t width, uint32_t height,
                    CGpuDepthStencilView* depth = nullptr);
    void DrawColour(const std::vector<ColourVertex>& vertices,
                    GpuTopology topology = GPU_TOPOLOGY_TRIANGLELIST);
    void DrawTextured(const std::vector<TexturedVertex>& vertices);
    GpuHeld<CGpuSamplerState> MakePointSampler();

    CGpuDevice* device = nullptr;
    CGpuContext* context = nullptr;
    GpuFeatureLevel level = GPU_FEATURE_LEVEL_9_1;

  private:
    GpuHeld<CGpuVertexShader> colourVs_;
    GpuHeld<CGpuPixelShader> colourPs_;
    GpuHeld<CGpuInputLayout> colourLayout_;
    GpuHeld<CGpuVertexShader> texturedVs_;
    GpuHeld<CGpuPixelShader> texturedPs_;
    GpuHeld<CGpuInputLayout> texturedLayout_;
    GpuHeld<CGpuRasterizerState> noCull_;
    GpuHeld<CGpuDepthStencilState> noDepth_;
};

// A quad over the whole target as two triangles of one colour at depth z.
std::vector<ColourVertex> FullQuad(Rgba colour, float z = 0);
// The quad over clip rectangle (left, top)-(right, bottom) (y up, as clip space has it).
std::vector<ColourVertex> Quad(float left, float top, float right, float bottom, Rgba colour,
                               float z = 0);
