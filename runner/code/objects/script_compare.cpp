// JS_LooseEquals, JS_StrictEquals and JS_LessThan over the script conversions.
#include "runner/code/objects/script_compare.h"

#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <cmath>
#include <cstring>

namespace {

// Compares script values for ==, === and <. Loose equality works by recursion: LooseEquals settles
// equal kinds and the null and undefined pair itself, and otherwise Retry converts one side and
// calls it again until the kinds meet or no rule is left. JS_LessThan first turns both sides into
// primitives and then compares them as texts or as numbers. Strict equality converts nothing
// beyond reading the numeric kinds as doubles. Converted values live in Operand for one step, and
// failures travel back as a conversion status.
bool IsIntegerKind(uint32_t kind) {
    return kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_REF;
}

bool IsNumericFamily(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_BOOL || IsIntegerKind(kind);
}

const char* Text(const RValue* value) {
    const char* text = RValue_GetText(value);
    return text ? text : "";
}

// The double of a JS_ToNumber result (an int64 for long hexadecimal text).
double NumberOf(const RValue* number) {
    return number->Kind() == VALUE_INT64 ? static_cast<double>(number->v64) : number->val;
}

// A value owned for the length of one comparison step.
struct Operand {
    // Zeroed, so that the destructor has a defined value to free even when no conversion wrote to
    // it.
    RValue value{};
    Operand() = default;
    // A copy would make two destructors free the same value.
    Operand(const Operand&) = delete;
    ~Operand() { RValue_Free(&value); }
};

// Folds an int64 result into a real, so that callers can read val without looking at the kind.
// Large values round on the way: 9007199254740993 becomes 9007199254740992.
int32_t ToNumberOperand(Operand* out, const RValue* value) {
    int32_t status = JS_ToNumber(&out->value, value, false);
    if (out->value.Kind() == VALUE_INT64) {
        double d = NumberOf(&out->value);
        out->value.val = d;
        out->value.kind = VALUE_REAL;
    }
    return status;
}

// Relies on the caller having checked that both kinds match, since only a's kind is read. NaN is
// unequal to itself through the plain double comparison, and objects are equal only when they are
// the same object.
bool SameKindEquals(const RValue* a, const RValue* b) {
    switch (a->Kind()) {
    case VALUE_REAL:
        return a->val == b->val;
    case VALUE_STRING:
        return std::strcmp(Text(a), Text(b)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return a->pObj == b->pObj;
    case VALUE_BOOL:
        return a->val == b->val;
    default:
        return a->v64 == b->v64;
    }
}

// Converts one side and compares again; the report names the side that failed.
int32_t Retry(bool* equal, const RValue* left, const RValue* right, bool convertLeft,
              bool toPrimitive);

int32_t LooseEquals(bool* equal, const RValue* left, const RValue* right) {
    *equal = false;
    // Integer kinds compare as the numbers they hold.
    if (IsIntegerKind(left->Kind()) || IsIntegerKind(right->Kind())) {
        // Both operands must outlive the recursive call, because a and b may point into them.
        // Integer sides come back as reals, so the recursion does not enter this branch again:
        // int32 5 against the string "5" goes on as real 5 against "5".
        Operand l, r;
        const RValue* a = left;
        const RValue* b = right;
        if (IsIntegerKind(left->Kind())) {
            ToNumberOperand(&l, left);
            a = &l.value;
        }
        if (IsIntegerKind(right->Kind())) {
            ToNumberOperand(&r, right);
            b = &r.value;
        }
        return LooseEquals(equal, a, b);
    }
    uint32_t lk = left->Kind();
    uint32_t rk = right->Kind();
    if (lk == rk) {
        *equal = SameKindEquals(left, right);
        return CONVERT_DONE;
    }
    bool lNullish = lk == VALUE_UNDEFINED || lk == VALUE_NULL;
    bool rNullish = rk == VALUE_UNDEFINED || rk == VALUE_NULL;
    if (lNullish && rNullish) {
        *equal = true;
        return CONVERT_DONE;
    }
    if (lk == VALUE_REAL && rk == VALUE_STRING) return Retry(equal, left, right, false, false);
    if (lk == VALUE_STRING && rk == VALUE_REAL) return Retry(equal, left, right, true, false);
    // A bool becomes a number before the other side is looked at: true == "1" turns into 1 == "1",
    // and the next round turns the string into 1 as well.
    if (lk == VALUE_BOOL) return Retry(equal, left, right, true, false);
    if (rk == VALUE_BOOL) return Retry(equal, left, right, false, false);
    if ((lk == VALUE_REAL || lk == VALUE_STRING) && rk == VALUE_OBJECT)
        return Retry(equal, left, right, false, true);
    if (lk == VALUE_OBJECT && (rk == VALUE_REAL || rk == VALUE_STRING))
        return Retry(equal, left, right, true, true);
    // No rule is left, so the false set at the top stands. Null against false ends here: the bool
    // becomes 0, and a real against null matches nothing.
    return CONVERT_DONE;
}

int32_t Retry(bool* equal, const RValue* left, const RValue* right, bool convertLeft,
              bool toPrimitive) {
    Operand converted;
    const RValue* side = convertLeft ? left : right;
    int32_t status = toPrimitive ? F_JS_ToPrimitive(&converted.value, side, HINT_NUMBER)
                                 : ToNumberOperand(&converted, side);
    // An exception goes up without a report; any other failure is reported and returned as
    // CONVERT_FAILED.
    if (status == CONVERT_EXCEPTION) return status;
    if (status != CONVERT_DONE) {
        const char* name = convertLeft ? "left" : "right";
        if (toPrimitive)
            Error_Report("Failed to convert %s-hand-side of == to a primitive.", name);
        else
            Error_Report("Failed to convert %s-hand-side of == to a number.", name);
        return CONVERT_FAILED;
    }
    // The sides keep their places through each round, so a later report still names the correct
    // one.
    return convertLeft ? LooseEquals(equal, &converted.value, right)
                       : LooseEquals(equal, left, &converted.value);
}

void SetNumber(RValue* result, double d) {
    result->val = d;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// The script order of two texts: a prefix is smaller; else the first differing code point.
bool TextLess(const char* left, const char* right) {
    size_t ln = std::strlen(left);
    size_t rn = std::strlen(right);
    // Equal texts end here too, as does "abc" against "ab"; the next test catches "ab" against
    // "abc". Once both have passed, the texts differ somewhere within their common length, which
    // is why the loop needs no test for the end of the text.
    if (ln >= rn && std::memcmp(left, right, rn) == 0) return false;
    if (rn > ln && std::memcmp(left, right, ln) == 0) return true;
    for (;;) {
        uint32_t a = UTF8_GetChar(&left);
        uint32_t b = UTF8_GetChar(&right);
        if (a != b) return a < b;
    }
}

} // namespace

int32_t JS_LooseEquals(RValue* result, const RValue* left, const RValue* right) {
    bool equal = false;
    int32_t status = LooseEquals(&equal, left, right);
    // Written on failure as well, where it is 0, so only the status tells a failed comparison from
    // an unequal one.
    SetNumber(result, equal ? 1 : 0);
    return status;
}

bool JS_StrictEquals(const RValue* left, const RValue* right) {
    uint32_t lk = left->Kind();
    uint32_t rk = right->Kind();
    // The numeric kinds count as one type here, so an int32 3 strictly equals a real 3, while a
    // number never equals a string.
    if (IsNumericFamily(lk)) {
        if (!IsNumericFamily(rk)) return false;
        double a = RValue_ToReal(left);
        double b = RValue_ToReal(right);
        return !std::isnan(a) && !std::isnan(b) && a == b;
    }
    if (lk != rk) return false;
    switch (lk) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_STRING:
        return std::strcmp(Text(left), Text(right)) == 0;
    case VALUE_OBJECT:
        return left->pObj == right->pObj;
    // Kinds without a case, such as arrays, are unequal even to themselves.
    default:
        return false;
    }
}

int32_t JS_LessThan(RValue* result, const RValue* left, const RValue* right, bool leftFirst) {
    SetNumber(result, 0);
    // l always receives the left side and r the right; leftFirst changes only which conversion
    // runs first.
    Operand l, r;
    int32_t first =
        F_JS_ToPrimitive(leftFirst ? &l.value : &r.value, leftFirst ? left : right, HINT_NUMBER);
    // Skipped once the first conversion has failed, so its side effects do not happen and only the
    // first status counts.
    int32_t second = first == CONVERT_DONE ? F_JS_ToPrimitive(leftFirst ? &r.value : &l.value,
                                                              leftFirst ? right : left, HINT_NUMBER)
                                           : CONVERT_DONE;
    if (first == CONVERT_EXCEPTION || second == CONVERT_EXCEPTION) return CONVERT_EXCEPTION;
    if (first != CONVERT_DONE || second != CONVERT_DONE) {
        Error_Report("Comparison failed to convert left argument to primitive value.");
        return CONVERT_FAILED;
    }
    // Text order applies only when both sides are strings: "10" < "9" is true as text, but 10 <
    // "9" is compared as numbers and is false.
    if (l.value.Kind() == VALUE_STRING && r.value.Kind() == VALUE_STRING) {
        SetNumber(result, TextLess(Text(&l.value), Text(&r.value)) ? 1 : 0);
        return CONVERT_DONE;
    }
    Operand ln, rn;
    ToNumberOperand(&ln, &l.value);
    ToNumberOperand(&rn, &r.value);
    double a = ln.value.val;
    double b = rn.value.val;
    // Undefined instead of 0 lets a caller that negates the answer tell "not less" from "cannot be
    // ordered".
    if (std::isnan(a) || std::isnan(b)) {
        result->v64 = 0;
        result->kind = VALUE_UNDEFINED;
        return CONVERT_DONE;
    }
    SetNumber(result, a < b ? 1 : 0);
    return CONVERT_DONE;
}
