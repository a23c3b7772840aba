// The ds_map behind the built-in variable event_data: set while sequence and animation events
// run, -1 otherwise.
#pragma once

#include <cstdint>

extern int32_t g_EventDataMap;
