// The gamepad slot table and the input codes of the gamepad built-ins.
#include "runner/input/gamepad_slots.h"

#include "runner/core/system/console.h"
#include "runner/input/gamepad.h"

#include <cstddef>
#include <vector>

namespace {

// Keeps which pad each gamepad slot shows and turns the input codes of the built-ins into
// selectors for that pad. The table holds plain pointers, so code that destroys a pad must also
// replace or drop its slot. A slot not yet filled holds null, even inside the table.
std::vector<Gamepad*> g_slots;

constexpr int32_t kFirstCode = 32768;
constexpr int32_t kFaceButton1 = 32769;
constexpr int32_t kPadRight = 32784;
constexpr int32_t kLeftStickX = 32785;
constexpr int32_t kRightStickY = 32788;
constexpr int32_t kHome = 32799;
constexpr int32_t kLastExtra = 32810;

// XInput button slots of the codes from face button 1 to pad right.
constexpr int32_t kXInputButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// XInput axis selectors of the four stick codes; the vertical sticks read negated.
constexpr int32_t kXInputAxes[] = {0, SELECTOR_NEGATE | 1, 2, SELECTOR_NEGATE | 3};

} // namespace

int32_t Gamepad_SlotCount() {
    return static_cast<int32_t>(g_slots.size());
}

Gamepad* Gamepad_Slot(int32_t slot) {
    return slot >= 0 && slot < Gamepad_SlotCount() ? g_slots[size_t(slot)] : nullptr;
}

void Gamepad_SetSlotCount(int32_t count) {
    StartupConsole->Output("Attempting to set gamepadcount to %d\n", count);
    g_slots.resize(size_t(count < 0 ? 0 : count), nullptr);
}

void Gamepad_SetSlot(int32_t slot, Gamepad* pad) {
    if (slot >= 0 && slot < Gamepad_SlotCount()) g_slots[size_t(slot)] = pad;
}

int32_t Gamepad_FindSlot(const Gamepad* pad) {
    for (size_t i = 0; i < g_slots.size(); ++i)
        if (g_slots[i] == pad) return static_cast<int32_t>(i);
    return -1;
}

// Codes below 32768 pass through as raw indexes. In slot 0, code 32775 gives 10, where the XInput
// poll puts the left trigger; in slot 4, home code 32799 gives 16, the guide position of the
// standard layout.
int32_t Gamepad_MapButton(int32_t slot, int32_t code) {
    if (code < kFirstCode) return code;
    if (slot < XINPUT_SLOT_COUNT) {
        if (code >= kFaceButton1 && code <= kPadRight) return kXInputButtons[code - kFaceButton1];
        return -1;
    }
    if (code >= kFaceButton1 && code <= kPadRight) return code - kFaceButton1;
    if (code >= kHome && code <= kLastExtra) return 16 + (code - kHome);
    return code;
}

// Code 32786 gives axis 1 in both layouts, with the negate flag added in an XInput slot.
int32_t Gamepad_MapAxis(int32_t slot, int32_t code) {
    if (code < kFirstCode) return code;
    const bool stick = code >= kLeftStickX && code <= kRightStickY;
    if (slot < XINPUT_SLOT_COUNT) return stick ? kXInputAxes[code - kLeftStickX] : 0;
    return stick ? code - kLeftStickX : code;
}
