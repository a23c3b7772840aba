// The key classes of the input definition, their widths, and bit string access.
#include "runner/rollback/rollback_inputs.h"

#include <bit>

// Sorts key codes into classes, gives each class a bit width, and packs values of that width into
// a byte array. The definition code adds up the widths to size an input, and the reading code adds
// them up again to find each key, so both depend on the same width for a key. Changing a width or
// a class therefore changes the layout of the packed input.
RollbackInputState g_RollbackInputs;

namespace {

// 16000 needs 14 bits, as 2^13 is 8192 and 2^14 is 16384.
const int32_t kWindowWidth = int32_t(std::bit_width(16000u));
// 250 needs 8 bits; Rollback_GetInput divides by 250 to get back 0 to 1.
const int32_t kTriggerWidth = int32_t(std::bit_width(250u));
// 500 needs 9 bits; the reader maps 0 to 500 onto -1 to 1.
const int32_t kAxisWidth = int32_t(std::bit_width(500u));

} // namespace

// A key that matches no test counts as a keyboard key, zero and negative numbers included. The two
// triggers lie in the middle of the pad button codes, which is why the button test has two ranges.
RollbackKeyClass Rollback_KeyClass(int32_t key) {
    if (key >= 1 && key <= 5) return KEY_CLASS_MOUSE;
    if (key == 32775 || key == 32776) return KEY_CLASS_TRIGGER;
    if ((key >= 32769 && key <= 32774) || (key >= 32777 && key <= 32784))
        return KEY_CLASS_PAD_BUTTON;
    if (key >= 32785 && key <= 32788) return KEY_CLASS_AXIS;
    if (key == ROLLBACK_KEY_ROOM_X || key == ROLLBACK_KEY_ROOM_Y) return KEY_CLASS_ROOM_POINTER;
    if (key == ROLLBACK_KEY_WINDOW_X || key == ROLLBACK_KEY_WINDOW_Y)
        return KEY_CLASS_WINDOW_POINTER;
    if (key == ROLLBACK_KEY_WHEEL_UP || key == ROLLBACK_KEY_WHEEL_DOWN) return KEY_CLASS_WHEEL;
    return KEY_CLASS_KEYBOARD;
}

int32_t Rollback_KeyWidth(int32_t key) {
    switch (Rollback_KeyClass(key)) {
    case KEY_CLASS_TRIGGER:
        return kTriggerWidth;
    case KEY_CLASS_AXIS:
        return kAxisWidth;
    case KEY_CLASS_ROOM_POINTER:
        // A full 32 bits, so a negative room position survives the cast back to int32_t.
        return 32;
    case KEY_CLASS_WINDOW_POINTER:
        return kWindowWidth;
    default:
        return 1;
    }
}

// The value goes in highest bit first, while positions count up from the lowest bit of each byte.
// Writing 6 (binary 110) with width 3 at position 7 sets bit 7 of byte 0 and bit 0 of byte 1, then
// clears bit 1 of byte 1. Zero bits are written too, so old contents need no clearing; value bits
// above the width are dropped. The caller must make sure the range lies inside the array.
void RollbackBits_Write(uint8_t* bytes, int32_t position, int32_t width, uint32_t value) {
    for (int32_t i = 0; i < width; ++i) {
        const int32_t p = position + i;
        const bool bit = ((value >> (width - 1 - i)) & 1u) != 0;
        const auto mask = uint8_t(1u << (p % 8));
        bytes[p / 8] = bit ? uint8_t(bytes[p / 8] | mask) : uint8_t(bytes[p / 8] & ~mask);
    }
}

// Mirrors RollbackBits_Write: the first position read ends up as the highest bit, so the same
// three positions give 6 again. The width may be at most 32, or the first bits are shifted out.
uint32_t RollbackBits_Read(const uint8_t* bytes, int32_t position, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t p = position + i;
        value = (value << 1) | ((bytes[p / 8] >> (p % 8)) & 1u);
    }
    return value;
}
