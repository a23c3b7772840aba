// Binding the compiled game's link record at the end of the chunk pass: variable references to
// slot ids, function references and code entries to function indices.
#include <gtest/gtest.h>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/loader/load_error.h"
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

// The game's fixed user slots are entered before the global object is made: the names its
// prototypes add ("length", "toString") take the next free slots instead of the game's.
TEST_F(LinkBinding, FixedUserSlotsAreTakenBeforeTheGlobalObjectAddsNames) {
    g_GlobalObject = nullptr;
    TestLinkSpec spec;
    spec.variables = {{"hp", 100000}, {"score", 100001}};
    spec.userVariableTableSize = 2;
    TestLink_Install(spec);
    CodeLink_Allocate();
    DataFileWriter w;
    ASSERT_TRUE(TestLoad(w.Build()));
    ASSERT_NE(g_GlobalObject, nullptr);
    EXPECT_EQ(Variable_FindSlot("hp"), 100000);
    EXPECT_EQ(Variable_FindSlot("score"), 100001);
    EXPECT_STREQ(Variable_GetName(0, 100000), "hp");
}

// With a compiled game linked in, each code entry binds to the compiled row of its number: a
// data file whose entries name other functions does not load.
TEST_F(LinkBinding, ACodeEntryTheCompiledRowDoesNotNameStopsTheLoad) {
    struct Case {
        std::vector<std::string> compiled;
        std::vector<std::string> file;
        const char* missing; // null: loads
    };
    const Case cases[] = {
        {{"lfc_Script_a", "lfc_Script_b"}, {"lfc_Script_a", "lfc_Script_b"}, nullptr},
        {{"lfc_Script_a", "lfc_Script_b"}, {"lfc_Script_b", "lfc_Script_a"}, "lfc_Script_b"},
        {{"lfc_Script_a"}, {"lfc_Script_a", "lfc_Script_extra"}, "lfc_Script_extra"},
    };
    for (const Case& c : cases) {
        TestLoader_Reset();
        TestLinkSpec spec;
        spec.code = c.compiled;
        TestLink_Install(spec);
        CodeLink_Allocate();
        DataFileWriter w;
        for (const std::string& name : c.file)
            w.AddCode({name, {}, 0, 0});
        if (!c.missing) {
            EXPECT_TRUE(TestLoad(w.Build()));
            continue;
        }
        try {
            TestLoad(w.Build());
            ADD_FAILURE() << "loaded with " << c.missing;
        } catch (const CLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Unable to find function ") + c.missing),
                      std::string::npos)
                << e.what();
        }
    }
}
