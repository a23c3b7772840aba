// The built-in table: rows, growth, look-up order across scripts, extensions and built-ins,
// replacement, and which values name something callable.
#include "function_tables_double.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/code/objects/rvalue_callable.h"
#include "tests/core/value_test_util.h"

#include <string>

namespace {

// Fills the built-in table and queries it by name, by row and by value. The handlers are empty
// because no test calls them; their addresses just show which one a row holds. Built-ins are
// numbered from 0, scripts from 100000 and extensions from 500000, so the index that a look-up
// gives also tells which table answered. The fixture empties the three tables before each test,
// and the expected indices depend on that.
void HandlerA(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}
void HandlerB(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

class RegistryTest : public ValueTest {
  protected:
    void SetUp() override {
        ValueTest::SetUp();
        Function_FreeAll();
        TestScripts_Set({});
        TestExtensions_Set({});
    }
    void TearDown() override {
        Script_Free();
        Extension_FreeAll();
        Function_FreeAll();
        ValueTest::TearDown();
    }
    static int32_t Find(const char* name) {
        // An arbitrary start value: if a failed look-up didn't write -1, this number would remain
        // and the checks would fail.
        int32_t index = 12345;
        bool found = Function_Find(name, &index);
        // The return value and the index must agree: a failed look-up gives false and -1 together.
        EXPECT_EQ(found, index != -1) << (name ? name : "(null)");
        return index;
    }
};

TEST_F(RegistryTest, RowsKeepTheirOrderAndFieldsAndDuplicatesResolveToTheFirst) {
    Function_Add("abs", HandlerA, 1, false);
    Function_Add("show_debug_message", HandlerB, -1, true);
    Function_Add("abs", HandlerB, 2, false);
    EXPECT_EQ(Builtin_Count(), 3);
    EXPECT_EQ(Find("abs"), 0);
    EXPECT_EQ(Find("show_debug_message"), 1);
    // Names match by exact case and full length, so neither "ABS" nor the prefix "ab" finds "abs".
    EXPECT_EQ(Find("ABS"), -1);
    EXPECT_EQ(Find("ab"), -1);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find(nullptr), -1);

    const char* name = nullptr;
    BuiltinHandler handler = nullptr;
    int32_t argc = 0;
    // A look-up by name stops at row 0, but the second "abs" can still be reached by its row
    // number.
    Builtin_GetInfo(2, &name, &handler, &argc);
    EXPECT_STREQ(name, "abs");
    EXPECT_EQ(handler, HandlerB);
    EXPECT_EQ(argc, 2);
    // Outside the table nothing is written.
    for (int32_t bad : {-1, 3}) {
        const char* n = "kept";
        Builtin_GetInfo(bad, &n, &handler, &argc);
        EXPECT_STREQ(n, "kept");
    }

    // Replacement also goes to the first row of that name and returns its index.
    EXPECT_EQ(Builtin_Replace("abs", HandlerB), 0);
    EXPECT_EQ(Builtin_Row(0)->handler, HandlerB);
    EXPECT_EQ(Builtin_Row(2)->handler, HandlerB);
    // A missing name is not added: row 3 is still absent after this call.
    EXPECT_EQ(Builtin_Replace("missing", HandlerA), -1);
    EXPECT_EQ(Builtin_Row(3), nullptr);
    EXPECT_STREQ(Builtin_GetName(Builtin_Row(1)), "show_debug_message");
    EXPECT_STREQ(Builtin_GetName(nullptr), "Unknown Function");
}

TEST_F(RegistryTest, TheTableGrowsBy500RowsWithoutRenumbering) {
    // Static, and filled in place, so the name pointers given to the table stay valid for as long
    // as it may use them.
    static std::string names[501];
    for (int32_t i = 0; i < 500; ++i) {
        names[i] = "f" + std::to_string(i);
        Function_Add(names[i].c_str(), HandlerA, i, false);
    }
    // 500 rows fill the first block exactly, and it is row 501 that makes the capacity grow to
    // 1000.
    EXPECT_EQ(Builtin_Capacity(), 500);
    names[500] = "f500";
    Function_Add(names[500].c_str(), HandlerB, 0, false);
    EXPECT_EQ(Builtin_Capacity(), 1000);
    EXPECT_EQ(Builtin_Count(), 501);
    // Samples both ends of the first block, its middle and the first row of the new one, where a
    // bad move during growth would show.
    for (int32_t i : {0, 1, 250, 499, 500}) {
        EXPECT_EQ(Find(names[i].c_str()), i);
        // Each row was added with its own number as argument count, apart from the last, so a
        // shifted row would be noticed.
        EXPECT_EQ(Builtin_Row(i)->argumentCount, i == 500 ? 0 : i);
    }
    Function_FreeAll();
    EXPECT_EQ(Builtin_Count(), 0);
    EXPECT_EQ(Builtin_Capacity(), 0);
    EXPECT_EQ(Find("f0"), -1);
}

TEST_F(RegistryTest, ScriptsHideExtensionsWhichHideBuiltins) {
    const BuiltinFunction rows[] = {
        {"draw_text", HandlerA, 3},
        {"shared", HandlerA, 0},
        {"ext_and_builtin", HandlerB, 0},
    };
    Function_AddRows(rows);
    EXPECT_EQ(Builtin_Count(), 3);
    TestScripts_Set({"scr_a", "shared", "scr_b", "shared"});
    TestExtensions_Set({"ext_x", "ext_and_builtin", "shared"});
    // "shared" is in all three tables, and the script wins. It is listed at 1 and 3, and the later
    // one is chosen, whereas duplicate built-ins resolve to the first.
    EXPECT_EQ(Find("shared"), 100000 + 3); // the last script of that name
    EXPECT_EQ(Find("scr_a"), 100000);
    // The extension at position 1 is found before the built-in in row 2.
    EXPECT_EQ(Find("ext_and_builtin"), 500001);
    EXPECT_EQ(Find("ext_x"), 500000);
    EXPECT_EQ(Find("draw_text"), 0);
}

TEST_F(RegistryTest, CallableValues) {
    Function_Add("a", HandlerA, 0, false);
    Function_Add("b", HandlerA, 0, false);
    TestScripts_Set({"scr_0", "scr_1"});
    struct Case {
        const char* label;
        TV value;
        bool callable;
    };
    // Two built-ins and two scripts exist, so 0, 1, 100000 and 100001 are callable, while 2 and
    // 100002 are just past the end. 1.9 truncates to 1, and true counts as 1. The sprite reference
    // fails on its tag, although its index 0 is a valid row. The string "a" fails although a
    // built-in has that name.
    const Case cases[] = {
        {"real 0", Real(0), true},
        {"real 1.9", Real(1.9), true},
        {"real 2", Real(2), false},
        {"real -1", Real(-1), false},
        {"int32 1", I32(1), true},
        {"int64 100001", I64(100001), true},
        {"real 100002", Real(100002), false},
        {"bool", Bool(true), true},
        {"script ref 100000", Ref(0x01000005, 100000), true},
        {"sprite ref 0", Ref(0x01000001, 0), false},
        {"string", Str("a"), false},
        {"undefined", Undefined(), false},
        {"array", EmptyArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RValue_IsCallable(&c.value), c.callable) << c.label;
}

} // namespace
