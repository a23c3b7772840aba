// Window_Proc: the main window's messages, handed to the input module, the display and the
// runner's thread-message handling; what it does not take goes to default handling.
#include "runner/run/window/window_proc.h"

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/window/main_window.h"

namespace {

// Turns window messages into calls on the input module, changes to the shared block and
// g_MainWindowState, and messages for Runner_HandleThreadMessage. Window_Proc picks the work by
// message: a case that returns settles the message, while one that breaks also goes on to
// OsWindow_DefProc. The capture count, the size flags, the touch slots and the focus flag last
// from one message to the next, so pairs such as button down and up, or sizing and its end, rely
// on each other.
constexpr int32_t kImeProcessKey = 229;
constexpr int32_t kOemCopyKey = 242;
constexpr uintptr_t kImeOpenCandidate = 5;
constexpr intptr_t kMenuCharClose = 0x10000;
constexpr intptr_t kEnterCharacter = 13; // SC_KEYMENU with Enter: Alt+Enter
constexpr int32_t kTouchActiveBit = 0x2;

// Shift, Alt and Control as the input module takes them.
int32_t ModifierState() {
    return (OsKey_IsDown(VK_SHIFT) ? IO_MODIFIER_SHIFT : 0) |
           (OsKey_IsDown(VK_MENU) ? IO_MODIFIER_ALT : 0) |
           (OsKey_IsDown(VK_CONTROL) ? IO_MODIFIER_CONTROL : 0);
}

void KeyDown(int32_t key, bool repeat) {
    IO_OnKeyDown(key, ModifierState(), repeat);
}

void KeyUp(int32_t key) {
    IO_OnKeyUp(key);
}

// Control and Alt are told as themselves and then by their side.
int32_t SideKey(int32_t key, intptr_t lParam) {
    // The extended-key bit marks the right-hand Control and Alt.
    const bool right = (static_cast<uint32_t>(lParam) & KEYLPARAM_EXTENDED) != 0;
    if (key == VK_CONTROL) return right ? VK_RCONTROL : VK_LCONTROL;
    return right ? VK_RMENU : VK_LMENU;
}

intptr_t OnKeyDown(uintptr_t wParam, intptr_t lParam) {
    const auto key = static_cast<int32_t>(wParam);
    // The bit tells that the key was already down before this message, as it is on auto-repeat.
    const bool repeat = (static_cast<uint32_t>(lParam) & KEYLPARAM_WASDOWN) != 0;
    if (key == kImeProcessKey || key == kOemCopyKey) return 0;
    KeyDown(key, repeat);
    // A left Control press gives two calls, VK_CONTROL and then VK_LCONTROL, with the same repeat
    // flag.
    if (key == VK_CONTROL || key == VK_MENU) KeyDown(SideKey(key, lParam), repeat);
    return 0;
}

intptr_t OnKeyUp(uintptr_t wParam, intptr_t lParam) {
    const auto key = static_cast<int32_t>(wParam);
    KeyUp(key);
    // Mirrors OnKeyDown, so that the side code told as down is also told as up.
    if (key == VK_CONTROL || key == VK_MENU) KeyUp(SideKey(key, lParam));
    return 0;
}

int32_t ButtonOf(uint32_t message, uintptr_t wParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        return 3;
    default:
        // What is left are the X buttons, which share one message and name the button in the high
        // word of wParam.
        return Os_HiWord(wParam) == XBUTTON1 ? 4 : 5;
    }
}

void OnButtonDown(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Only the first of several held buttons takes the capture. Left down, right down, left up,
    // right up counts 1, 2, 1, 0, and the capture goes at the last release. In wallpaper mode the
    // count is not touched.
    if (!g_RunnerSettings.wallpaper && ++g_MainWindowState.captureCount == 1)
        OsWindow_SetCapture(window);
    const auto bits = static_cast<uint64_t>(lParam);
    // The words are read as signed because a captured drag can leave the client area: a low word
    // of 0xFFFB is x = -5.
    IO_OnMouseButtonDown(ButtonOf(message, wParam), Os_SignedLoWord(bits), Os_SignedHiWord(bits));
}

// The count does not go below 0: a release after the capture was taken away releases nothing.
void OnButtonUp(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    int32_t& count = g_MainWindowState.captureCount;
    if (!g_RunnerSettings.wallpaper && count > 0 && --count == 0) OsWindow_ReleaseCapture();
    const auto bits = static_cast<uint64_t>(lParam);
    IO_OnMouseButtonUp(ButtonOf(message, wParam), Os_SignedLoWord(bits), Os_SignedHiWord(bits));
}

void ClientPoint(CWindow* window, intptr_t lParam, int32_t& x, int32_t& y) {
    x = Os_SignedLoWord(static_cast<uint64_t>(lParam));
    y = Os_SignedHiWord(static_cast<uint64_t>(lParam));
    // Pointer messages carry screen coordinates, while the touch slots hold client ones.
    OsWindow_ScreenToClient(window, x, y);
}

int32_t FindTouch(int32_t pointerId) {
    for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i)
        if (g_PointerSlots[i].id == pointerId) return i;
    return -1;
}

// True when a touch record took the pointer message.
bool OnPointer(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const auto pointerId = static_cast<int32_t>(Os_LoWord(wParam));
    int32_t x, y;
    ClientPoint(window, lParam, x, y);
    if (message == WM_POINTERDOWN) {
        for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i) {
            TouchSlot& touch = g_PointerSlots[i];
            // Slots with a negative state are passed over and the first other one takes the touch.
            // If there is none, the false result sends the message to default handling.
            if (touch.state < 0) continue;
            touch = {POINTER_STATE_DOWN, x, y, pointerId};
            IO_OnPointerDevice(i, x, y, true);
            return true;
        }
        return false;
    }
    const int32_t index = FindTouch(pointerId);
    // A pointer that was given no slot on its way down is left to default handling.
    if (index < 0) return false;
    TouchSlot& touch = g_PointerSlots[index];
    if (message == WM_POINTERUPDATE) {
        touch = {POINTER_STATE_MOVED, x, y, pointerId};
        IO_OnPointerDevice(index, x, y, true);
    } else {
        // The id of -1 keeps FindTouch from matching this pointer again, and the state of 0 lets
        // the next touch take the slot.
        touch = {0, x, y, -1};
        IO_OnPointerDevice(index, x, y, false);
    }
    return true;
}

void OnKillFocus() {
    SharedRunnerBlock_Get().focus = 0;
    for (TouchSlot& touch : g_PointerSlots) {
        if (touch.state & kTouchActiveBit) {
            // Later messages of this touch then find no slot and go to default handling.
            touch.id = -1;
            touch.state = 0;
        }
    }
}

void OnGetMinMaxInfo(CWindow* window, intptr_t lParam) {
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    auto* info = reinterpret_cast<OsMinMaxInfo*>(lParam);
    // Until a client width is known the system's own limits stand.
    if (block.clientWidth <= 0 || !info) return;
    OsRect frame;
    OsWindow_AdjustRect(frame, OsWindow_GetStyle(window));
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    // The block's limits are client sizes but tracking limits are outer sizes, so the frame is
    // added: 640 with a 16 wide frame gives 656. A limit of 0 or less leaves the system's value.
    if (block.minWidth > 0) info->minTrackWidth = block.minWidth + frameWidth;
    if (block.maxWidth > 0) info->maxTrackWidth = block.maxWidth + frameWidth;
    if (block.minHeight > 0) info->minTrackHeight = block.minHeight + frameHeight;
    if (block.maxHeight > 0) info->maxTrackHeight = block.maxHeight + frameHeight;
}

void OnNcActivate(CWindow* window, uintptr_t wParam) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    // Goes on only for an activation while the focus flag is clear; setting the flag next keeps a
    // repeated activation from getting past this line.
    if (block.focus != 0 || wParam != 1) return;
    block.focus = 1;
    OsWindow_SetFocus(window);
    if (block.fullscreenWanted && !Window_GetBorderlessFullscreen() && !block.displaySwitched) {
        RunnerConsole->Output("Trying to reset display as we're not in fullscreen\n");
        // Nothing is reset here; the frame loop consumes the countdown.
        g_DisplayChange.countdown = DISPLAY_CHANGE_FRAMES;
    }
}

// Only a window that took the display's mode gives it back when it loses the focus; desktop
// full screen is an ordinary window over the display.
void OnActivate(CWindow* window, uintptr_t wParam, intptr_t lParam) {
    Runner_HandleThreadMessage(WM_ACTIVATE, wParam, lParam);
    if (OsWindow_GetFullscreen(window) != OsFullscreen::Exclusive) return;
    // Only the low word tells active from inactive; the high word carries the minimized state and
    // would spoil a test of the whole value.
    if (Os_LoWord(wParam) != 0)
        OsWindow_Restore(window);
    else
        OsWindow_Minimize(window);
}

} // namespace

intptr_t Window_Proc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    MainWindowState& state = g_MainWindowState;
    switch (message) {
    case WM_DESTROY:
        // The destruction of some other window must not clear the pointers to the main one, though
        // the quit message is posted either way.
        if (g_MainWindow == window) {
            g_MainWindow = nullptr;
            SharedRunnerBlock_Get().window = nullptr;
        }
        OsMessage_Post(window, WM_QUIT, 0, 0);
        break;
    case WM_SIZE:
        // The skip flag is good for one size message. During a drag sizes are held back, and
        // WM_EXITSIZEMOVE reports them once at the end.
        if (state.skipNextSize)
            state.skipNextSize = false;
        else if (!state.sizing)
            Runner_HandleThreadMessage(RUNNER_MSG_SIZECHANGED, 0, 0);
        break;
    case WM_ACTIVATE:
        OnActivate(window, wParam, lParam);
        break;
    case WM_SETFOCUS:
        SharedRunnerBlock_Get().focus = 1;
        break;
    case WM_KILLFOCUS:
        OnKillFocus();
        break;
    case WM_CLOSE:
        Runner_HandleThreadMessage(WM_CLOSE, wParam, lParam);
        // Default handling is not reached, so closing is left to the runner.
        return 0;
    case WM_ACTIVATEAPP:
        Runner_HandleThreadMessage(message, wParam, lParam);
        SharedRunnerBlock_Get().focus = wParam != 0 ? 1 : 0;
        break;
    case WM_SETCURSOR:
        // Borders and caption keep the cursors that default handling gives them.
        if (Os_LoWord(static_cast<uint64_t>(lParam)) != HTCLIENT) break;
        OsCursor_SetShape(g_GameOptions.showCursor ? state.classCursor : OsCursorShape::None);
        return 1;
    case WM_ERASEBKGND:
        // Reports the background as erased, so default handling does not paint over the picture.
        return 1;
    case WM_PAINT:
        GR_D3D_Repaint();
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(window, lParam);
        break;
    case WM_NCACTIVATE:
        OnNcActivate(window, wParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        OnButtonDown(window, message, wParam, lParam);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
    case WM_NCXBUTTONUP:
        OnButtonUp(message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
    case WM_DEVICECHANGE:
        Runner_HandleThreadMessage(message, wParam, lParam);
        break;
    case WM_MOUSEWHEEL:
        // A wheel message without movement is not passed to the runner.
        if (Os_HiWord(wParam) == 0) return 1;
        Runner_HandleThreadMessage(message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Other system keys end in OnKeyDown and do not reach default handling.
        if (wParam == static_cast<uintptr_t>(VK_F4)) break; // Alt+F4 closes
        return OnKeyDown(wParam, lParam);
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return OnKeyUp(wParam, lParam);
    case WM_CHAR:
        Runner_HandleThreadMessage(message, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) != SC_KEYMENU || lParam != kEnterCharacter) break;
        if (g_GameOptions.altEnterTogglesFullscreen) Window_SetFullscreen(!Window_GetFullscreen());
        // Alt+Enter is taken even when the option is off.
        return 0;
    case WM_MENUCHAR:
        // A 1 in the high word asks for the menu to be closed, which avoids the beep for an
        // unknown menu key.
        return kMenuCharClose;
    case WM_SIZING:
        // Set by sizing alone, so a plain move of the window ends without
        // RUNNER_MSG_SIZEMOVEENDED.
        state.sizing = true;
        return 0;
    case WM_CAPTURECHANGED:
        // Once another window holds the capture, the releases still to come find a count of 0.
        if (reinterpret_cast<CWindow*>(lParam) != window) state.captureCount = 0;
        break;
    case WM_EXITSIZEMOVE:
        if (state.sizing) {
            state.sizing = false;
            Runner_HandleThreadMessage(RUNNER_MSG_SIZEMOVEENDED, 0, 0);
        }
        return 0;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
        if (OnPointer(window, message, wParam, lParam)) return 0;
        break;
    case WM_IME_NOTIFY:
        // Opening the candidate list leaves full screen before default handling sees the notice.
        if (wParam == kImeOpenCandidate) Window_SetFullscreen(false);
        break;
    default:
        break;
    }
    return OsWindow_DefProc(window, message, wParam, lParam);
}
