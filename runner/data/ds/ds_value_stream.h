// One value in a container's text record: a kind word and its payload, written in the current
// form and read in each of the four read modes.
#pragma once

#include <cstdint>

class CStream;
struct RValue;

// Read modes, chosen from a record's header and the read built-in's legacy flag.
enum DsReadMode : int32_t {
    DS_READ_CURRENT = 0,
    DS_READ_LEGACY = 1,
    DS_READ_FIRST = 2,
    DS_READ_SECOND = 3,
};

// The kind word without marks, then the payload; kinds without a payload print
// "Attempting to WriteValue for unsupported type %d\n". An array met again inside itself is
// written with no elements.
void WriteValue(CStream* stream, const RValue* value);
// Releases the value, then reads one in the mode; a kind it cannot read leaves it undefined.
void ReadValue(RValue* value, CStream* stream, int32_t mode);
