// The EXTN chunk: the native extensions' packages, files, functions and options.
#pragma once

class CWadChunk;

// Reads the EXTN chunk into the package table; a record outside the chunk ends the load.
void Extension_ReadChunk(const CWadChunk& chunk);
