// Main window creation and its plain operations.
#include "runner/run/window/main_window.h"

#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/gamepad_slots.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_timer.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/window/window_fit.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>
#include <vector>

// Turns the game's requested size, its option flags and the monitor layout into one window,
// recording the geometry and styles in the shared runner block as it goes. Window_Create first
// works out a centred window, then overwrites that result with the old game's values when the
// block was inherited, and only then asks the platform layer for the window. Success fills both
// g_MainWindow and the block's window. The later operations work on g_MainWindow, which is null
// before creation and after Window_Destroy.
CWindow* g_MainWindow = nullptr;
MainWindowState g_MainWindowState;

namespace {

// The position in this table is the index that callers pass to Window_GetStandardCursor, so the
// order must stay as it is and the length must match WINDOW_STANDARD_CURSOR_COUNT.
constexpr OsCursorShape kStandardCursors[WINDOW_STANDARD_CURSOR_COUNT] = {
    OsCursorShape::Arrow,    OsCursorShape::Cross,   OsCursorShape::IBeam,
    OsCursorShape::SizeNESW, OsCursorShape::SizeNS,  OsCursorShape::SizeNWSE,
    OsCursorShape::SizeWE,   OsCursorShape::UpArrow, OsCursorShape::Wait,
    OsCursorShape::Hand,     OsCursorShape::No,      OsCursorShape::AppStarting,
    OsCursorShape::Help,     OsCursorShape::SizeAll,
};

// A snapshot of the displays. The primary index is meaningful only when rects is not empty.
struct Monitors {
    std::vector<OsRect> rects; // in the layer's order
    int32_t primary = 0;
};

Monitors ListMonitors() {
    Monitors monitors;
    OsDisplay display;
    // Asks for displays by rising index until the layer has no more. When none is marked primary,
    // index 0 stands in for it.
    for (int32_t i = 0; OsDisplay_Get(i, display); ++i) {
        if (display.primary) monitors.primary = i;
        monitors.rects.push_back(display.bounds);
    }
    return monitors;
}

// The rectangle of the monitors that a wallpaper covers: all of them for "span", the one of
// -monitor when it exists, else the primary one.
OsRect WallpaperRect(const Monitors& monitors) {
    const RunnerSettings& s = g_RunnerSettings;
    if (s.monitorMode == MONITOR_MODE_SPAN) {
        // Needs at least one monitor, which Window_Create checks before calling. The union grows
        // from the first rectangle: monitors spanning 0 to 1920 and 1920 to 3840 give 0 to 3840,
        // and one placed to the left gives a negative left edge.
        OsRect bounds = monitors.rects.front();
        for (const OsRect& r : monitors.rects) {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
        return bounds;
    }
    // An index that matches no monitor falls through to the primary one instead of failing.
    if (s.monitorMode == MONITOR_MODE_INDEX && s.monitorIndex >= 0 &&
        s.monitorIndex < static_cast<int32_t>(monitors.rects.size()))
        return monitors.rects[s.monitorIndex];
    return monitors.rects[monitors.primary];
}

// The placement a game handed over: the window's rectangle, then its show state.
void ApplyPlacement(CWindow* window, const SharedWindowPlacement& placement) {
    // The length field must equal this build's structure size; otherwise the whole placement is
    // ignored and the window stays where it was created.
    if (placement.length != sizeof placement) return;
    const OsRect rect = {placement.left, placement.top, placement.right, placement.bottom};
    // An empty or inverted rectangle is skipped, but the show state below is still applied.
    if (rect.right > rect.left && rect.bottom > rect.top) OsWindow_SetRect(window, rect);
    if (placement.showCommand == SW_SHOWMAXIMIZED)
        OsWindow_Maximize(window);
    else if (placement.showCommand == SW_SHOWMINIMIZED)
        OsWindow_Minimize(window);
}

} // namespace

CWindow* Window_Create(WindowCreateArgs& args) {
    Gamepad_CreateSlots();
    const RunnerSettings& s = g_RunnerSettings;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    // A game started by game_change opens where the old game's window was.
    const bool takeOver = SharedRunnerBlock_Inherited();
    // A copy, not a reference: the code below overwrites the block's fields with this game's own
    // values, and the take-over step still needs the old ones.
    const SharedRunnerBlock handedOver = block;
    MainWindowState& state = g_MainWindowState;
    // Starts from the defaults again, so a new window has no captures counted and ignores its
    // first size message.
    state = MainWindowState();
    const uint32_t flags = args.optionFlags;

    // Without a known display the size is kept and the window goes to the origin.
    const Monitors monitors = ListMonitors();
    const bool screenKnown = !monitors.rects.empty();
    OsRect screen = {};
    if (screenKnown) screen = monitors.rects[monitors.primary];
    if (s.wallpaper && screenKnown) {
        screen = WallpaperRect(monitors);
        args.width = screen.right - screen.left;
        args.height = screen.bottom - screen.top;
    }
    const int32_t screenWidth = screen.right - screen.left;
    const int32_t screenHeight = screen.bottom - screen.top;

    int32_t width = args.width;
    int32_t height = args.height;
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    const bool borderless = (flags & WINDOW_FLAG_BORDERLESS) || s.wallpaper;
    // Height the title bar and the two horizontal frame edges take from the screen. With a caption
    // of 23 and a frame of 4 it is 23 + 2 * 4 = 31.
    const int32_t captionAllowance = borderless ? 0 : frame.captionHeight + 2 * frame.frameHeight;
    if (screenKnown)
        Window_FitToScreen(width, height, screenWidth, screenHeight, captionAllowance,
                           (flags & WINDOW_FLAG_KEEP_ASPECT) != 0);

    block.clientWidth = block.outerWidth = width;
    block.clientHeight = block.outerHeight = height;
    block.windowedStyle = (flags & WINDOW_FLAG_RESIZABLE)
                              ? WS_OVERLAPPEDWINDOW
                              : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    block.borderlessStyle = WS_POPUP | WS_SYSMENU;
    uint32_t style = borderless ? block.borderlessStyle : block.windowedStyle;
    // Full screen and wallpaper override the style chosen above. The windowed and borderless
    // styles stay in the block for later mode switches.
    if ((flags & WINDOW_FLAG_FULLSCREEN) || s.wallpaper) {
        style = WS_POPUP;
        block.fullscreenWidth = width;
        block.fullscreenHeight = height;
    }
    block.style = style;

    DebugConsole->Output("AdjustWindowRectEx\n");
    OsRect outer = {0, 0, width, height};
    OsWindow_AdjustRect(outer, style);
    // The adjusted rectangle starts left of and above zero by the frame's thickness, so this
    // centres the whole window, frame included. For a client width of 800 with 8 pixel edges on a
    // 1920 wide screen, outer runs from -8 to 808, x is (-8 + 1920 - 808) / 2 = 552, and the 816
    // wide window leaves 552 on the right as well.
    const int32_t x = screenKnown ? screen.left + (outer.left + screenWidth - outer.right) / 2 : 0;
    const int32_t y = screenKnown ? screen.top + (outer.top + screenHeight - outer.bottom) / 2 : 0;
    block.outerWidth = outer.right - outer.left;
    block.outerHeight = outer.bottom - outer.top;
    block.x = x;
    block.y = y;
    if (takeOver) {
        // Zero means no style was handed over, so the one computed from this game's flags is kept.
        // The style must be settled before the rectangle below is adjusted with it.
        if (handedOver.createStyle) style = handedOver.createStyle;
        // The handed-over position is that of the client area, while a window is created by its
        // outer rectangle. A client corner at (100, 100) with an 8 pixel edge and 31 pixels on top
        // becomes an outer corner at (92, 69).
        OsRect client = {handedOver.x, handedOver.y, handedOver.x + handedOver.clientWidth,
                         handedOver.y + handedOver.clientHeight};
        OsWindow_AdjustRect(client, style);
        block.clientWidth = handedOver.clientWidth;
        block.clientHeight = handedOver.clientHeight;
        block.outerWidth = client.right - client.left;
        block.outerHeight = client.bottom - client.top;
        block.x = client.left;
        block.y = client.top;
        block.fullscreenWidth = handedOver.fullscreenWidth;
        block.fullscreenHeight = handedOver.fullscreenHeight;
        block.style = handedOver.style ? handedOver.style : style;
        if (handedOver.borderlessStyle) block.borderlessStyle = handedOver.borderlessStyle;
        if (handedOver.windowedStyle) block.windowedStyle = handedOver.windowedStyle;
    }

    // Both the header flag and the game option must allow the cursor; either one alone hides it.
    const bool showCursor = (flags & WINDOW_FLAG_SHOW_CURSOR) && g_GameOptions.showCursor;
    state.classCursor = showCursor ? OsCursorShape::Arrow : OsCursorShape::None;
    DebugConsole->Output("RegisterClassEx\n");
    DebugConsole->Output("CreateWindowEx\n");
    OsWindowDesc desc;
    desc.caption = "";
    desc.style = style;
    desc.rect = {block.x, block.y, block.x + block.outerWidth, block.y + block.outerHeight};
    desc.proc = &Window_Proc;
    desc.cursor = state.classCursor;
    CWindow* window = OsWindow_Create(desc);
    // On failure neither g_MainWindow nor the block's window is set here, though the block's size
    // and style fields have already been rewritten.
    if (!window) {
        StartupConsole->Output("Failed to create mainwindow\n");
        return nullptr;
    }
    if (takeOver) ApplyPlacement(window, handedOver.placement);
    block.window = window;
    g_MainWindow = window;
    Window_SetCaption(args.displayName);
    return window;
}

void Window_Destroy() {
    // Turns the mouse hook mode off before the window goes away.
    Run_SetMouseHookMode(false);
    OsWindow_Destroy(g_MainWindow);
    g_MainWindow = nullptr;
}

void Window_BringToFront() {
    if (!g_MainWindow) return;
    OsWindow_Show(g_MainWindow, true);
    OsWindow_Raise(g_MainWindow);
    OsWindow_SetFocus(g_MainWindow);
}

OsCursorShape Window_GetStandardCursor(int32_t index) {
    // An index outside the table gives the arrow, so callers need not check the range.
    if (index < 0 || index >= WINDOW_STANDARD_CURSOR_COUNT) return OsCursorShape::Arrow;
    return kStandardCursors[index];
}

float Window_ClampCoordinate(float value) {
    return std::clamp(value, -16000.0f, 16000.0f);
}
