// Layers of a depth. Rooms have no layers yet, so an instance's depth is all there is to keep.
#include "runner/layer/layer_depth.h"

void Layer_ApplyDepthChange(CRoom*, CInstance*) {}
