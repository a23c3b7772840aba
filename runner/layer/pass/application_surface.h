// The draw pass's application surface: the off-screen target rooms are drawn into, its flags
// and sizes.
#pragma once

#include <cstdint>

// The surface id while the surface has not been created.
constexpr int32_t APPLICATION_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEAD);

struct ApplicationSurfaceState {
    int32_t surfaceId = APPLICATION_SURFACE_NONE;
    int32_t width = -1;
    int32_t height = -1;
    bool enabled = true; // wanted: application_surface_enable
    bool inUse = true;   // the wanted flag latched at the start of each draw pass
    bool drawEnabled = true;
    int32_t savedWidth = -1;
    int32_t savedHeight = -1;
    bool resizePending = false;
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
    int32_t createdWidth = 0;
    int32_t createdHeight = 0;
};

extern ApplicationSurfaceState g_ApplicationSurface;

// Back to "not created", drawing enabled.
void ApplicationSurface_Reset();
