// The values of a save file's nodes as json_parse makes them, and the runner's conversions of
// them, run on a value of the stack that holds a number only.
#include "game/saves/save_value.h"

#include "game/link/game_value.h"
#include "game/saves/json_tree.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_convert.h"

namespace {

// Integers beyond 32 bits are read as 64-bit integers, the others as reals.
constexpr int64_t kMostReal = 2147483647;

// The number as a value of the runner's: no counted kind, so nothing to release.
void AsRaw(const CSaveValue& value, RValue& raw) {
    raw.v64 = value.bits;
    raw.flags = 0;
    raw.kind = value.kind;
}

} // namespace

double CSaveValue::Converted() const {
    RValue raw{};
    AsRaw(*this, raw);
    return RValue_ToReal(&raw);
}

int32_t CSaveValue::Int() const {
    RValue raw{};
    AsRaw(*this, raw);
    return RValue_ToInt32(&raw);
}

bool CSaveValue::Bool() const {
    RValue raw{};
    AsRaw(*this, raw);
    return RValue_ToBool(&raw);
}

bool CSaveValue::Equals(double number, double epsilon) const {
    RValue raw{};
    AsRaw(*this, raw);
    RValue other{};
    other.val = number;
    other.kind = VALUE_REAL;
    return RValue_Compare(&raw, &other, epsilon, false) == 0;
}

CSaveValue SaveValue_OfNode(const CJsonNode& node) {
    CSaveValue value;
    switch (node.kind) {
    case JSON_NULL:
        break;
    case JSON_BOOL:
        value.kind = VALUE_BOOL;
        value.real = node.truth ? 1 : 0;
        break;
    case JSON_NUMBER:
        if (!node.integer) {
            value.kind = VALUE_REAL;
            value.real = node.real;
        } else if (node.whole > kMostReal || node.whole < -kMostReal) {
            value.kind = VALUE_INT64;
            value.bits = node.whole;
        } else {
            value.kind = VALUE_REAL;
            value.real = double(node.whole);
        }
        break;
    case JSON_STRING:
        value.kind = VALUE_STRING;
        value.node = &node;
        break;
    case JSON_ARRAY:
        value.kind = VALUE_ARRAY;
        value.node = &node;
        break;
    case JSON_OBJECT:
        value.kind = VALUE_OBJECT;
        value.node = &node;
        break;
    }
    return value;
}

CSaveValue SaveValue_OfNumber(const CValue& value) {
    CSaveValue number;
    number.kind = value.Kind();
    if (!RValue_IsRefcounted(number.kind)) number.bits = value.Raw()->v64;
    return number;
}
