// Builtin_Call: arguments laid side by side, the result reset, the current built-in set for
// the handler's errors and restored after, and function indices turned into methods.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/objects/script_ref.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <vector>

namespace {

// Checks how Builtin_Call wraps a handler, using a small table that the fixture rebuilds for each
// test. Row 0 adds up its arguments, row 1 calls row 0 and row 2 throws; the tests call them by
// number, so the order of registration matters. The first two handlers push g_CurrentBuiltin here
// while they run, which lets a test see afterwards what was current at each point. The fixture
// clears both this list and g_CurrentBuiltin beforehand.
std::vector<const BuiltinFunction*> g_current;

// Reads its first argument as a number and records what it saw.
void ReadsANumber(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    g_current.push_back(g_CurrentBuiltin);
    // The caller's result may hold an old value, such as the string in the first test, so it has
    // to be reset before the handler starts.
    EXPECT_EQ(result->Kind(), VALUE_UNDEFINED);
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i)
        sum += Arg_GetReal(args, i);
    // The sum is cut to an int32 but stored as a real, so 2 + 5 comes back as VALUE_REAL 7.
    RValue_SetReal(result, static_cast<int32_t>(sum));
}

// Calls row 0 from inside itself, as a built-in that runs code might.
void CallsAnother(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t, RValue*) {
    g_current.push_back(g_CurrentBuiltin);
    // A string that is not a number makes row 0 raise an error during the inner call, which shows
    // whose name the error carries.
    TV text = Str("oops");
    RValue* inner[] = {&text};
    Builtin_Call(self, other, result, 1, 0, inner);
    // Recorded a second time to show that the inner call put this row back as the current one.
    g_current.push_back(g_CurrentBuiltin);
}

// Throws, as a script error raised as an exception would.
void Throws(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // An int belongs to no exception class, so clean-up that caught just one error type would miss
    // it.
    throw 42;
}

// Errors are shown rather than thrown: no game's names are loaded.
class BuiltinCallTest : public NamelessValueTest {
  protected:
    void SetUp() override {
        NamelessValueTest::SetUp();
        // Starts from an empty table so that the three rows below get the numbers 0, 1 and 2.
        Function_FreeAll();
        Function_Add("add_numbers", ReadsANumber, -1, false);
        Function_Add("run_other", CallsAnother, 0, false);
        Function_Add("throws", Throws, 0, false);
        g_current.clear();
        g_CurrentBuiltin = nullptr;
    }
    void TearDown() override {
        Function_FreeAll();
        ValueTest::TearDown();
    }
};

TEST_F(BuiltinCallTest, RunsTheRowWithItsArgumentsAndResetsTheResult) {
    // a and b are separate objects, and the handler can index them as one array because
    // Builtin_Call lays them out that way.
    TV a = Real(2), b = I32(5), result = Str("old");
    RValue* args[] = {&a, &b};
    Builtin_Call(nullptr, nullptr, &result, 2, 0, args);
    EXPECT_EQ(result.v.Kind(), VALUE_REAL);
    EXPECT_EQ(result.v.val, 7);
    ASSERT_EQ(g_current.size(), 1u);
    EXPECT_EQ(g_current[0], Builtin_Row(0));
    EXPECT_EQ(g_CurrentBuiltin, nullptr);
    EXPECT_EQ(TakeError(), "");
    // The arguments were not counted: the caller's string still has one holder.
    TV text = Str("x");
    RValue* one[] = {&text};
    Builtin_Call(nullptr, nullptr, &result, 1, 0, one);
    EXPECT_EQ(text.v.pRefString->count, 1);
}

TEST_F(BuiltinCallTest, ErrorsNameTheBuiltinBeingRunAndUnknownFunctionOutsideOne) {
    TV text = Str("abc"), result;
    RValue* args[] = {&text};
    Builtin_Call(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(TakeError(),
              "add_numbers argument 1 incorrect type (string) expecting a Number (VVGR)");
    // Called directly, with no built-in running, so the name falls back to "Unknown Function".
    Arg_GetReal(&text, 0);
    EXPECT_EQ(TakeError(),
              "Unknown Function argument 1 incorrect type (string) expecting a Number (VVGR)");
}

TEST_F(BuiltinCallTest, NestedCallsAndThrownErrorsRestoreTheCurrentBuiltin) {
    TV result;
    Builtin_Call(nullptr, nullptr, &result, 0, 1, nullptr);
    // One entry before the inner call, one inside it and one after it: rows 1, 0 and 1.
    ASSERT_EQ(g_current.size(), 3u);
    EXPECT_EQ(g_current[0], Builtin_Row(1));
    EXPECT_EQ(g_current[1], Builtin_Row(0));
    EXPECT_EQ(g_current[2], Builtin_Row(1));
    EXPECT_EQ(g_CurrentBuiltin, nullptr);
    // The string was read while row 0 was current, so the error names add_numbers, not the outer
    // run_other.
    EXPECT_EQ(TakeError(),
              "add_numbers argument 1 incorrect type (string) expecting a Number (VVGR)");

    EXPECT_THROW(Builtin_Call(nullptr, nullptr, &result, 0, 2, nullptr), int);
    EXPECT_EQ(g_CurrentBuiltin, nullptr);
}

TEST_F(BuiltinCallTest, AnIndexOutsideTheTableRunsNothing) {
    TV result = Real(3);
    // 3 is the first index past the three rows. The result starts as a number and must become
    // undefined even though no handler runs.
    for (int32_t index : {-1, 3, 100000}) {
        Builtin_Call(nullptr, nullptr, &result, 0, index, nullptr);
        EXPECT_EQ(result.v.Kind(), VALUE_UNDEFINED);
    }
    EXPECT_TRUE(g_current.empty());
}

TEST_F(BuiltinCallTest, MethodArgumentsFromMethodsAndFunctionIndices) {
    const BuiltinFunction* current = Builtin_Row(1);
    g_CurrentBuiltin = current;
    // The number 0 is taken as a function index and wrapped in a new method object around row 0's
    // handler.
    TV index = Real(0);
    RValue* made = Arg_GetMethod(&index, 0, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->Kind(), VALUE_OBJECT);
    ASSERT_EQ(made->pObj->kind, OBJECT_KIND_SCRIPTREF);
    // The cast is valid just because the kind was asserted first. With null passed for both
    // objects, the method is bound to no self.
    auto* function = static_cast<CScriptRef*>(made->pObj);
    EXPECT_EQ(function->nativeHandler, ReadsANumber);
    EXPECT_EQ(function->boundSelf.Kind(), VALUE_UNSET);

    TV method(VALUE_OBJECT, reinterpret_cast<uint64_t>(made->pObj));
    // A value that is already a method is returned as the same pointer, without a new wrapper.
    EXPECT_EQ(Arg_GetMethod(&method, 0, nullptr, nullptr), &method.v);
    EXPECT_EQ(TakeError(), "");

    // 7 is past the end of the table. The text is the name of a real row, but names are not looked
    // up here, so both are refused.
    TV bad = Real(7), text = Str("add_numbers");
    // This error is thrown, not left for TakeError, and it counts the argument from 0.
    EXPECT_EQ(ScriptError_Of([&] { Arg_GetMethod(&bad, 0, nullptr, nullptr); }),
              "run_other :: argument 0 is neither a method or a function");
    EXPECT_EQ(ScriptError_Of([&] { Arg_GetMethod(&text, 0, nullptr, nullptr); }),
              "run_other :: argument 0 is neither a method or a function");
    // current points at a row that TearDown frees, so the global must not keep it.
    g_CurrentBuiltin = nullptr;
}

} // namespace
