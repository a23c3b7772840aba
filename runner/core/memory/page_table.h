// The page table: sorted address ranges of the registered pools' pages, so that a block's
// pool is found from its address alone.
#pragma once

#include <cstddef>

class CBucketBase;

// Enters a page block of the given size; the page's second word must already name its pool.
// False when the C heap cannot grow the table.
bool PageTable_Insert(void* page, size_t bytes);
// The pool whose page holds the address, or null. Takes no lock.
CBucketBase* PageTable_Find(const void* p);
// The start of the page block that holds the address, or null. Takes no lock.
void* PageTable_FindPage(const void* p);
