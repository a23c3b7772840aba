// Writing a value as text into a growable block.
#pragma once

#include <cstdint>
#include <string>

struct RValue;

// Appends the value's text at *position in the block *start of *capacity bytes, keeping it
// zero-terminated; the block is resized (MemoryManager) when the text does not fit, and the
// three follow it. A null block with capacity 0 is allocated.
void RValue_ToString(char** start, char** position, int32_t* capacity, const RValue* value);

// The value's text as scripts write it: a string is its own text.
std::string RValue_ToText(const RValue* value);
