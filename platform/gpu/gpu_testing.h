// Hooks for tests of the GPU layer and of the graphics code above it. Platform-internal:
// never included by runner code.
#pragma once

#include "platform/gpu/gpu.h"

// Makes the device lost: Present answers GPU_ERROR_DEVICE_RESET when the reason is that,
// GPU_ERROR_DEVICE_REMOVED otherwise; creations and maps answer GPU_ERROR_DEVICE_REMOVED,
// and GetDeviceRemovedReason the reason. Only for devices of the OpenGL backend.
void GpuTest_LoseDevice(CGpuDevice* device, GpuResult reason = GPU_ERROR_DEVICE_REMOVED);

// The monotonic clock (microseconds) and the sleep that CGpuOutput::WaitForVBlank use; null
// restores the steady clock and a real sleep.
void GpuTest_SetClock(int64_t (*nowMicros)(), void (*sleepMicros)(int64_t));
