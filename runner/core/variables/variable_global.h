// Global-scope flags.
#pragma once

#include <cstdint>

// Sizes the flags to 10,000 zero bytes.
void Variable_Global_Init();
// The flag of a user slot id; false outside the array.
bool Variable_Global_GetFlag(int32_t slotId);
void Variable_Global_SetFlag(int32_t slotId, bool global);
void Variable_Global_FreeFlags();
// The number of flag bytes.
int32_t Variable_Global_FlagCount();
// Replaces the flags with count bytes (none for a count of 0).
void Variable_Global_ReplaceFlags(const uint8_t* flags, int32_t count);
