// ArgumentVector: owned copies of call arguments with pointers to them.
#pragma once

#include <cstdint>

struct RValue;

struct ArgumentVector {
    int32_t count;
    // One block: count value pointers, then the count cells they point at.
    RValue** slots;
};

// Slots for the larger count; the passed values are copied in, the rest are undefined.
void ArgumentVector_Init(ArgumentVector* vector, int32_t passed, int32_t declared,
                         RValue* const* values);
// Releases every cell and frees the block.
void ArgumentVector_Free(ArgumentVector* vector);
