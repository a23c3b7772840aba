// Test programs that link the runner have its hooks installed before any test runs, as the
// runner's start-up does: the lower layers' calls up, the room's and the shape's.
#include "runner/run/startup/runner_hooks.h"

namespace {

[[maybe_unused]] const bool g_hooksInstalled = (Runner_InstallHooks(), true);

} // namespace
