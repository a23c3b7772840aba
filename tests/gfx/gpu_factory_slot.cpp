// The GPU layer's factory slot, which the layer's own backend provides once it is linked.
#include "platform/gpu/gpu.h"

namespace {

CGpuFactory* g_factory = nullptr;

} // namespace

CGpuFactory* Gpu_GetFactory() {
    return g_factory;
}

void Gpu_SetFactory(CGpuFactory* factory) {
    g_factory = factory;
}

uint32_t Gpu_FormatBytes(GpuFormat format) {
    return format == GPU_FORMAT_R8G8B8A8_UNORM || format == GPU_FORMAT_B8G8R8A8_UNORM ? 4 : 0;
}
