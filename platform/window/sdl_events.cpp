// Conversion of SDL's events into the window layer's own events: keys by USB HID usage
// (SDL's scancodes), mouse and touch in client pixels, window and device changes.
#include "platform/window/sdl_events.h"

#include "platform/window/window_backend.h"

#include <SDL.h>

namespace {

// SDL's Shift and Ctrl masks cover both sides of the keyboard, so the side is lost there, while
// left and right Alt stay apart. Other bits, such as Caps Lock, are dropped.
uint16_t Modifiers(uint16_t mod) {
    uint16_t out = 0;
    if (mod & KMOD_SHIFT) out |= OSMOD_SHIFT;
    if (mod & KMOD_CTRL) out |= OSMOD_CTRL;
    if (mod & KMOD_LALT) out |= OSMOD_LALT;
    if (mod & KMOD_RALT) out |= OSMOD_RALT;
    if (mod & KMOD_NUM) out |= OSMOD_NUMLOCK;
    return out;
}

// Leaves out unwritten for a button outside these five; the false result makes the caller drop the
// whole event.
bool Button(uint8_t button, OsMouseButton& out) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        out = OsMouseButton::Left;
        return true;
    case SDL_BUTTON_RIGHT:
        out = OsMouseButton::Right;
        return true;
    case SDL_BUTTON_MIDDLE:
        out = OsMouseButton::Middle;
        return true;
    case SDL_BUTTON_X1:
        out = OsMouseButton::X1;
        return true;
    case SDL_BUTTON_X2:
        out = OsMouseButton::X2;
        return true;
    default:
        return false;
    }
}

bool WindowEvent(const SDL_WindowEvent& event, OsEvent& out) {
    out.windowId = event.windowID;
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.kind = OsEventKind::Moved;
        out.x = event.data1;
        out.y = event.data2;
        return true;
    // SDL sends this for size changes made by the user and by the program alike. Its companion
    // SDL_WINDOWEVENT_RESIZED falls to the default, so one resize is not reported twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.kind = OsEventKind::Resized;
        out.width = event.data1;
        out.height = event.data2;
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.kind = OsEventKind::Minimized;
        return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.kind = OsEventKind::Maximized;
        return true;
    case SDL_WINDOWEVENT_RESTORED:
        out.kind = OsEventKind::Restored;
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        out.kind = OsEventKind::Exposed;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.kind = OsEventKind::FocusGained;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.kind = OsEventKind::FocusLost;
        return true;
    case SDL_WINDOWEVENT_CLOSE:
        out.kind = OsEventKind::Close;
        return true;
    default:
        return false;
    }
}

// SDL gives finger positions as fractions of the window, so the window's current size is needed to
// turn them into client pixels.
bool TouchEvent(const SDL_TouchFingerEvent& event, OsEvent& out) {
    SDL_Window* window = SDL_GetWindowFromID(event.windowID);
    // A finger event can outlive its window or belong to none; without a size there is nothing to
    // scale by, so it is dropped.
    if (!window) return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    out.kind = OsEventKind::Touch;
    out.windowId = event.windowID;
    // The caller passes only the three finger event types, so what is neither down nor up is
    // motion.
    out.touchPhase = event.type == SDL_FINGERDOWN ? OsTouchPhase::Down
                     : event.type == SDL_FINGERUP ? OsTouchPhase::Up
                                                  : OsTouchPhase::Move;
    out.fingerId = event.fingerId;
    // The fraction of a pixel is cut off: 0.25 across a window 802 wide is 200.5 and gives 200.
    out.x = static_cast<int32_t>(event.x * static_cast<float>(width));
    out.y = static_cast<int32_t>(event.y * static_cast<float>(height));
    return true;
}

} // namespace

bool OsSdl_ConvertEvent(const SDL_Event& event, OsEvent& out) {
    // Starts from defaults so that no field of an earlier event shows through when the caller
    // reuses its object. A false result can still leave some fields filled, for example the window
    // id of an unused window event, so out counts only when the result is true.
    out = OsEvent{};
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = OsEventKind::Key;
        out.windowId = event.key.windowID;
        out.down = event.type == SDL_KEYDOWN;
        out.repeat = event.key.repeat != 0;
        // SDL numbers its scancodes by the USB HID keyboard page, so the value passes on without a
        // table.
        out.scancode = static_cast<uint16_t>(event.key.keysym.scancode);
        // Printable keys carry their character; the others have the scancode mask bit.
        out.keySym = (event.key.keysym.sym & SDLK_SCANCODE_MASK) ? 0 : event.key.keysym.sym;
        out.modifiers = Modifiers(event.key.keysym.mod);
        return true;
    case SDL_TEXTINPUT:
        out.kind = OsEventKind::Text;
        out.windowId = event.text.windowID;
        // Copies at most 31 bytes and always ends the text with a zero byte.
        SDL_strlcpy(out.text, event.text.text, sizeof(out.text));
        return true;
    case SDL_MOUSEMOTION:
        // SDL can make mouse events out of touches. The finger events are converted themselves, so
        // letting these through would report one touch twice; buttons and wheel are filtered the
        // same way.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
        out.kind = OsEventKind::MouseMove;
        out.windowId = event.motion.windowID;
        out.x = event.motion.x;
        out.y = event.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Button runs only for a real mouse and fills out.button as part of the test.
        if (event.button.which == SDL_TOUCH_MOUSEID || !Button(event.button.button, out.button))
            return false;
        out.kind = OsEventKind::MouseButton;
        out.windowId = event.button.windowID;
        out.down = event.type == SDL_MOUSEBUTTONDOWN;
        out.x = event.button.x;
        out.y = event.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
        out.kind = OsEventKind::MouseWheel;
        out.windowId = event.wheel.windowID;
        // A flipped wheel reports its sign reversed, so it is negated to keep positive away from
        // the user: a flipped -1.5 becomes 1.5. preciseY keeps the partial notches of smooth
        // wheels.
        out.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY
                                                                    : event.wheel.preciseY;
        out.x = event.wheel.mouseX;
        out.y = event.wheel.mouseY;
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return TouchEvent(event.tfinger, out);
    case SDL_WINDOWEVENT:
        return WindowEvent(event.window, out);
    case SDL_QUIT:
        // No window id is set: the request concerns the process, and 0 stands for none.
        out.kind = OsEventKind::Quit;
        return true;
    case SDL_DISPLAYEVENT:
        // Added, removed and changed displays all give the same kind without details, so a
        // receiver has to ask for the displays again.
        out.kind = OsEventKind::DisplayChanged;
        return true;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        out.kind = OsEventKind::DeviceChanged;
        return true;
    default:
        return false;
    }
}
