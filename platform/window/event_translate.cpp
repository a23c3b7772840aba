// Backend events to messages: the window's own events (move, size, show state, focus, close)
// are checked against its record so that only changes make messages; input goes to the key
// and pointer translation.
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

namespace {

// Turns backend events into messages on the window queue. OsTranslate_Event first handles the
// events that concern the whole program, then finds the window by its id and hands the event to
// the key, text, pointer or touch translation or to a helper here. The helpers for move, size,
// show state and focus compare the event with the window's record, update the record and only then
// post, so a repeated event posts nothing and a size message carries the new size.
intptr_t ClientSizeLParam(const CWindow* window) {
    return Os_MakeLParam(window->client.right - window->client.left,
                         window->client.bottom - window->client.top);
}

// Minimising posts a size of 0 but leaves the client rectangle alone, so restoring can report it.
// A window resized to 640 x 480 while minimised posts nothing then, and SIZE_RESTORED with 640 x
// 480 later.
void ApplyShowState(CWindow* window, OsShowState state) {
    if (window->showState == state) return;
    window->showState = state;
    switch (state) {
    case OsShowState::Minimized:
        OsQueue_Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case OsShowState::Maximized:
        OsQueue_Post(window, WM_SIZE, SIZE_MAXIMIZED, ClientSizeLParam(window));
        break;
    case OsShowState::Normal:
        OsQueue_Post(window, WM_SIZE, SIZE_RESTORED, ClientSizeLParam(window));
        break;
    }
}

void ApplyMove(CWindow* window, int32_t x, int32_t y) {
    if (window->client.left == x && window->client.top == y) return;
    // The far edges move first, because the distance is taken from the old left and top. With left
    // 100, right 900 and a new x of 150, right becomes 950 and the width stays 800.
    window->client.right += x - window->client.left;
    window->client.bottom += y - window->client.top;
    window->client.left = x;
    window->client.top = y;
    OsQueue_Post(window, WM_MOVE, 0, Os_MakeLParam(x, y));
}

void ApplyResize(CWindow* window, int32_t width, int32_t height) {
    const OsRect& client = window->client;
    if (client.right - client.left == width && client.bottom - client.top == height) return;
    window->client.right = client.left + width;
    window->client.bottom = client.top + height;
    // A minimised window reports its size when it is restored.
    if (window->showState == OsShowState::Minimized) return;
    // A resize does not change the show state, so a maximised window keeps reporting
    // SIZE_MAXIMIZED.
    const uintptr_t kind =
        window->showState == OsShowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    OsQueue_Post(window, WM_SIZE, kind, ClientSizeLParam(window));
}

void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    for (CWindow* window : OsWindow_All())
        OsQueue_Post(window, message, wParam, lParam);
}

intptr_t PrimaryDisplaySize() {
    OsDisplay display;
    if (!OsDisplay_Get(0, display)) return 0;
    return Os_MakeLParam(display.bounds.right - display.bounds.left,
                         display.bounds.bottom - display.bounds.top);
}

} // namespace

void OsWindow_ApplyFocus(CWindow* window, bool focus) {
    if (window->focus == focus) return;
    window->focus = focus;
    // WM_ACTIVATE carries the minimised flag in the high word of wParam: WA_ACTIVE on a minimised
    // window gives 0x10001.
    const uintptr_t minimized = window->showState == OsShowState::Minimized ? 1u << 16 : 0;
    if (focus) {
        OsQueue_Post(window, WM_ACTIVATEAPP, 1, 0);
        OsQueue_Post(window, WM_NCACTIVATE, 1, 0);
        OsQueue_Post(window, WM_ACTIVATE, WA_ACTIVE | minimized, 0);
        OsQueue_Post(window, WM_SETFOCUS, 0, 0);
    } else {
        // Mouse capture is given up before the messages that announce the loss of focus are
        // posted.
        OsWindow_DropCapture(window);
        OsQueue_Post(window, WM_NCACTIVATE, 0, 0);
        OsQueue_Post(window, WM_ACTIVATE, WA_INACTIVE | minimized, 0);
        OsQueue_Post(window, WM_ACTIVATEAPP, 0, 0);
        OsQueue_Post(window, WM_KILLFOCUS, 0, 0);
    }
}

void OsTranslate_Event(const OsEvent& event) {
    switch (event.kind) {
    case OsEventKind::Quit:
        // An outside request to end: the first window is asked to close, as by its user.
        if (!OsWindow_All().empty())
            OsQueue_Post(OsWindow_All().front(), WM_CLOSE, 0, 0);
        else
            OsMessage_PostQuit(0);
        return;
    case OsEventKind::DisplayChanged:
        // The wParam of this message is the colour depth in bits per pixel, given as a fixed 32;
        // the size is 0 when the primary display cannot be read.
        Broadcast(WM_DISPLAYCHANGE, 32, PrimaryDisplaySize());
        return;
    case OsEventKind::DeviceChanged:
        Broadcast(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        return;
    default:
        break;
    }

    // From here on the event needs its window; one whose id matches none is dropped.
    CWindow* window = OsWindow_FromId(event.windowId);
    if (!window) return;
    switch (event.kind) {
    case OsEventKind::Key:
        OsTranslate_Key(window, event);
        break;
    case OsEventKind::Text:
        OsTranslate_Text(window, event);
        break;
    case OsEventKind::MouseMove:
    case OsEventKind::MouseButton:
    case OsEventKind::MouseWheel:
        OsTranslate_Mouse(window, event);
        break;
    case OsEventKind::Touch:
        OsTranslate_Touch(window, event);
        break;
    case OsEventKind::Moved:
        ApplyMove(window, event.x, event.y);
        break;
    case OsEventKind::Resized:
        ApplyResize(window, event.width, event.height);
        break;
    case OsEventKind::Minimized:
        ApplyShowState(window, OsShowState::Minimized);
        break;
    case OsEventKind::Maximized:
        ApplyShowState(window, OsShowState::Maximized);
        break;
    case OsEventKind::Restored:
        ApplyShowState(window, OsShowState::Normal);
        break;
    case OsEventKind::Exposed:
        OsQueue_Post(window, WM_PAINT, 0, 0);
        break;
    case OsEventKind::FocusGained:
        OsWindow_ApplyFocus(window, true);
        break;
    case OsEventKind::FocusLost:
        OsWindow_ApplyFocus(window, false);
        break;
    case OsEventKind::Close:
        // Only a request: the window stays until its procedure handles WM_CLOSE, and
        // OsWindow_DefProc destroys it if the message is passed on.
        OsQueue_Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}
