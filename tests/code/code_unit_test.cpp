// Code units over a small compiled code table: binding by row, the table of units, and what
// running a unit does for events, scripts, constants and switched-off execution.
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_copy.h"
#include "tests/core/value_test_util.h"

#include <vector>

namespace {

// Binds code units to a four-row table made here and runs them. The handlers note their runs in
// g_ran, so a test can tell a unit that ran from one that just answered true. The fixture points
// the global link record at the table and puts the old record back afterwards; tests may therefore
// change the row count or drop the table without harm to the next one.
std::vector<const char*> g_ran;
// Marker addresses with no object behind them: the handlers compare them and must not read through
// them.
VVObjectBase* const kSelf = reinterpret_cast<VVObjectBase*>(0x10);
VVObjectBase* const kOther = reinterpret_cast<VVObjectBase*>(0x20);

void ObjectEvent(VVObjectBase* self, VVObjectBase* other) {
    EXPECT_EQ(self, kSelf);
    EXPECT_EQ(other, kOther);
    g_ran.push_back("event");
}

// Leaves 9 in the result, which tells a script's run from an event's. It expects no arguments,
// even where the run below passes 3 last.
RValue* Script(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
               RValue** args) {
    EXPECT_EQ(self, kSelf);
    EXPECT_EQ(other, kOther);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(args, nullptr);
    g_ran.push_back("script");
    RValue_SetReal(result, 9);
    return result;
}

NameRef g_refs[4] = {{"r0", 100000}, {"r1", 100001}, {"r2", 100002}, {"r3", 100003}};
// The last name stops one letter short of "lfc_Script", so a prefix test that ignores the length
// would wrongly take it for a script.
CodeEntry g_entries[4] = {
    {"lfc_Object_obj_player_Create_0", {.event = ObjectEvent}, &g_refs[0]},
    {"lfc_Script_scr_move", {.script = Script}, &g_refs[1]},
    {"lfc_GlobalScript_init", {.script = Script}, &g_refs[2]},
    {"lfc_Scrip", {.event = ObjectEvent}, &g_refs[3]},
};

class CodeUnitTest : public ValueTest {
  protected:
    CodeLinkRecord saved;
    void SetUp() override {
        ValueTest::SetUp();
        saved = g_CodeLink;
        g_CodeLink.codeEntries = g_entries;
        g_CodeLink.codeEntryCount = 4;
        g_CodeExecutionOn = true;
        g_ran.clear();
    }
    void TearDown() override {
        g_CodeLink = saved;
        g_CodeExecutionOn = true;
        ValueTest::TearDown();
    }
};

TEST_F(CodeUnitTest, UnitsBindToTheirRowAndJoinTheListOfAllUnits) {
    int32_t before = g_CodeUnitCount;
    CCode* event = new CCode(0, 1);
    // The top bit set on the row is not part of it: the unit's index must come out as 1.
    CCode* script = new CCode(1 | INT32_MIN, 2);
    CCode* global = new CCode(2, 1);
    CCode* shortName = new CCode(3, 1);
    // One past the last row: the unit still joins the list, but has no name or entry.
    CCode* beyond = new CCode(4, 1);
    EXPECT_EQ(g_CodeUnitCount, before + 5);
    // New units go to the head of the list, so the last made is first.
    EXPECT_EQ(g_CodeList, beyond);
    EXPECT_EQ(beyond->next, shortName);

    EXPECT_STREQ(event->name, "lfc_Object_obj_player_Create_0");
    EXPECT_FALSE(event->isScript);
    EXPECT_EQ(script->index, 1);
    EXPECT_TRUE(script->isScript);
    EXPECT_TRUE(global->isScript);
    EXPECT_FALSE(shortName->isScript);
    EXPECT_EQ(beyond->name, nullptr);
    EXPECT_EQ(beyond->entry, nullptr);
    EXPECT_STREQ(event->source, "");
    EXPECT_EQ(event->constant.Kind(), VALUE_UNSET);

    // This unit lies between two others, so its removal has to join its neighbours.
    delete shortName;
    EXPECT_EQ(beyond->next, global);
    for (CCode* unit : {event, script, global, beyond})
        delete unit;
    EXPECT_EQ(g_CodeUnitCount, before);
}

TEST_F(CodeUnitTest, RunningEventsScriptsAndConstants) {
    // The constant's unit names row 0 as well, yet the event must not run for it; row 7 does not
    // exist.
    CCode event(0, 1), script(1, 1), constant(0, CODE_KIND_CONSTANT), empty(7, 1);
    TV result = Str("before");
    // Set beforehand to show that a run clears it.
    g_ErrorSeen = true;
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &event, &result, 0));
    EXPECT_FALSE(g_ErrorSeen);
    // An event yields no value, so the earlier result stays.
    EXPECT_EQ(TextOf(&result), "before");
    EXPECT_TRUE(Code_ExecuteReportingErrors(kSelf, kOther, &script, &result, 3));
    EXPECT_EQ(result.v.val, 9);
    RValue_SetString(&constant.constant, "fixed");
    EXPECT_TRUE(Code_ExecuteOrErrorValue(kSelf, kOther, &constant, &result, 0));
    EXPECT_EQ(TextOf(&result), "fixed");
    // The unit and the result share one string, which counts two references.
    EXPECT_EQ(constant.constant.pRefString->count, 2);
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &empty, &result, 0));
    EXPECT_EQ((std::vector<const char*>{"event", "script"}), g_ran);

    g_CodeExecutionOn = false;
    g_ErrorSeen = true;
    // With execution off the call still answers true, but runs nothing and leaves the error flag
    // alone.
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &script, &result, 0));
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_EQ(g_ran.size(), 2u);
}

TEST_F(CodeUnitTest, TheTableHoldsUnitsAndEmptyEntries) {
    g_CodeLink.codeEntryCount = 2; // the first growth takes the code-entry count
    int32_t first = Code_Add(1, 1);
    // A row of -1 takes up an index without making a unit, so later indices stay in step.
    int32_t none = Code_Add(-1, 1);
    int32_t third = Code_Add(0, 1);
    EXPECT_EQ(none, first + 1);
    EXPECT_EQ(third, first + 2);
    ASSERT_NE(Code_Get(first), nullptr);
    EXPECT_STREQ(Code_Get(first)->name, "lfc_Script_scr_move");
    EXPECT_EQ(Code_Get(none), nullptr);
    EXPECT_STREQ(Code_Get(third)->name, "lfc_Object_obj_player_Create_0");
    // Indices on either side of the table give null.
    EXPECT_EQ(Code_Get(-1), nullptr);
    EXPECT_EQ(Code_Get(third + 1), nullptr);

    // Without compiled code every entry is empty.
    g_CodeLink.codeEntries = nullptr;
    int32_t bare = Code_Add(0, 1);
    // The entry still takes the next index.
    EXPECT_EQ(bare, third + 1);
    EXPECT_EQ(Code_Get(bare), nullptr);
    // Pushes the table well past its first size; units added earlier must survive the growth.
    for (int32_t i = 0; i < 50; ++i)
        Code_Add(-1, 1);
    EXPECT_STREQ(Code_Get(first)->name, "lfc_Script_scr_move");
}

} // namespace
