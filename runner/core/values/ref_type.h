// RefType: the tags of ref values, (category << 24) | type, and their names.
#pragma once

#include <cstdint>

struct RefTypeRow {
    uint32_t tag;
    const char* name;
};

extern const RefTypeRow RefTypeTable[];
extern const int32_t RefTypeCount;

// The name of the first row with the tag, else "unknown".
const char* RefType_Name(uint32_t tag);
// The tag of the first row named exactly so, else 0xFFFFFFFF.
uint32_t RefType_FromName(const char* name);
