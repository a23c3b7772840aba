// The gesture and Mouse passes: button events for the instances under the mouse and for all,
// Mouse Enter and Mouse Leave, and the wheel.
#include "runner/debug/debug_overlay_input.h"
#include "runner/input/gesture.h"
#include "runner/input/input_events.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/profiler/profiler.h"

#include <unordered_set>

namespace {

// The mouse's room position, taken once per pass.
int32_t g_roomX = 0;
int32_t g_roomY = 0;

// These two values fill the low two bits of mouseOverState. The two bits above them mark which of
// the low bits changed in the last update.
constexpr uint16_t kInside = 1;
constexpr uint16_t kOutside = 2;

// Uses the position stored by IO_DispatchMouseEvents, so that must be set before an instance is
// tested.
bool MouseOver(CInstance* instance) {
    return instance->CollisionPoint(static_cast<float>(g_roomX), static_cast<float>(g_roomY), true);
}

} // namespace

void IO_DispatchLocalMouseEvent(int32_t subtype) {
    const int64_t stamp = Run_EventStamp++;
    EventPass_ForEach(ObjectList_Get(EVENT_MOUSE, subtype), stamp, [subtype](CInstance* i) {
        // The test runs just before each instance's own event, so an instance that is not under
        // the mouse is passed over without ending the walk.
        if (MouseOver(i)) PerformEventInstance(i, i, EVENT_MOUSE, subtype);
    });
}

// Works in two steps: first the state of each instance in the Enter or Leave list is updated, then
// the events are fired from the stored bits. No handler therefore runs while states are still
// being compared.
void IO_DispatchMouseEnterLeave() {
    const int64_t stamp = Run_EventStamp++;
    std::unordered_set<const CInstance*> tested;
    for (int32_t subtype : {MOUSE_EVENT_ENTER, MOUSE_EVENT_LEAVE}) {
        EventPass_ForEach(ObjectList_Get(EVENT_MOUSE, subtype), stamp, [&tested](CInstance* i) {
            // An instance with both events is in both lists. A second update would compare the new
            // state with itself and wipe the change bits, so its event would be lost.
            if (!tested.insert(i).second) return;
            const uint16_t now = MouseOver(i) ? kInside : kOutside;
            const uint16_t old = i->mouseOverState;
            // Moving from outside (2) to inside (1) gives 3 in the upper bits and 1 below, 13 in
            // all. Staying inside gives just 1.
            i->mouseOverState = static_cast<uint16_t>((((old & 3) ^ now) << 2) | now);
        });
    }
    // Each mask asks for a present state and for its change bit: 13 contains 0x5, so Enter fires,
    // but not 0xA. Leaving gives 14, which contains 0xA only.
    const struct {
        int32_t subtype;
        uint16_t bits;
    } passes[] = {{MOUSE_EVENT_ENTER, 0x5}, {MOUSE_EVENT_LEAVE, 0xA}};
    for (const auto& pass : passes) {
        const int64_t passStamp = Run_EventStamp++;
        EventPass_ForEach(ObjectList_Get(EVENT_MOUSE, pass.subtype), passStamp,
                          [&pass](CInstance* i) {
                              if ((i->mouseOverState & pass.bits) == pass.bits)
                                  PerformEventInstance(i, i, EVENT_MOUSE, pass.subtype);
                          });
    }
}

void IO_DispatchMouseEvents() {
    const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_HANDLE_MOUSE);
    if (DebugOverlay_WantsMouse()) return;
    Gesture_Update();
    // Must come before the dispatches below, which all test against this one position, cut to
    // whole numbers.
    g_roomX = static_cast<int32_t>(Input_GetDeviceMouseRoomX(0));
    g_roomY = static_cast<int32_t>(Input_GetDeviceMouseRoomY(0));

    for (int32_t i = 1; i <= 3; ++i) {
        if (!IO_MouseButtonPressed(i, 0)) continue;
        // Buttons 1 to 3 give subtypes 4 to 6 for instances under the mouse and 53 to 55 for all.
        // The any-down event fires once per pressed button, so twice if two go down together.
        IO_DispatchLocalMouseEvent(3 + i);
        IO_DispatchMouseEvent(MOUSE_EVENT_ANY_DOWN);
        IO_DispatchMouseEvent(52 + i);
    }
    bool anyButton = false;
    for (int32_t i = 1; i <= 3; ++i) {
        // A press counts as held, so a click shorter than a frame still fires the held events and
        // holds back the no-button event.
        if (!IO_MouseButtonDown(i, 0) && !IO_MouseButtonPressed(i, 0)) continue;
        anyButton = true;
        IO_DispatchLocalMouseEvent(i - 1);
        IO_DispatchMouseEvent(49 + i);
    }
    if (!anyButton) IO_DispatchLocalMouseEvent(MOUSE_EVENT_NO_BUTTON);
    for (int32_t i = 1; i <= 3; ++i) {
        if (!IO_MouseButtonReleased(i, 0)) continue;
        // Releases use subtypes 7 to 9 under the mouse and 56 to 58 for all.
        IO_DispatchLocalMouseEvent(6 + i);
        IO_DispatchMouseEvent(MOUSE_EVENT_ANY_UP);
        IO_DispatchMouseEvent(55 + i);
    }
    IO_DispatchMouseEnterLeave();
    if (IO_MouseWheelUp(0)) IO_DispatchMouseEvent(MOUSE_EVENT_WHEEL_UP);
    if (IO_MouseWheelDown(0)) IO_DispatchMouseEvent(MOUSE_EVENT_WHEEL_DOWN);
}
