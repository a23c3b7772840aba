// The mouse cursor through SDL: the system cursor of each shape, made on first use, hiding,
// and the position on the screen.
#include "platform/window/window_internal.h"

#include <SDL.h>

#include <array>

namespace {

// SDL's system cursor for each shape, in OsCursorShape order; shapes SDL lacks use the arrow.
constexpr SDL_SystemCursor kSystemCursors[] = {
    SDL_SYSTEM_CURSOR_ARROW,     // None (not made)
    SDL_SYSTEM_CURSOR_ARROW,     // Arrow
    SDL_SYSTEM_CURSOR_CROSSHAIR, // Cross
    SDL_SYSTEM_CURSOR_IBEAM,     // IBeam
    SDL_SYSTEM_CURSOR_SIZENESW,  // SizeNESW
    SDL_SYSTEM_CURSOR_SIZENS,    // SizeNS
    SDL_SYSTEM_CURSOR_SIZENWSE,  // SizeNWSE
    SDL_SYSTEM_CURSOR_SIZEWE,    // SizeWE
    SDL_SYSTEM_CURSOR_ARROW,     // UpArrow
    SDL_SYSTEM_CURSOR_WAIT,      // Wait
    SDL_SYSTEM_CURSOR_HAND,      // Hand
    SDL_SYSTEM_CURSOR_NO,        // No
    SDL_SYSTEM_CURSOR_WAITARROW, // AppStarting
    SDL_SYSTEM_CURSOR_ARROW,     // Help
    SDL_SYSTEM_CURSOR_SIZEALL,   // SizeAll
};

constexpr size_t kShapeCount = sizeof(kSystemCursors) / sizeof(kSystemCursors[0]);

std::array<SDL_Cursor*, kShapeCount> g_cursors{};
OsCursorShape g_shape = OsCursorShape::Arrow;

bool VideoStarted() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

void OsCursor_SetShape(OsCursorShape shape) {
    g_shape = shape;
    if (!VideoStarted()) return;
    if (shape == OsCursorShape::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    const auto index = static_cast<size_t>(shape);
    if (index >= kShapeCount) return;
    if (!g_cursors[index]) g_cursors[index] = SDL_CreateSystemCursor(kSystemCursors[index]);
    if (g_cursors[index]) SDL_SetCursor(g_cursors[index]);
    SDL_ShowCursor(SDL_ENABLE);
}

OsCursorShape OsCursor_GetShape() {
    return g_shape;
}

bool OsCursor_GetPos(int32_t& x, int32_t& y) {
    if (!VideoStarted()) return false;
    int sx = 0;
    int sy = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    x = sx;
    y = sy;
    return true;
}

void OsCursor_SetPos(int32_t x, int32_t y) {
    if (VideoStarted()) SDL_WarpMouseGlobal(x, y);
}

void OsCursor_Release() {
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    g_shape = OsCursorShape::Arrow;
}
