// Writing a value to a byte buffer and reading it back.
#pragma once

class IBuffer;
struct RValue;

#include <cstdint>

// An array inside this many arrays is written empty, and refused when read with elements.
constexpr int32_t RVALUE_SERIALISE_MAX_DEPTH = 1000;

// The kind word, then by kind: number and bool a double; string its text and a zero; array
// an int32 count and each element; ptr, int64 and ref 8 bytes; int32 4 bytes. An array that
// holds itself, or lies deeper than the limit, is written as an empty array there.
void RValue_Serialise(const RValue* value, IBuffer* buffer);
// Reads a value written by RValue_Serialise into a value that holds nothing yet. A struct or
// method comes back undefined: its saved form holds no object. False when the bytes end early
// or nest deeper than the limit; what was read so far is kept.
bool RValue_Deserialise(RValue* value, IBuffer* buffer);
