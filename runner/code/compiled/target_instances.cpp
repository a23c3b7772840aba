// The target walks handed in by the runner at start-up.
#include "runner/code/compiled/target_instances.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Keeps the runner's instance walks as function pointers, so target lookups here go through
// whatever was set at start-up.
TargetInstanceCalls g_calls;

} // namespace

void Target_SetInstanceCalls(const TargetInstanceCalls& calls) {
    g_calls = calls;
}

const TargetInstanceCalls& Target_InstanceCalls() {
    // The three pointers start null; a set lacking one of them counts as unset.
    if (!g_calls.each || !g_calls.first || !g_calls.roomFirstActive) {
        std::fprintf(stderr, "no target instance calls are set\n");
        std::abort();
    }
    return g_calls;
}

VVObjectBase* Instance_FirstOfTarget(VVObjectBase* self, VVObjectBase* other, int32_t target) {
    return Target_InstanceCalls().first(target, self, other);
}
