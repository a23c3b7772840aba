// CValue: a script value held by game code, released when it leaves scope and copied with the
// runner's counted copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_copy.h"

class CValue {
  public:
    CValue() { m_v.kind = VALUE_UNDEFINED; }
    CValue(double number) {
        m_v.val = number;
        m_v.kind = VALUE_REAL;
    }
    CValue(int number) : CValue(double(number)) {}
    CValue(bool b);
    CValue(const char* text);
    CValue(const std::string& text) : CValue(text.c_str()) {}
    // A counted copy of a runner value.
    explicit CValue(const RValue* value) {
        m_v.kind = VALUE_UNDEFINED;
        if (value) CopyFrom(*value);
    }
    CValue(const CValue& other) : CValue(&other.m_v) {}
    CValue(CValue&& other) noexcept {
        std::memcpy(static_cast<void*>(&m_v), &other.m_v, sizeof m_v);
        other.m_v.kind = VALUE_UNDEFINED;
    }
    CValue& operator=(const CValue& other);
    CValue& operator=(CValue&& other) noexcept;
    ~CValue() { Release(); }

    // An object value (a struct or an instance).
    static CValue Object(VVObjectBase* object);
    // A reference to an asset, as a literal asset name in script is: saved files write it by
    // name; it compares, indexes and converts as its index.
    static CValue ObjectAsset(int32_t index) { return Ref(0x01000000u, index); }
    static CValue SpriteAsset(int32_t index) { return Ref(0x01000001u, index); }
    static CValue Ref(uint32_t tag, int32_t index);

    RValue* Raw() { return &m_v; }
    const RValue* Raw() const { return &m_v; }
    uint32_t Kind() const { return m_v.Kind(); }
    bool IsUndefined() const { return Kind() == VALUE_UNDEFINED || Kind() == VALUE_UNSET; }

    // The script conversions (an error is reported for a value that has none).
    double Real() const { return Kind() == VALUE_REAL ? m_v.val : ConvertedReal(); }
    int32_t Int() const;
    bool Bool() const {
        return Kind() == VALUE_REAL || Kind() == VALUE_BOOL ? m_v.val > 0.5 : ConvertedBool();
    }
    std::string Text() const;

    // Element i of an array value; reports the script error for a value that is not an array
    // or an index outside it.
    CValue operator[](int32_t i) const;
    // (*this)[i][j], without a copy of element i.
    CValue At(int32_t i, int32_t j) const;
    // The number of elements of an array value (0 for anything else).
    int32_t Length() const;

    // Script comparison: numbers within 0.00001 are equal.
    bool operator==(const CValue& other) const { return Compare(other) == 0; }
    bool operator!=(const CValue& other) const { return !(*this == other); }
    // True when both hold the same number or reference, bit for bit, with the same flags; never
    // for a counted value (a string, an array or an object).
    bool Identical(const CValue& other) const {
        return !RValue_IsRefcounted(m_v.kind) && m_v.kind == other.m_v.kind &&
               m_v.flags == other.m_v.flags && m_v.v64 == other.m_v.v64;
    }
    // Script comparison with a text, without making a string value for a string.
    bool Is(const char* text) const { return Is(m_v, text); }
    static bool Is(const RValue& value, const char* text);
    bool operator<(const CValue& other) const { return Compare(other) == -1; }
    bool operator>(const CValue& other) const { return Compare(other) > 0; }

  private:
    double ConvertedReal() const;
    bool ConvertedBool() const;
    // The script comparison's sign.
    int32_t Compare(const CValue& other) const {
        return RValue_Compare(&m_v, &other.m_v, g_MathEpsilon, false);
    }
    // Most values are numbers, which need no call to copy or release: the calls run only for the
    // kinds that hold something (a string, an array, an object or a pointer).
    void CopyFrom(const RValue& value) {
        if (RValue_IsRefcounted(value.kind)) {
            RValue_CopyInto(&m_v, &value);
            return;
        }
        m_v.v64 = value.v64;
        m_v.flags = value.flags;
        m_v.kind = value.kind;
    }
    void Release() { RValue_Free(&m_v); }

    RValue m_v{};
};
