// async_load's map index.
#include "runner/data/async/async_load.h"

int32_t g_AsyncLoad = -1;
