// The mouse built-ins of the interaction group and the per-device mouse checks.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/input/interaction_functions.h"
#include "runner/input/interaction_rows.h"
#include "runner/input/io_state.h"
#include "runner/run/window/message_pump.h"

namespace {

// Gives scripts their mouse functions. The plain checks and the per-device checks both go through
// the IO_CheckMouseButton family, which applies CheckRule to a flag reader for held, pressed or
// released; the plain ones fix the device at 0. Clearing pumps the waiting messages first and then
// clears buttons of device 0. MouseBuiltins_AddRows registers the table that ties script names to
// the functions.
constexpr int32_t kNoButton = 0;
// Any button is -1 here, unlike the any-key code of the keyboard, because 1 is already a real
// button.
constexpr int32_t kAnyButton = -1;

// Stored for device_mouse_dbclick_enable; nothing reads it.
bool g_doubleClickEnabled = true;

// Real buttons count from 1. The codes 0 and -1 scan them all on the given device, up to the first
// set flag: -1 is true if one was found, 0 if none was. With only button 2 held, -1 gives true, 0
// gives false and 2 gives true.
bool CheckRule(int32_t button, int32_t device, bool (*flag)(int32_t, int32_t)) {
    if (button == kNoButton || button == kAnyButton) {
        bool any = false;
        for (int32_t b = 1; b <= IO_MOUSE_BUTTON_COUNT && !any; ++b)
            any = flag(b, device);
        return button == kAnyButton ? any : !any;
    }
    return flag(button, device);
}

void mouse_check_button(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Device 0 is fixed here, so this equals device_mouse_check_button with 0 as its first
    // argument.
    Result_SetReal(result, IO_CheckMouseButton(Arg_GetInt32(args, 0), 0));
}

void mouse_check_button_pressed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                RValue* args) {
    Result_SetReal(result, IO_CheckMouseButtonPressed(Arg_GetInt32(args, 0), 0));
}

void mouse_check_button_released(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                 RValue* args) {
    Result_SetReal(result, IO_CheckMouseButtonReleased(Arg_GetInt32(args, 0), 0));
}

void device_mouse_check_button(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                               RValue* args) {
    // Scripts pass the device first and the button second, the reverse of the order
    // IO_CheckMouseButton takes. The pressed and released versions below swap them in the same
    // way.
    const int32_t device = Arg_GetInt32(args, 0);
    Result_SetReal(result, IO_CheckMouseButton(Arg_GetInt32(args, 1), device));
}

void device_mouse_check_button_pressed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                       RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    Result_SetReal(result, IO_CheckMouseButtonPressed(Arg_GetInt32(args, 1), device));
}

void device_mouse_check_button_released(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                        RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    Result_SetReal(result, IO_CheckMouseButtonReleased(Arg_GetInt32(args, 1), device));
}

void mouse_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t button = Arg_GetInt32(args, 0);
    // Button messages still waiting are handled before the clear, so that they cannot set the
    // button again after it.
    Runner_PumpMessages();
    // Only -1 is expanded to all buttons. Code 0 has no special meaning here, unlike in the
    // checks, and is passed on as it is.
    if (button == kAnyButton) {
        for (int32_t b = 1; b <= IO_MOUSE_BUTTON_COUNT; ++b)
            IO_ClearMouseButton(b, 0);
    } else {
        IO_ClearMouseButton(button, 0);
    }
}

void mouse_wheel_up(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The wheel is read from device 0, and the answer is a yes or no, not a distance.
    Result_SetReal(result, IO_MouseWheelUp(0));
}

void mouse_wheel_down(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, IO_MouseWheelDown(0));
}

void device_mouse_dbclick_enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    // This row is registered without Builtin_Fixed and with a count of 0, so the function must
    // check argc itself before it touches args[0]. A call without arguments keeps the stored
    // value.
    if (argc > 0) g_doubleClickEnabled = Arg_GetBool(args, 0);
}

void browser_input_capture(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

void load_info(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Writes a console line and still returns 0, so a script that uses the result gets a number.
    RunnerConsole->Output("load_info(str) not supported\n");
    Result_SetReal(result, 0);
}

// For the wrapped rows, the count given to Builtin_Fixed must match the last number and cover each
// argument the function reads: 1 for a button alone, 2 for a device and a button.
const BuiltinFunction kRows[] = {
    {"mouse_check_button", Builtin_Fixed<1, mouse_check_button>, 1},
    {"mouse_check_button_pressed", Builtin_Fixed<1, mouse_check_button_pressed>, 1},
    {"mouse_check_button_released", Builtin_Fixed<1, mouse_check_button_released>, 1},
    {"mouse_clear", Builtin_Fixed<1, mouse_clear>, 1},
    {"mouse_wheel_up", mouse_wheel_up, 0},
    {"mouse_wheel_down", mouse_wheel_down, 0},
    {"device_mouse_dbclick_enable", device_mouse_dbclick_enable, 0},
    {"browser_input_capture", browser_input_capture, 1},
    {"load_info", load_info, 1},
    {"device_mouse_check_button", Builtin_Fixed<2, device_mouse_check_button>, 2},
    {"device_mouse_check_button_pressed", Builtin_Fixed<2, device_mouse_check_button_pressed>, 2},
    {"device_mouse_check_button_released", Builtin_Fixed<2, device_mouse_check_button_released>, 2},
};

} // namespace

// This and the two functions below are the shared entry for the built-ins and for C++ callers;
// they differ only in the flag reader, so the codes 0 and -1 work alike in all three.
bool IO_CheckMouseButton(int32_t button, int32_t device) {
    return CheckRule(button, device, IO_MouseButtonDown);
}

bool IO_CheckMouseButtonPressed(int32_t button, int32_t device) {
    return CheckRule(button, device, IO_MouseButtonPressed);
}

bool IO_CheckMouseButtonReleased(int32_t button, int32_t device) {
    return CheckRule(button, device, IO_MouseButtonReleased);
}

void MouseBuiltins_AddRows() {
    Function_AddRows(kRows);
}
