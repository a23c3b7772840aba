// GR_D3D_CreateSwapChain: the game window's swap chain, made or resized, and its back buffer
// bound as the target.
#include "runner/core/system/console.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>

namespace {

// Stores the wanted size and window, then resizes the swap chain if there is one or creates it if
// not. Either way the context's targets are unbound and flushed first. The new back buffer is then
// fetched, given a view and a viewport of its own size, bound without depth and cleared. The state
// is shared through g_DisplayDevice, and the helpers read the size from there.
constexpr uint32_t kResizeBufferCount = 2;
constexpr char kOccluded[] =
    "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n";

// Nulling the pointer keeps a later call from releasing the same reference twice.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Borderless fullscreen counts as windowed here, since the swap chain does not take over the
// display for it.
bool WantsExclusiveFullscreen() {
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    return block.fullscreenWanted && !block.borderlessFullscreen;
}

// False when the device was lost and has been rebuilt instead.
bool Resize() {
    DisplayDevice& d = g_DisplayDevice;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    RunnerConsole->Output("Resizing swap chain...\n");
    d.swapChainResizing = true;
    // A swap chain cannot resize while its buffers are referenced. The targets are unbound, the
    // flush makes the context let go of what it holds, and then the ScreenTexture's hold, the view
    // and the buffer are released, all before ResizeBuffers.
    d.context->OMSetRenderTargets(0, nullptr, nullptr);
    d.context->Flush();
    GR_ScreenTexture_ReleaseBackBuffer();
    Release(d.backBufferView);
    Release(d.backBuffer);
    const uint32_t width = uint32_t(d.backBufferWidth), height = uint32_t(d.backBufferHeight);
    d.swapChain->ResizeBuffers(kResizeBufferCount, width, height, GPU_FORMAT_B8G8R8A8_UNORM, 0);
    if (WantsExclusiveFullscreen()) {
        // A refusal is not an error: the resize carries on, and displaySwitched records that the
        // display was not taken.
        const bool refused =
            d.swapChain->SetFullscreenState(true) == GPU_ERROR_NOT_CURRENTLY_AVAILABLE;
        if (refused) RunnerConsole->Output(kOccluded);
        block.displaySwitched = !refused;
    } else {
        d.swapChain->SetFullscreenState(false);
        block.displaySwitched = false;
    }
    // Changing the fullscreen state can leave the buffers unfit for the new mode, so they are
    // sized again after it. This second result is the one that is checked.
    const GpuResult result =
        d.swapChain->ResizeBuffers(kResizeBufferCount, width, height, GPU_FORMAT_B8G8R8A8_UNORM, 0);
    d.swapChainResizing = false;
    // The resizing flag is already down when the device is rebuilt, and false tells the caller to
    // leave the rest of its work undone.
    if (result == GPU_ERROR_DEVICE_REMOVED) {
        GR_D3D_RecreateDevice();
        return false;
    }
    GR_CHECK(result, "");
    return true;
}

void Create(CWindow* window) {
    DisplayDevice& d = g_DisplayDevice;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    d.context->OMSetRenderTargets(0, nullptr, nullptr);
    d.backBufferView = nullptr;
    d.backBuffer = nullptr;
    d.context->Flush();
    d.adapter = d.device->GetAdapterDesc();
    GpuOutputDesc output;
    // The right and bottom edges of the first output's desktop serve as the display size; with no
    // output the old values stay.
    if (d.device->GetOutputDesc(0, &output) != GPU_ERROR_NOT_FOUND) {
        d.displayWidth = output.desktop.right;
        d.displayHeight = output.desktop.bottom;
    }
    GpuSwapChainDesc desc;
    desc.width = uint32_t(d.backBufferWidth);
    desc.height = uint32_t(d.backBufferHeight);
    desc.format = GPU_FORMAT_B8G8R8A8_UNORM;
    desc.bufferCount = 1;
    desc.window = window;
    desc.windowed = !WantsExclusiveFullscreen();
    const GpuResult result = Gpu_GetFactory()->CreateSwapChain(d.device, desc, &d.swapChain);
    GR_CHECK(result, "pDXGIFactory->CreateSwapChain");
    if (WantsExclusiveFullscreen()) {
        // An occluded window still goes on with its swap chain, but the display counts as not
        // switched.
        if (result == GPU_STATUS_OCCLUDED) RunnerConsole->Output(kOccluded);
        block.displaySwitched = result != GPU_STATUS_OCCLUDED;
    } else {
        block.displaySwitched = false;
    }
}

} // namespace

void GR_D3D_CreateSwapChain(CWindow* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = g_DisplayDevice;
    // The layer is never asked for an empty buffer or one past the largest texture.
    width = std::clamp(width, 1, TEXTURE_MAX_DIMENSION);
    height = std::clamp(height, 1, TEXTURE_MAX_DIMENSION);
    d.window = window;
    d.optionFlags = flags;
    // The size must be stored before Resize or Create runs, as both read it from the device. It is
    // kept even when there is no device yet.
    d.windowWidth = d.backBufferWidth = width;
    d.windowHeight = d.backBufferHeight = height;
    if (!d.device) return;
    if (d.swapChain) {
        if (!Resize()) return;
    } else {
        Create(window);
    }
    if (!d.swapChain) return;
    GR_CHECK(d.swapChain->GetBuffer(0, &d.backBuffer), "g_SwapChain->GetBuffer");
    if (d.backBuffer)
        GR_CHECK(d.device->CreateRenderTargetView(d.backBuffer, nullptr, &d.backBufferView),
                 "GR_D3D_Device->CreateRenderTargetView");
    GpuViewport viewport;
    if (d.backBuffer) {
        // Taken from the buffer itself rather than from the arguments, so the viewport fits what
        // was really made.
        viewport.width = float(d.backBuffer->GetDesc().width);
        viewport.height = float(d.backBuffer->GetDesc().height);
    }
    d.context->RSSetViewports(1, &viewport);
    d.context->OMSetRenderTargets(1, &d.backBufferView, nullptr);
    const float black[4] = {0, 0, 0, 1};
    // The contents of a new buffer are undefined, so it is made opaque black before anything is
    // drawn.
    if (d.backBufferView) d.context->ClearRenderTargetView(d.backBufferView, black);
    g_DisplayChange.width = g_DisplayChange.height = -1;
}
