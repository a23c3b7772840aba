// The keyboard built-ins: checks of the frame-level keys, the live keyboard, key injection into
// the runner's own message queue, the key map and the on-screen keyboard, whose showing and
// hiding start and stop the window's text input.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/input/interaction_functions.h"
#include "runner/input/interaction_rows.h"
#include "runner/input/io_state.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"

#include <cstdint>

namespace {

// Gives scripts their keyboard functions. The frame checks run through CheckRule with a different
// flag reader for each, while keyboard_check_direct asks the system for the live state. Injected
// keys are posted by PostKey to the main window and take effect only when its messages are
// handled, which is why the clearing functions pump the queue before they clear. Showing and
// hiding the on-screen keyboard share three flags that remember the status and the earlier text
// input state. KeyboardBuiltins_AddRows registers the table that ties script names to the
// functions.
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;

// Starts true, so keyboard_virtual_status reports true before the first show or hide.
bool g_virtualKeyboardShown = true;
// The window's text input as the first keyboard_virtual_hide found it, which a show starts again:
// on this platform the text input stands for the window's input-method context.
bool g_textInputHidden = false;
// Stays false until a hide has sampled the text input, so a show without an earlier hide starts
// nothing.
bool g_textInputSaved = false;

// Codes 0 and 1 are questions about the whole keyboard, not keys of their own. Both scan the key
// table up to the first set flag: 1 is true if one was found, 0 if none was. With IO_KeyPressed,
// for example, code 0 is true in a frame in which no key went down. Other codes go straight to the
// flag reader.
bool CheckRule(int32_t key, bool (*flag)(int32_t)) {
    if (key == kNoKey || key == kAnyKey) {
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k)
            any = flag(k);
        return key == kAnyKey ? any : !any;
    }
    return flag(key);
}

// Keys reach the runner through its own queue, never the system's.
void PostKey(int32_t key, bool down) {
    if (!g_MainWindow) return;
    // A release message must say that the key was down before and is now going up; a press carries
    // neither bit.
    const uint32_t up = down ? 0u : (KEYLPARAM_WASDOWN | KEYLPARAM_RELEASED);
    // Only the low byte of the code is posted, so 321 arrives as 65. The 1 in the last argument is
    // the repeat count.
    OsMessage_Post(g_MainWindow, down ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(key & 0xFF),
                   static_cast<intptr_t>(1u | up));
}

void keyboard_check(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, CheckRule(Arg_GetInt32(args, 0), IO_KeyDown));
}

void keyboard_check_pressed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, CheckRule(Arg_GetInt32(args, 0), IO_KeyPressed));
}

void keyboard_check_released(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, CheckRule(Arg_GetInt32(args, 0), IO_KeyReleased));
}

void keyboard_check_direct(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t key = Arg_GetInt32(args, 0);
    bool down = false;
    // Only the any-key code is special here; code 0 is asked of the system like a normal key. The
    // scan starts at 8 because the virtual-key codes below it include the mouse buttons, which
    // must not count as keys.
    if (key == kAnyKey) {
        for (int32_t k = 8; k <= 254 && !down; ++k)
            down = OsKey_IsDown(k);
    } else {
        down = OsKey_IsDown(key);
    }
    Result_SetReal(result, down);
}

void keyboard_key_press(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PostKey(Arg_GetInt32(args, 0), true);
}

void keyboard_key_release(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PostKey(Arg_GetInt32(args, 0), false);
}

void keyboard_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t key = Arg_GetInt32(args, 0);
    // Key messages still waiting are handled first; otherwise a press already in the queue could
    // set the key again right after the clear.
    Runner_PumpMessages();
    IO_ClearKey(key);
}

void keyboard_get_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, IO_MapKey(Arg_GetInt32(args, 0)));
}

void keyboard_set_map(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IO_SetKeyMap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void keyboard_unset_map(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Unmapped means that each key maps to itself.
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
        IO_SetKeyMap(k, k);
}

// Num Lock counts as on while it is toggled on and not held down.
bool NumLockOn() {
    return OsKey_IsToggled(VK_NUMLOCK) && !OsKey_IsDown(VK_NUMLOCK);
}

void keyboard_get_numlock(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, NumLockOn());
}

// A press and release of Num Lock: its toggle flips and the two key messages reach the
// runner's queue.
void keyboard_set_numlock(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Nothing is flipped or posted when the state already matches, so repeated calls with the same
    // value send no extra key messages.
    if (NumLockOn() == Arg_GetBool(args, 0)) return;
    // Inverts the raw toggle rather than storing the argument, as a real key press would. The
    // messages that follow must be posted as down, then up.
    OsKey_SetToggled(VK_NUMLOCK, !OsKey_IsToggled(VK_NUMLOCK));
    PostKey(VK_NUMLOCK, true);
    PostKey(VK_NUMLOCK, false);
}

void keyboard_virtual_show(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Restarts text input only if it was active at the first hide; the status becomes shown in
    // either case.
    if (g_textInputSaved) OsTextInput_Start();
    g_virtualKeyboardShown = true;
}

void keyboard_virtual_hide(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Only the first hide samples the text input. A second hide in a row would find it already
    // stopped and would overwrite the saved state with false.
    if (!g_textInputHidden) {
        g_textInputHidden = true;
        g_textInputSaved = OsTextInput_IsActive();
    }
    OsTextInput_Stop();
    g_virtualKeyboardShown = false;
}

void keyboard_virtual_status(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetBool(result, g_virtualKeyboardShown);
}

void keyboard_virtual_height(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

void io_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Pumped before the clear for the same reason as in keyboard_clear: queued input must not
    // survive it.
    Runner_PumpMessages();
    IO_Clear();
}

// The count given to Builtin_Fixed and the last number of the row must agree, and must cover the
// highest argument index the function reads.
const BuiltinFunction kRows[] = {
    {"keyboard_check", Builtin_Fixed<1, keyboard_check>, 1},
    {"keyboard_check_pressed", Builtin_Fixed<1, keyboard_check_pressed>, 1},
    {"keyboard_check_released", Builtin_Fixed<1, keyboard_check_released>, 1},
    {"keyboard_check_direct", Builtin_Fixed<1, keyboard_check_direct>, 1},
    {"keyboard_key_press", Builtin_Fixed<1, keyboard_key_press>, 1},
    {"keyboard_key_release", Builtin_Fixed<1, keyboard_key_release>, 1},
    {"keyboard_clear", Builtin_Fixed<1, keyboard_clear>, 1},
    {"keyboard_get_map", Builtin_Fixed<1, keyboard_get_map>, 1},
    {"keyboard_set_map", Builtin_Fixed<2, keyboard_set_map>, 2},
    {"keyboard_unset_map", keyboard_unset_map, 0},
    {"keyboard_get_numlock", keyboard_get_numlock, 0},
    {"keyboard_set_numlock", Builtin_Fixed<1, keyboard_set_numlock>, 1},
    {"keyboard_virtual_show", keyboard_virtual_show, 4},
    {"keyboard_virtual_hide", keyboard_virtual_hide, 0},
    {"keyboard_virtual_status", keyboard_virtual_status, 0},
    {"keyboard_virtual_height", keyboard_virtual_height, 0},
    {"io_clear", io_clear, 0},
};

} // namespace

// Gives C++ callers the same answer as keyboard_check, including the special codes 0 and 1.
bool IO_KeyCheck(int32_t key) {
    return CheckRule(key, IO_KeyDown);
}

void KeyboardBuiltins_AddRows() {
    Function_AddRows(kRows);
}
