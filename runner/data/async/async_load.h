// The index behind the built-in variable async_load: the ds_map of the asynchronous event being
// delivered.
#pragma once

#include <cstdint>

// -1 outside an asynchronous event.
extern int32_t g_AsyncLoad;
