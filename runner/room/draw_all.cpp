// The draw half of a frame. Rooms have no layers or views to draw yet.
#include "runner/room/draw_all.h"

void Run_DrawAll() {}
