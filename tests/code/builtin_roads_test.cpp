// Every road into a built-in handler gives it at least its row's count of arguments: called with
// none, a handler of three sees three undefined values, not what lies past the caller's, from
// bytecode (directly, through script_execute and script_execute_ext, through callv), from
// compiled code, through a method call and through an accessor.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/core/objects/script_accessor.h"
#include "tests/code/interpreter_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace interpreter_tests;

std::string g_seen;

// Records the count it was told and the kinds of the three arguments it reads.
void ReadsThree(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    g_seen = std::to_string(argc) + ":";
    for (int32_t i = 0; i < 3; ++i)
        g_seen += args[i].Kind() == VALUE_UNDEFINED ? " undefined"
                                                    : " kind " + std::to_string(args[i].Kind());
}

void AddReadsThree() {
    Function_Add("reads_three", ReadsThree, 3, false);
}

constexpr const char* kNone = "0: undefined undefined undefined";

class BuiltinRoadsTest : public InterpreterTest {
  protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        g_seen.clear();
    }
    // The game's code row 0 is main; values on the stack lie where the arguments would.
    void LoadMain(const std::string& body) {
        if (loaded) BytecodeGame_Unload();
        const std::string filler =
            "push.s \"past\"\nconv.s.v\npush.s \"the\"\nconv.s.v\npush.s \"call\"\nconv.s.v\n";
        loaded = BytecodeGame_Load(
            BytecodeGame_Build(".code main\n" + filler + body + "popz.v\npopz.v\npopz.v\nexit.i\n"),
            false, AddReadsThree);
        ASSERT_TRUE(loaded);
    }
    static int32_t Row(const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        return index;
    }
    // A method value of the row.
    static void MethodOf(const char* name, RValue* out) {
        RValue args[2]{};
        args[0].kind = VALUE_UNDEFINED;
        args[1].val = Row(name);
        args[1].kind = VALUE_REAL;
        out->kind = VALUE_UNDEFINED;
        method(out, g_GlobalObject, g_GlobalObject, 2, args);
    }
};

TEST_F(BuiltinRoadsTest, BytecodeRoadsGiveTheMissingArgumentsAsUndefined) {
    LoadMain("");
    const std::string index = std::to_string(Row("reads_three"));
    const std::pair<const char*, std::string> roads[] = {
        {"call", "call.i reads_three 0\npopz.v\n"},
        {"script_execute", "pushref reads_three\ncall.i script_execute 1\npopz.v\n"},
        {"script_execute of the row's number",
         "push.i " + index + "\nconv.i.v\ncall.i script_execute 1\npopz.v\n"},
        {"script_execute_ext", "pushref reads_three\ncall.i script_execute_ext 1\npopz.v\n"},
        {"callv", "pushi.e 0\nconv.i.v\npushref reads_three\ncallv.v 0\npopz.v\n"},
    };
    for (const auto& [road, body] : roads) {
        SCOPED_TRACE(road);
        LoadMain(body);
        g_seen.clear();
        ASSERT_EQ(RunRow(0), "");
        EXPECT_EQ(g_seen, kNone);
    }
}

TEST_F(BuiltinRoadsTest, NativeRoadsGiveTheMissingArgumentsAsUndefined) {
    LoadMain("");
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    // Compiled code's call by row.
    Builtin_Call(g_GlobalObject, g_GlobalObject, &result, 0, Row("reads_three"), nullptr);
    EXPECT_EQ(g_seen, kNone) << "Builtin_Call";
    // A method call of the row's number and of its method value.
    g_seen.clear();
    RValue callee{};
    callee.val = Row("reads_three");
    callee.kind = VALUE_REAL;
    Method_Call(g_GlobalObject, g_GlobalObject, &result, 0, &callee, nullptr);
    EXPECT_EQ(g_seen, kNone) << "Method_Call of a number";
    g_seen.clear();
    RValue function{};
    MethodOf("reads_three", &function);
    Method_Call(g_GlobalObject, g_GlobalObject, &result, 0, &function, nullptr);
    EXPECT_EQ(g_seen, kNone) << "Method_Call of a method";
    // An accessor whose getter is the row's method, read as a property is.
    g_seen.clear();
    RValue made[2]{};
    made[0].kind = VALUE_UNDEFINED;
    RValue_CopyInto(&made[1], &function);
    RValue accessor{};
    accessor.kind = VALUE_UNDEFINED;
    RValue* pointers[] = {&made[0], &made[1]};
    Builtin_Call(g_GlobalObject, g_GlobalObject, &accessor, 2, Row("@@NewProperty@@"), pointers);
    Accessor_CallGetter(g_GlobalObject, &result, &accessor);
    EXPECT_EQ(g_seen, kNone) << "accessor";
    RValue_Free(&made[1]);
    RValue_Free(&accessor);
    RValue_Free(&function);
    RValue_Free(&result);
}

TEST_F(BuiltinRoadsTest, ABuiltinCalledWithTooFewArgumentsReportsTheFirstMissingOne) {
    // Eight of the nine arguments would have come from the stack. A function value's call names
    // no current built-in.
    const char* error = " argument 1 incorrect type (undefined) expecting a Number (VVGF)";
    const std::pair<const char*, std::string> roads[] = {
        {"call.i matrix_build_lookat 0\npopz.v\n", "matrix_build_lookat"},
        {"pushref matrix_build_lookat\ncall.i script_execute 1\npopz.v\n", "matrix_build_lookat"},
        {"pushi.e 0\nconv.i.v\npushref matrix_build_lookat\ncallv.v 0\npopz.v\n",
         "Unknown Function"},
    };
    for (const auto& [body, name] : roads) {
        SCOPED_TRACE(body);
        LoadMain(body);
        EXPECT_EQ(RunRow(0), name + error);
    }
}

} // namespace
