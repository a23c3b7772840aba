// The two passes over the game data file. These throw CLoadError when the file is malformed or
// a name cannot be bound; the entry points of game_load.h report that and end the process.
#pragma once

#include <cstdint>

// The header pass: the container's size, then STRG, the header, CODE presence, VARI and EXTN.
// The image becomes the loader's (it must be followed by one zero byte).
void Wad_ReadHeaderChunks(uint8_t* image, uint32_t size);
// The chunk pass: the modules the chunks fill emptied, every chunk to its reader, the global
// object and the binding of the compiled game's names. False when a chunk has a tag the table
// does not list.
bool Wad_ReadChunks(uint8_t* image, uint32_t size);
