// Mouse and touch events to WM_MOUSEMOVE, the button messages, WM_MOUSEWHEEL and the
// pointer messages, with the key flags of wParam and the coordinates of lParam.
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Turns mouse and touch events into posted messages while tracking which buttons are held and
// which fingers are down. Mouse moves and buttons keep the event's coordinates, while wheel and
// touch positions are converted to screen coordinates first. The key flags join the held buttons
// kept here with the modifiers last stored by key translation, so key and mouse events must be
// translated in the order they came. A finger keeps one small pointer id from down to up.
struct ButtonMessages {
    uint32_t down;
    uint32_t up;
    uint32_t keyFlag;
    uint32_t xButton; // high word of wParam for the side buttons
};

// Indexed by OsMouseButton.
constexpr ButtonMessages kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0},
    {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1},
    {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2},
};

// Pairs the 64-bit finger id of the event with the small id sent as wParam.
struct Finger {
    int64_t fingerId;
    uint16_t pointerId;
};

uint32_t g_buttons = 0; // MK_ flags of the buttons held
std::vector<Finger> g_fingers;

uintptr_t KeyFlags() {
    const uint16_t modifiers = OsTranslate_Modifiers();
    uint32_t flags = g_buttons;
    if (modifiers & OSMOD_SHIFT) flags |= MK_SHIFT;
    if (modifiers & OSMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

intptr_t ScreenPoint(const CWindow* window, int32_t x, int32_t y) {
    // x and y are this function's own copies, so converting them in place leaves the caller's
    // event alone.
    OsWindow_ClientToScreen(window, x, y);
    return Os_MakeLParam(x, y);
}

// The smallest pointer id above 0 that no finger holds (0 stands for the mouse).
uint16_t FreePointerId() {
    // With ids 1 and 3 held the result is 2: an id is reused once its finger lifts.
    for (uint16_t id = 1;; ++id) {
        bool used = false;
        for (const Finger& finger : g_fingers)
            used = used || finger.pointerId == id;
        if (!used) return id;
    }
}

} // namespace

void OsTranslate_ResetPointers() {
    g_buttons = 0;
    g_fingers.clear();
}

void OsTranslate_Mouse(CWindow* window, const OsEvent& event) {
    switch (event.kind) {
    case OsEventKind::MouseMove:
        OsQueue_Post(window, WM_MOUSEMOVE, KeyFlags(), Os_MakeLParam(event.x, event.y));
        break;
    case OsEventKind::MouseButton: {
        const ButtonMessages& button = kButtons[static_cast<size_t>(event.button)];
        // The held state changes before KeyFlags runs, so a left press carries MK_LBUTTON and its
        // release does not.
        if (event.down)
            g_buttons |= button.keyFlag;
        else
            g_buttons &= ~button.keyFlag;
        const uintptr_t wParam = KeyFlags() | (static_cast<uintptr_t>(button.xButton) << 16);
        OsQueue_Post(window, event.down ? button.down : button.up, wParam,
                     Os_MakeLParam(event.x, event.y));
        break;
    }
    case OsEventKind::MouseWheel: {
        // A wheel value of 0.5 gives 60; 300 would give 36000 and is held at 32767 to fit the
        // signed high word.
        const auto delta = static_cast<int32_t>(
            std::clamp(std::lround(event.wheel * WHEEL_DELTA), long{INT16_MIN}, long{INT16_MAX}));
        if (delta == 0) break;
        // The mask keeps a negative delta within 16 bits: -120 becomes 0xFF88 in the high word.
        const uintptr_t wParam =
            (KeyFlags() & 0xFFFFu) | ((static_cast<uintptr_t>(delta) & 0xFFFFu) << 16);
        OsQueue_Post(window, WM_MOUSEWHEEL, wParam, ScreenPoint(window, event.x, event.y));
        break;
    }
    default:
        break;
    }
}

void OsTranslate_Touch(CWindow* window, const OsEvent& event) {
    auto it = g_fingers.begin();
    while (it != g_fingers.end() && it->fingerId != event.fingerId)
        ++it;
    const intptr_t lParam = ScreenPoint(window, event.x, event.y);
    switch (event.touchPhase) {
    case OsTouchPhase::Down:
        // A repeated down for a held finger is ignored, as are moves and lifts of a finger not in
        // the list, for instance after a reset.
        if (it != g_fingers.end()) break;
        g_fingers.push_back({event.fingerId, FreePointerId()});
        OsQueue_Post(window, WM_POINTERDOWN, g_fingers.back().pointerId, lParam);
        break;
    case OsTouchPhase::Move:
        if (it != g_fingers.end()) OsQueue_Post(window, WM_POINTERUPDATE, it->pointerId, lParam);
        break;
    case OsTouchPhase::Up:
        if (it == g_fingers.end()) break;
        // Posted before the erase, which invalidates the iterator and frees the id for the next
        // finger.
        OsQueue_Post(window, WM_POINTERUP, it->pointerId, lParam);
        g_fingers.erase(it);
        break;
    }
}
