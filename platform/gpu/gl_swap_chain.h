// The swap chain of a window: a back buffer that is the window's own framebuffer, or a texture
// that Present copies, turned the right way up, onto it before swapping; and the output the
// window is on.
#pragma once

#include "platform/gpu/gl_objects.h"

class GlSwapChain final : public GlObject<CGpuSwapChain> {
  public:
    GlSwapChain(std::shared_ptr<GlCore> core, CWindow* window, uint32_t windowId)
        : GlObject(std::move(core)), window_(window), windowId_(windowId) {}

    // Makes the back buffer for the description (a size of 0 takes the window's).
    GpuResult Init(const GpuSwapChainDesc& desc);

    GpuResult GetBuffer(uint32_t index, CGpuTexture2D** out) override;
    GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format,
                            uint32_t flags) override;
    GpuResult SetFullscreenState(bool fullscreen) override;
    GpuResult Present(uint32_t syncInterval, uint32_t flags) override;
    GpuResult GetContainingOutput(CGpuOutput** out) override;

  private:
    GpuResult MakeBackBuffer(uint32_t width, uint32_t height, GpuFormat format);

    CWindow* window_;
    uint32_t windowId_; // the SDL window's id
    GpuRef<GlTexture> backBuffer_;
    int interval_ = -1;       // the swap interval last set
    bool fullscreen_ = false; // full screen was set by this swap chain
};

class GlOutput final : public GlObject<CGpuOutput> {
  public:
    GlOutput(std::shared_ptr<GlCore> core, int32_t display)
        : GlObject(std::move(core)), display_(display) {}
    GpuResult WaitForVBlank() override;

  private:
    int32_t display_;
};
