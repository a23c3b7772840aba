// The variable chunk (VARI): the variable name tables and the binding of every variable use in
// the bytecode to its slot id.
#pragma once

class CWadChunk;

// False for a chunk below 32 bytes (the name tables are then emptied); a name that cannot be
// bound ends the load.
bool VARI_Load(const CWadChunk& chunk);
