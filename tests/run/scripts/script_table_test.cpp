// The script table: look-ups by id, name, short name and code index, and running a script with
// its arguments current.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "tests/core/capture_console.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled from inside Sum, because the current arguments are put back before the caller could look
// at them.
int32_t g_seenCount = -1;
RValue* g_seenArguments = nullptr;

// Notes which arguments are current during the call, then adds up those passed in. The two are
// kept apart so that a test can compare them.
RValue* Sum(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    g_seenCount = g_CurrentArgumentCount;
    g_seenArguments = g_CurrentArguments;
    double total = 0;
    for (int32_t i = 0; i < argc; ++i)
        total += args[i]->val;
    result->val = total;
    result->kind = VALUE_REAL;
    return result;
}

// A row's position is the code index scripts refer to, so the order matters and the count in
// FillLink has to match.
CodeEntry g_entries[] = {{"lfc_Script_sum", {Sum}, nullptr},
                         {"lfc_Script_other", {Sum}, nullptr},
                         {"lfc_Script_sum2", {Sum}, nullptr}};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = 3;
    return 0;
}

// A game whose script chunk holds the scripts, loaded through the runner's loader.
class ScriptTable : public testing::Test {
  protected:
    CaptureConsole console;
    ConsoleSwap swap{RunnerConsole, &console};

    void TearDown() override {
        TestGame_Unload();
        Function_FreeAll();
    }

    // Scripts as {name, code index}; a null name leaves the slot empty.
    void Load(const std::vector<std::pair<const char*, int32_t>>& scripts) {
        datafile::DataFileWriter w;
        for (const auto& [name, code] : scripts) {
            // An empty slot still takes up an id, so the scripts after it keep their numbers.
            if (name)
                w.AddScript({name, code});
            else
                w.AddEmptyScript();
        }
        ASSERT_TRUE(TestGame_Load(w.Build(), FillLink));
        // Loading may print as well; the text is dropped because one test compares the whole
        // console output.
        console.text.clear();
    }
};

TEST_F(ScriptTable, LookUpsByIdNameShortNameAndCodeIndex) {
    // Slots 0 and 3 share a name and slot 2 is empty, yet all four are counted. For the shared
    // name both look-ups give the later slot: Script_Find as the plain index 3, the short-name
    // look-up as the id 100003.
    Load({{"lfc_Script_sum", 0}, {"other", 1}, {nullptr, 0}, {"lfc_Script_sum", 2}});
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_STREQ(Script_GetName(100003), "sum");
    EXPECT_STREQ(Script_GetName(3), "sum");
    EXPECT_STREQ(Script_GetName(2), "<undefined>");
    EXPECT_EQ(Script_Find("lfc_Script_sum"), 3);
    EXPECT_EQ(Script_Find("sum"), -1);
    EXPECT_EQ(Script_FindByShortName("sum"), 100003);
    EXPECT_EQ(Script_FindByShortName("other"), 100001);
    EXPECT_EQ(Script_FindByShortName("none"), -1);
    // Asked twice, since a repeated look-up has to give the same record as the first.
    EXPECT_EQ(Script_FindByCodeIndex(1), Script_Data(1));
    EXPECT_EQ(Script_FindByCodeIndex(1), Script_Data(1));
    EXPECT_EQ(Script_FindByCodeIndex(7), nullptr);
    EXPECT_EQ(Script_GetAllIds(), (std::vector<int32_t>{100000, 100001, 100002, 100003}));
}

TEST_F(ScriptTable, PerformRunsWithItsArgumentsCurrentAndRestoresTheCallers) {
    Load({{"lfc_Script_sum", 0}});
    RValue outer{};
    // Stands for a calling script's arguments, which must be current again after the call.
    g_CurrentArguments = &outer;
    g_CurrentArgumentCount = 1;
    RValue args[2] = {};
    args[0].val = 2;
    args[1].val = 5;
    RValue result{};
    ASSERT_TRUE(Script_Perform(100000, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(result.val, 7);
    EXPECT_EQ(g_seenCount, 2);
    // The same address shows that the array is handed on as it is, without a copy.
    EXPECT_EQ(g_seenArguments, args);
    EXPECT_EQ(g_CurrentArguments, &outer);
    EXPECT_EQ(g_CurrentArgumentCount, 1);

    // The record counts one argument, so only the 2 is added although the array also holds a 5.
    // Here the script is named by its plain index 0.
    ScriptArgumentRecord record{1, args};
    ASSERT_TRUE(Script_PerformWithArgs(0, nullptr, nullptr, &result, &record));
    EXPECT_EQ(result.val, 2);
    EXPECT_FALSE(Script_Perform(100001, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(-1, nullptr, nullptr, 0, &result, nullptr));
    // The outer value is local to this test, so the global pointer must not outlive it.
    g_CurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
}

TEST_F(ScriptTable, InitAndFreeReportTheirCounts) {
    Load({{"lfc_Script_sum", 0}, {"other", 1}});
    // Init reports the 2 scripts loaded and then sets the number to 0, which is why Free, called
    // after it, reports 0.
    Script_Init();
    EXPECT_EQ(Script_Number(), 0);
    Script_Free();
    EXPECT_EQ(
        console.text,
        "Script_Init called with Script_Main_number 2\nScript_Free called with 0 and global 0\n");
}

} // namespace
