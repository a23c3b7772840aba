// The report of failed GPU calls, in one form for every call site.
#pragma once

#include "platform/gpu/gpu.h"

// Nothing for a success or while the device is lost; otherwise the failure is shown (a lost
// device marks itself lost and asks for the reason).
void GR_D3D_CheckResult(GpuResult result, const char* call, const char* path, int line);

#define GR_CHECK(result, call) GR_D3D_CheckResult((result), (call), __FILE__, __LINE__)
