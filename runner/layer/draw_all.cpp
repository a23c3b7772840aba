// The draw half of a frame. Rooms have no layers or views to draw yet.
#include "runner/layer/draw_all.h"

void Run_DrawAll() {}
