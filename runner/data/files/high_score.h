// The ten-place high-score table, kept across runs in "hiscore.dat" in the save area.
#pragma once

#include <cstdint>

constexpr int32_t HIGH_SCORE_PLACES = 10;

// Every place gets the default name and value 0.
void HighScore_Init();
// Reads the file; a missing, foreign or truncated file leaves the table. Clears the changed flag.
void HighScore_Load();
// Inserts below the places whose value is not smaller; nothing when no place is smaller. A name
// longer than the file keeps (256 bytes) is cut at the last whole character that fits.
void HighScore_Add(const char* name, int32_t value);
// The same as HighScore_Init; the changed flag stays.
void HighScore_Clear();
// Place 1 to 10; null (no name) and 0 for other places.
const char* HighScore_GetName(int32_t place);
int32_t HighScore_GetValue(int32_t place);
// Writes the file when an insertion changed the table since it was read or written.
void HighScore_Save();
