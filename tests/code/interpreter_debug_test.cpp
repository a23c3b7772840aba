// The interpreter's debug loop under a debugger link written for the test: breakpoints that stop,
// run their instruction and stay armed; conditions; clearing; break requests, stepping and the
// periodic service.
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/errors/error.h"
#include "runner/core/variables/global_object.h"
#include "runner/run/window/error_display.h"
#include "tests/code/bytecode_game.h"
#include "tests/code/interpreter_fixture.h"
#include "tests/core/manual_clock.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 20 + 22, with the add at byte 16.
constexpr const char* kSum = R"(
.code main
  pushi.e 20
  conv.i.v
  pushi.e 22
  conv.i.v
  add.v.v
  ret.v
)";
constexpr int32_t kAddOffset = 16;
constexpr uint32_t kAddWord = 0x0C550000;

std::vector<int32_t> g_pauses;
double g_conditionValue = 0;
bool g_conditionRaises = false;
int32_t g_services = 0;

void RecordPause(VMContext* ctx) {
    g_pauses.push_back(ctx->currentInstruction);
}

// The word at the breakpoint's address as its condition runs.
const uint8_t* g_breakpointAddress = nullptr;
uint32_t g_wordInCondition = 0;

double Evaluate(const uint8_t*, uint32_t) {
    if (g_breakpointAddress) std::memcpy(&g_wordInCondition, g_breakpointAddress, 4);
    if (g_conditionRaises) Error_SetOccurred(true);
    return g_conditionValue;
}

// Two instructions to a line.
int32_t LineOf(const VMContext*, int32_t offset) {
    return offset / 8;
}

void Service() {
    ++g_services;
}

class InterpreterDebugTest : public interpreter_tests::InterpreterTest {
  protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        g_pauses.clear();
        g_conditionValue = 0;
        g_conditionRaises = false;
        g_services = 0;
        VM_Init();
        g_VMDebug = VMDebugLink{};
        g_VMDebug.connected = true;
        g_VMDebug.pause = RecordPause;
        g_VMDebug.evaluate = Evaluate;
    }
    void TearDown() override {
        VM_RestoreBreakpointWords();
        VM_ClearBreakpoints();
        g_VMDebug = VMDebugLink{};
        InterpreterTest::TearDown();
    }
    uint8_t* Code(int32_t offset) {
        return const_cast<uint8_t*>(g_Bytecode.codeEntries.at(0).bytecode) + offset;
    }
    uint32_t WordAt(int32_t offset) {
        uint32_t word;
        std::memcpy(&word, Code(offset), 4);
        return word;
    }
    std::string Run() { return RunRow(0); }
};

TEST_F(InterpreterDebugTest, ABreakpointStopsRunsItsInstructionAndStaysArmed) {
    Load(kSum);
    ASSERT_EQ(WordAt(kAddOffset), kAddWord);
    ASSERT_TRUE(VM_SetBreakpoint(Code(kAddOffset)));
    EXPECT_EQ(WordAt(kAddOffset), VM_BREAKPOINT_WORD);
    for (int32_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Run(), "");
        EXPECT_EQ(result.val, 42.0);
        EXPECT_EQ(g_pauses, std::vector<int32_t>(size_t(run), kAddOffset));
        EXPECT_EQ(WordAt(kAddOffset), VM_BREAKPOINT_WORD);
    }
    // Restored and cleared, the instruction runs without a stop.
    VM_RestoreBreakpointWords();
    VM_ClearBreakpoint(Code(kAddOffset));
    EXPECT_EQ(WordAt(kAddOffset), kAddWord);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(result.val, 42.0);
    EXPECT_EQ(g_pauses.size(), 2u);
}

TEST_F(InterpreterDebugTest, ABreakpointInsideARunTheFastLoopFusesStopsOnEveryPass) {
    // s += i % 3 for i from 1 to 3: the breakpoint covers the remainder, in the middle of the
    // accumulation that the fast loop runs as one step.
    Load(R"(
.code main locals=2
  push.d 0
  conv.d.v
  pop.v.v local.#0
  push.d 1
  conv.d.v
  pop.v.v local.#1
top:
  pushl.v local.#1
  push.d 3
  set.d.v le
  bf done
  pushl.v local.#0
  pushl.v local.#1
  pushi.e 3
  mod.i.v
  add.v.v
  pop.v.v local.#0
  pushl.v local.#1
  pushi.e 1
  add.i.v
  pop.v.v local.#1
  b top
done:
  pushl.v local.#0
  ret.v
)");
    constexpr int32_t kModOffset = 96;
    ASSERT_EQ(WordAt(kModOffset), 0x0B520000u);
    ASSERT_TRUE(VM_SetBreakpoint(Code(kModOffset)));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(result.val, 3.0);
    EXPECT_EQ(g_pauses, std::vector<int32_t>(3, kModOffset));
}

TEST_F(InterpreterDebugTest, ABreakpointSetBeforeTheFirstRunIsCheckedAsItsRealInstruction) {
    // The breakpoint covers a call with an operand word: the check and the handler list see the
    // real instruction, not the breakpoint word.
    Load(R"(
.code main
  pushi.e -3
  conv.i.v
  call.i abs 1
  ret.v
)");
    ASSERT_TRUE(VM_SetBreakpoint(Code(8)));
    g_VMDebug.connected = false;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(result.val, 3.0);
    // Not connected: no pause, the instruction still runs once and the breakpoint stays.
    EXPECT_TRUE(g_pauses.empty());
    EXPECT_EQ(WordAt(8), VM_BREAKPOINT_WORD);
}

TEST_F(InterpreterDebugTest, ABreakpointWordWithoutAnEntryRunsNothing) {
    // In the data file's own code, connected or not.
    Load(".code main\n  word 0xFFFF0000\n  pushi.e 1\n  conv.i.v\n  word 0xFFFF0000\n  ret.v\n");
    for (const bool connected : {false, true}) {
        g_VMDebug.connected = connected;
        ASSERT_EQ(Run(), "");
        EXPECT_EQ(result.val, 1.0);
    }
    EXPECT_EQ(g_pauses, (std::vector<int32_t>{0, 12}));
}

TEST_F(InterpreterDebugTest, AConditionStopsAboveOneHalfOrWhenItRaises) {
    struct Case {
        double value;
        bool raises;
        bool stops;
        // The game's error_occurred before the breakpoint: the condition neither clears it nor
        // stops because of it.
        bool gameError;
    };
    const Case cases[] = {{0.2, false, false, false}, {0.5, false, false, false},
                          {0.9, false, true, false},  {0, true, true, false},
                          {0.2, false, false, true},  {0, true, true, true}};
    Load(kSum);
    static const uint8_t condition[] = {1, 2, 3, 4};
    ASSERT_TRUE(VM_SetBreakpoint(Code(kAddOffset), condition, sizeof condition));
    g_breakpointAddress = Code(kAddOffset);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        g_pauses.clear();
        g_conditionValue = c.value;
        g_conditionRaises = c.raises;
        // Run directly: the test's runs start and end with a fresh error state.
        Error_SetOccurred(c.gameError);
        RValue_Free(&result);
        result.kind = VALUE_UNDEFINED;
        BytecodeGame_Unit(0)->Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.val, 42.0);
        EXPECT_EQ(g_pauses.size(), c.stops ? 1u : 0u);
        EXPECT_EQ(Error_GetOccurred(), c.gameError);
        // The condition runs on clean code: code it calls cannot break in turn.
        EXPECT_EQ(g_wordInCondition, kAddWord);
    }
    Error_SetOccurred(false);
    g_breakpointAddress = nullptr;
}

TEST_F(InterpreterDebugTest, PushDsTakesAnEntryOfTheEvaluationStringTable) {
    // The string is used as .s values are: converted, then added to one.
    constexpr const char* kCode = ".code main\n  push.ds 1\n  push.s \"!\"\n  add.s.s\n"
                                  "  conv.s.v\n  ret.v\n";
    const char* strings[] = {"zero", "one"};
    struct Case {
        uint32_t count;
        const char* outcome;
    };
    const Case cases[] = {{2, "one!"},
                          {1, "Push :: Execution Error - string 1 out of range [1]"},
                          {0, "Push :: Execution Error - string 1 out of range [0]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        g_VMEvalStrings = {strings, c.count};
        const std::string outcome = Outcome(kCode);
        g_VMEvalStrings = {};
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
    }
}

TEST_F(InterpreterDebugTest, TheTableHoldsTwoHundredFiftySixBreakpoints) {
    Load(kSum);
    std::vector<uint32_t> words(VM_BREAKPOINT_COUNT + 1, 0x9C050000);
    for (int32_t i = 0; i < VM_BREAKPOINT_COUNT; ++i)
        EXPECT_TRUE(VM_SetBreakpoint(reinterpret_cast<uint8_t*>(&words[size_t(i)])));
    EXPECT_FALSE(VM_SetBreakpoint(reinterpret_cast<uint8_t*>(&words.back())));
    VM_RestoreBreakpointWords();
    VM_ClearBreakpoints();
    EXPECT_EQ(words[0], 0x9C050000u);
    EXPECT_TRUE(VM_SetBreakpoint(reinterpret_cast<uint8_t*>(&words.back())));
    VM_RestoreBreakpointWords();
    VM_ClearBreakpoints();
}

TEST_F(InterpreterDebugTest, ABreakRequestStopsTheNextInstructionOnce) {
    Load(kSum);
    g_VMDebug.breakRequest = true;
    g_VMDebug.stepMode = 1;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(result.val, 42.0);
    EXPECT_EQ(g_pauses, std::vector<int32_t>{0});
    EXPECT_FALSE(g_VMDebug.breakRequest);
    EXPECT_EQ(g_VMDebug.stepMode, -1);
}

TEST_F(InterpreterDebugTest, SteppingStopsAtANewLineOfAUnitWithSource) {
    Load(kSum);
    g_VMDebug.lineOf = LineOf;
    g_VMDebug.stepMode = 0;
    // Without source text the unit never stops.
    ASSERT_EQ(Run(), "");
    EXPECT_TRUE(g_pauses.empty());
    BytecodeGame_Unit(0)->source = "main source";
    g_VMDebug.stepMode = 0;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(g_pauses, std::vector<int32_t>{0});
    // Stepping over from a depth below the unit's: no stop; at its depth, the next new line.
    g_pauses.clear();
    g_VMDebug.stepMode = 1;
    g_VMDebug.stepDepth = 0;
    ASSERT_EQ(Run(), "");
    EXPECT_TRUE(g_pauses.empty());
    g_VMDebug.stepMode = 1;
    g_VMDebug.stepDepth = 1;
    g_VMDebug.lastLine = 0;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(g_pauses, std::vector<int32_t>{8});
    EXPECT_EQ(result.val, 42.0);
}

TEST_F(InterpreterDebugTest, ThePeriodicServiceRunsWhenHalfASecondPassed) {
    Load(R"(
.code main
  pushi.e 0
  pop.v.i self.n
loop:
  push.v self.n
  pushi.e 1
  add.i.v
  pop.v.v self.n
  push.v self.n
  push.i 10000
  set.i.v lt
  bt loop
  push.v self.n
  ret.v
)");
    ManualClock clock(1000000);
    Clock_Set(&clock);
    g_VMDebug.periodicService = true;
    g_VMDebug.service = Service;
    g_VMDebug.lastUpdate = clock.Peek() - 100000;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(g_services, 0);
    g_VMDebug.lastUpdate = clock.Peek() - 600000;
    ASSERT_EQ(Run(), "");
    Clock_Set(nullptr);
    EXPECT_EQ(result.val, 10000.0);
    // About 160,000 instructions over two runs: the service every 20,000 once half a second passed.
    EXPECT_GE(g_services, 3);
    EXPECT_LE(g_services, 5);
}

} // namespace
