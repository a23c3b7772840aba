// Default handling of the messages a window procedure passes on: closing by Alt+F4 and
// WM_CLOSE, the keyboard menu command, and the class cursor.
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

intptr_t OsWindow_DefProc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!OsWindow_IsAlive(window)) return 0;
    switch (message) {
    case WM_CLOSE:
        OsWindow_Destroy(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (static_cast<uint32_t>(lParam) & KEYLPARAM_ALTDOWN))
            OsMessage_Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        OsMessage_Send(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<intptr_t>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) OsMessage_Send(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR:
        if (Os_LoWord(static_cast<uint64_t>(lParam)) != HTCLIENT) return 0;
        OsCursor_SetShape(window->cursor);
        return 1;
    default:
        return 0;
    }
}
