// Switching the built-ins that have release variants.
#include "runner/run/startup/release_mode.h"

#include "runner/gfx/vertex/vertex_builtins.h"

void Runner_SetReleaseMode(bool checks) {
    VertexWrite_RegisterFunctions(checks);
}
