// The ACRV chunk: the data file's animation curves.
#pragma once

class CWadChunk;

// Reads every curve of the chunk into the curve table, curve i into slot i (a zero offset leaves
// its slot empty). Records must lie inside the chunk and names inside the file; anything else
// ends the load with "Chunk ACRV: ...".
void AnimCurve_LoadChunk(const CWadChunk& chunk);
