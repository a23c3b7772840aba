// The pool of 16-byte variable cells behind every variable map, with its main-thread fast list.
#pragma once

#include <cstdint>

struct GCDecrementList;
struct RValue;

// A cell from the fast list, else from the pool. Its content is undefined.
RValue* RValueCellPool_Alloc();
// A cell straight from the pool, for threads other than the main thread.
RValue* RValueCellPool_AllocShared();
// Gives a cell back: to the decrement list's own chain when given, else to the fast list.
void RValueCellPool_Free(RValue* cell, GCDecrementList* list);
// Bytes held free by the pool and the fast list.
int64_t RValueCellPool_GetSize();
// Puts a chain of freed cells (linked through their first 8 bytes) in front of the fast list.
void RValueCellPool_JoinChain(RValue* first, RValue* last);
