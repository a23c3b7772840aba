// The chunk fuzz target's data file: one writer-built file that holds every newer chunk (sprites
// with vector and skeleton bodies of both versions, sequences, particle emitters and systems,
// paths), and the patch that swaps one of its chunks for other bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The tags a patch replaces, by selector (the first byte of an input, modulo the count).
extern const char* const kChunksWorldTags[];
extern const size_t kChunksWorldTagCount;

// The skeleton texts of the skeletal sprites, plain.
extern const char kChunksWorldJson[];
extern const char kChunksWorldAtlas[];

// The file, built once.
const std::vector<uint8_t>& ChunksWorld_File();
// The file with the selected chunk renamed to a tag the loader passes over, and a chunk of that
// tag with the body appended at the end; every other chunk keeps its place, so their offsets
// hold.
std::vector<uint8_t> ChunksWorld_Patch(size_t selector, const uint8_t* body, size_t size);
// Where in the file the selected chunk's body lies; false when the file has none.
bool ChunksWorld_Find(const std::vector<uint8_t>& file, size_t selector, size_t* at, size_t* size);
