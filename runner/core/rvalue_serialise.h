// Writing a value to a byte buffer and reading it back.
#pragma once

class IBuffer;
struct RValue;

// The kind word, then by kind: number and bool a double; string its text and a zero; array
// an int32 count and each element; ptr, int64 and ref 8 bytes; int32 4 bytes.
void RValue_Serialise(const RValue* value, IBuffer* buffer);
// Reads a value written by RValue_Serialise into a value that holds nothing yet. False when
// the bytes end early; what was read so far is kept.
bool RValue_Deserialise(RValue* value, IBuffer* buffer);
