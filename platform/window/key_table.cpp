// The keyboard table, from USB HID usages (the keyboard page) to virtual keys and scan codes
// of a US layout; the event translation overrides letters by the active layout.
#include "platform/window/key_table.h"

#include "platform/window/window_codes.h"

#include <array>
#include <cstddef>

namespace {

// Answers two questions about a key: which virtual key, scan code and extended flag belong to a
// usage number, and what a keypad key means with Num Lock off. The rows form a sparse list that is
// spread at compile time into an array indexed by usage, so a lookup is one bounds check and one
// read. Key translation looks the usage up first, then passes the virtual key through the keypad
// function when the event lacks the Num Lock flag. The scan code and extended flag stay those of
// the physical key either way.
struct KeyRow {
    uint16_t usage;
    // Not unique across rows: usages 40 and 88 both give VK_RETURN, and only the extended flag
    // tells the two Enter keys apart.
    int32_t virtualKey;
    uint8_t scanCode;
    // Separates keys that share a scan code: 0x45 is Pause without the flag and Num Lock with it.
    bool extended;
};

// Row order does not matter to lookups, but if a usage were listed twice the later row would win.
// Gaps such as 118 are allowed and read as virtual key 0. A scan code of 0 does not hide a key,
// since translation drops only a zero virtual key.
constexpr KeyRow kKeys[] = {
    {4, 'A', 0x1E, false},
    {5, 'B', 0x30, false},
    {6, 'C', 0x2E, false},
    {7, 'D', 0x20, false},
    {8, 'E', 0x12, false},
    {9, 'F', 0x21, false},
    {10, 'G', 0x22, false},
    {11, 'H', 0x23, false},
    {12, 'I', 0x17, false},
    {13, 'J', 0x24, false},
    {14, 'K', 0x25, false},
    {15, 'L', 0x26, false},
    {16, 'M', 0x32, false},
    {17, 'N', 0x31, false},
    {18, 'O', 0x18, false},
    {19, 'P', 0x19, false},
    {20, 'Q', 0x10, false},
    {21, 'R', 0x13, false},
    {22, 'S', 0x1F, false},
    {23, 'T', 0x14, false},
    {24, 'U', 0x16, false},
    {25, 'V', 0x2F, false},
    {26, 'W', 0x11, false},
    {27, 'X', 0x2D, false},
    {28, 'Y', 0x15, false},
    {29, 'Z', 0x2C, false},
    {30, '1', 0x02, false},
    {31, '2', 0x03, false},
    {32, '3', 0x04, false},
    {33, '4', 0x05, false},
    {34, '5', 0x06, false},
    {35, '6', 0x07, false},
    {36, '7', 0x08, false},
    {37, '8', 0x09, false},
    {38, '9', 0x0A, false},
    {39, '0', 0x0B, false},
    {40, VK_RETURN, 0x1C, false},
    {41, VK_ESCAPE, 0x01, false},
    {42, VK_BACK, 0x0E, false},
    {43, VK_TAB, 0x0F, false},
    {44, VK_SPACE, 0x39, false},
    {45, VK_OEM_MINUS, 0x0C, false},
    {46, VK_OEM_PLUS, 0x0D, false},
    {47, VK_OEM_4, 0x1A, false},
    {48, VK_OEM_6, 0x1B, false},
    {49, VK_OEM_5, 0x2B, false},
    {50, VK_OEM_5, 0x2B, false}, // the key beside Enter on 102-key boards
    {51, VK_OEM_1, 0x27, false},
    {52, VK_OEM_7, 0x28, false},
    {53, VK_OEM_3, 0x29, false},
    {54, VK_OEM_COMMA, 0x33, false},
    {55, VK_OEM_PERIOD, 0x34, false},
    {56, VK_OEM_2, 0x35, false},
    {57, VK_CAPITAL, 0x3A, false},
    {58, VK_F1 + 0, 0x3B, false},
    {59, VK_F1 + 1, 0x3C, false},
    {60, VK_F1 + 2, 0x3D, false},
    {61, VK_F1 + 3, 0x3E, false},
    {62, VK_F1 + 4, 0x3F, false},
    {63, VK_F1 + 5, 0x40, false},
    {64, VK_F1 + 6, 0x41, false},
    {65, VK_F1 + 7, 0x42, false},
    {66, VK_F1 + 8, 0x43, false},
    {67, VK_F1 + 9, 0x44, false},
    {68, VK_F1 + 10, 0x57, false},
    {69, VK_F1 + 11, 0x58, false},
    {70, VK_SNAPSHOT, 0x37, true},
    {71, VK_SCROLL, 0x46, false},
    {72, VK_PAUSE, 0x45, false},
    {73, VK_INSERT, 0x52, true},
    {74, VK_HOME, 0x47, true},
    {75, VK_PRIOR, 0x49, true},
    {76, VK_DELETE, 0x53, true},
    {77, VK_END, 0x4F, true},
    {78, VK_NEXT, 0x51, true},
    {79, VK_RIGHT, 0x4D, true},
    {80, VK_LEFT, 0x4B, true},
    {81, VK_DOWN, 0x50, true},
    {82, VK_UP, 0x48, true},
    {83, VK_NUMLOCK, 0x45, true},
    {84, VK_DIVIDE, 0x35, true},
    {85, VK_MULTIPLY, 0x37, false},
    {86, VK_SUBTRACT, 0x4A, false},
    {87, VK_ADD, 0x4E, false},
    {88, VK_RETURN, 0x1C, true},
    {89, VK_NUMPAD1, 0x4F, false},
    {90, VK_NUMPAD2, 0x50, false},
    {91, VK_NUMPAD3, 0x51, false},
    {92, VK_NUMPAD4, 0x4B, false},
    {93, VK_NUMPAD5, 0x4C, false},
    {94, VK_NUMPAD6, 0x4D, false},
    {95, VK_NUMPAD7, 0x47, false},
    {96, VK_NUMPAD8, 0x48, false},
    {97, VK_NUMPAD9, 0x49, false},
    {98, VK_NUMPAD0, 0x52, false},
    {99, VK_DECIMAL, 0x53, false},
    {100, VK_OEM_102, 0x56, false},
    {101, VK_APPS, 0x5D, true},
    {104, VK_F1 + 12, 0x64, false},
    {105, VK_F1 + 13, 0x65, false},
    {106, VK_F1 + 14, 0x66, false},
    {107, VK_F1 + 15, 0x67, false},
    {108, VK_F1 + 16, 0x68, false},
    {109, VK_F1 + 17, 0x69, false},
    {110, VK_F1 + 18, 0x6A, false},
    {111, VK_F1 + 19, 0x6B, false},
    {112, VK_F1 + 20, 0x6C, false},
    {113, VK_F1 + 21, 0x6D, false},
    {114, VK_F1 + 22, 0x6E, false},
    {115, VK_F1 + 23, 0x76, false},
    {116, VK_EXECUTE, 0x00, false},
    {117, VK_HELP, 0x00, false},
    {119, VK_SELECT, 0x00, false},
    {127, VK_VOLUME_MUTE, 0x20, true},
    {128, VK_VOLUME_UP, 0x30, true},
    {129, VK_VOLUME_DOWN, 0x2E, true},
    {156, VK_CLEAR, 0x00, false},
    {224, VK_CONTROL, 0x1D, false},
    {225, VK_SHIFT, 0x2A, false},
    {226, VK_MENU, 0x38, false},
    {227, VK_LWIN, 0x5B, true},
    {228, VK_CONTROL, 0x1D, true},
    {229, VK_SHIFT, 0x36, false},
    {230, VK_MENU, 0x38, true},
    {231, VK_RWIN, 0x5C, true},
    // Media and application keys.
    {258, VK_MEDIA_NEXT_TRACK, 0x19, true},
    {259, VK_MEDIA_PREV_TRACK, 0x10, true},
    {260, VK_MEDIA_STOP, 0x24, true},
    {261, VK_MEDIA_PLAY_PAUSE, 0x22, true},
    {262, VK_VOLUME_MUTE, 0x20, true},
    {263, VK_LAUNCH_MEDIA_SELECT, 0x6D, true},
    {265, VK_LAUNCH_MAIL, 0x6C, true},
    {266, VK_LAUNCH_APP2, 0x21, true},
    {267, VK_LAUNCH_APP1, 0x6B, true},
    {268, VK_BROWSER_SEARCH, 0x65, true},
    {269, VK_BROWSER_HOME, 0x32, true},
    {270, VK_BROWSER_BACK, 0x6A, true},
    {271, VK_BROWSER_FORWARD, 0x69, true},
    {272, VK_BROWSER_STOP, 0x68, true},
    {273, VK_BROWSER_REFRESH, 0x67, true},
    {274, VK_BROWSER_FAVORITES, 0x66, true},
    {282, VK_SLEEP, 0x5F, true},
};

// Must stay above the largest usage in kKeys, which is 282. A row at 512 or more would index past
// the array during constant evaluation and stop the build.
constexpr std::size_t kUsageLimit = 512;

constexpr std::array<OsKeyInfo, kUsageLimit> BuildIndex() {
    // The empty braces give each usage without a row virtual key 0, which OsTranslate_Key takes as
    // a key to drop.
    std::array<OsKeyInfo, kUsageLimit> index{};
    for (const KeyRow& row : kKeys)
        index[row.usage] = {row.virtualKey, row.scanCode, row.extended};
    return index;
}

constexpr std::array<OsKeyInfo, kUsageLimit> kIndex = BuildIndex();

// Keypad keys with Num Lock off, in the order VK_NUMPAD0 to VK_NUMPAD9.
constexpr int32_t kKeypadNavigation[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                           VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};

} // namespace

// A usage of 512 or more gets the same empty result as a gap in the table, so callers test
// virtualKey for 0 and need no range check of their own.
OsKeyInfo OsKey_FromUsage(uint16_t usage) {
    return usage < kUsageLimit ? kIndex[usage] : OsKeyInfo{};
}

// Changes the virtual key alone: keypad 1 becomes VK_END, yet its message keeps scan code 0x4F
// without the extended flag, which the separate End key has.
int32_t OsKey_KeypadWithoutNumLock(int32_t virtualKey) {
    // Relies on VK_NUMPAD0 to VK_NUMPAD9 being consecutive: VK_NUMPAD5 gives index 5 and so
    // VK_CLEAR.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return kKeypadNavigation[virtualKey - VK_NUMPAD0];
    // The decimal key lies outside that run of codes and needs its own case.
    if (virtualKey == VK_DECIMAL) return VK_DELETE;
    return virtualKey;
}
