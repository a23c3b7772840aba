// Test programs that link the runner have its hooks installed before any test runs, as the
// runner's start-up does.
#include "runner/run/startup/runner_hooks.h"

namespace {

[[maybe_unused]] const bool g_hooksInstalled = (Runner_InstallHooks(), true);

} // namespace
