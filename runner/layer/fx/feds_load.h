// The layer-effect chunk: the definitions of the game's filters and effects.
#pragma once

class CWadChunk;

// Registers every definition of the chunk; an entry outside the file ends the load.
void FEDS_Load(const CWadChunk& chunk);
