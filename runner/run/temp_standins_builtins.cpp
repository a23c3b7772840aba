// Stand-ins for the frame clock, the frame's counters and the room order until their owners land.
#include "runner/run/room_table.h"

bool Room_Exists(int32_t) {
    return false;
}
int32_t Room_First() {
    return -1;
}
int32_t Room_Last() {
    return -1;
}
int32_t Room_Next(int32_t) {
    return -1;
}
int32_t Room_Previous(int32_t) {
    return -1;
}
