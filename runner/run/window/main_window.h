// The runner's main window: creation fitted to the screen, its state kept for the window
// procedure and later mode switches, bringing it to the front, and its destruction.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

// Header option flags that shape the window.
constexpr uint32_t WINDOW_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t WINDOW_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t WINDOW_FLAG_SHOW_CURSOR = 0x20;
constexpr uint32_t WINDOW_FLAG_RESIZABLE = 0x40;
constexpr uint32_t WINDOW_FLAG_BORDERLESS = 0x4000;

constexpr int32_t WINDOW_STANDARD_CURSOR_COUNT = 14;

// What the window takes from the game's header.
struct WindowCreateArgs {
    int32_t width = 800; // in wallpaper mode the monitor's size is written back
    int32_t height = 480;
    uint32_t optionFlags = 2;
    const char* displayName = "";
};

// State of the main window kept between messages; its geometry and styles are kept in the
// shared runner block.
struct MainWindowState {
    OsCursorShape classCursor = OsCursorShape::Arrow;
    int32_t captureCount = 0;
    bool sizing = false;
    bool skipNextSize = true; // the first WM_SIZE after creation is ignored
};

// The main window, or null.
extern CWindow* g_MainWindow;
extern MainWindowState g_MainWindowState;

// Makes the main window: gamepad slots, the size fitted to the screen (or the monitor in
// wallpaper mode), styles, cursor, centred position, caption. Null, with "Failed to create
// mainwindow" on the start-up console, when the window cannot be made.
CWindow* Window_Create(WindowCreateArgs& args);
// Destroys the main window; frames no longer follow the frame timer.
void Window_Destroy();
// Shows the main window, raises it and gives it the focus.
void Window_BringToFront();
// The standard cursors of the cursor built-ins, by their index: arrow, cross, I-beam, size
// NE-SW, size N-S, size NW-SE, size W-E, up arrow, wait, hand, no, app-starting, help,
// size-all.
OsCursorShape Window_GetStandardCursor(int32_t index);
// Clamps a coordinate to [-16000, 16000].
float Window_ClampCoordinate(float value);
