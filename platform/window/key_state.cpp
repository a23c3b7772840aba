// Which keys are down, as the key messages taken from the queue say; Shift, Control and
// Alt are kept per side and read as down while either side is. Num Lock's toggle is the
// backend's.
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

#include <array>

namespace {

std::array<bool, 256> g_down{};

constexpr uint8_t kRightShiftScanCode = 0x36;

// The side of a combined modifier key, or the key itself.
int32_t SideOf(int32_t virtualKey, intptr_t lParam) {
    const bool extended = (static_cast<uint32_t>(lParam) & KEYLPARAM_EXTENDED) != 0;
    switch (virtualKey) {
    case VK_SHIFT:
        return ((lParam >> 16) & 0xFF) == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return virtualKey;
    }
}

} // namespace

void OsKeyState_Take(const OsMessage& message) {
    bool down;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        down = true;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        down = false;
        break;
    default:
        return;
    }
    const auto virtualKey = static_cast<int32_t>(message.wParam & 0xFF);
    const int32_t side = SideOf(virtualKey, message.lParam);
    g_down[side] = down;
    if (virtualKey == VK_SHIFT) g_down[VK_SHIFT] = g_down[VK_LSHIFT] || g_down[VK_RSHIFT];
    if (virtualKey == VK_CONTROL) g_down[VK_CONTROL] = g_down[VK_LCONTROL] || g_down[VK_RCONTROL];
    if (virtualKey == VK_MENU) g_down[VK_MENU] = g_down[VK_LMENU] || g_down[VK_RMENU];
}

void OsKeyState_Reset() {
    g_down.fill(false);
}

bool OsKey_IsDown(int32_t virtualKey) {
    return virtualKey >= 0 && virtualKey < static_cast<int32_t>(g_down.size()) &&
           g_down[virtualKey];
}

bool OsKey_IsToggled(int32_t virtualKey) {
    OsWindowBackend* backend = OsWindow_GetBackend();
    return virtualKey == VK_NUMLOCK && backend && (backend->LockState() & OSMOD_NUMLOCK) != 0;
}

void OsKey_SetToggled(int32_t virtualKey, bool on) {
    OsWindowBackend* backend = OsWindow_GetBackend();
    if (virtualKey != VK_NUMLOCK || !backend) return;
    const uint16_t state = backend->LockState();
    backend->SetLockState(on ? uint16_t(state | OSMOD_NUMLOCK) : uint16_t(state & ~OSMOD_NUMLOCK));
}
