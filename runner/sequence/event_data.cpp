// event_data's map index.
#include "runner/sequence/event_data.h"

int32_t g_EventDataMap = -1;
