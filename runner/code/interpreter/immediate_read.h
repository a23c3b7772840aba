// Reading the typed constants embedded in the interpreter's instruction stream.
#pragma once

#include <cstdint>

struct RValue;

// Reads one constant of the data type at the address into the destination and returns the
// address after it: 0 double, 1 float, 2 int32 and 3 int64 (both as numbers), 4 int32 as a
// bool, 5 a whole value, 6 a string record pointer, 9 undefined (no bytes). Any other type
// reads nothing.
const uint8_t* Immediate_Read(RValue* destination, int32_t dataType, const uint8_t* address);
