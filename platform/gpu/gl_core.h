// The GL side of one device: its context on a hidden window of its own, what the driver
// offers, and the caches every object of the device shares. Objects keep the core alive,
// so their GL names can be deleted after the device itself is released.
#pragma once

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_framebuffers.h"
#include "platform/gpu/gl_programs.h"
#include "platform/gpu/gpu.h"

#include <cstdint>
#include <memory>
#include <string>

struct GlCaps {
    GLint maxColourSamples = 1;
    GLint maxDepthSamples = 1;
    GLint maxIntegerSamples = 1;
    GLfloat maxAnisotropy = 0; // 0: no anisotropic filtering
    bool s3tc = false;
    bool bptc = false;
    // glClipControl (GL 4.5 or ARB_clip_control): draws can go straight to a window's
    // framebuffer 0, whose rows GL keeps bottom first.
    bool clipControl = false;
};

// GL state that something outside the context changed; the context applies its own again.
inline constexpr uint32_t GL_TOUCHED_FRAMEBUFFER = 0x1;
inline constexpr uint32_t GL_TOUCHED_RASTER = 0x2;

class GlCore {
  public:
    // Makes the context; on failure the reason is in `error`.
    static std::shared_ptr<GlCore> Create(std::string& error);
    ~GlCore();
    GlCore(const GlCore&) = delete;
    GlCore& operator=(const GlCore&) = delete;

    // Makes the context current (on the window it last presented to, or its own).
    void MakeCurrent();
    // Makes the context current on a window (an SDL window id); false when GL refuses.
    bool MakeCurrentOn(uint32_t windowId);
    uint64_t NextSerial() { return ++serial_; }
    // The framebuffer with these attachments. A window's framebuffer 0 stands alone: the
    // context is made current on that window, and anything else attached makes it incomplete.
    GlFramebuffer Framebuffer(const GlFramebufferKey& key);

    // Reads and clears GL's error flags: GPU_OK, or the failure the first error stands for.
    GpuResult TakeError();

    const GlCaps& Caps() const { return caps_; }
    const GpuAdapterDesc& Adapter() const { return adapter_; }
    GLuint DefaultSampler() const { return defaultSampler_; }

    GlFramebufferCache framebuffers;
    GlProgramCache programs;
    std::string shaderLog;
    GpuResult removedReason = GPU_OK;
    uint32_t touched = 0; // GL_TOUCHED_* bits

  private:
    GlCore() = default;
    bool Init(std::string& error);

    void* hidden_ = nullptr;  // SDL_Window
    void* context_ = nullptr; // SDL_GLContext
    uint32_t windowId_ = 0;   // the window last made current, 0 for the hidden one
    bool videoStarted_ = false;
    bool loaded_ = false; // the entry points are loaded
    uint64_t serial_ = 0;
    GlCaps caps_;
    GpuAdapterDesc adapter_;
    GLuint defaultSampler_ = 0;
};
