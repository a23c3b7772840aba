// The cursor constants and the system cursors they select.
#include "runner/gfx/window/window_cursor.h"

#include "runner/gfx/window/window_mouse.h"

#include "platform/window/window.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/window/main_window.h"

namespace {

// Turns the game's cursor constants into system cursor shapes by a table search and remembers the
// constant last set. The mouse lock works through the same path: Window_SetMouseLocked sets the
// stored constant again, so that the shape is chosen anew under the new lock state.
struct CursorRow {
    int32_t constant;
    OsCursorShape shape;
};

// A constant without a row, such as -20, leaves the window's shape as it was.
const CursorRow kCursors[] = {
    {0, OsCursorShape::Arrow},     {-2, OsCursorShape::Arrow},    {-1, OsCursorShape::None},
    {-5, OsCursorShape::None},     {-3, OsCursorShape::Cross},    {-4, OsCursorShape::IBeam},
    {-6, OsCursorShape::SizeNESW}, {-7, OsCursorShape::SizeNS},   {-8, OsCursorShape::SizeNWSE},
    {-9, OsCursorShape::SizeWE},   {-10, OsCursorShape::UpArrow}, {-11, OsCursorShape::Wait},
    {-12, OsCursorShape::Hand},    {-21, OsCursorShape::Hand},    {-13, OsCursorShape::No},
    {-14, OsCursorShape::No},      {-15, OsCursorShape::No},      {-16, OsCursorShape::No},
    {-17, OsCursorShape::No},      {-18, OsCursorShape::No},      {-19, OsCursorShape::AppStarting},
    {-22, OsCursorShape::SizeAll},
};

int32_t g_constant = CURSOR_DEFAULT;

} // namespace

void Window_SetCursor(int32_t constant) {
    // Stored before the search and untouched by the lock, so unlocking can bring the right shape
    // back.
    g_constant = constant;
    for (const CursorRow& row : kCursors) {
        if (row.constant != constant) continue;
        // While the mouse is locked the cursor stays hidden.
        g_MainWindowState.classCursor = Window_GetMouseLocked() ? OsCursorShape::None : row.shape;
        if (g_GameOptions.showCursor) OsCursor_SetShape(g_MainWindowState.classCursor);
        return;
    }
}

int32_t Window_GetCursor() {
    return g_constant;
}
