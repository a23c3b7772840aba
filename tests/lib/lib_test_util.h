// Helpers of the library tests: every built-in group registered afresh for each test,
// built-ins called by name with owned arguments, arrays built from mixed values, and a short
// text form of values for comparisons.
#pragma once

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_names.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

// An argument of a call: a number, a text or a counted copy of a test value.
inline void PutArgument(RValue* slot, double d) {
    slot->val = d;
    slot->flags = 0;
    slot->kind = VALUE_REAL;
}
inline void PutArgument(RValue* slot, int n) {
    PutArgument(slot, static_cast<double>(n));
}
inline void PutArgument(RValue* slot, const char* text) {
    RValue_InitString(slot, text);
}
inline void PutArgument(RValue* slot, const TV& value) {
    RValue_CopyInto(slot, &value.v);
}

// A new array holding counted copies of the values.
template <typename... T> TV Arr(const T&... values) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, static_cast<int32_t>(sizeof...(values)));
    int32_t i = 0;
    GCOwner_Push(array->owner);
    (PutArgument(array->Item(i++), values), ...);
    GCOwner_Pop(1);
    return TV(VALUE_ARRAY, reinterpret_cast<uint64_t>(array));
}

// "5", "0.5", 'text', [1, 'a'], undefined, true/false, ptr, struct ...
inline std::string Show(const RValue* v) {
    char buffer[64];
    switch (v->Kind()) {
    case VALUE_REAL:
        std::snprintf(buffer, sizeof buffer, "%.17g", v->val);
        return buffer;
    case VALUE_BOOL:
        return v->val != 0 ? "true" : "false";
    case VALUE_STRING:
        return "'" + TextOf(v) + "'";
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_ARRAY: {
        if (!v->pRefArray) return "[null]";
        std::string text = "[";
        for (int32_t i = 0; i < v->pRefArray->length; ++i)
            text += (i ? ", " : "") + Show(v->pRefArray->Item(i));
        return text + "]";
    }
    case VALUE_PTR:
        return "ptr";
    default:
        return "kind " + std::to_string(v->Kind());
    }
}
inline std::string Show(const TV& v) {
    return Show(&v.v);
}

class LibTest : public ValueTest {
  protected:
    void SetUp() override {
        ValueTest::SetUp();
        // Every group, as the loader registers them.
        Function_FreeAll();
        InitLFCFunctions();
        RandomSeedReadOnly = false;
    }
    void TearDown() override {
        thrownError.clear();
        results.clear();
        // Cached methods wrap this test's rows, and made methods name variables: the next
        // test starts without either.
        Method_ForgetCache();
        Variable_FreeNameTables();
        Function_FreeAll();
        RandomSeedReadOnly = false;
        ValueTest::TearDown();
    }

    // The message of the error the last calls raised, thrown or shown ("" for none).
    std::string TakeError() {
        std::string text = thrownError.empty() ? ValueTest::TakeError() : thrownError;
        thrownError.clear();
        ResetErrors();
        return text;
    }

    // Registers a handler for callbacks and gives its function index as a number value.
    static TV AddFunction(const char* name, BuiltinHandler handler) {
        Function_Add(name, handler, -1, false);
        int32_t index = -1;
        Function_Find(name, &index);
        return Real(index);
    }

    // Runs the built-in through Builtin_Call; the result lives until the test ends.
    template <typename... T> const RValue* Call(const char* name, const T&... values) {
        constexpr size_t n = sizeof...(values);
        RValue block[n + 1];
        RValue* pointers[n + 1];
        size_t i = 0;
        ((PutArgument(&block[i], values), pointers[i] = &block[i], ++i), ...);
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        results.push_back(std::make_unique<TV>());
        RValue* result = &results.back()->v;
        try {
            Builtin_Call(self, self, result, static_cast<int32_t>(n), index, pointers);
        } catch (VVLFCException& e) {
            thrownError = ScriptError_Member(&e.value, "message");
        }
        for (size_t k = 0; k < n; ++k)
            RValue_Free(&block[k]);
        return result;
    }

    // The number a call gives (NaN when it gives something else).
    template <typename... T> double Number(const char* name, const T&... values) {
        const RValue* r = Call(name, values...);
        return r->Kind() == VALUE_REAL ? r->val : std::nan("");
    }

    template <typename... T> std::string Text(const char* name, const T&... values) {
        return Show(Call(name, values...));
    }

    std::deque<std::unique_ptr<TV>> results;
    std::string thrownError;
    // The self and other of the calls.
    VVObjectBase* self = nullptr;
};
