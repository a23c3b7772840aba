// The current event; outside every event the type is -1.
#include "runner/run/events/current_event.h"

int32_t g_EventType = EVENT_TYPE_NONE;
int32_t g_EventNumber = -1;
int32_t g_EventObject = -1;
int32_t g_EventAction = 0;
bool g_ArgumentRelative = false;
