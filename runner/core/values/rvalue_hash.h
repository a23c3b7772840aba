// The hash of a value used by the array set operations.
#pragma once

#include <cstdint>

struct RValue;

// Strings by the CRC-32 of their text, undefined 1, int32 its integer, others their payload.
int64_t RValue_Hash(const RValue* value);
