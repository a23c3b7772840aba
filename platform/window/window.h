// The window layer: top-level windows and one message queue in the Windows message model
// (message numbers, parameters and virtual-key codes of window_codes.h), timers, cursor,
// clipboard and displays. No backend type appears here.
#pragma once

#include <cstdint>
#include <string>

class CWindow;

// A rectangle in pixels; right and bottom are exclusive.
struct OsRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One queued message. A null window marks a thread message.
struct OsMessage {
    CWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0; // milliseconds of the queue clock
};

using OsWindowProc = intptr_t (*)(CWindow* window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

// The mouse cursor shapes; None hides the cursor.
enum class OsCursorShape : uint8_t {
    None,
    Arrow,
    Cross,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait,
    Hand,
    No,
    AppStarting,
    Help,
    SizeAll,
};

enum class OsFullscreen : uint8_t {
    Off,
    Desktop,   // a borderless window over the whole display, desktop mode kept
    Exclusive, // the display switched to the window's size
};

// What the window procedure fills in for WM_GETMINMAXINFO (lParam points at it): the
// smallest and largest outer size the user may drag the window to, 0 for no limit.
struct OsMinMaxInfo {
    int32_t minTrackWidth = 0;
    int32_t minTrackHeight = 0;
    int32_t maxTrackWidth = 0;
    int32_t maxTrackHeight = 0;
};

struct OsWindowDesc {
    const char* caption = "";
    uint32_t style = 0; // WS_* bits
    OsRect rect;        // outer rectangle in screen coordinates, as AdjustRect gives it
    OsWindowProc proc = nullptr;
    OsCursorShape cursor = OsCursorShape::Arrow; // set by default handling of WM_SETCURSOR
    bool opengl = true; // made so that an OpenGL 3.3 core context can be created on it
};

// The decoration that the layer counts around the client area of a captioned window.
struct OsFrameMetrics {
    int32_t captionHeight;
    int32_t frameWidth;
    int32_t frameHeight;
};

struct OsDisplay {
    OsRect bounds;
    OsRect workArea;         // bounds without panels and docks
    int32_t refreshRate = 0; // Hz, 0 when unknown
    float dpi = 0;           // diagonal dots per inch, 0 when unknown
    bool primary = false;
};

// Starts the video backend (SDL; SDL_VIDEODRIVER chooses the driver). False on failure,
// with the reason in OsWindow_LastError.
bool OsWindow_Startup();
// Destroys every window left and stops the backend.
void OsWindow_Shutdown();
const char* OsWindow_LastError();
// Catches SIGINT and SIGTERM: the message pump then asks the first window to close, as its user
// would. A second signal before the pump has served the first ends the process at once.
void OsWindow_CatchQuitSignals();

// The clock that message times and timers read, in microseconds. Null restores the
// steady clock.
void OsWindow_SetClock(int64_t (*nowMicros)());

// Creates a window with the outer rectangle of the description. The procedure receives
// WM_GETMINMAXINFO, WM_SIZE and WM_MOVE before this returns. Null on failure.
CWindow* OsWindow_Create(const OsWindowDesc& desc);
// Sends WM_DESTROY, then destroys the window, its timers and the messages queued for it
// (a queued WM_QUIT stays, as a thread message).
void OsWindow_Destroy(CWindow* window);
// True while the window exists.
bool OsWindow_IsAlive(const CWindow* window);
// The backend's window object (an SDL_Window*) for the GPU layer.
void* OsWindow_GetNativeHandle(CWindow* window);

void OsWindow_Show(CWindow* window, bool visible);
bool OsWindow_IsVisible(const CWindow* window);
void OsWindow_Minimize(CWindow* window);
void OsWindow_Maximize(CWindow* window);
void OsWindow_Restore(CWindow* window);
bool OsWindow_IsMinimized(const CWindow* window);
bool OsWindow_IsMaximized(const CWindow* window);
// Brings the window to the front of the others.
void OsWindow_Raise(CWindow* window);

void OsWindow_SetCaption(CWindow* window, const char* utf8);
const char* OsWindow_GetCaption(const CWindow* window);
void OsWindow_SetIcon(CWindow* window, const uint32_t* argbPixels, int32_t width, int32_t height);

// The style keeps the outer rectangle; the client area takes what the new frame leaves.
void OsWindow_SetStyle(CWindow* window, uint32_t style);
uint32_t OsWindow_GetStyle(const CWindow* window);
// Grows a client rectangle to the outer rectangle of a window of this style.
void OsWindow_AdjustRect(OsRect& rect, uint32_t style);
OsFrameMetrics OsWindow_GetFrameMetrics();

// Outer rectangle in screen coordinates. Setting it sends WM_MOVE and WM_SIZE for what
// changed, before it returns.
OsRect OsWindow_GetRect(const CWindow* window);
void OsWindow_SetRect(CWindow* window, const OsRect& rect);
void OsWindow_GetClientSize(const CWindow* window, int32_t& width, int32_t& height);
void OsWindow_ClientToScreen(const CWindow* window, int32_t& x, int32_t& y);
void OsWindow_ScreenToClient(const CWindow* window, int32_t& x, int32_t& y);
// Asks the procedure for WM_GETMINMAXINFO again and applies the limits to user sizing.
void OsWindow_UpdateSizeLimits(CWindow* window);

// False, with the mode unchanged, when the backend refused it. Over no display full screen
// leaves the window as it is.
bool OsWindow_SetFullscreen(CWindow* window, OsFullscreen mode);
OsFullscreen OsWindow_GetFullscreen(const CWindow* window);
// The index of the display the window is on.
int32_t OsWindow_GetDisplayIndex(const CWindow* window);

// Whether other windows cover all of the window's part of the desktop (a window drawn as the
// desktop's wallpaper); false where the desktop cannot be asked.
bool OsWindow_DesktopOccluded(const CWindow* window);

// Keyboard focus. A backend that cannot move the focus grants it at once.
void OsWindow_SetFocus(CWindow* window);
bool OsWindow_HasFocus(const CWindow* window);
// Mouse capture: the window keeps the mouse while a button is held outside it. Losing the
// capture sends WM_CAPTURECHANGED with lParam the new owner (null for none).
void OsWindow_SetCapture(CWindow* window);
void OsWindow_ReleaseCapture();
CWindow* OsWindow_GetCapture();

// Takes the next message: posted and input messages in order, then WM_QUIT once asked,
// then one due WM_TIMER. Main thread only.
bool OsMessage_Peek(OsMessage& out, bool remove);
// Waits for the next message and takes it; false when it is WM_QUIT, or when there is no
// backend to wait on. Main thread only.
bool OsMessage_Get(OsMessage& out);
// Waits up to the timeout (at most until the next timer is due) for a message; true when
// one is waiting. The wait may end early. Main thread only.
bool OsMessage_Wait(int64_t timeoutMicros);
// Queues a message; any thread. A null window queues a thread message.
void OsMessage_Post(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Asks for WM_QUIT (wParam the exit code) once the queue is empty.
void OsMessage_PostQuit(int32_t exitCode);
// Calls the window procedure now.
intptr_t OsMessage_Send(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands a taken message to its window's procedure; thread messages give 0.
intptr_t OsMessage_Dispatch(const OsMessage& message);
// The default handling of a message the procedure does not take.
intptr_t OsWindow_DefProc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Whether the key (virtual-key code) was down as of the last key message taken.
bool OsKey_IsDown(int32_t virtualKey);
// Whether the lock key (VK_NUMLOCK) is toggled on; false for other keys.
bool OsKey_IsToggled(int32_t virtualKey);
// Turns the lock key's toggle on or off as the runner sees it; other keys are ignored.
void OsKey_SetToggled(int32_t virtualKey, bool on);

// Posts WM_TIMER (wParam the id) every elapse milliseconds, 10 at least, timed by the
// queue clock. An id of 0 picks a new one; the id is returned. Setting an existing id
// restarts it.
uintptr_t OsTimer_Set(CWindow* window, uintptr_t id, uint32_t elapseMs);
bool OsTimer_Kill(CWindow* window, uintptr_t id);

void OsCursor_SetShape(OsCursorShape shape);
OsCursorShape OsCursor_GetShape();
// Cursor position in screen coordinates.
bool OsCursor_GetPos(int32_t& x, int32_t& y);
void OsCursor_SetPos(int32_t x, int32_t y);

// The text input of the windows (characters, and an input method's window while it runs); on
// from the start on a desktop.
void OsTextInput_Start();
void OsTextInput_Stop();
bool OsTextInput_IsActive();

bool OsClipboard_SetText(const char* utf8);
std::string OsClipboard_GetText();
bool OsClipboard_HasText();

// The displays in the backend's order; index 0 is the primary one. A backend that draws to no
// screen (SDL's offscreen and dummy drivers) has none.
int32_t OsDisplay_Count();
bool OsDisplay_Get(int32_t index, OsDisplay& out);
