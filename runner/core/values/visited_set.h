// The set of arrays and objects being written as text, shared by the text and JSON writers.
#pragma once

#include <cstdint>

// Inserts the address in order and returns its position.
int32_t VisitedSet_Add(const void* address);
bool VisitedSet_Contains(const void* address);
// Removes the address; prints "This should not happen\n" when it is missing.
void VisitedSet_Remove(const void* address);
