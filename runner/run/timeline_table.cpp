// The timeline table; it stays empty until the timeline chunk is read.
#include "runner/run/timeline_table.h"

const char* TimeLine_GetName(int32_t) {
    return "<undefined>";
}
