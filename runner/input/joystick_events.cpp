// The legacy joystick pass: joysticks 1 and 2 as the first two attached controllers, their
// stick directions and first eight buttons fired as Mouse events.
#include "platform/gamepad/gamepad.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/input_events.h"
#include "runner/input/io_frame.h"
#include "runner/run/events/event.h"
#include "runner/run/objects/object_lists.h"

namespace {

// Turns the sticks and buttons of up to two controllers into Mouse events sent to objects.
// Event_DispatchJoystick asks the object lists once whether such events exist, probes the
// controllers when kDetect is set, then calls Fire for each joystick whose presence bit is set.
// g_flags holds both the probe request and the presence bits 0 and 1, which go with the ids in
// g_ids.
constexpr uint32_t kDetect = 0x10000;
constexpr int32_t kLow = 20000;
constexpr int32_t kHigh = 44000;

uint32_t g_flags = kDetect;
int32_t g_ids[2] = {-1, -1};
// -1 until the object lists are first asked.
int32_t g_wanted = -1;

// Counts only subtypes that Fire can send: 16 to 19 and 21 to 28 for the first joystick, 31 to 34
// and 36 to 43 for the second.
bool ObjectsHaveJoystickEvents() {
    int32_t sum = 0;
    for (int32_t subtype = 16; subtype <= 43; ++subtype)
        if (subtype != 20 && subtype != 29 && subtype != 30 && subtype != 35)
            sum += ObjectList_Get(EVENT_MOUSE, subtype).count;
    return sum > 0;
}

void Probe() {
    // Cleared first, so one request gives one probe.
    g_flags &= ~kDetect;
    const std::vector<OsGamepadInfo> list = OsGamepad_List();
    for (uint32_t j = 0; j < 2; ++j) {
        g_ids[j] = j < list.size() ? list[j].id : -1;
        if (g_ids[j] >= 0)
            g_flags |= 1u << j;
        else
            g_flags &= ~(1u << j);
    }
}

void Fire(int32_t joystick, int32_t directionBase, int32_t buttonBase) {
    OsGamepadState state;
    if (!OsGamepad_Read(g_ids[joystick], state)) return;
    // Adding 32768 puts the centre at 32768, between both limits: a raw value below -12768 is low,
    // one above 11232 is high. A missing axis reads as centred and fires no direction.
    const int32_t x = (state.axes.size() > 0 ? state.axes[0] : 0) + 32768;
    const int32_t y = (state.axes.size() > 1 ? state.axes[1] : 0) + 32768;
    if (x < kLow) IO_DispatchMouseEvent(directionBase);
    if (x > kHigh) IO_DispatchMouseEvent(directionBase + 1);
    if (y < kLow) IO_DispatchMouseEvent(directionBase + 2);
    if (y > kHigh) IO_DispatchMouseEvent(directionBase + 3);
    for (int32_t k = 1; k <= 8; ++k)
        if (size_t(k - 1) < state.buttons.size() && state.buttons[size_t(k - 1)])
            IO_DispatchMouseEvent(buttonBase + k);
}

} // namespace

void Event_DispatchJoystick() {
    if (g_RunnerSettings.noDirectInput || !XInput_IsLoaded()) return;
    if (g_wanted < 0) g_wanted = ObjectsHaveJoystickEvents() ? 1 : 0;
    if (!g_wanted) return;
    if (g_flags & kDetect) Probe();
    if (g_flags & 1u) Fire(0, 16, 20);
    if (g_flags & 2u) Fire(1, 31, 35);
}

void Joystick_Detect() {
    // While the answer is still -1, kDetect is already set from the start or the reset.
    if (g_wanted == 1) g_flags |= kDetect;
}

void Joystick_Reset() {
    g_flags = kDetect;
    g_ids[0] = g_ids[1] = -1;
    g_wanted = -1;
}
