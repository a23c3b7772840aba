// Setter conversions: numbers, rounded and truncated integers, the five bool tests and handles.
#include "runner/run/builtin_variables/builtin_setter_value.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"

#include <cmath>

// Turns the value assigned to a built-in variable into the type its setter stores. The integer and
// number-based bool conversions all start from the real read here, so they share its handling of
// other kinds, while the last bool test and the handles go through the argument readers.
double BuiltinSet_Real(const RValue* value) {
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

int32_t BuiltinSet_Int(const RValue* value) {
    return Double_TruncInt32(std::nearbyint(BuiltinSet_Real(value)));
}

int32_t BuiltinSet_IntTruncated(const RValue* value) {
    return Double_TruncInt32(BuiltinSet_Real(value));
}

bool BuiltinSet_Bool(BuiltinBoolTest test, const RValue* value) {
    // The tests differ near the edges: 0.5 passes only B3 of the first four, since it rounds to 0,
    // and -1 passes only B1.
    switch (test) {
    case BOOL_TEST_B1:
        return BuiltinSet_Int(value) != 0;
    case BOOL_TEST_B2:
        return BuiltinSet_Int(value) > 0;
    case BOOL_TEST_B3:
        return BuiltinSet_Real(value) >= 0.5;
    case BOOL_TEST_B4:
        return BuiltinSet_Real(value) > 0.5;
    case BOOL_TEST_B5:
        // The argument readers take a non-const array, so the value is passed as its element 0.
        return Arg_GetBool(const_cast<RValue*>(value), 0);
    }
    return false;
}

int32_t BuiltinSet_Handle(const RValue* value, uint32_t refTag) {
    return Arg_GetHandle(const_cast<RValue*>(value), 0, refTag, 0, nullptr, true, false);
}
