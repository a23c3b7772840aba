// Global-scope flags: which user variables scripts may name without the global prefix.
#pragma once

#include <cstdint>

// Sizes the flags to 10,000 zero bytes.
void Variable_Global_Init();
// The flag of a user slot id; false outside the array.
bool Variable_Global_GetFlag(int32_t slotId);
void Variable_Global_SetFlag(int32_t slotId, bool global);
void Variable_Global_FreeFlags();
