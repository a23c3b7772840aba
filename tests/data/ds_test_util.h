// Helpers of the data-structure tests: built-ins called by their registered names through
// Builtin_Call, owned results, handles and a fixture that registers the DS group and frees
// every container after each test.
#pragma once

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_value.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/core/value_test_util.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

// A built-in's result, released with the test value.
struct Res {
    RValue v{};
    Res() { v.kind = VALUE_UNDEFINED; }
    Res(Res&& other) noexcept {
        std::memcpy(static_cast<void*>(&v), &other.v, sizeof(RValue));
        std::memset(static_cast<void*>(&other.v), 0, sizeof(RValue));
        other.v.kind = VALUE_UNDEFINED;
    }
    Res& operator=(Res&& other) noexcept {
        if (this == std::addressof(other)) return *this;
        RValue_Free(&v);
        std::memcpy(static_cast<void*>(&v), &other.v, sizeof(RValue));
        std::memset(static_cast<void*>(&other.v), 0, sizeof(RValue));
        other.v.kind = VALUE_UNDEFINED;
        return *this;
    }
    Res(const Res&) = delete;
    ~Res() { RValue_Free(&v); }
    RValue* operator&() { return &v; }
    const RValue* operator&() const { return &v; }
    uint32_t Kind() const { return v.Kind(); }
    bool IsUndefined() const { return v.Kind() == VALUE_UNDEFINED; }
    // The real (NaN when the result is not one).
    double Num() const { return v.Kind() == VALUE_REAL ? v.val : __builtin_nan(""); }
    std::string Text() const { return TextOf(&v); }
    int32_t Index() const { return v.v32; }
};

// Calls the built-in registered under the name with the arguments.
inline Res Call(const char* name, std::initializer_list<RValue*> args = {}) {
    Res result;
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name << " is not registered";
    std::vector<RValue*> list(args);
    Builtin_Call(nullptr, nullptr, &result.v, static_cast<int32_t>(list.size()), index,
                 list.data());
    return result;
}

inline bool IsBool(const Res& r, bool b) {
    return r.Kind() == VALUE_BOOL && r.v.val == (b ? 1.0 : 0.0);
}

// Empties the six pools as a fresh process has them.
inline void ResetPools() {
    DS_FreeAll();
    for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
        DsPoolBase* pool = DsPool_OfKind(kind);
        MM_FREE(pool->slots);
        pool->slots = nullptr;
        pool->count = 0;
        pool->capacity = 0;
    }
}

// Registers the DS group on a fresh table and starts from empty pools.
class DsTest : public ValueTest {
  protected:
    CaptureConsole startup;
    tagIConsole* savedStartup = nullptr;

    void SetUp() override {
        ValueTest::SetUp();
        savedStartup = StartupConsole;
        StartupConsole = &startup;
        // Every group, as the loader registers them.
        Function_FreeAll();
        InitLFCFunctions();
        ResetPools();
        g_DsPrecision = 1e-08;
        g_DsGridDebug = true;
    }
    void TearDown() override {
        ResetPools();
        Function_FreeAll();
        StartupConsole = savedStartup;
        ValueTest::TearDown();
    }
};
