// The OpenGL device: creates buffers, textures, views, state objects, shaders and input
// layouts, and answers what the driver supports.
#pragma once

#include "platform/gpu/gl_objects.h"

#include <array>
#include <map>
#include <vector>

class GlDevice final : public GlObject<CGpuDevice> {
  public:
    GlDevice(std::shared_ptr<GlCore> core, GpuFeatureLevel level)
        : GlObject(std::move(core)), level_(level) {}

    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                           CGpuBuffer** out) override;
    GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                              CGpuTexture2D** out) override;
    GpuResult CreateRenderTargetView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                     CGpuRenderTargetView** out) override;
    GpuResult CreateDepthStencilView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                     CGpuDepthStencilView** out) override;
    GpuResult CreateShaderResourceView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                       CGpuShaderResourceView** out) override;
    GpuResult CreateBlendState(const GpuBlendDesc& desc, CGpuBlendState** out) override;
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                      CGpuDepthStencilState** out) override;
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc,
                                    CGpuRasterizerState** out) override;
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, CGpuSamplerState** out) override;
    GpuResult CreateVertexShader(const GpuShaderDesc& desc, CGpuVertexShader** out) override;
    GpuResult CreatePixelShader(const GpuShaderDesc& desc, CGpuPixelShader** out) override;
    const char* GetShaderLog() const override { return Core().shaderLog.c_str(); }
    GpuResult LinkShaders(CGpuVertexShader* vertex, CGpuPixelShader* pixel) override;
    GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                CGpuVertexShader* shader, CGpuInputLayout** out) override;
    GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                            uint32_t* levels) override;
    GpuResult GetDeviceRemovedReason() override { return Core().removedReason; }
    GpuFeatureLevel GetFeatureLevel() const override { return level_; }
    const GpuAdapterDesc& GetAdapterDesc() const override { return Core().Adapter(); }
    GpuResult GetOutputDesc(uint32_t index, GpuOutputDesc* out) override;

  private:
    // GPU_ERROR_DEVICE_REMOVED once the device is lost, else GPU_OK; makes the context
    // current for the call.
    GpuResult Begin();

    // Every field of a sampler description, floats by their bits.
    using SamplerKey = std::array<uint32_t, 13>;

    GpuFeatureLevel level_;
    // Samplers by description: asking again for one hands out the same object, as Direct3D
    // does, so a description made every frame costs no new GL sampler.
    std::map<SamplerKey, GpuRef<GlSamplerState>> samplers_;
    // Blend, depth-stencil and rasterizer states the same way.
    std::vector<GpuRef<GlBlendState>> blends_;
    std::vector<GpuRef<GlDepthStencilState>> depthStencils_;
    std::vector<GpuRef<GlRasterizerState>> rasterizers_;
};
