// Immediate_Read: unaligned little-endian reads of the constants after an instruction.
#include "runner/code/interpreter/immediate_read.h"

#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"

#include <cstring>

namespace {

// memcpy keeps the read defined at any alignment, and the bytes are taken in host order, so the
// host must be little-endian too.
template <class T> T Load(const uint8_t* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

void SetNumber(RValue* destination, double number, uint32_t kind) {
    destination->val = number;
    destination->flags = 0;
    destination->kind = kind;
}

} // namespace

const uint8_t* Immediate_Read(RValue* destination, int32_t dataType, const uint8_t* address) {
    switch (dataType) {
    case 0:
        SetNumber(destination, Load<double>(address), VALUE_REAL);
        return address + 8;
    case 1:
        SetNumber(destination, Load<float>(address), VALUE_REAL);
        return address + 4;
    case 2:
        SetNumber(destination, Load<int32_t>(address), VALUE_REAL);
        return address + 4;
    case 3:
        // A double holds every integer only up to 2^53, so larger constants round:
        // 9007199254740993 becomes 9007199254740992.
        SetNumber(destination, static_cast<double>(Load<int64_t>(address)), VALUE_REAL);
        return address + 8;
    case 4:
        // The bool is kept as a number in val and not reduced to 0 or 1.
        SetNumber(destination, Load<int32_t>(address), VALUE_BOOL);
        return address + 4;
    case 5:
        // A raw byte copy that adjusts no reference count, whatever kind the value has.
        std::memcpy(static_cast<void*>(destination), address, sizeof(RValue));
        return address + sizeof(RValue);
    case 6:
        // The stream holds the pointer itself, and no reference is added here.
        destination->pRefString = Load<CountedString*>(address);
        destination->flags = 0;
        destination->kind = VALUE_STRING;
        return address + sizeof(CountedString*);
    case 9:
        // Nothing follows the instruction for this type, so the address comes back unchanged.
        destination->v64 = 0;
        destination->flags = 0;
        destination->kind = VALUE_UNDEFINED;
        return address;
    default:
        return address;
    }
}
