// The factory of the OpenGL backend: devices with their immediate context, and swap chains
// on windows of the window layer. Also the test hook that loses a device.
#include "platform/gpu/gl_context.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_swap_chain.h"
#include "platform/gpu/gpu_testing.h"
#include "platform/window/window.h"

#include <SDL.h>

namespace {

// GL 3.3 meets feature level 11_0 and everything below it. Like the Direct3D runtime without
// 11_1, a list naming 11_1 is refused, so callers retry without it.
GpuResult ChooseLevel(const GpuFeatureLevel* levels, uint32_t count, GpuFeatureLevel& chosen) {
    if (count == 0 || !levels) {
        chosen = GPU_FEATURE_LEVEL_11_0;
        return GPU_OK;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (levels[i] == GPU_FEATURE_LEVEL_11_1) return GPU_E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i)
        if (levels[i] <= GPU_FEATURE_LEVEL_11_0) {
            chosen = levels[i];
            return GPU_OK;
        }
    return GPU_E_INVALIDARG;
}

class GlFactory final : public CGpuFactory {
  public:
    // The driver picks the renderer, so Warp gets the same device as Hardware (llvmpipe on
    // a machine without a GPU).
    GpuResult CreateDevice(GpuDriverType, const GpuFeatureLevel* levels, uint32_t levelCount,
                           CGpuDevice** device, GpuFeatureLevel* obtained,
                           CGpuContext** context) override {
        if (device) *device = nullptr;
        if (context) *context = nullptr;
        GpuFeatureLevel level = GPU_FEATURE_LEVEL_11_0;
        if (const GpuResult refused = ChooseLevel(levels, levelCount, level); refused != GPU_OK)
            return refused;
        std::string error;
        std::shared_ptr<GlCore> core = GlCore::Create(error);
        if (!core) {
            SDL_Log("GPU layer: %s", error.c_str());
            return GPU_E_FAIL;
        }
        if (obtained) *obtained = level;
        if (device) *device = new GlDevice(core, level);
        if (context) *context = new GlContext(core);
        return GPU_OK;
    }

    GpuResult CreateSwapChain(CGpuDevice* device, const GpuSwapChainDesc& desc,
                              CGpuSwapChain** out) override {
        if (!out) return GPU_E_INVALIDARG;
        *out = nullptr;
        auto* own = dynamic_cast<GlDevice*>(device);
        if (!own || !desc.window || !OsWindow_IsAlive(desc.window)) return GPU_E_INVALIDARG;
        auto* native = static_cast<SDL_Window*>(OsWindow_GetNativeHandle(desc.window));
        if (!native || !(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL)) return GPU_E_INVALIDARG;
        if (own->Core().removedReason != GPU_OK) return GPU_ERROR_DEVICE_REMOVED;
        auto* chain = new GlSwapChain(own->SharedCore(), desc.window, SDL_GetWindowID(native));
        const GpuResult result = chain->Init(desc);
        if (Gpu_Failed(result)) {
            chain->Release();
            return result;
        }
        *out = chain;
        return result;
    }
};

GlFactory g_glFactory;
CGpuFactory* g_factory = &g_glFactory;

} // namespace

CGpuFactory* Gpu_GetFactory() {
    return g_factory;
}

void Gpu_SetFactory(CGpuFactory* factory) {
    g_factory = factory ? factory : &g_glFactory;
}

void GpuTest_LoseDevice(CGpuDevice* device, GpuResult reason) {
    if (auto* own = dynamic_cast<GlDevice*>(device)) own->Core().removedReason = reason;
}
