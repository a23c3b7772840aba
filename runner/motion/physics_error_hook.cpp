// Whether the physics error hook is installed.
#include "runner/motion/physics_error_hook.h"

namespace {

bool g_installed = false;

} // namespace

void Physics_SetErrorHook() {
    g_installed = true;
}

bool Physics_ErrorHookInstalled() {
    return g_installed;
}
