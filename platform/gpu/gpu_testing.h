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

// Render targets and depth buffers made from now on keep 1/divisor of their width and height in
// GL (at least one texel), for runs whose picture nothing looks at: drawing then costs a
// fraction of the fill. Above the layer every size stays as asked: viewports, scissors, copies,
// uploads and read-backs are scaled, a read-back repeating each kept texel over the pixels it
// stands for, and a swap chain draws into a texture that Present copies as it is into the
// window's top-left corner. 1 (the default) keeps every size.
void GpuTest_SetTargetScale(uint32_t divisor);
