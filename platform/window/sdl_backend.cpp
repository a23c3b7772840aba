// The SDL backend of the window layer: SDL's video subsystem, its windows and its event
// queue. The layer drains SDL's queue; other layers that want SDL events watch them with
// SDL_AddEventWatch.
#include "platform/window/sdl_display.h"
#include "platform/window/sdl_events.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_internal.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace {

// Carries out the window layer's requests through SDL and feeds SDL's events back to it. Startup
// initialises SDL video, reserves an event type for wake-ups and then installs the single backend
// object; shutdown undoes this in reverse. Windows are known by SDL's numeric id and looked up
// again on each call, so no window pointer is stored here and a call with an id that no longer
// exists does nothing or returns an empty result. The message loop waits in WaitEvent, drains
// PollEvent, and is woken from other threads by Wake.
constexpr int kNoLimit = 32767;

SDL_Window* Find(uint32_t id) {
    return SDL_GetWindowFromID(id);
}

class SdlBackend final : public OsWindowBackend {
  public:
    // Set by OsWindow_Startup before the backend is installed, so Wake has a valid type from the
    // first call.
    Uint32 wakeEvent = 0;

    bool PollEvent(OsEvent& out) override {
        SDL_Event event;
        // Events that the converter turns down are discarded and the loop goes on, so false means
        // that SDL's queue is empty and not merely that one event was of no use.
        while (SDL_PollEvent(&event))
            if (OsSdl_ConvertEvent(event, out)) return true;
        return false;
    }

    void WaitEvent(int64_t timeoutMicros) override {
        if (timeoutMicros < 0) {
            // With a null argument SDL leaves the event in its queue, where the next PollEvent
            // picks it up.
            SDL_WaitEvent(nullptr);
            return;
        }
        // Rounds up to whole milliseconds: 1500 becomes 2 and 1 becomes 1, while 0 stays a plain
        // poll. Rounding down would end the wait before a timer is due and make the caller spin.
        const int64_t ms = (timeoutMicros + 999) / 1000;
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
    }

    void Wake() override {
        // The event carries no data. Its arrival ends the wait, and SDL allows the push from any
        // thread.
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
    }

    // Returns SDL's window id, or 0 on failure with the error text stored; SDL gives no window the
    // id 0.
    uint32_t CreateWindow(const char* caption, const OsRect& client, bool bordered, bool resizable,
                          bool visible, bool opengl) override {
        Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (!bordered) flags |= SDL_WINDOW_BORDERLESS;
        if (resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (opengl) {
            flags |= SDL_WINDOW_OPENGL;
            // SDL reads these attributes while it creates the window, so they must be set before
            // SDL_CreateWindow. They ask for a 3.3 core context with 8 bits per channel and no
            // depth or stencil buffer.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        }
        // An empty or inverted rectangle still gives a window of 1 by 1, for example when left and
        // right are equal.
        SDL_Window* window = SDL_CreateWindow(caption, client.left, client.top,
                                              std::max(client.right - client.left, 1),
                                              std::max(client.bottom - client.top, 1), flags);
        if (!window) {
            OsWindow_SetLastError(SDL_GetError());
            return 0;
        }
        return SDL_GetWindowID(window);
    }

    void DestroyWindow(uint32_t id) override {
        if (SDL_Window* window = Find(id)) SDL_DestroyWindow(window);
    }

    // The handle is the SDL_Window pointer itself, null for an unknown id. DestroyWindow ends it,
    // so callers must not keep it beyond that.
    void* NativeHandle(uint32_t id) override { return Find(id); }

    void SetCaption(uint32_t id, const char* utf8) override {
        if (SDL_Window* window = Find(id)) SDL_SetWindowTitle(window, utf8);
    }

    void SetIcon(uint32_t id, const uint32_t* argb, int32_t width, int32_t height) override {
        SDL_Window* window = Find(id);
        if (!window) return;
        // The surface borrows the caller's pixels without copying them; the cast only satisfies
        // SDL's signature. The pitch is in bytes, so an icon 32 pixels wide has rows of 128.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        SDL_SetWindowIcon(window, surface);
        // SDL has made its own copy for the icon by now, and freeing the surface leaves the
        // borrowed pixels to the caller.
        SDL_FreeSurface(surface);
    }

    void SetClientRect(uint32_t id, const OsRect& client) override {
        SDL_Window* window = Find(id);
        if (!window) return;
        SDL_SetWindowPosition(window, client.left, client.top);
        SDL_SetWindowSize(window, std::max(client.right - client.left, 1),
                          std::max(client.bottom - client.top, 1));
    }

    void SetDecoration(uint32_t id, bool bordered, bool resizable) override {
        SDL_Window* window = Find(id);
        if (!window) return;
        SDL_SetWindowBordered(window, bordered ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(window, resizable ? SDL_TRUE : SDL_FALSE);
    }

    void SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override {
        SDL_Window* window = Find(id);
        if (!window) return;
        // SDL rejects limits that are not positive, so a missing minimum becomes 1.
        SDL_SetWindowMinimumSize(window, std::max(minWidth, 1), std::max(minHeight, 1));
        int oldWidth = 0;
        int oldHeight = 0;
        // The old maximum decides whether a call without limits has anything to undo. A window
        // that never had a maximum is left without one; one that had 800 by 600 gets kNoLimit both
        // ways, because SDL does not accept 0 to clear it. A limit on one side only, such as 800
        // by 0, becomes 800 by 32767.
        SDL_GetWindowMaximumSize(window, &oldWidth, &oldHeight);
        if (maxWidth > 0 || maxHeight > 0 || oldWidth > 0 || oldHeight > 0)
            SDL_SetWindowMaximumSize(window, maxWidth > 0 ? maxWidth : kNoLimit,
                                     maxHeight > 0 ? maxHeight : kNoLimit);
    }

    void SetVisible(uint32_t id, bool visible) override {
        SDL_Window* window = Find(id);
        if (!window) return;
        if (visible)
            SDL_ShowWindow(window);
        else
            SDL_HideWindow(window);
    }

    void Minimize(uint32_t id) override {
        if (SDL_Window* window = Find(id)) SDL_MinimizeWindow(window);
    }

    void Maximize(uint32_t id) override {
        if (SDL_Window* window = Find(id)) SDL_MaximizeWindow(window);
    }

    void Restore(uint32_t id) override {
        if (SDL_Window* window = Find(id)) SDL_RestoreWindow(window);
    }

    void Raise(uint32_t id) override {
        if (SDL_Window* window = Find(id)) SDL_RaiseWindow(window);
    }

    // A driver without a screen has no display to fill: the window stays as it is. Desktop
    // full screen puts the window over its display first, as a window manager would for SDL's
    // full screen: on an X server without one nothing else moves it. SDL takes that move in
    // before it goes full screen, so that no move still under way undoes the full screen.
    bool SetFullscreen(uint32_t id, OsFullscreen mode) override {
        SDL_Window* window = Find(id);
        if (!window) return false;
        if (!OsSdl_HasScreen()) return true;
        const Uint32 flags = mode == OsFullscreen::Desktop     ? SDL_WINDOW_FULLSCREEN_DESKTOP
                             : mode == OsFullscreen::Exclusive ? SDL_WINDOW_FULLSCREEN
                                                               : 0;
        OsDisplay display;
        // If the display cannot be read, the move is skipped and full screen is still tried where
        // the window stands.
        if (mode == OsFullscreen::Desktop && OsSdl_GetDisplay(DisplayIndex(id), display)) {
            SDL_SetWindowPosition(window, display.bounds.left, display.bounds.top);
            SDL_SetWindowSize(window, display.bounds.right - display.bounds.left,
                              display.bounds.bottom - display.bounds.top);
        }
        SDL_PumpEvents();
        if (SDL_SetWindowFullscreen(window, flags) != 0) {
            OsWindow_SetLastError(SDL_GetError());
            return false;
        }
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit plus one more, so
        // this mask tells desktop, exclusive and windowed apart. True means that the window
        // reached the mode asked for, not just that SDL took the call.
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == flags;
    }

    int32_t DisplayIndex(uint32_t id) override {
        SDL_Window* window = Find(id);
        const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
        // SDL reports failure as a negative index; that and an unknown window both fall back to
        // the first display, so the result can be used as an index.
        return index < 0 ? 0 : index;
    }

    bool SetFocus(uint32_t id) override {
        SDL_Window* window = Find(id);
        return window && SDL_SetWindowInputFocus(window) == 0;
    }

    void SetCapture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    // SDL's modifier state, which its keyboard events and the X server's lock state keep.
    uint16_t LockState() override { return (SDL_GetModState() & KMOD_NUM) ? OSMOD_NUMLOCK : 0; }

    void SetLockState(uint16_t state) override {
        // The current state is read first so that only the Num Lock bit changes and held keys such
        // as Shift keep theirs.
        const int mod = SDL_GetModState();
        SDL_SetModState(
            static_cast<SDL_Keymod>((state & OSMOD_NUMLOCK) ? mod | KMOD_NUM : mod & ~KMOD_NUM));
    }

    void SetTextInput(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    bool TextInputActive() override { return SDL_IsTextInputActive() == SDL_TRUE; }

    int32_t DisplayCount() override { return OsSdl_DisplayCount(); }

    bool GetDisplay(int32_t index, OsDisplay& out) override { return OsSdl_GetDisplay(index, out); }
};

SdlBackend g_sdl;
// Pairs each SDL_InitSubSystem with one SDL_QuitSubSystem, which SDL counts: repeated startups or
// shutdowns have no further effect.
bool g_started = false;

} // namespace

bool OsWindow_Startup() {
    if (g_started) return true;
    // The layer decides itself what ends the run and where mouse input comes from.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Stops SDL from making mouse events out of touches and the reverse; otherwise one finger
    // would produce both pointer and mouse messages.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        OsWindow_SetLastError((std::string("SDL video: ") + SDL_GetError()).c_str());
        return false;
    }
    g_sdl.wakeEvent = SDL_RegisterEvents(1);
    // SDL returns the largest Uint32 when no event types are left; the general user event then
    // serves as the wake-up.
    if (g_sdl.wakeEvent == static_cast<Uint32>(-1)) g_sdl.wakeEvent = SDL_USEREVENT;
    g_started = true;
    OsWindow_SetBackend(&g_sdl);
    return true;
}

void OsWindow_Shutdown() {
    if (!g_started) return;
    // Uninstalled first, so the layer finds no backend once SDL video is gone. The cursors are
    // released while SDL video still runs.
    OsWindow_SetBackend(nullptr);
    OsCursor_Release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_started = false;
}
