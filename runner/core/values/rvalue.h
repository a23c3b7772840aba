// RValue: the one value of the script world, 16 bytes: payload, flags, kind.
#pragma once

#include <cstdint>

struct CountedString;
struct RValueArray;
class VVObjectBase;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t KIND_MASK = 0x00FFFFFF;
// A ptr value with this flag owns the native object it points at.
constexpr uint32_t RVALUE_FLAG_OWNS_PTR = 0x8;

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        CountedString* pRefString;
        RValueArray* pRefArray;
        VVObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;

    // Trivial: `RValue v{}` is all zero bytes. Values are copied with the counted copy only.
    RValue() = default;
    RValue(const RValue&) = delete;

    uint32_t Kind() const { return kind & KIND_MASK; }

    // Counted copy: the old value is released, the source's reference taken.
    RValue& operator=(const RValue& right);
    // The script operators; on a reported error the value is left unchanged.
    RValue& operator+=(const RValue& right);
    RValue& operator+=(double right);
    RValue& operator+=(int right);
    RValue& operator-=(const RValue& right);
    RValue& operator*=(const RValue& right);
    RValue& operator/=(const RValue& right);
    RValue& operator%=(const RValue& right);
    RValue& operator++();
    RValue& operator--();
};
static_assert(sizeof(RValue) == 16, "RValue must stay 16 bytes");

// True for the kinds counted by reference: string, array and object.
inline bool RValue_IsRefcounted(uint32_t kind) {
    return ((1u << (kind & 31)) & 0x46u) != 0;
}
