// The profiler's active flag and the calls it hands the markers.
#include "runner/core/system/profiler_marker.h"

bool g_ProfilerActive = false;
ProfilerMarkerCalls g_ProfilerMarkers;
