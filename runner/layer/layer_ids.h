// The layer and element id counters shared by the layer module's files.
#pragma once

#include <cstdint>

// Ids read from the data file push the counters above them.
void Layer_NoteIds(int32_t layerId, int32_t elementId);
int32_t Layer_NewElementId();
