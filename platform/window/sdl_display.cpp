// The displays through SDL: bounds, work areas, refresh rates and DPI.
#include "platform/window/window_internal.h"

#include <SDL.h>

namespace {

OsRect FromSdl(const SDL_Rect& rect) {
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

} // namespace

int32_t OsDisplay_Count() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count < 0 ? 0 : count;
}

bool OsDisplay_Get(int32_t index, OsDisplay& out) {
    if (index < 0 || index >= OsDisplay_Count()) return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
    out = OsDisplay{};
    out.bounds = FromSdl(bounds);
    SDL_Rect usable;
    out.workArea = SDL_GetDisplayUsableBounds(index, &usable) == 0 ? FromSdl(usable) : out.bounds;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index, &mode) == 0) out.refreshRate = mode.refresh_rate;
    float dpi = 0;
    if (SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0) out.dpi = dpi;
    out.primary = index == 0;
    return true;
}
