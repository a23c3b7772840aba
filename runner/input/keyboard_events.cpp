// The Keyboard, Key Press and Key Release passes of the update.
#include "runner/debug/debug_overlay_input.h"
#include "runner/input/input_events.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"

namespace {

// Keys below this code never fire events.
constexpr int32_t kFirstEventKey = 8;
// Subtypes 0 and 1 stand for no key and any key; they lie below kFirstEventKey, so the loop over
// the keys cannot send them.
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;

void DispatchAll(int32_t type, int32_t subtype) {
    // The stamp is taken and advanced before the walk starts, so an event dispatched from inside a
    // handler gets a later stamp of its own.
    const int64_t stamp = Run_EventStamp++;
    EventPass_ForEach(ObjectList_Get(type, subtype), stamp,
                      [type, subtype](CInstance* i) { PerformEventInstance(i, i, type, subtype); });
}

} // namespace

void IO_DispatchKeyboardEvent(int32_t subtype) {
    DispatchAll(EVENT_KEYBOARD, subtype);
}

void IO_DispatchKeyPressEvent(int32_t subtype) {
    DispatchAll(EVENT_KEY_PRESS, subtype);
}

void IO_DispatchKeyReleaseEvent(int32_t subtype) {
    DispatchAll(EVENT_KEY_RELEASE, subtype);
}

// Makes no position test, so the joystick pass can use it as well as the mouse pass.
void IO_DispatchMouseEvent(int32_t subtype) {
    DispatchAll(EVENT_MOUSE, subtype);
}

void IO_DispatchKeyboardEvents() {
    // Skips the whole pass, including the no-key events.
    if (DebugOverlay_WantsKeyboard()) return;
    const InputState& s = g_IOState;
    bool anyHeld = s.anyKeyHeld || s.anyKeyPressed;
    bool anyPressed = s.anyKeyPressed;
    bool anyReleased = s.anyKeyReleased;
    for (int32_t k = kFirstEventKey; k < IO_KEY_COUNT; ++k) {
        // A press counts as held, so a key tapped within one frame still gets its Keyboard event,
        // ahead of its Key Press event.
        if (s.keyHeld[k] || s.keyPressed[k]) {
            IO_DispatchKeyboardEvent(k);
            anyHeld = true;
            if (s.keyPressed[k]) {
                IO_DispatchKeyPressEvent(k);
                anyPressed = true;
            }
        }
        if (s.keyReleased[k]) {
            IO_DispatchKeyReleaseEvent(k);
            anyReleased = true;
        }
    }
    // Each type ends with exactly one of its two summary events. If key 65 has just gone down and
    // nothing was released, these are Keyboard 1, Key Press 1 and Key Release 0.
    IO_DispatchKeyboardEvent(anyHeld ? kAnyKey : kNoKey);
    IO_DispatchKeyPressEvent(anyPressed ? kAnyKey : kNoKey);
    IO_DispatchKeyReleaseEvent(anyReleased ? kAnyKey : kNoKey);
}
