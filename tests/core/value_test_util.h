// Helpers of the value tests: owned test values, a console that keeps what it is told, and a
// fixture that resets the error state and the value globals.
#pragma once

#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/run/frame/run_state.h"
#include "tests/support/error_capture.h"
#include "tests/core/capture_console.h"
#include "tests/core/object_test_util.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

// A value released when the test value goes out of scope.
struct TV {
    RValue v{};

    TV() { v.kind = VALUE_UNDEFINED; }
    TV(uint32_t kind, uint64_t bits) {
        v.v64 = static_cast<int64_t>(bits);
        v.kind = kind;
    }
    explicit TV(const char* text) { RValue_InitString(&v, text); }
    // An array of numbers.
    explicit TV(std::initializer_list<double> items) {
        v.pRefArray = Array_Create();
        v.kind = VALUE_ARRAY;
        Array_SetLength(v.pRefArray, static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (double d : items) {
            v.pRefArray->Item(i)->val = d;
            v.pRefArray->Item(i++)->kind = VALUE_REAL;
        }
    }
    TV(const TV&) = delete;
    ~TV() { RValue_Free(&v); }

    RValue* operator&() { return &v; }
    const RValue* operator&() const { return &v; }
};

inline TV Real(double d) {
    return TV(VALUE_REAL, std::bit_cast<uint64_t>(d));
}
inline TV Bool(bool b) {
    return TV(VALUE_BOOL, std::bit_cast<uint64_t>(b ? 1.0 : 0.0));
}
inline TV I32(int32_t n) {
    return TV(VALUE_INT32, static_cast<uint32_t>(n));
}
inline TV I64(int64_t n) {
    return TV(VALUE_INT64, static_cast<uint64_t>(n));
}
inline TV Ref(uint32_t tag, int32_t index) {
    return TV(VALUE_REF, (uint64_t{tag} << 32) | static_cast<uint32_t>(index));
}
inline TV Ptr(void* p) {
    return TV(VALUE_PTR, reinterpret_cast<uint64_t>(p));
}
inline TV Undefined() {
    return TV(VALUE_UNDEFINED, 0);
}
inline TV Unset() {
    return TV(VALUE_UNSET, 0);
}
inline TV NullString() {
    return TV(VALUE_STRING, 0);
}
inline TV Str(const char* text) {
    return TV(text);
}
inline TV EmptyArray() {
    return TV(std::initializer_list<double>{});
}

inline std::string TextOf(const RValue* v) {
    return v->Kind() == VALUE_STRING && v->pRefString && v->pRefString->text ? v->pRefString->text
                                                                             : "";
}

// Resets the error state and the value globals; the runner console is captured.
class ValueTest : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;

    void SetUp() override {
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
        ResetErrors();
        g_ArrayCopyOnWrite = true;
        g_ArrayOwnerStamp = 0;
        g_MathEpsilon = 0.00001;
    }
    void TearDown() override {
        ResetErrors();
        RunnerConsole = savedConsole;
    }
    static void ResetErrors() {
        ErrorCapture_ResetRun();
        g_ErrorSwallow = false;
        g_ErrorSeen = false;
    }
    // The error reported since the last call ("" for none); the error state starts afresh.
    static std::string TakeError() {
        std::string text = Error_GetOccurred() ? ErrorText_Message(ErrorCapture_Last()) : "";
        ResetErrors();
        return text;
    }
};

// Values without the names of a game, whatever earlier tests of the process loaded: errors are
// shown rather than thrown.
class NamelessValueTest : public ValueTest {
  protected:
    void SetUp() override {
        ValueTest::SetUp();
        NamesAfresh();
    }
};
