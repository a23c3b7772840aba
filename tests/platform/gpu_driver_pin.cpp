// Keeps the GL driver mapped for the whole test process. SDL unloads it when its last GL
// window goes; LeakSanitizer would then find the driver's own allocations without the
// driver's globals that hold them and report them as leaks of an unknown module.
#include "platform/gpu/gpu.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>

namespace {

int Pin(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

class DriverPin : public testing::Environment {
  public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        CGpuDevice* device = nullptr;
        CGpuContext* context = nullptr;
        GpuFeatureLevel level;
        if (Gpu_GetFactory()->CreateDevice(GpuDriverType::Hardware, nullptr, 0, &device, &level,
                                           &context) != GPU_OK)
            return;
        dl_iterate_phdr(&Pin, nullptr);
        context->Release();
        device->Release();
    }
};

[[maybe_unused]] testing::Environment* const g_pin =
    testing::AddGlobalTestEnvironment(new DriverPin);

} // namespace
