// The wallpaper's occlusion state: a tick counter and whether it was covered when last looked at.
#include "runner/run/window/wallpaper_occlusion.h"

#include <cstdint>

#include "platform/window/window.h"

namespace {

constexpr int64_t kVisibleInterval = 60;
constexpr int64_t kOccludedInterval = 10;

int64_t g_ticks = 0;
bool g_occluded = false;

} // namespace

bool Wallpaper_TickOccluded(const CWindow* window) {
    ++g_ticks;
    if (g_ticks % (g_occluded ? kOccludedInterval : kVisibleInterval) == 0)
        g_occluded = OsWindow_DesktopOccluded(window);
    return g_occluded;
}

void Wallpaper_ResetOcclusion() {
    g_ticks = 0;
    g_occluded = false;
}
