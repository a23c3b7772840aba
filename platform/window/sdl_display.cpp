// The displays through SDL: bounds, work areas, refresh rates and DPI.
#include "platform/window/sdl_display.h"

#include "platform/window/window.h"

#include <SDL.h>

#include <cstring>

namespace {

// Exclusive far edges come from position plus size: x 100 with w 50 gives left 100, right 150.
OsRect FromSdl(const SDL_Rect& rect) {
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

} // namespace

// The driver name is null until video starts, which counts as no screen.
bool OsSdl_HasScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int32_t OsSdl_DisplayCount() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !OsSdl_HasScreen()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    // SDL reports failure as a negative number; as 0 it makes OsSdl_GetDisplay refuse all indices.
    return count < 0 ? 0 : count;
}

bool OsSdl_GetDisplay(int32_t index, OsDisplay& out) {
    if (index < 0 || index >= OsSdl_DisplayCount()) return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
    // Cleared only once the bounds are known, so a failed call leaves the caller's value
    // untouched.
    out = OsDisplay{};
    out.bounds = FromSdl(bounds);
    SDL_Rect usable;
    out.workArea = SDL_GetDisplayUsableBounds(index, &usable) == 0 ? FromSdl(usable) : out.bounds;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index, &mode) == 0) out.refreshRate = mode.refresh_rate;
    float dpi = 0;
    // Only the diagonal figure is asked for; on failure the 0 for unknown stays.
    if (SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0) out.dpi = dpi;
    out.primary = index == 0;
    return true;
}
