// The views-dirty flag.
#include "runner/gfx/state/views_dirty.h"

bool g_ViewsDirty = false;

void GR_MarkViewsDirty() {
    g_ViewsDirty = true;
}
