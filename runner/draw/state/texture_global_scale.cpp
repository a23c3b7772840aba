// The texture global scale.
#include "runner/draw/state/texture_global_scale.h"

#include <atomic>

namespace {

// Shares one number between threads; relaxed order keeps each access whole but orders no other
// memory around it.
std::atomic<int32_t> g_scale{1};

} // namespace

int32_t TextureGlobalScale_Get() {
    return g_scale.load(std::memory_order_relaxed);
}

void TextureGlobalScale_Set(int32_t scale) {
    g_scale.store(scale, std::memory_order_relaxed);
}
