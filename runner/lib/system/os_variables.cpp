// The read-only platform variables: the system type, device, version and browser, and the
// window's client size as the browser size.
#include "runner/lib/system/os_variables.h"

#include "runner/core/instances/instance_builtins.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/gfx/window/window_display.h"
#include "runner/lib/system/os_system.h"

namespace {

// Each getter writes one real into the output slot and returns true, and InitOSVariables binds the
// getters to their script names. The template makes a separate function for each constant, as the
// table takes plain function pointers. Version and window size are asked for again at every read,
// so a resized window shows up without any update step.
template <int32_t Value> bool GV_Fixed(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Value);
    return true;
}

bool GV_OsVersion(VVObjectBase*, int32_t, RValue* out) {
    // Kernel 6.1 reads as 6 × 65536 + 1 = 393217; a failed query reads as -1.
    InstanceBuiltin_Real(out, OS_GetVersionNumber());
    return true;
}

bool GV_BrowserWidth(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Window_GetClientWidth());
    return true;
}

bool GV_BrowserHeight(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, Window_GetClientHeight());
    return true;
}

} // namespace

void InitOSVariables() {
    Variable_BuiltIn_Add("os_type", GV_Fixed<0>, nullptr);
    Variable_BuiltIn_Add("os_device", GV_Fixed<-1>, nullptr);
    Variable_BuiltIn_Add("os_version", GV_OsVersion, nullptr);
    Variable_BuiltIn_Add("os_browser", GV_Fixed<-1>, nullptr);
    Variable_BuiltIn_Add("browser_width", GV_BrowserWidth, nullptr);
    Variable_BuiltIn_Add("browser_height", GV_BrowserHeight, nullptr);
}
