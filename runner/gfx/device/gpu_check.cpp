// The report of failed GPU calls.
#include "runner/gfx/device/gpu_check.h"

#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/run/window/show_message.h"

#include <cstdio>
#include <cstring>

// Turns a failed result into one text, with the call and the file name cut after its last slash or
// backslash, and shows it; success, or a failure once the device is marked lost, returns at once.
void GR_D3D_CheckResult(GpuResult result, const char* call, const char* path, int line) {
    DisplayDevice& d = g_DisplayDevice;
    if (!Gpu_Failed(result) || d.deviceLost) return;
    const char* file = path ? path : "";
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    if (const char* backslash = std::strrchr(file, '\\')) file = backslash + 1;
    char text[1024];
    int length = std::snprintf(
        text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
        uint32_t(result), call ? call : "", line, file);
    if (result == GPU_ERROR_DEVICE_REMOVED) {
        d.deviceLost = true;
        const GpuResult reason = d.device ? d.device->GetDeviceRemovedReason() : result;
        // snprintf returns the length it wanted, not what it wrote, so the reason is appended only
        // when the first text fitted.
        if (length > 0 && size_t(length) < sizeof text)
            std::snprintf(text + length, sizeof text - size_t(length),
                          "\nDevice lost - reason: 0x%x\n", uint32_t(reason));
        // A reason that only repeats the removal goes to the console; other reasons go on to
        // ShowMessage.
        if (reason == GPU_ERROR_DEVICE_REMOVED) {
            RunnerConsole->Output("%s", text);
            return;
        }
    }
    ShowMessage(text);
}
