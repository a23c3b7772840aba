// The keyboard table: the virtual-key code, scan code and extended flag of each physical key.
#pragma once

#include <cstdint>

struct OsKeyInfo {
    int32_t virtualKey = 0; // 0: a key the layer does not report
    uint8_t scanCode = 0;   // the key's scan code (code set 1) in key message lParam bits 16-23
    bool extended = false;  // lParam bit 24
};

// The key for a USB HID usage (keyboard page); keys of the layout's letters are decided by
// the character the layout gives them.
OsKeyInfo OsKey_FromUsage(uint16_t usage);
// The keypad keys with Num Lock off: their navigation keys; other keys unchanged.
int32_t OsKey_KeypadWithoutNumLock(int32_t virtualKey);
