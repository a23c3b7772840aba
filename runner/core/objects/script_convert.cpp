// JS_ToNumber: numbers straight from the payload, text parsed in place without allocating,
// instances as their id, other objects through their primitive value.
#include "runner/core/objects/script_convert.h"

#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/text/char_class.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The payload of a text that is not a number.
constexpr uint64_t kInvalidMarker = 0x7FFFFFFFFFFFFFFFull;

// Like the two setters below, this overwrites the result without releasing it, so the result must
// not own a string or object on entry.
void SetNumber(RValue* result, double number) {
    result->val = number;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

void SetInt64(RValue* result, int64_t number) {
    result->v64 = number;
    result->flags = 0;
    result->kind = VALUE_INT64;
}

// The same bits serve both kinds: read as a double they are a NaN, read as an int64 they are the
// largest value.
void SetInvalid(RValue* result, bool asInt64) {
    result->v64 = static_cast<int64_t>(kInvalidMarker);
    result->flags = 0;
    result->kind = asInt64 ? VALUE_INT64 : VALUE_REAL;
}

// The position after the white space at the cursor.
const char* SkipSpace(const char* p) {
    for (;;) {
        // Decodes through a copy of the cursor, so the returned position is still on the first
        // character that is not a space, or on the terminator.
        const char* next = p;
        uint32_t c = UTF8_GetChar(&next);
        if (c == 0 || !Unicode_IsSpace(c)) return p;
        p = next;
    }
}

// Expects a character already checked as a hexadecimal digit, since whatever is left falls through
// to the upper-case line; 'F' gives 15.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Picks a branch by the first characters, notes where the number ended, then demands that only
// white space follows: "12 " gives 12, "12abc" the invalid marker. Null or blank text counts as 0.
// forceInt64 affects hexadecimal text alone; decimal text becomes a real either way.
void TextToNumber(RValue* result, const char* text, bool forceInt64) {
    if (!text) {
        SetNumber(result, 0);
        return;
    }
    const char* p = SkipSpace(text);
    if (*p == 0) {
        SetNumber(result, 0);
        return;
    }
    bool asInt64 = false;
    const char* end = nullptr;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (!Char_IsRadixDigit(static_cast<unsigned char>(*p), 16)) {
            SetInvalid(result, forceInt64);
            return;
        }
        uint64_t n = 0;
        for (; Char_IsRadixDigit(static_cast<unsigned char>(*p), 16); ++p)
            n = n * 16 + static_cast<uint64_t>(HexValue(*p));
        auto value = static_cast<int64_t>(n);
        // "0x7F" becomes the real 127, while "0xFFFFFFFF" is 4294967295, above INT32_MAX, and
        // stays an int64.
        if (forceInt64 || value < INT32_MIN || value > INT32_MAX) {
            SetInt64(result, value);
            asInt64 = true;
        } else {
            SetNumber(result, static_cast<double>(value));
        }
        end = p;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        SetNumber(result, std::numeric_limits<double>::infinity());
        end = p + 8;
    } else if ((p[0] == '-' || p[0] == '+') && std::strncmp(p + 1, "Infinity", 8) == 0) {
        SetNumber(result, p[0] == '-' ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity());
        end = p + 9;
    } else if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '+' || *p == '-') {
        char* stop = nullptr;
        // When strtod finds no number, as in "+" alone, stop stays at p, and the check at the end
        // then turns the result into the invalid marker.
        SetNumber(result, std::strtod(p, &stop));
        end = stop;
    }
    // A null end means that no branch recognised the text.
    if (!end || *SkipSpace(end) != 0) SetInvalid(result, asInt64);
}

} // namespace

int32_t JS_ToNumber(RValue* result, const RValue* value, bool forceInt64) {
    switch (value->Kind()) {
    case VALUE_REAL:
        SetNumber(result, value->val);
        return CONVERT_DONE;
    case VALUE_BOOL:
        SetNumber(result, value->val != 0 ? 1.0 : 0.0);
        return CONVERT_DONE;
    case VALUE_INT32:
    case VALUE_REF:
        SetNumber(result, value->v32);
        return CONVERT_DONE;
    case VALUE_INT64:
        // Beyond 2^53 a double cannot hold every integer, so large values are rounded.
        SetNumber(result, static_cast<double>(value->v64));
        return CONVERT_DONE;
    case VALUE_NULL:
    case VALUE_UNDEFINED:
        SetNumber(result, 0);
        return CONVERT_DONE;
    case VALUE_STRING:
        TextToNumber(result, RValue_GetText(value), forceInt64);
        return CONVERT_DONE;
    case VALUE_OBJECT: {
        // Tested before the conversion to a primitive, so an instance gives its id without
        // F_JS_ToPrimitive being called.
        if (value->pObj && value->pObj->kind == OBJECT_KIND_INSTANCE) {
            SetNumber(result, static_cast<const CInstance*>(value->pObj)->id);
            return CONVERT_DONE;
        }
        RValue primitive{};
        int32_t status = F_JS_ToPrimitive(&primitive, value, HINT_NUMBER);
        if (status == CONVERT_EXCEPTION) return status;
        if (status != CONVERT_DONE || primitive.Kind() == VALUE_OBJECT) {
            RValue_Free(&primitive);
            return CONVERT_FAILED;
        }
        // Recurses one level at most, because an object result was turned away above.
        status = JS_ToNumber(result, &primitive, false);
        RValue_Free(&primitive);
        return status;
    }
    default:
        return CONVERT_DONE;
    }
}
