// The readers of the data file's sound chunks: the sounds (SOND), the audio groups (AGRP) and
// the audio data blocks (AUDO). Each takes the chunk's body inside the file image held in
// memory, whose offsets count from the image's first byte, and answers false for a chunk whose
// table, entries or blocks do not lie inside it.
#pragma once

#include <cstdint>

bool Audio_LoadSoundsChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                           uint32_t imageSize);
bool Audio_LoadGroupsChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                           uint32_t imageSize);
// The blocks belong to the group; the main data file's are group 0.
bool Audio_LoadAudioChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                          uint32_t imageSize, int32_t group);
// Forgets the sounds and groups of a previous load.
void Audio_FreeSoundChunks();
