// Binding the compiled game's link record at the end of the chunk pass: variable references to
// slot ids, function references and code entries to function indices.
#include <gtest/gtest.h>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/scripts/code_link_fill.h"
#include "tests/core/capture_console.h"
#include "tests/run/loader/loader_test_util.h"
#include "tests/run/scripts/link_record_double.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

class LinkBinding : public ::testing::Test {
  protected:
    void SetUp() override {
        TestLoader_Reset();
        Function_Add("abs", nullptr, 1, false);
        Function_Add("show_message", nullptr, 1, false);
        Function_Add("draw_text", nullptr, 3, false);
    }
    void TearDown() override { TestLoader_Reset(); }

    static bool LoadWithLink(const TestLinkSpec& spec) {
        TestLink_Install(spec);
        CodeLink_Allocate();
        DataFileWriter w;
        return TestLoad(w.Build());
    }
};

TEST_F(LinkBinding, EveryReferenceOfTheRecordIsBound) {
    TestLinkSpec spec;
    spec.variables = {{"score", -1}, {"hp", 100005}};
    spec.functions = {"show_message", "no_such_function"};
    spec.code = {"abs", "draw_text", "lfc_Script_x"};
    CaptureConsole runner;
    ConsoleSwap swap(RunnerConsole, &runner);
    ASSERT_TRUE(LoadWithLink(spec));

    // Below 100000: the old naming path; from 100000: the id stays and the name is entered.
    EXPECT_EQ(TestLink_Variable(0), Variable_GetIdFromName("score"));
    EXPECT_EQ(TestLink_Variable(1), 100005);
    EXPECT_EQ(Variable_FindSlot("hp"), 100005);
    EXPECT_STREQ(Variable_GetName(0, 100005), "hp");
    // A function that cannot be found is -1, with a warning but without an error.
    EXPECT_EQ(TestLink_Function(0), 1);
    EXPECT_EQ(TestLink_Function(1), -1);
    EXPECT_EQ(runner.text,
              "WARNING: the compiled game calls no_such_function, which does not exist\n");
    // A code entry's reference takes an index above 0 only; otherwise it keeps its value.
    EXPECT_EQ(TestLink_CodeReference(0), 100000);
    EXPECT_EQ(TestLink_CodeReference(1), 2);
    EXPECT_EQ(TestLink_CodeReference(2), 100002);
}

TEST_F(LinkBinding, TheRecordSizesTheNameTablesBeforeTheFirstGlobalObject) {
    g_GlobalObject = nullptr;
    TestLinkSpec spec;
    spec.variables = {{"g1", -1}, {"g2", -1}, {"local", -1}};
    spec.variableNameTableSize = 2;
    spec.userVariableTableSize = 3;
    ASSERT_TRUE(LoadWithLink(spec));

    EXPECT_EQ(g_Loader.globalVariableCount, 2);
    EXPECT_EQ(g_Loader.userVariableCount, 3);
    // The first two names are the global names, in order.
    EXPECT_EQ(Variable_FindNameIndex("g1"), 0);
    EXPECT_EQ(Variable_FindNameIndex("g2"), 1);
    EXPECT_EQ(TestLink_Variable(0), 100000);
    EXPECT_EQ(TestLink_Variable(1), 100001);
    ASSERT_NE(g_GlobalObject, nullptr);
    EXPECT_EQ(g_GlobalObject->slotCount, 3);
}

TEST_F(LinkBinding, WithoutACompiledGameNothingIsBound) {
    CodeLink_Allocate();
    EXPECT_FALSE(CodeLink_Present());
    DataFileWriter w;
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_EQ(Variable_FindSlot("score"), NO_VARIABLE);
}

} // namespace
