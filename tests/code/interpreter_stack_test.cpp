// The interpreter's stack on games written in bytecode: values of every size side by side, what
// a run leaves behind, the caller's arguments, the check of large code, code entries that share
// bytecode, and the operations that throw ReferenceErrors for missing values.
#include "runner/code/compiled/code_unit.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "tests/code/interpreter_fixture.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace interpreter_tests;

// A program that pushes a 4-byte integer first, so that every 16-byte value above it lies off
// its 8-byte alignment, and then calls a script, a built-in and a function value.
const char* kMixedProgram = R"(
.code twice args=1
.script twice
  push.v arg.argument0
  push.v arg.argument0
  add.v.v
  ret.v
.code main
  pushi.e 3
  push.d 1.5
  conv.d.v
  call.i twice 1
  push.d -4
  conv.d.v
  call.i abs 1
  add.v.v
  dup.v 0
  mul.v.v
  neg.v
  push.s "n"
  conv.s.v
  pop.v.v self.label
  pop.v.v self.square
  push.d 10
  conv.d.v
  pushi.e -1
  conv.i.v
  push.i 100000
  conv.i.v
  callv.v 1
  push.v self.square
  add.v.v
  pushi.e 0
  pop.v.v self.hole[]
  conv.i.v
  push.v self.hole
  pushi.e 0
  pushaf
  add.v.v
  ret.v
)";

TEST_F(InterpreterTest, ValuesBesideFourByteItemsRunAndReachTheirCallees) {
    // twice(1.5) + abs(-4) = 7; squared and negated -49; twice(10) = 20, -29; 3 + -29 = -26.
    Load(kMixedProgram);
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        ASSERT_EQ(RunRowIn(debugLoop, 1), "");
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, -26.0);
    }

    // Smaller programs of the same kind, each with a 4-byte item below its values.
    const Case cases[] = {
        {"pushi.e 1\npush.d 5\nconv.d.v\npop.v.v self.m\npush.v self.m\npopz.v\npopz.i\nexit.i",
         "undefined"},
        {"pushi.e 1\npushi.e 2\nconv.i.v\nret.v", "2"},
        {"push.b 1\npush.s \"ab\"\nconv.s.v\ndup.v 0\nadd.v.v\nret.v", "abab"},
        {"pushi.e 7\npush.d 2\nconv.d.v\nconv.v.d\nconv.d.v\nret.v", "2"},
        {"pushi.e 7\npush.s \"x\"\nconv.s.v\npushi.e 0\nconv.i.v\nset.v.v eq\nconv.b.v\nret.v",
         "false"},
        {"pushi.e 7\npushi.e 5\nconv.i.v\npushi.e 0\nconv.i.v\ndup.v 0x8801\nsub.v.v\nret.v", "-5"},
        {"pushi.e 1\npush.d 3\nconv.d.v\nisnullish\npopz.b\nret.v", "3"},
        // a try hooked, thrown to and caught over the 4-byte item
        {"pushi.e 9\npush.i -1\nconv.i.v\npush.i @caught\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
         "push.s \"boom\"\nconv.s.v\ncall.i @@throw@@ 1\npopz.v\nexit.i\ncaught:\n"
         "call.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\npopz.v\nconv.i.v\nret.v",
         "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Outcome(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
}

// A global holding a counted string: every value a run leaves behind must give its reference back.
class KeptStringTest : public InterpreterTest {
  protected:
    RValue keep{};
    void Keep() {
        RValue_InitString(&keep, "kept");
        ASSERT_TRUE(Variable_SetOnObject(g_GlobalObject, Variable_GetIdOrAdd("keep"),
                                         ARRAY_INDEX_NONE, &keep));
    }
    int32_t Count() const { return keep.pRefString->count; }
};

TEST_F(KeptStringTest, ValuesLeftOnTheStackAtTheEndAreReleased) {
    struct Ending {
        const char* code;
        int32_t countWithResult; // references while the result is held (the global's and ours: 2)
    };
    const Ending endings[] = {
        {".code main\n push.v global.keep\n push.v global.keep\n exit.i\n", 2},
        {".code main\n push.v global.keep\n push.s \"s\"\n push.v global.keep\n", 3},
        {".code main\n push.v global.keep\n push.v global.keep\n ret.v\n", 3},
        {".code main\n pushi.e 1\n push.v global.keep\n pushi.e 2\n", 2},
        // a called script that leaves values and exits, runs off its end or returns over them
        {".code main\n call.i leaves 0\n popz.v\n exit.i\n"
         ".code leaves\n.script leaves\n push.v global.keep\n push.v global.keep\n exit.i\n",
         2},
        {".code main\n call.i leaves 0\n popz.v\n exit.i\n"
         ".code leaves\n.script leaves\n push.v global.keep\n push.s \"s\"\n push.v global.keep\n",
         2},
        {".code main\n call.i leaves 0\n ret.v\n"
         ".code leaves\n.script leaves\n push.v global.keep\n pushi.e 1\n push.v global.keep\n "
         "ret.v\n",
         3},
        // a called script that returns a number over a value it holds
        {".code main\n pushi.e 1\n conv.i.v\n call.i leaves 1\n ret.v\n"
         ".code leaves args=1\n.script leaves\n push.v global.keep\n push.v arg.argument0\n"
         " ret.v\n",
         2},
        {".code main\n pushi.e 1\n conv.i.v\n call.i leaves 1\n ret.v\n"
         ".code leaves args=1\n.script leaves\n push.v global.keep\n push.v arg.argument0\n"
         " push.v arg.argument0\n add.v.v\n ret.v\n",
         2},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.code);
        Load(e.code);
        Keep();
        for (const bool debugLoop : {false, true}) {
            SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
            ASSERT_EQ(RunRowIn(debugLoop, 0), "");
            EXPECT_EQ(Count(), e.countWithResult);
            RValue_Free(&result);
            result.kind = VALUE_UNDEFINED;
            EXPECT_EQ(Count(), 2);
        }
        // Run without a result cell, the returned value goes too.
        ASSERT_EQ(ScriptError_Of([] {
                      BytecodeGame_Unit(0)->Execute(g_GlobalObject, g_GlobalObject, nullptr,
                                                    nullptr, 0, nullptr);
                  }),
                  "");
        EXPECT_EQ(Count(), 2);
        RValue_Free(&keep);
    }
}

TEST_F(InterpreterTest, ARunStoppedBySuppressedErrorReleasesOnlyWhatItsFailingStepHeld) {
    // Where the code's end would hold a value, the stopped run holds two 8-byte integers whose
    // bytes would read as a string value.
    Load(".code main\n push.l 4294967297\n push.l 4294967297\n push.v self.missing\n popz.v\n"
         " popz.l\n popz.l\n push.d 1\n conv.d.v\n");
    g_ErrorSwallow = true;
    const std::string error = RunRow(0);
    g_ErrorSwallow = false;
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

// A write with nothing to write to stops the run; in a rollback game the text carries the
// rollback layer's last error.
TEST_F(InterpreterTest, AFailedWriteNamesItsVariable) {
    Load(R"(
.code main
  pushi.e 5
  pop.v.i other.hp
  pushi.e 1
  ret.i
)");
    const struct {
        bool rollback;
        const char* message;
    } cases[] = {
        {false, "Pop :: Execution Error - Variable set failed hp - read only variable?"},
        {true, "Pop :: Execution Error - Variable set failed hp. No error"},
    };
    for (const auto& c : cases) {
        Rollback_GameRunning = c.rollback;
        EXPECT_EQ(ScriptError_Of([&] {
                      BytecodeGame_Unit(0)->Execute(g_GlobalObject, nullptr, &result, nullptr, 0,
                                                    nullptr);
                  }),
                  c.message);
    }
    Rollback_GameRunning = false;
}

TEST_F(InterpreterTest, RunningOffTheEndReturnsTheTopValue) {
    const Case cases[] = {
        {"pushi.e 1\nconv.i.v", "1"},
        {"push.d 2.5", "2.5"},
        {"pushi.e 4\npush.s \"text\"", "text"},
        {"push.b 1", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Outcome(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
    // An empty stack leaves the result cell as it was.
    Load(".code main\n pushi.e 1\n popz.i\n");
    RValue_Free(&result);
    result.val = 9;
    result.kind = VALUE_REAL;
    ASSERT_EQ(ScriptError_Of([&] {
                  BytecodeGame_Unit(0)->Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, 0,
                                                nullptr);
              }),
              "");
    EXPECT_EQ(result.val, 9.0);
}

TEST_F(InterpreterTest, AnArgumentWrittenBeforeAScriptErrorStaysTheCallersToRelease) {
    Load(".code main args=1\n push.s \"fresh\"\n pop.v.s arg.argument0\n push.v self.missing\n "
         "ret.v\n");
    RValue args[1]{};
    RValue_InitString(&args[0], "old");
    EXPECT_NE(RunRow(0, 1, args), "");
    EXPECT_EQ(std::string(RValue_GetText(&args[0])), "fresh");
    RValue_Free(&args[0]);
}

TEST_F(InterpreterTest, LargeCodeIsCheckedInBoundedTimeAndTooDeepAStackIsRefused) {
    // 64 KB of pushes: checked and run, the top value returned.
    std::string code = ".code main\n";
    for (int i = 0; i < 16384; ++i)
        code += "pushi.e 1\n";
    ASSERT_EQ(Run(code), "");
    EXPECT_EQ(result.val, 1.0);
    // More values than any compiler keeps on the stack.
    code = ".code main\n";
    for (int i = 0; i < 65537; ++i)
        code += "pushi.e 1\n";
    EXPECT_EQ(Run(code), "main cannot run: the stack grows too deep to check");
}

TEST_F(InterpreterTest, EntriesSharingBytecodeWithDifferentLengthsAreCheckedApart) {
    // Two nested entries start in the same block at the same place: the short one covers the
    // first two instructions after the entry and runs off its end; the long one adds 5 and returns.
    datafile::DataFileWriter writer;
    writer.Header().gameName = "Shared";
    const auto rows = datafile::Assemble(writer, R"(
.code block
  exit.i
  pushi.e 7
  conv.i.v
  pushi.e 5
  conv.i.v
  add.v.v
  ret.v
)")
                          .codeRows;
    datafile::CodeEntry shortEntry;
    shortEntry.name = "short";
    shortEntry.sharedWith = int32_t(rows.at("block"));
    shortEntry.sharedOffset = 4;
    shortEntry.sharedLength = 12;
    const uint32_t shortRow = writer.AddCode(shortEntry);
    datafile::CodeEntry longEntry = shortEntry;
    longEntry.name = "long";
    longEntry.sharedLength = 0;
    const uint32_t longRow = writer.AddCode(longEntry);
    if (loaded) BytecodeGame_Unload();
    loaded = BytecodeGame_Load(writer.Build());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(RunRow(shortRow), "");
    EXPECT_EQ(result.val, 7.0);
    ASSERT_EQ(RunRow(longRow), "");
    EXPECT_EQ(result.val, 12.0);
}

TEST_F(InterpreterTest, AnOperandBitBesideATypeWithoutOperandReadsNothingPastTheWord) {
    // push.l, push.g and push.b of type .~ with the operand bit, last in the code.
    const Case cases[] = {
        {"word 0xC1080000", "Push :: Execution Error - Instruction malformed"},
        {"word 0xC2080000", "Push :: Execution Error - Instruction malformed"},
        {"word 0xC3080000", "DoPushBuiltin :: variable index is out of range -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string error = Run(std::string(".code main locals=1\n") + c.code + "\n");
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

// A program whose body leaves an unset value on the stack: an element never set, read through
// pushaf.
const char* kUnset = " pushi.e 0\n pop.v.u self.hole[]\n push.v self.hole\n pushi.e 0\n pushaf\n";

class ReferenceErrorTest : public InterpreterTest {
  protected:
    // The message of the error the body throws, caught by a try around it.
    std::string Caught(const std::string& body, const std::string& scripts = "") {
        Load(".code main\n push.i -1\n conv.i.v\n push.i @caught\n conv.i.v\n call.i @@try_hook@@ "
             "2\n popz.v\n" +
             body +
             " exit.i\ncaught:\n call.i @@try_unhook@@ 0\n popz.v\n call.i @@finish_catch@@ 0\n "
             "popz.v\n"
             " ret.v\n" +
             scripts);
        const std::string error = RunRow(0);
        if (!error.empty()) return "error: " + error;
        if (result.Kind() != VALUE_OBJECT || !result.pObj) return "nothing caught";
        RValue message;
        JS_GetProperty(result.pObj, &message, "message");
        const char* t = RValue_GetText(&message);
        return t ? t : "";
    }
};

TEST_F(ReferenceErrorTest, MissingOperandsAndConstructorsThrow) {
    const std::string unset = kUnset;
    const Case cases[] = {
        {"neg.v mode=1\n popz.v\n", "could not find lhs variable in unary-"},
        {"neg.v mode=2\n popz.v\n", "could not find lhs variable in unary - #2"},
        {"not.v mode=1\n popz.b\n", "could not find lhs variable in logical not"},
        {"not.v mode=2\n popz.v\n", "could not find lhs variable in binary not"},
        {"call.i @@new@@ 1\n popz.v\n", "Trying to find a constructor which does not exist"},
        {"call.i @@NewLFCObject@@ 1\n popz.v\n",
         "Trying to find a constructor which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Caught(unset + " " + c.code), c.expected);
    }
    // instanceof(constructor, value): argument 1 is the tested value, argument 0 the constructor.
    EXPECT_EQ(Caught(unset + " pushi.e 1\n conv.i.v\n call.i @@instanceof@@ 2\n popz.v\n"),
              "lhs of instanceof does not exist");
    EXPECT_EQ(Caught(" pushi.e 1\n conv.i.v\n" + unset + " call.i @@instanceof@@ 2\n popz.v\n"),
              "rhs of instanceof does not exist");
}

TEST_F(ReferenceErrorTest, AnArgumentWrittenBeforeAThrowIsTheCallersAfterTheCatch) {
    // script_execute runs inner in a run of its own; inner replaces the argument it was given and
    // throws to main's try, and the built-in's arguments are released after the catch.
    const std::string inner = std::string(".code inner args=1\n.script inner\n push.s \"fresh\"\n"
                                          " pop.v.s arg.argument0\n") +
                              kUnset + " neg.v mode=1\n ret.v\n";
    EXPECT_EQ(Caught(" push.s \"old\"\n conv.s.v\n push.i 100000\n conv.i.v\n call.i "
                     "script_execute 2\n popz.v\n",
                     inner),
              "could not find lhs variable in unary-");
}

TEST_F(InterpreterTest, ACallOfABoundFunctionTakesItsBoundArgumentsAndLength) {
    // f = method({}, sum) with "[[BoundArgs]]" {0: 1, 1: 2, length: 2} and "length" 5; f(3)
    // runs sum(1, 2, 3) with five arguments.
    Load(R"(
.code main
  push.i 100000
  conv.i.v
  call.i @@NewObject@@ 0
  call.i method 2
  pop.v.v self.f
  pushi.e 2
  conv.i.v
  push.s "length"
  conv.s.v
  pushi.e 2
  conv.i.v
  push.s "1"
  conv.s.v
  pushi.e 1
  conv.i.v
  push.s "0"
  conv.s.v
  call.i @@NewObject@@ 6
  push.s "[[BoundArgs]]"
  conv.s.v
  push.v self.f
  pop.v.v array.member
  pushi.e 5
  conv.i.v
  push.s "length"
  conv.s.v
  push.v self.f
  pop.v.v array.member
  pushi.e 3
  conv.i.v
  pushi.e -1
  conv.i.v
  push.v self.f
  callv.v 1
  ret.v
.code sum args=3
.script sum
  push.v arg.argument0
  pushi.e 100
  conv.i.v
  mul.v.v
  push.v arg.argument1
  pushi.e 10
  conv.i.v
  mul.v.v
  add.v.v
  push.v arg.argument2
  add.v.v
  push.v builtin.argument_count
  push.i 1000
  conv.i.v
  mul.v.v
  add.v.v
  ret.v
)");
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        ASSERT_EQ(RunRowIn(debugLoop, 0), "");
        EXPECT_EQ(ResultText(), "5123");
    }
}

TEST_F(ReferenceErrorTest, ACallbackCalledAgainAfterItsThrowWasCaughtRunsNothing) {
    // struct_foreach calls the callback for the second member after the first call threw to
    // the try around it: that run must not start, or the string it pushes first is lost.
    const std::string foreach = " push.i 100000\n conv.i.v\n pushi.e 2\n conv.i.v\n push.s \"b\"\n"
                                " conv.s.v\n pushi.e 1\n conv.i.v\n push.s \"a\"\n conv.s.v\n"
                                " call.i @@NewObject@@ 4\n call.i struct_foreach 2\n popz.v\n";
    const std::string thrower = ".code thrower args=2\n.script thrower\n push.s \"lost\"\n" +
                                std::string(kUnset) + " neg.v mode=1\n popz.v\n popz.s\n exit.i\n";
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        g_VMDebug.connected = debugLoop;
        EXPECT_EQ(Caught(foreach, thrower), "could not find lhs variable in unary-");
        g_VMDebug.connected = false;
    }
}

} // namespace
