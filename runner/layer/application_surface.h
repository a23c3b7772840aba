// The draw pass's bookkeeping of the application surface.
#pragma once

#include <cstdint>

// The surface id while the surface has not been created.
constexpr int32_t APPLICATION_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEAD);

struct ApplicationSurfaceState {
    int32_t surfaceId = APPLICATION_SURFACE_NONE;
    int32_t width = -1;
    int32_t height = -1;
    bool enabled = true; // the draw pass draws into the surface
};

extern ApplicationSurfaceState g_ApplicationSurface;

// Back to "not created", drawing enabled.
void ApplicationSurface_Reset();
