// The display, window and device-mouse queries: the screen's DPI, focus, the window and device
// handles, and where each pointing device points in room, window and GUI coordinates.
#include "runner/layer/pass/display_query_builtins.h"

#include <cmath>

#include "platform/window/window.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/gfx/device/display_device.h"
#include "runner/input/gui_transform.h"
#include "runner/input/io_state.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/run/window/main_window.h"

namespace {

// Answers script queries about the screen, the window and the pointing devices, and adds them to
// the function table in two groups. Each built-in writes its answer into the result value, as a
// real or, for native handles, as a raw pointer. The device queries take the device index from
// argument 0. The GUI pair also runs the window position through g_GuiWindowToGui, so their
// answers follow the GUI transform that was set up last.
void SetPointer(RValue* result, void* pointer) {
    // The old value is freed first, because the writes below overwrite the fields that refer to
    // it.
    RValue_Free(result);
    result->ptr = pointer;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// Indices run from 0 to IO_DEVICE_COUNT - 1.
bool ValidDevice(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT;
}

void F_display_get_dpi_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, Display_GetDpiX());
}

void F_display_get_dpi_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, Display_GetDpiY());
}

void F_window_has_focus(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, Window_HasFocus() ? 1 : 0);
}

void F_window_handle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Without a main window the script gets a null pointer.
    SetPointer(r, g_MainWindow ? OsWindow_GetNativeHandle(g_MainWindow) : nullptr);
}

void F_window_device(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetPointer(r, g_DisplayDevice.device);
}

void F_device_mouse_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // Truncation goes toward zero, so -3.7 becomes -3, where the GUI queries below floor it to -4.
    Result_SetReal(r, std::trunc(Input_GetDeviceMouseRoomX(Arg_GetInt32(a, 0))));
}

void F_device_mouse_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, std::trunc(Input_GetDeviceMouseRoomY(Arg_GetInt32(a, 0))));
}

void F_device_mouse_raw_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, Input_GetDeviceMouseX(Arg_GetInt32(a, 0)));
}

void F_device_mouse_raw_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, Input_GetDeviceMouseY(Arg_GetInt32(a, 0)));
}

// One GUI coordinate of a device's window position: the sum in single precision, floored.
template <int32_t Column> void DeviceToGui(RValue* r, RValue* a) {
    const int32_t device = Arg_GetInt32(a, 0);
    // A bad index returns early and leaves the result as the caller passed it in.
    if (!ValidDevice(device)) return;
    const float x = float(Input_GetDeviceMouseX(device));
    const float y = float(Input_GetDeviceMouseY(device));
    const Matrix& m = g_GuiWindowToGui;
    // A point is a row vector here and row 3 holds the offset, so Column 0 yields x and Column 1
    // yields y. With a GUI scale of 2 and no offset the inverse factor is 0.5, and window x 101
    // gives 50.5, floored to 50.
    const float sum = x * m.m[0][Column] + y * m.m[1][Column] + m.m[3][Column];
    Result_SetReal(r, std::floor(double(sum)));
}

void F_device_mouse_x_to_gui(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    DeviceToGui<0>(r, a);
}

void F_device_mouse_y_to_gui(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    DeviceToGui<1>(r, a);
}

// Built-ins that read argument 0 are wrapped in Builtin_Fixed<1>; those that ignore their
// arguments are listed directly.
const BuiltinFunction kRows[] = {
    {"display_get_dpi_x", F_display_get_dpi_x, 0},
    {"display_get_dpi_y", F_display_get_dpi_y, 0},
    {"window_has_focus", F_window_has_focus, 0},
    {"device_mouse_x", Builtin_Fixed<1, F_device_mouse_x>, 1},
    {"device_mouse_y", Builtin_Fixed<1, F_device_mouse_y>, 1},
    {"device_mouse_raw_x", Builtin_Fixed<1, F_device_mouse_raw_x>, 1},
    {"device_mouse_raw_y", Builtin_Fixed<1, F_device_mouse_raw_y>, 1},
    {"device_mouse_x_to_gui", Builtin_Fixed<1, F_device_mouse_x_to_gui>, 1},
    {"device_mouse_y_to_gui", Builtin_Fixed<1, F_device_mouse_y_to_gui>, 1},
};

const BuiltinFunction kWindowHandleRows[] = {
    {"window_handle", F_window_handle, 0},
    {"window_device", F_window_device, 0},
};

} // namespace

float Display_GetDpiX() {
    // Both start at 96, which stays the answer if Display_GetDpi leaves them alone.
    int32_t x = 96, y = 96;
    Display_GetDpi(x, y);
    return float(x);
}

float Display_GetDpiY() {
    int32_t x = 96, y = 96;
    Display_GetDpi(x, y);
    return float(y);
}

bool Window_HasFocus() {
    return g_MainWindow && OsWindow_HasFocus(g_MainWindow);
}

void DisplayQueryBuiltins_AddRows() {
    Function_AddRows(kRows);
}

void WindowHandleBuiltins_AddRows() {
    Function_AddRows(kWindowHandleRows);
}
