// The application surface's bookkeeping.
#include "runner/layer/pass/application_surface.h"

// Holds the shared surface record and resets it to its defaults.
ApplicationSurfaceState g_ApplicationSurface;

void ApplicationSurface_Reset() {
    g_ApplicationSurface = ApplicationSurfaceState{};
}
