// ZDecompressStream: inflating zlib data held in a stream (compressed planes of the data file).
#pragma once

class CStream;

// Reads an int32 length L at the input's position: the next L bytes are the compressed data
// (L = 0: the whole input). A new stream of the inflated bytes at position 0, or null when
// the data do not inflate.
CStream* ZDecompressStream(CStream* input);
