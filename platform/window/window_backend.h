// The seam between the window layer and what drives it: the events a backend reports, in a
// form of our own, and the window operations it carries out. SDL is the real backend;
// tests put in a fake one.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

enum class OsEventKind : uint8_t {
    Key,         // down, repeat, scancode, keySym, modifiers
    Text,        // text (UTF-8)
    MouseMove,   // x, y
    MouseButton, // down, button, x, y
    MouseWheel,  // wheel (notches, positive away from the user), x, y
    Touch,       // touchPhase, fingerId, x, y
    Moved,       // x, y: client-area origin in screen coordinates
    Resized,     // width, height: client size
    Minimized,
    Maximized,
    Restored,
    Exposed, // the window's picture was lost and is to be drawn again
    FocusGained,
    FocusLost,
    Close,
    Quit,           // the process was asked to end (a signal)
    DisplayChanged, // displays added, removed or changed
    DeviceChanged,  // input devices added or removed
};

// Modifier bits of key events.
inline constexpr uint16_t OSMOD_SHIFT = 0x0001;
inline constexpr uint16_t OSMOD_CTRL = 0x0002;
inline constexpr uint16_t OSMOD_LALT = 0x0004;
inline constexpr uint16_t OSMOD_RALT = 0x0008;
inline constexpr uint16_t OSMOD_NUMLOCK = 0x0010;

// Mouse buttons in the layer's numbering.
enum class OsMouseButton : uint8_t { Left, Right, Middle, X1, X2 };

enum class OsTouchPhase : uint8_t { Down, Move, Up };

struct OsEvent {
    OsEventKind kind = OsEventKind::Quit;
    uint32_t windowId = 0; // the backend's id of the window, 0 for none
    bool down = false;
    bool repeat = false;
    uint16_t scancode = 0; // USB HID usage of the key (keyboard page)
    uint32_t keySym = 0;   // the layout's character for the key, 0 for none
    uint16_t modifiers = 0;
    OsMouseButton button = OsMouseButton::Left;
    OsTouchPhase touchPhase = OsTouchPhase::Down;
    int64_t fingerId = 0;
    int32_t x = 0; // client coordinates unless said otherwise
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float wheel = 0;
    char text[32] = {};
};

class OsWindowBackend {
  public:
    virtual ~OsWindowBackend() = default;

    // Takes the next event; false when none is waiting.
    virtual bool PollEvent(OsEvent& out) = 0;
    // Blocks until an event may be waiting or the timeout passes (negative: no timeout).
    virtual void WaitEvent(int64_t timeoutMicros) = 0;
    // Ends a WaitEvent on the main thread; called from any thread.
    virtual void Wake() = 0;

    // Makes a window with its client rectangle in screen coordinates; returns its id, 0 on
    // failure.
    virtual uint32_t CreateWindow(const char* caption, const OsRect& client, bool bordered,
                                  bool resizable, bool visible, bool opengl) = 0;
    virtual void DestroyWindow(uint32_t id) = 0;
    virtual void* NativeHandle(uint32_t id) = 0;
    virtual void SetCaption(uint32_t id, const char* utf8) = 0;
    virtual void SetIcon(uint32_t id, const uint32_t* argb, int32_t width, int32_t height) = 0;
    virtual void SetClientRect(uint32_t id, const OsRect& client) = 0;
    virtual void SetDecoration(uint32_t id, bool bordered, bool resizable) = 0;
    virtual void SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                               int32_t maxHeight) = 0;
    virtual void SetVisible(uint32_t id, bool visible) = 0;
    virtual void Minimize(uint32_t id) = 0;
    virtual void Maximize(uint32_t id) = 0;
    virtual void Restore(uint32_t id) = 0;
    virtual void Raise(uint32_t id) = 0;
    // True when the window shows in that mode afterwards.
    virtual bool SetFullscreen(uint32_t id, OsFullscreen mode) = 0;
    virtual int32_t DisplayIndex(uint32_t id) = 0;
    // False when the backend cannot move the focus (and will not report it).
    virtual bool SetFocus(uint32_t id) = 0;
    virtual void SetCapture(bool on) = 0;
    // The lock keys that are toggled on (OSMOD_NUMLOCK), as the backend keeps them; a backend
    // without lock keys has none on.
    virtual uint16_t LockState() { return 0; }
    // Sets the backend's record of the lock keys; the system's keyboard is left alone.
    virtual void SetLockState(uint16_t) {}
    // Starts or stops the backend's text input: typed characters, and an input method's window
    // with them; a backend without text input keeps none and reports it off.
    virtual void SetTextInput(bool) {}
    virtual bool TextInputActive() { return false; }
    // Whether other windows cover all of the window's part of the desktop when it is drawn as
    // the desktop's wallpaper; a backend that cannot tell answers no.
    virtual bool DesktopOccluded(uint32_t) { return false; }
    // The displays, index 0 the primary one; a backend that draws to no screen has none.
    virtual int32_t DisplayCount() { return 0; }
    virtual bool GetDisplay(int32_t, OsDisplay&) { return false; }
};

// Installs the backend the layer uses (null for none). The windows of the previous one are
// destroyed and the queue, timers and key state cleared; the caller keeps ownership.
void OsWindow_SetBackend(OsWindowBackend* backend);
OsWindowBackend* OsWindow_GetBackend();
