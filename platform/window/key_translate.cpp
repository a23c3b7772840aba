// Key and text events to WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR and
// WM_SYSCHAR, with the lParam bits of key messages.
#include "platform/window/key_table.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

namespace {

uint16_t g_modifiers = 0;

// The characters that keys give without a text event: control characters.
uint32_t ControlCharacter(int32_t virtualKey, bool control) {
    if (control) return virtualKey >= 'A' && virtualKey <= 'Z' ? virtualKey - 'A' + 1 : 0;
    switch (virtualKey) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// Decodes one UTF-8 sequence at text; returns its length, 0 at the end, and skips a byte that
// does not start a valid sequence (codePoint 0).
int DecodeUtf8(const unsigned char* text, uint32_t& codePoint) {
    const unsigned char lead = text[0];
    if (lead == 0) return 0;
    int length;
    uint32_t value;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        codePoint = 0;
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            codePoint = 0;
            return i;
        }
        value = (value << 6) | (text[i] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        value >= kSmallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    codePoint = valid ? value : 0;
    return length;
}

} // namespace

uint16_t OsTranslate_Modifiers() {
    return g_modifiers;
}

void OsTranslate_ResetKeys() {
    g_modifiers = 0;
}

void OsTranslate_Key(CWindow* window, const OsEvent& event) {
    g_modifiers = event.modifiers;
    const OsKeyInfo key = OsKey_FromUsage(event.scancode);
    if (key.virtualKey == 0) return;
    int32_t virtualKey = key.virtualKey;
    if (event.keySym >= 'a' && event.keySym <= 'z')
        virtualKey = static_cast<int32_t>(event.keySym - 'a' + 'A');
    if (!(event.modifiers & OSMOD_NUMLOCK)) virtualKey = OsKey_KeypadWithoutNumLock(virtualKey);

    const bool control = (event.modifiers & OSMOD_CTRL) != 0;
    const bool altHeld =
        (event.modifiers & (OSMOD_LALT | OSMOD_RALT)) != 0 || (virtualKey == VK_MENU && event.down);
    // Alt (alone or with a key) and F10 make system keys; with Control they are plain keys.
    const bool system = !control && (altHeld || virtualKey == VK_MENU || virtualKey == VK_F10);

    uint32_t bits = 1u | (static_cast<uint32_t>(key.scanCode) << 16);
    if (key.extended) bits |= KEYLPARAM_EXTENDED;
    if (system && altHeld) bits |= KEYLPARAM_ALTDOWN;
    if (!event.down)
        bits |= KEYLPARAM_WASDOWN | KEYLPARAM_RELEASED;
    else if (event.repeat)
        bits |= KEYLPARAM_WASDOWN;
    const auto lParam = static_cast<intptr_t>(static_cast<int32_t>(bits));

    const uint32_t message =
        event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    OsQueue_Post(window, message, static_cast<uintptr_t>(virtualKey), lParam);
    if (!event.down) return;

    if (system) {
        if (virtualKey == VK_RETURN) OsQueue_Post(window, WM_SYSCHAR, 13, lParam);
        return;
    }
    const bool alt = (event.modifiers & (OSMOD_LALT | OSMOD_RALT)) != 0;
    if (const uint32_t character = ControlCharacter(virtualKey, control && !alt))
        OsQueue_Post(window, WM_CHAR, character, lParam);
}

void OsTranslate_Text(CWindow* window, const OsEvent& event) {
    // Left Alt with a key is a system key: its character is not text.
    if ((g_modifiers & OSMOD_LALT) && !(g_modifiers & OSMOD_CTRL)) return;
    const auto* text = reinterpret_cast<const unsigned char*>(event.text);
    size_t at = 0;
    while (at < sizeof(event.text)) {
        uint32_t codePoint = 0;
        const int length = DecodeUtf8(text + at, codePoint);
        if (length == 0) break;
        at += static_cast<size_t>(length);
        if (codePoint != 0) OsQueue_Post(window, WM_CHAR, codePoint, 1);
    }
}
