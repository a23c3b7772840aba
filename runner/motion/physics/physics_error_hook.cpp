// The physics error hook: once installed (-debug, options.ini Debug) the calls that the
// physics engine refuses are reported as script errors.
#include "runner/motion/physics/physics_error_hook.h"

#include "platform/physics/physics_engine.h"
#include "runner/motion/physics/physics_world.h"

namespace {

bool g_installed = false;

} // namespace

void Physics_SetErrorHook() {
    g_installed = true;
    PhysEngine_SetAssertHook(Physics_ReportAssertion);
}

bool Physics_ErrorHookInstalled() {
    return g_installed;
}
