// RValue_Hash.
#include "runner/core/values/rvalue_hash.h"

#include "runner/core/errors/error.h"
#include "runner/core/util/crc32.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"

// Reduces a value to 64 bits by its kind. Different values can share a hash: undefined and int32 1
// both give 1.
int64_t RValue_Hash(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_STRING:
        if (!value->pRefString || !value->pRefString->text) return 0;
        return CRC32_String(value->pRefString->text);
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_INT32:
        // Arithmetic on this kind writes v32 alone, so the payload's other half may hold
        // leftovers.
        return value->v32;
    case VALUE_UNSET:
        Error_Report("HASH argument is unset");
        return value->v64;
    default:
        return value->v64;
    }
}
