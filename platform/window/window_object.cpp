// The window objects: creation and destruction, the list of live windows, geometry in outer
// and client terms, style, show state, focus and mouse capture; and the backend's displays.
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>

namespace {

// The decoration counted around a captioned window's client area. Window managers draw
// their own; these fixed figures keep outer and client sizes consistent with each other.
constexpr OsFrameMetrics kFrame = {24, 4, 4};

// Set only by OsWindow_SetBackend. Calls on a live window use it without a null test: a window can
// be created only while a backend is set, and all windows are destroyed before the backend is
// replaced.
std::atomic<OsWindowBackend*> g_backend{nullptr};
// Owns its windows: OsWindow_Create allocates and appends, OsWindow_Destroy erases and deletes.
// Being in this list is what makes a window alive.
std::vector<CWindow*> g_windows;
CWindow* g_capture = nullptr;
std::string g_lastError;

// Any single bit of WS_CAPTION is enough here, while OsWindow_FrameInsets counts the caption
// height only when all of its bits are set.
bool Bordered(uint32_t style) {
    return (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
}

bool Resizable(uint32_t style) {
    return (style & WS_THICKFRAME) != 0;
}

// Undoes OsWindow_AdjustRect, except that an outer rectangle smaller than its frame gives an empty
// client area, not a negative one. With side insets of 4 and 4, an outer width of 6 puts right 2
// below left, and right is raised to left for a width of 0.
OsRect ClientFromOuter(const OsRect& outer, uint32_t style) {
    const OsRect insets = OsWindow_FrameInsets(style);
    OsRect client = {outer.left + insets.left, outer.top + insets.top, outer.right - insets.right,
                     outer.bottom - insets.bottom};
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// Records a client rectangle, moves the backend's window there unless it is there already, and
// sends WM_MOVE and WM_SIZE for what changed.
void ApplyClientRect(CWindow* window, const OsRect& client, bool moveBackend = true) {
    const OsRect old = window->client;
    // Recorded before the backend call and the messages, so a window procedure that asks for the
    // geometry already gets the new one.
    window->client = client;
    OsWindowBackend* backend = g_backend.load();
    if (backend && moveBackend) backend->SetClientRect(window->id, client);
    if (old.left != client.left || old.top != client.top)
        OsMessage_Send(window, WM_MOVE, 0, Os_MakeLParam(client.left, client.top));
    const int32_t width = client.right - client.left;
    const int32_t height = client.bottom - client.top;
    // Compares sizes, not edges, so a pure move sends no WM_SIZE: going from {10, 10, 110, 60} to
    // {20, 10, 120, 60} sends WM_MOVE with 20, 10, and the size stays 100 by 50.
    if (old.right - old.left != width || old.bottom - old.top != height) {
        const uintptr_t kind =
            window->showState == OsShowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        OsMessage_Send(window, WM_SIZE, kind, Os_MakeLParam(width, height));
    }
}

} // namespace

// The windows are destroyed first, while the old backend is still set, so that their DestroyWindow
// calls reach the backend that made them. The resets come last and also clear what the WM_DESTROY
// handlers left behind. With null, OsWindow_Create fails until a backend is set again.
void OsWindow_SetBackend(OsWindowBackend* backend) {
    OsWindow_DestroyAll();
    g_backend.store(backend);
    g_capture = nullptr;
    OsQueue_Reset();
    OsTimer_Reset();
    OsKeyState_Reset();
    OsTranslate_ResetKeys();
    OsTranslate_ResetPointers();
}

OsWindowBackend* OsWindow_GetBackend() {
    return g_backend.load();
}

void OsWindow_SetLastError(const char* text) {
    g_lastError = text ? text : "";
}

// The pointer is good only until the next OsWindow_SetLastError, which rewrites the string.
const char* OsWindow_LastError() {
    return g_lastError.c_str();
}

// This is the live list itself, so creating or destroying a window during a loop over it
// invalidates the loop's iterators.
const std::vector<CWindow*>& OsWindow_All() {
    return g_windows;
}

CWindow* OsWindow_FromId(uint32_t id) {
    for (CWindow* window : g_windows)
        if (window->id == id) return window;
    return nullptr;
}

// Only compares the pointer with the list and never reads through it, so it can be asked about a
// window that has already been deleted.
bool OsWindow_IsAlive(const CWindow* window) {
    return window && std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

OsFrameMetrics OsWindow_GetFrameMetrics() {
    return kFrame;
}

OsRect OsWindow_FrameInsets(uint32_t style) {
    if (!Bordered(style)) return {};
    // WS_CAPTION is made of more than one bit, hence the comparison with the whole mask. With only
    // WS_THICKFRAME the top inset is the plain frame height.
    const int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? kFrame.captionHeight : 0;
    return {kFrame.frameWidth, kFrame.frameHeight + caption, kFrame.frameWidth, kFrame.frameHeight};
}

void OsWindow_AdjustRect(OsRect& rect, uint32_t style) {
    const OsRect insets = OsWindow_FrameInsets(style);
    rect.left -= insets.left;
    rect.top -= insets.top;
    rect.right += insets.right;
    rect.bottom += insets.bottom;
}

CWindow* OsWindow_Create(const OsWindowDesc& desc) {
    OsWindowBackend* backend = g_backend.load();
    if (!backend) {
        OsWindow_SetLastError("the window layer is not started");
        return nullptr;
    }
    // The description gives the outer rectangle, while the backend and the window record work with
    // the client area.
    const OsRect client = ClientFromOuter(desc.rect, desc.style);
    const bool visible = (desc.style & WS_VISIBLE) != 0;
    const uint32_t id =
        backend->CreateWindow(desc.caption ? desc.caption : "", client, Bordered(desc.style),
                              Resizable(desc.style), visible, desc.opengl);
    // An id of 0 means that the backend failed; no record exists yet, so there is nothing to undo.
    if (id == 0) return nullptr;

    auto* window = new CWindow;
    window->id = id;
    window->proc = desc.proc;
    window->caption = desc.caption ? desc.caption : "";
    // Visibility is kept only in the visible field; OsWindow_GetStyle puts WS_VISIBLE back.
    window->style = desc.style & ~WS_VISIBLE;
    window->cursor = desc.cursor;
    window->visible = visible;
    window->client = client;
    // Must come before the calls below: OsWindow_UpdateSizeLimits returns at once for a window
    // that is not in the list.
    g_windows.push_back(window);

    // What a new window is told before its creator gets it back.
    OsWindow_UpdateSizeLimits(window);
    OsMessage_Send(window, WM_SIZE, SIZE_RESTORED,
                   Os_MakeLParam(client.right - client.left, client.bottom - client.top));
    OsMessage_Send(window, WM_MOVE, 0, Os_MakeLParam(client.left, client.top));
    return window;
}

void OsWindow_Destroy(CWindow* window) {
    if (!OsWindow_IsAlive(window)) return;
    // Done while the window is still alive, so that it gets its WM_CAPTURECHANGED and g_capture
    // does not keep a pointer to a deleted window.
    if (g_capture == window) OsWindow_ReleaseCapture();
    OsMessage_Send(window, WM_DESTROY, 0, 0);
    // The timers and the queue are cleared after WM_DESTROY, so timers started and messages posted
    // by its handler for this window go too.
    OsTimer_KillWindow(window);
    OsQueue_Forget(window);
    if (OsWindowBackend* backend = g_backend.load()) backend->DestroyWindow(window->id);
    std::erase(g_windows, window);
    delete window;
}

void OsWindow_DestroyAll() {
    // Looks at the list afresh in each round, because OsWindow_Destroy erases from it and a
    // WM_DESTROY handler may create or destroy other windows. The newest window goes first.
    while (!g_windows.empty())
        OsWindow_Destroy(g_windows.back());
}

void* OsWindow_GetNativeHandle(CWindow* window) {
    OsWindowBackend* backend = g_backend.load();
    return backend && OsWindow_IsAlive(window) ? backend->NativeHandle(window->id) : nullptr;
}

void OsWindow_Show(CWindow* window, bool visible) {
    if (!OsWindow_IsAlive(window) || window->visible == visible) return;
    window->visible = visible;
    g_backend.load()->SetVisible(window->id, visible);
}

bool OsWindow_IsVisible(const CWindow* window) {
    return window->visible;
}

// Only asks the backend; showState is not touched here, so OsWindow_IsMinimized need not be true
// right after the call. Maximize and Restore work the same way.
void OsWindow_Minimize(CWindow* window) {
    if (OsWindow_IsAlive(window)) g_backend.load()->Minimize(window->id);
}

void OsWindow_Maximize(CWindow* window) {
    if (OsWindow_IsAlive(window)) g_backend.load()->Maximize(window->id);
}

void OsWindow_Restore(CWindow* window) {
    if (OsWindow_IsAlive(window)) g_backend.load()->Restore(window->id);
}

bool OsWindow_IsMinimized(const CWindow* window) {
    return window->showState == OsShowState::Minimized;
}

bool OsWindow_IsMaximized(const CWindow* window) {
    return window->showState == OsShowState::Maximized;
}

void OsWindow_Raise(CWindow* window) {
    if (OsWindow_IsAlive(window)) g_backend.load()->Raise(window->id);
}

void OsWindow_SetCaption(CWindow* window, const char* utf8) {
    if (!OsWindow_IsAlive(window)) return;
    window->caption = utf8 ? utf8 : "";
    g_backend.load()->SetCaption(window->id, window->caption.c_str());
}

// The pointer is good until the caption is set again or the window is destroyed.
const char* OsWindow_GetCaption(const CWindow* window) {
    return window->caption.c_str();
}

void OsWindow_SetIcon(CWindow* window, const uint32_t* argbPixels, int32_t width, int32_t height) {
    if (OsWindow_IsAlive(window) && argbPixels && width > 0 && height > 0)
        g_backend.load()->SetIcon(window->id, argbPixels, width, height);
}

// Keeps the outer rectangle and lets the client area grow or shrink with the new frame, so a
// change of border can send WM_MOVE and WM_SIZE. A style without WS_VISIBLE hides the window.
void OsWindow_SetStyle(CWindow* window, uint32_t style) {
    if (!OsWindow_IsAlive(window)) return;
    // Read before the style changes, because OsWindow_GetRect works the outer rectangle out from
    // the current style.
    const OsRect outer = OsWindow_GetRect(window);
    window->style = style & ~WS_VISIBLE;
    g_backend.load()->SetDecoration(window->id, Bordered(style), Resizable(style));
    ApplyClientRect(window, ClientFromOuter(outer, style));
    OsWindow_Show(window, (style & WS_VISIBLE) != 0);
}

uint32_t OsWindow_GetStyle(const CWindow* window) {
    return window->style | (window->visible ? WS_VISIBLE : 0);
}

OsRect OsWindow_GetRect(const CWindow* window) {
    OsRect rect = window->client;
    OsWindow_AdjustRect(rect, window->style);
    return rect;
}

void OsWindow_SetRect(CWindow* window, const OsRect& rect) {
    if (OsWindow_IsAlive(window)) ApplyClientRect(window, ClientFromOuter(rect, window->style));
}

void OsWindow_GetClientSize(const CWindow* window, int32_t& width, int32_t& height) {
    width = window->client.right - window->client.left;
    height = window->client.bottom - window->client.top;
}

void OsWindow_ClientToScreen(const CWindow* window, int32_t& x, int32_t& y) {
    x += window->client.left;
    y += window->client.top;
}

void OsWindow_ScreenToClient(const CWindow* window, int32_t& x, int32_t& y) {
    x -= window->client.left;
    y -= window->client.top;
}

void OsWindow_UpdateSizeLimits(CWindow* window) {
    if (!OsWindow_IsAlive(window)) return;
    OsMinMaxInfo info;
    // The window procedure writes its limits into the local info through the pointer in lParam, so
    // this message has to be sent and cannot be queued.
    OsMessage_Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
    const OsRect insets = OsWindow_FrameInsets(window->style);
    const int32_t frameWidth = insets.left + insets.right;
    const int32_t frameHeight = insets.top + insets.bottom;
    // Outer limits to client limits; 0 stays "no limit".
    auto client = [](int32_t outer, int32_t frame) {
        // With a frame of 8, an outer limit of 200 becomes 192. An outer limit of 5 becomes 1,
        // because a result of 0 or less would no longer be a limit.
        return outer > 0 ? std::max(outer - frame, 1) : 0;
    };
    g_backend.load()->SetSizeLimits(window->id, client(info.minTrackWidth, frameWidth),
                                    client(info.minTrackHeight, frameHeight),
                                    client(info.maxTrackWidth, frameWidth),
                                    client(info.maxTrackHeight, frameHeight));
}

bool OsWindow_SetFullscreen(CWindow* window, OsFullscreen mode) {
    if (!OsWindow_IsAlive(window)) return false;
    if (window->fullscreen == mode) return true;
    OsWindowBackend* backend = g_backend.load();
    // When the backend refuses, the recorded mode and geometry stay as they were.
    if (!backend->SetFullscreen(window->id, mode)) return false;
    window->fullscreen = mode;
    // Desktop full screen covers the window's display, as the backend has made it do.
    OsDisplay display;
    if (mode == OsFullscreen::Desktop && OsDisplay_Get(backend->DisplayIndex(window->id), display))
        ApplyClientRect(window, display.bounds, false);
    return true;
}

OsFullscreen OsWindow_GetFullscreen(const CWindow* window) {
    return window->fullscreen;
}

int32_t OsWindow_GetDisplayIndex(const CWindow* window) {
    return OsWindow_IsAlive(window) ? g_backend.load()->DisplayIndex(window->id) : 0;
}

bool OsWindow_DesktopOccluded(const CWindow* window) {
    return OsWindow_IsAlive(window) && g_backend.load()->DesktopOccluded(window->id);
}

void OsWindow_SetFocus(CWindow* window) {
    // A true result from the backend ends the call here. Otherwise the focus is changed by hand,
    // taken from the other windows before this one gets it, so that their messages are queued
    // first.
    if (!OsWindow_IsAlive(window) || g_backend.load()->SetFocus(window->id)) return;
    for (CWindow* other : g_windows)
        if (other != window) OsWindow_ApplyFocus(other, false);
    OsWindow_ApplyFocus(window, true);
}

bool OsWindow_HasFocus(const CWindow* window) {
    return window->focus;
}

void OsWindow_SetCapture(CWindow* window) {
    if (!OsWindow_IsAlive(window) || g_capture == window) return;
    CWindow* previous = g_capture;
    // Set before the message goes out, so the previous holder already sees the new window in
    // OsWindow_GetCapture; lParam names that window too.
    g_capture = window;
    g_backend.load()->SetCapture(true);
    if (previous)
        OsMessage_Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<intptr_t>(window));
}

void OsWindow_ReleaseCapture() {
    CWindow* previous = g_capture;
    if (!previous) return;
    // Cleared before the message is sent, so a handler that releases the capture again returns at
    // the null test above and does not recurse.
    g_capture = nullptr;
    g_backend.load()->SetCapture(false);
    OsMessage_Send(previous, WM_CAPTURECHANGED, 0, 0);
}

void OsWindow_DropCapture(CWindow* window) {
    if (g_capture != window) return;
    g_capture = nullptr;
    g_backend.load()->SetCapture(false);
    // Posted, not sent as in OsWindow_ReleaseCapture, so the window procedure does not run in the
    // middle of the focus change.
    OsQueue_Post(window, WM_CAPTURECHANGED, 0, 0);
}

CWindow* OsWindow_GetCapture() {
    return g_capture;
}

int32_t OsDisplay_Count() {
    OsWindowBackend* backend = g_backend.load();
    return backend ? backend->DisplayCount() : 0;
}

// The index is checked here, so the backend is asked only about displays within its count; for a
// bad index out is left as it was.
bool OsDisplay_Get(int32_t index, OsDisplay& out) {
    OsWindowBackend* backend = g_backend.load();
    return backend && index >= 0 && index < backend->DisplayCount() &&
           backend->GetDisplay(index, out);
}
