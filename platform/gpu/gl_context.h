// The OpenGL immediate context: records what the runner binds, in Direct3D's terms, and
// brings GL up to date with the parts that changed when it draws.
#pragma once

#include "platform/gpu/gl_objects.h"

inline constexpr uint32_t GL_VERTEX_SLOTS = 16;
inline constexpr uint32_t GL_RESOURCE_SLOTS = 32;
inline constexpr uint32_t GL_SAMPLER_SLOTS = 16;

class GlContext final : public GlObject<CGpuContext> {
  public:
    explicit GlContext(std::shared_ptr<GlCore> core);
    ~GlContext() override;

    void IASetVertexBuffers(uint32_t slot, CGpuBuffer* buffer, uint32_t stride,
                            uint32_t offset) override;
    void IASetPrimitiveTopology(GpuTopology topology) override;
    void IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t offset) override;
    void IASetInputLayout(CGpuInputLayout* layout) override;
    void VSSetShader(CGpuVertexShader* shader) override;
    void PSSetShader(CGpuPixelShader* shader) override;
    void VSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) override;
    void PSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) override;
    void PSSetShaderResources(uint32_t slot, uint32_t count,
                              CGpuShaderResourceView* const* views) override;
    void PSSetSamplers(uint32_t slot, uint32_t count, CGpuSamplerState* const* samplers) override;
    void OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* targets,
                            CGpuDepthStencilView* depth) override;
    void OMSetBlendState(CGpuBlendState* state, const float blendFactor[4],
                         uint32_t sampleMask) override;
    void OMSetDepthStencilState(CGpuDepthStencilState* state, uint32_t stencilRef) override;
    void RSSetState(CGpuRasterizerState* state) override;
    void RSSetViewports(uint32_t count, const GpuViewport* viewports) override;
    void RSSetScissorRects(uint32_t count, const GpuRect* rects) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void ClearRenderTargetView(CGpuRenderTargetView* target, const float colour[4]) override;
    void ClearDepthStencilView(CGpuDepthStencilView* depth, uint32_t flags, float value,
                               uint8_t stencil) override;
    GpuResult Map(CGpuResource* resource, uint32_t subresource, GpuMap kind,
                  GpuMappedSubresource* out) override;
    void Unmap(CGpuResource* resource, uint32_t subresource) override;
    void UpdateSubresource(CGpuResource* resource, uint32_t subresource, const GpuBox* box,
                           const void* data, uint32_t rowPitch, uint32_t depthPitch) override;
    void CopyResource(CGpuResource* destination, CGpuResource* source) override;
    void CopySubresourceRegion(CGpuResource* destination, uint32_t destSubresource, uint32_t x,
                               uint32_t y, uint32_t z, CGpuResource* source,
                               uint32_t sourceSubresource, const GpuBox* box) override;
    void ResolveSubresource(CGpuResource* destination, uint32_t destSubresource,
                            CGpuResource* source, uint32_t sourceSubresource,
                            GpuFormat format) override;
    void Flush() override;

  private:
    struct VertexSlot {
        GpuRef<GlBuffer> buffer;
        uint32_t stride = 0;
        uint32_t offset = 0;
    };
    // What the vertex attributes were last set up from; drawing from another offset of the
    // same single buffer only moves the first vertex.
    struct VertexSetup {
        uint64_t layout = 0;
        uint64_t shader = 0;
        uint64_t buffers[GL_VERTEX_SLOTS] = {};
        uint32_t strides[GL_VERTEX_SLOTS] = {};
        uint32_t offsets[GL_VERTEX_SLOTS] = {};
        bool operator==(const VertexSetup&) const = default;
    };
    // What a texture unit holds: serials, 0 for none; the sampler is unknown at first.
    struct Unit {
        uint64_t texture = 0;
        uint64_t samplerSerial = ~0ull;
    };

    // False when the device is lost; otherwise the context is current.
    bool Begin();
    // Brings GL up to date for a draw; the draw's vertices are moved by `first`.
    bool ApplyForDraw(uint32_t& first);
    bool ApplyProgram();
    bool ApplyFramebuffer();
    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRasterizer();
    void ApplyViewport();
    void ApplyConstants();
    void ApplyTextures();
    // Sets up the vertex attributes; the vertex the draw starts from is moved by `first`.
    bool ApplyVertices(uint32_t& first);
    bool IsTarget(const GlTexture* texture) const;
    // The draw buffer of the bound framebuffer that shows the view's level, or -1; the
    // framebuffer is bound first when it is stale.
    int BoundDrawBuffer(const GlRenderTargetView& view);
    bool BoundDepth(const GlDepthStencilView& view);
    // Copies a box between two resources of the same format (the destination at x, y).
    void CopyBox(GlTexture& destination, uint32_t destLevel, uint32_t x, uint32_t y,
                 GlTexture& source, uint32_t sourceLevel, const GpuBox& box);

    VertexSlot vertices_[GL_VERTEX_SLOTS];
    GpuTopology topology_ = GPU_TOPOLOGY_TRIANGLELIST;
    GpuRef<GlBuffer> indexBuffer_;
    GpuFormat indexFormat_ = GPU_FORMAT_UNKNOWN;
    uint32_t indexOffset_ = 0;
    uint64_t boundIndices_ = 0; // the serial of the vertex array's element buffer
    GpuRef<GlInputLayout> layout_;
    GpuRef<GlVertexShader> vertexShader_;
    GpuRef<GlPixelShader> pixelShader_;
    GpuRef<GlBuffer> constants_[2][GL_CONSTANT_SLOTS]; // vertex, pixel
    GpuRef<GlShaderResourceView> resources_[GL_RESOURCE_SLOTS];
    GpuRef<GlSamplerState> samplers_[GL_SAMPLER_SLOTS];
    GpuRef<GlRenderTargetView> targets_[8];
    GpuRef<GlDepthStencilView> depth_;
    GpuRef<GlBlendState> blend_;
    float blendFactor_[4] = {1, 1, 1, 1};
    uint32_t sampleMask_ = 0xFFFFFFFF;
    GpuRef<GlDepthStencilState> depthStencil_;
    uint32_t stencilRef_ = 0;
    GpuRef<GlRasterizerState> rasterizer_;
    GpuViewport viewport_;
    GpuRect scissor_;
    uint32_t dirty_ = ~0u;

    GLuint vao_ = 0;
    const GlProgram* program_ = nullptr; // of the bound pair, looked up at the next draw
    uint64_t usedProgram_ = 0;
    uint64_t boundConstants_[2][GL_CONSTANT_SLOTS] = {};
    Unit units_[GL_SCRATCH_UNIT];
    // The layout element feeding each vertex input, and the slots they read; made again when
    // the layout or the vertex shader changes.
    const GlLayoutElement* feeds_[16] = {};
    uint32_t feedSlots_ = 0;
    VertexSetup vertexSetup_;
    uint32_t enabledAttributes_ = 0;
    uint32_t windowRows_ = 0; // the height of the window framebuffer drawn to, 0 for textures
    // Stored size over size of the first target, for viewports and scissors on a target stored
    // smaller (GlTexture::scale).
    float targetScaleX_ = 1;
    float targetScaleY_ = 1;
};
