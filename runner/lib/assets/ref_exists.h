// Ref_Exists: whether a typed reference still names something.
#pragma once

#include <cstdint>

// Assets by their table, containers by their pool, runtime objects and native resources by
// their tables' bounds; a tag of no checked kind is valid.
bool Ref_Exists(uint32_t tag, int32_t index);
