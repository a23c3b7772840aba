// The numbers of the Windows message model that the window layer speaks: message numbers,
// virtual-key codes, window styles and the parameter flags, with the word-packing helpers.
#pragma once

#include <cstdint>

// Message numbers.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
// Sent while the window still exists; its timers and queued messages go afterwards.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
// Reaches the window procedure before OsWindow_Create returns, so a handler cannot count on the
// creator having stored the window pointer yet.
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
// Held back until the queue is empty, so messages posted before the request are still handled.
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
inline constexpr uint32_t WM_NCMBUTTONUP = 0x00A8;
inline constexpr uint32_t WM_NCXBUTTONUP = 0x00AC;
// Each key message has a system twin 4 higher, used with Alt: 0x0100 and 0x0104 for down, 0x0101
// and 0x0105 for up, 0x0102 and 0x0106 for characters.
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
// OsTimer_TakeDue puts the timer's id in wParam and 0 in lParam.
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MENUCHAR = 0x0120;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
// For left, right and middle the up message is the down message plus 1, and the next button starts
// 3 higher.
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
// The high word of wParam is a signed distance, so it is read with Os_SignedHiWord.
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// Both side buttons share this pair of messages; the high word of wParam tells them apart by
// XBUTTON1 or XBUTTON2.
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr uint32_t WM_SIZING = 0x0214;
// lParam holds a whole window pointer here, not two packed words, so the word helpers must not be
// used on it.
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
inline constexpr uint32_t WM_POINTERUPDATE = 0x0245;
inline constexpr uint32_t WM_POINTERDOWN = 0x0246;
inline constexpr uint32_t WM_POINTERUP = 0x0247;
inline constexpr uint32_t WM_IME_NOTIFY = 0x0282;
// Numbers from here up are left to programs for messages of their own; the system's stay below.
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

// WM_SIZE kinds (wParam).
inline constexpr uint32_t SIZE_RESTORED = 0;
inline constexpr uint32_t SIZE_MINIMIZED = 1;
inline constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states (low word of wParam).
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;

// WM_SYSCOMMAND commands (wParam).
inline constexpr uint32_t SC_CLOSE = 0xF060;
// Windows uses the low four bits of a system command internally, so a received wParam is masked
// with 0xFFF0 before it is compared with these.
inline constexpr uint32_t SC_KEYMENU = 0xF100;

// WM_SETCURSOR hit-test code (low word of lParam).
inline constexpr uint32_t HTCLIENT = 1;

// WM_MENUCHAR answer: close the menu.
inline constexpr uint32_t MNC_CLOSE = 1;

// WM_DEVICECHANGE event (wParam).
inline constexpr uint32_t DBT_DEVNODES_CHANGED = 0x0007;

// Mouse message key flags (low word of wParam) and the side buttons (high word).
inline constexpr uint32_t MK_LBUTTON = 0x0001;
// These are single bits that combine: left button with Control held is 0x0001 | 0x0008 = 0x0009.
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;
inline constexpr uint32_t MK_XBUTTON1 = 0x0020;
inline constexpr uint32_t MK_XBUTTON2 = 0x0040;
// A plain number for the high word, not a key flag: XBUTTON1 is 1, while the flag for the same
// button is MK_XBUTTON1, 0x0020.
inline constexpr uint32_t XBUTTON1 = 0x0001;
inline constexpr uint32_t XBUTTON2 = 0x0002;
// One notch of the wheel; 1.5 notches toward the user make -180. The type is signed so that such
// products stay negative.
inline constexpr int32_t WHEEL_DELTA = 120;

// Key message lParam: repeat count in bits 0-15, scan code in bits 16-23, and these bits.
inline constexpr uint32_t KEYLPARAM_EXTENDED = 1u << 24; // right-hand Control or Alt, arrow block
inline constexpr uint32_t KEYLPARAM_ALTDOWN = 1u << 29;  // system key messages with Alt held
inline constexpr uint32_t KEYLPARAM_WASDOWN = 1u << 30;  // the key was already down
// The 1u matters, as bit 31 does not fit a signed int. A plain key-up with repeat count 1 and scan
// code 0 carries 0xC0000001: released, was down, count 1.
inline constexpr uint32_t KEYLPARAM_RELEASED = 1u << 31; // key-up messages

// Show commands of a window placement.
inline constexpr uint32_t SW_SHOWNORMAL = 1;
// Not interchangeable with the WM_SIZE kinds: minimized is 2 here and 1 there, maximized 3 here
// and 2 there.
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A test for a caption has to compare the masked
// value with WS_CAPTION, because a nonzero result is also given by a border alone.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000; WS_OVERLAPPED is 0 and adds no bit, so it cannot be tested for with a mask.
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr uint32_t WS_EX_LEFT = 0x00000000;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
inline constexpr int32_t VK_LBUTTON = 0x01;
inline constexpr int32_t VK_RBUTTON = 0x02;
// The mouse codes skip 0x03, so they are not OsMouseButton plus 1: that holds for Left and Right,
// but Middle is 2 there and 0x04 here.
inline constexpr int32_t VK_MBUTTON = 0x04;
inline constexpr int32_t VK_XBUTTON1 = 0x05;
inline constexpr int32_t VK_XBUTTON2 = 0x06;
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_CLEAR = 0x0C;
inline constexpr int32_t VK_RETURN = 0x0D;
// Shift, Control and Alt (VK_MENU) without a side; the codes from VK_LSHIFT to VK_RMENU name the
// side.
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12;
inline constexpr int32_t VK_PAUSE = 0x13;
inline constexpr int32_t VK_CAPITAL = 0x14;
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
// On Windows the keypad gives these navigation codes too when Num Lock is off; KEYLPARAM_EXTENDED
// then tells the separate keys from the keypad ones.
inline constexpr int32_t VK_PRIOR = 0x21;
inline constexpr int32_t VK_NEXT = 0x22;
inline constexpr int32_t VK_END = 0x23;
inline constexpr int32_t VK_HOME = 0x24;
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;
inline constexpr int32_t VK_SELECT = 0x29;
inline constexpr int32_t VK_EXECUTE = 0x2B;
inline constexpr int32_t VK_SNAPSHOT = 0x2C;
inline constexpr int32_t VK_INSERT = 0x2D;
inline constexpr int32_t VK_DELETE = 0x2E;
inline constexpr int32_t VK_HELP = 0x2F;
inline constexpr int32_t VK_LWIN = 0x5B;
inline constexpr int32_t VK_RWIN = 0x5C;
inline constexpr int32_t VK_APPS = 0x5D;
inline constexpr int32_t VK_SLEEP = 0x5F;
// The keypad digits run in order, so digit n is VK_NUMPAD0 + n. From 0x61 on, the codes coincide
// with lower-case ASCII: 'a' is VK_NUMPAD1 and 'p' is VK_F1, so a letter must be made upper case
// before it serves as a key code.
inline constexpr int32_t VK_NUMPAD0 = 0x60;
inline constexpr int32_t VK_NUMPAD1 = 0x61;
inline constexpr int32_t VK_NUMPAD2 = 0x62;
inline constexpr int32_t VK_NUMPAD3 = 0x63;
inline constexpr int32_t VK_NUMPAD4 = 0x64;
inline constexpr int32_t VK_NUMPAD5 = 0x65;
inline constexpr int32_t VK_NUMPAD6 = 0x66;
inline constexpr int32_t VK_NUMPAD7 = 0x67;
inline constexpr int32_t VK_NUMPAD8 = 0x68;
inline constexpr int32_t VK_NUMPAD9 = 0x69;
inline constexpr int32_t VK_MULTIPLY = 0x6A;
inline constexpr int32_t VK_ADD = 0x6B;
inline constexpr int32_t VK_SEPARATOR = 0x6C;
inline constexpr int32_t VK_SUBTRACT = 0x6D;
inline constexpr int32_t VK_DECIMAL = 0x6E;
inline constexpr int32_t VK_DIVIDE = 0x6F;
inline constexpr int32_t VK_F1 = 0x70; // VK_F1 + n - 1 is Fn, up to F24
// By the rule above, 0x70 + 4 - 1 = 0x73.
inline constexpr int32_t VK_F4 = 0x73;
inline constexpr int32_t VK_F10 = 0x79;
inline constexpr int32_t VK_F24 = 0x87;
inline constexpr int32_t VK_NUMLOCK = 0x90;
inline constexpr int32_t VK_SCROLL = 0x91;
// In these three pairs the right-hand code is the left-hand one plus 1.
inline constexpr int32_t VK_LSHIFT = 0xA0;
inline constexpr int32_t VK_RSHIFT = 0xA1;
inline constexpr int32_t VK_LCONTROL = 0xA2;
inline constexpr int32_t VK_RCONTROL = 0xA3;
inline constexpr int32_t VK_LMENU = 0xA4;
inline constexpr int32_t VK_RMENU = 0xA5;
inline constexpr int32_t VK_BROWSER_BACK = 0xA6;
inline constexpr int32_t VK_BROWSER_FORWARD = 0xA7;
inline constexpr int32_t VK_BROWSER_REFRESH = 0xA8;
inline constexpr int32_t VK_BROWSER_STOP = 0xA9;
inline constexpr int32_t VK_BROWSER_SEARCH = 0xAA;
inline constexpr int32_t VK_BROWSER_FAVORITES = 0xAB;
inline constexpr int32_t VK_BROWSER_HOME = 0xAC;
inline constexpr int32_t VK_VOLUME_MUTE = 0xAD;
inline constexpr int32_t VK_VOLUME_DOWN = 0xAE;
inline constexpr int32_t VK_VOLUME_UP = 0xAF;
inline constexpr int32_t VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr int32_t VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr int32_t VK_MEDIA_STOP = 0xB2;
inline constexpr int32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr int32_t VK_LAUNCH_MAIL = 0xB4;
inline constexpr int32_t VK_LAUNCH_MEDIA_SELECT = 0xB5;
inline constexpr int32_t VK_LAUNCH_APP1 = 0xB6;
inline constexpr int32_t VK_LAUNCH_APP2 = 0xB7;
// The characters noted here are those of the US layout; another layout may put different ones on
// the same code, so text is better taken from WM_CHAR.
inline constexpr int32_t VK_OEM_1 = 0xBA;      // ;:
inline constexpr int32_t VK_OEM_PLUS = 0xBB;   // =+
inline constexpr int32_t VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr int32_t VK_OEM_MINUS = 0xBD;  // -_
inline constexpr int32_t VK_OEM_PERIOD = 0xBE; // .>
inline constexpr int32_t VK_OEM_2 = 0xBF;      // /?
inline constexpr int32_t VK_OEM_3 = 0xC0;      // `~
inline constexpr int32_t VK_OEM_4 = 0xDB;      // [{
inline constexpr int32_t VK_OEM_5 = 0xDC;      // \|
inline constexpr int32_t VK_OEM_6 = 0xDD;      // ]}
inline constexpr int32_t VK_OEM_7 = 0xDE;      // '"
inline constexpr int32_t VK_OEM_102 = 0xE2;    // the extra key of 102-key boards
// Stands in for the real key when an input method has taken the key press.
inline constexpr int32_t VK_PROCESSKEY = 0xE5;
inline constexpr int32_t VK_OEM_COPY = 0xF2;

// Word packing of wParam and lParam.
inline constexpr intptr_t Os_MakeLParam(int32_t low, int32_t high) {
    // Each half is masked before joining, so a negative low word cannot spill into the high one:
    // low -1 and high 2 give 0x0002FFFF. The step through int32_t extends the sign on 64-bit
    // builds as well: low 0 and high -1 give -65536. Only 16 bits of each value survive, so 70000
    // comes back as 4464.
    return static_cast<intptr_t>(static_cast<int32_t>(
        (static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16)));
}
// Gives the word unsigned: a packed -5 reads as 65531, which suits flags and codes but not
// coordinates.
inline constexpr uint32_t Os_LoWord(uint64_t value) {
    return static_cast<uint32_t>(value & 0xFFFFu);
}
inline constexpr uint32_t Os_HiWord(uint64_t value) {
    // The mask after the shift removes the copies of the sign bit that a negative 64-bit lParam
    // has above bit 31.
    return static_cast<uint32_t>((value >> 16) & 0xFFFFu);
}
// The low and high words as signed 16-bit numbers (client coordinates, wheel deltas).
inline constexpr int32_t Os_SignedLoWord(uint64_t value) {
    // Narrowing to int16_t brings the sign back: 0xFFFB becomes -5, as for a captured mouse left
    // of the client area.
    return static_cast<int16_t>(Os_LoWord(value));
}
inline constexpr int32_t Os_SignedHiWord(uint64_t value) {
    // A high word of 0xFF88 gives -120, one notch toward the user.
    return static_cast<int16_t>(Os_HiWord(value));
}
