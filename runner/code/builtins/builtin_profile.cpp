// The profiler's flag and markers as the built-in calls see them.
#include "runner/code/builtins/builtin_profile.h"

bool g_ProfilerActive = false;
ProfilerMarkers g_ProfilerMarkers{};
