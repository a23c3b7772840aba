// Swap chains on windows of the window layer, presenting through SDL's GL swap, and the
// vertical-blank wait of their output.
#include "platform/gpu/gl_swap_chain.h"

#include "platform/gpu/vblank_clock.h"
#include "platform/window/window.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <algorithm>

namespace {

GpuResult LostResult(GpuResult reason) {
    return reason == GPU_ERROR_DEVICE_RESET ? GPU_ERROR_DEVICE_RESET : GPU_ERROR_DEVICE_REMOVED;
}

// The size of the GL surface the context draws to on the window. SDL gives the window's size,
// but an EGL pbuffer (SDL's offscreen driver) keeps the size it was made with.
void SurfaceSize(SDL_Window* window, int& width, int& height) {
    SDL_GL_GetDrawableSize(window, &width, &height);
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return;
    EGLint surfaceWidth = 0;
    EGLint surfaceHeight = 0;
    if (eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight)) {
        width = surfaceWidth;
        height = surfaceHeight;
    }
}

} // namespace

GpuResult GlSwapChain::MakeBackBuffer(uint32_t width, uint32_t height, GpuFormat format) {
    if (width == 0 || height == 0) {
        int32_t clientWidth = 0;
        int32_t clientHeight = 0;
        OsWindow_GetClientSize(window_, clientWidth, clientHeight);
        if (width == 0) width = static_cast<uint32_t>(std::max(clientWidth, 1));
        if (height == 0) height = static_cast<uint32_t>(std::max(clientHeight, 1));
    }
    // A back buffer of the window's own size is the window's framebuffer, so Present has
    // nothing to copy; another size is a texture that Present scales onto it, and so is one
    // stored smaller (GpuTest_SetTargetScale), which the window's framebuffer cannot be.
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    if (Core().MakeCurrentOn(windowId_))
        SurfaceSize(static_cast<SDL_Window*>(OsWindow_GetNativeHandle(window_)), surfaceWidth,
                    surfaceHeight);
    if (Core().Caps().clipControl && int64_t{width} == surfaceWidth &&
        int64_t{height} == surfaceHeight && GlTexture_TargetScale() == 1) {
        backBuffer_.Reset(GlTexture_CreateWindow(SharedCore(), windowId_, width, height, format));
        backBuffer_->Release();
        return GPU_OK;
    }
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = GPU_BIND_RENDER_TARGET;
    GlTexture* texture = nullptr;
    Core().MakeCurrent();
    const GpuResult result = GlTexture_Create(SharedCore(), desc, nullptr, &texture);
    if (Gpu_Failed(result)) return result;
    backBuffer_.Reset(texture);
    texture->Release();
    return GPU_OK;
}

GpuResult GlSwapChain::Init(const GpuSwapChainDesc& desc) {
    if (desc.format != GPU_FORMAT_B8G8R8A8_UNORM && desc.format != GPU_FORMAT_R8G8B8A8_UNORM)
        return GPU_E_INVALIDARG;
    if (!Core().MakeCurrentOn(windowId_)) return GPU_E_FAIL;
    const GpuResult result = MakeBackBuffer(desc.width, desc.height, desc.format);
    if (Gpu_Failed(result) || desc.windowed) return result;
    return SetFullscreenState(true) == GPU_OK ? GPU_OK : GPU_STATUS_OCCLUDED;
}

GpuResult GlSwapChain::GetBuffer(uint32_t index, CGpuTexture2D** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (index != 0) return GPU_E_INVALIDARG;
    backBuffer_->AddRef();
    *out = backBuffer_.Get();
    return GPU_OK;
}

GpuResult GlSwapChain::ResizeBuffers(uint32_t, uint32_t width, uint32_t height, GpuFormat format,
                                     uint32_t) {
    if (Core().removedReason != GPU_OK) return GPU_ERROR_DEVICE_REMOVED;
    if (!OsWindow_IsAlive(window_)) return GPU_ERROR_INVALID_CALL;
    // As with DXGI, every reference to the old back buffer must be gone.
    if (backBuffer_->RefCount() > 1) return GPU_ERROR_INVALID_CALL;
    if (format == GPU_FORMAT_UNKNOWN) format = backBuffer_->desc.format;
    if (format != GPU_FORMAT_B8G8R8A8_UNORM && format != GPU_FORMAT_R8G8B8A8_UNORM)
        return GPU_E_INVALIDARG;
    return MakeBackBuffer(width, height, format);
}

// Full screen covers the display at its own size (no change of display mode), and only full
// screen that the swap chain set is left again: a borderless window made by the window layer's
// callers stays as they made it.
GpuResult GlSwapChain::SetFullscreenState(bool fullscreen) {
    if (!OsWindow_IsAlive(window_)) return GPU_ERROR_INVALID_CALL;
    if (!fullscreen) {
        if (fullscreen_) OsWindow_SetFullscreen(window_, OsFullscreen::Off);
        fullscreen_ = false;
        return GPU_OK;
    }
    if (!fullscreen_ && OsWindow_GetFullscreen(window_) != OsFullscreen::Off) return GPU_OK;
    if (!OsWindow_SetFullscreen(window_, OsFullscreen::Desktop))
        return GPU_ERROR_NOT_CURRENTLY_AVAILABLE;
    fullscreen_ = true;
    return GPU_OK;
}

GpuResult GlSwapChain::Present(uint32_t syncInterval, uint32_t) {
    GlCore& core = Core();
    if (core.removedReason != GPU_OK) return LostResult(core.removedReason);
    if (!OsWindow_IsAlive(window_) || !core.MakeCurrentOn(windowId_)) return GPU_ERROR_INVALID_CALL;
    const int interval = static_cast<int>(std::min(syncInterval, 4u));
    if (interval != interval_) {
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
        interval_ = interval;
    }
    auto* native = static_cast<SDL_Window*>(OsWindow_GetNativeHandle(window_));
    if (backBuffer_->window) {
        SDL_GL_SwapWindow(native);
        return GPU_OK;
    }
    int width = 0;
    int height = 0;
    SurfaceSize(native, width, height);
    GlFramebufferKey key;
    key.colour[0] = backBuffer_->Attachment(0);
    const GlFramebuffer source = core.framebuffers.Get(key);
    core.touched |= GL_TOUCHED_FRAMEBUFFER | GL_TOUCHED_RASTER;
    if (source.complete) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source.name);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.Disable(GL_SCISSOR_TEST);
        const auto sourceWidth = static_cast<GLint>(backBuffer_->StoredWidth(0));
        const auto sourceHeight = static_cast<GLint>(backBuffer_->StoredHeight(0));
        // A back buffer stored smaller is copied as it is into the top-left corner: nothing looks
        // at those runs' windows, and stretching it would fill the whole window every frame.
        const bool stored = backBuffer_->scale != 1;
        const GLint right = stored ? sourceWidth : width;
        const GLint bottom = stored ? height - sourceHeight : 0;
        const bool same = right == sourceWidth && height - bottom == sourceHeight;
        // The window's surface holds its bottom row first: the copy turns the rows over.
        gl.BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, right, bottom,
                           GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(native);
    return GPU_OK;
}

GpuResult GlSwapChain::GetContainingOutput(CGpuOutput** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (!OsWindow_IsAlive(window_)) return GPU_ERROR_NOT_FOUND;
    *out = new GlOutput(SharedCore(), OsWindow_GetDisplayIndex(window_));
    return GPU_OK;
}

GpuResult GlOutput::WaitForVBlank() {
    SDL_DisplayMode mode;
    const int32_t hertz = SDL_GetCurrentDisplayMode(display_, &mode) == 0 ? mode.refresh_rate : 0;
    GpuClock_Sleep(GpuClock_UntilVBlank(GpuClock_Now(), hertz));
    return GPU_OK;
}
