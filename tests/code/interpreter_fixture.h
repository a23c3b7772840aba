// The fixture of the interpreter tests: games written as bytecode, loaded through the runner's
// loader, and their units run through CCode::Execute with the global object as self.
#pragma once

#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "tests/code/bytecode_game.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <string>

namespace interpreter_tests {

struct Case {
    const char* code;
    const char* expected; // the result as text, or the error's message
};

class InterpreterTest : public ValueTest {
  protected:
    bool loaded = false;
    RValue result{};

    void SetUp() override {
        ValueTest::SetUp();
        // The game's names come with its load: nothing made under earlier names is kept.
        NamesAfresh();
        result.kind = VALUE_UNDEFINED;
    }
    void TearDown() override {
        RValue_Free(&result);
        if (loaded) BytecodeGame_Unload();
        ValueTest::TearDown();
    }
    void Load(const std::string& assembly, datafile::DataFileWriter writer = {}) {
        if (loaded) BytecodeGame_Unload();
        loaded = BytecodeGame_Load(BytecodeGame_Build(assembly, std::move(writer)));
        ASSERT_TRUE(loaded);
    }
    // Runs code row 0 with the global object as self; the script error's message, or "".
    std::string Run(const std::string& assembly) {
        Load(assembly);
        return RunRow(0);
    }
    std::string RunRow(uint32_t row, int32_t argc = 0, RValue* args = nullptr) {
        RValue_Free(&result);
        result.kind = VALUE_UNDEFINED;
        return ScriptError_Of([&] {
            BytecodeGame_Unit(row)->Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, argc,
                                            args);
        });
    }
    // Runs code row 0 of the assembly: the script error's message, else the result as text.
    std::string Outcome(const std::string& assembly) {
        const std::string error = Run(assembly);
        return error.empty() ? ResultText() : error;
    }
    // RunRow in the fast loop or in the debug loop.
    std::string RunRowIn(bool debugLoop, uint32_t row) {
        g_VMDebug.connected = debugLoop;
        std::string error = RunRow(row);
        g_VMDebug.connected = false;
        return error;
    }
    // The result converted to text as scripts convert it.
    std::string ResultText() const {
        RValue text{};
        JS_ToString(&text, &result);
        const char* t = RValue_GetText(&text);
        std::string out = t ? t : "";
        RValue_Free(&text);
        return out;
    }
    std::string Text() const {
        const char* t = RValue_GetText(&result);
        return t ? t : "";
    }
};

} // namespace interpreter_tests
