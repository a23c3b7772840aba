// The function chunk (FUNC): binds every function use in the bytecode to its function index,
// and reads the code-locals block that follows in the new layout.
#pragma once

class CWadChunk;

// A name that no function carries ends the load.
bool FUNC_Load(const CWadChunk& chunk);
