// The bytecode interpreter, on games written in bytecode and loaded through the runner's loader:
// the binding of name chains, the operations' typed and general paths and their error texts,
// whole programs (recursion, methods, with, try/catch) and code that cannot run.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/events/event.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/objects/object.h"
#include "tests/code/bytecode_game.h"
#include "tests/code/interpreter_fixture.h"
#include "tests/code/test_game.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"
#include "tools/datafile/assembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace interpreter_tests;

// --- binding ---

TEST_F(InterpreterTest, ChainsLaidByTheAssemblerBindEveryUse) {
    Load(R"(
.code first
  push.v self.hp
  pop.v.v global.hp
  call.i abs 0
  pushref abs
  popz.v
.code second
  push.v self.hp
  call.i abs 0
  popz.v
  ret.v
)");
    const int32_t hp = Variable_FindSlot("hp");
    int32_t abs = -1;
    ASSERT_TRUE(Function_Find("abs", &abs));
    ASSERT_GE(hp, 100000);
    const std::vector<uint32_t> a = BytecodeGame_Words(0);
    const std::vector<uint32_t> b = BytecodeGame_Words(1);
    // Variables: the slot id in the low 27 bits, the operand's top bits kept.
    EXPECT_EQ(a[1], 0xA0000000u | uint32_t(hp));
    EXPECT_EQ(a[3], 0xA0000000u | uint32_t(hp));
    EXPECT_EQ(b[1], 0xA0000000u | uint32_t(hp));
    // Functions: the whole word; after the pushref word 0x05000000 is set.
    EXPECT_EQ(a[5], uint32_t(abs));
    EXPECT_EQ(a[7], uint32_t(abs) | 0x05000000u);
    EXPECT_EQ(b[3], uint32_t(abs));
}

TEST_F(InterpreterTest, ObjectEventsAndTimelineMomentsOfAGameWithoutCompiledCodeRunTheirBytecode) {
    datafile::DataFileWriter writer;
    datafile::ObjectRecord object;
    object.name = "obj_counter";
    object.events = {{0, 0, 0}};
    writer.AddObject(object);
    writer.AddTimeline({"tl_once", {{5, 1}}});
    Load(R"(
.code create
  pushi.e 7
  pop.v.i global.made
  exit.i
.code moment
  pushi.e 9
  pop.v.i global.moment
  exit.i
.code check
  push.v global.made
  pushi.e 10
  mul.i.v
  push.v global.moment
  add.v.v
  ret.v
)",
         std::move(writer));
    CObject* counter = Object_Get(0);
    ASSERT_NE(counter, nullptr);
    CEvent* create = counter->FindEvent(0, 0);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->code, nullptr);
    EXPECT_EQ(ScriptError_Of([&] { create->Execute(g_GlobalObject, g_GlobalObject); }), "");
    CTimeLine* timeline = TimeLine_Data(0);
    ASSERT_NE(timeline, nullptr);
    CEvent* moment = timeline->GetMomentEvent(0);
    ASSERT_NE(moment, nullptr);
    ASSERT_NE(moment->code, nullptr);
    EXPECT_EQ(ScriptError_Of([&] { moment->Execute(g_GlobalObject, g_GlobalObject); }), "");
    ASSERT_EQ(RunRow(2), "");
    EXPECT_EQ(result.Kind() == VALUE_REAL ? result.val : double(result.v32), 79.0);
}

TEST_F(InterpreterTest, AVariableOfABuiltInNameBindsToTheBuiltIn) {
    Load(".code main\n  push.v builtin.x\n  popz.v\n");
    const std::vector<uint32_t> words = BytecodeGame_Words(0);
    EXPECT_LT(int32_t(words[1] & 0x07FFFFFF), 10000);
}

TEST_F(InterpreterTest, CodeThatCannotRunIsRefusedBeforeItRuns) {
    const Case cases[] = {
        {"word 0xC0000000", "main cannot run: an operand runs past the end of the code"},
        {"word 0xB6000010", "main cannot run: a branch leads outside the code's instructions"},
        {"push.d 1\nword 0xB6FFFFFE", "main cannot run: a branch leads outside the code's instructions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
}

TEST_F(InterpreterTest, StacksThatDoNotAddUpAreRefusedBeforeTheCodeRuns) {
    const std::string reads = "main cannot run: an instruction reads values the stack does not hold";
    const Case cases[] = {
        // bytes of a number taken for a string pointer, and two numbers taken for a value
        {"push.d 1\nconv.s.v\nret.v", reads.c_str()},
        {"push.d 1\npush.d 2\nret.v", reads.c_str()},
        {"push.d 1\npopz.s", reads.c_str()},
        {"push.i 1\ncall.i abs 1\nret.v", reads.c_str()},
        {"push.d 1\nret.v", reads.c_str()},
        {"pushi.e 1\nconv.i.v\npushi.e 0\nbf skip\npushi.e 2\nconv.i.v\nskip:\nret.v",
         "main cannot run: two paths meet with stacks of different depths"},
        {"pushi.e 0\nbf other\npush.d 1\nb done\nother:\npush.s \"x\"\ndone:\nexit.i",
         "main cannot run: two paths meet with stacks of different types"},
        {"loop:\npushi.e 1\nb loop",
         "main cannot run: two paths meet with stacks of different depths"},
        {"push.v self.t\nconv.v.i\npushenv after\nstart:\nafter:\npopenv start",
         "main cannot run: a with target that is not a constant"},
        {"push.i -1\nconv.i.v\npush.v self.t\ncall.i @@try_hook@@ 2\npopz.v",
         "main cannot run: a try target that is not a constant"},
        {"push.d 1\npush.d 2\nword 0x050F0001",
         "main cannot run: a rotating pop does not move whole values"},
        {"push.d 1\npush.d 2\nword 0x050FFE00",
         "main cannot run: a rotating pop does not move whole values"},
        {"pushi.e 1\npushi.e 2\ndup.i 0x8802\npopz.i",
         "main cannot run: a swap does not move whole values"},
        // an operation that stops on its types still reads them first
        {"pushi.e 1\nconv.i.v\npushi.e 2\npush.b 1\nsub.b.s", reads.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
}

TEST_F(InterpreterTest, ACallWithANegativeCountStopsAndTheCodeAfterItNeverRuns) {
    // Inputs found by the interpreter fuzz target: the call's negative count used to return
    // without stopping, and the unchecked code behind it jumped outside the index map.
    const char* inputs[] = {
        "word 0xc0029701 0x07ffffff 0xd902f9ff 0x28000000 0xb2b2b25b 0xb2b2b2b2 0xb2b2b2b2 0x560000b2 "
        "0x9e050007 0x9c050000",
        "word 0xc0020000 0xffffffff 0xd902f9ff 0x17000000 0x17171717 0x06005b28 0x00000000 0x10101006 "
        "0x10101010 0x00000000 0x10101010 0x01071010 0x86d90200 0x00a00100 0xa0d90200 0x00050186 "
        "0x009c0500 0x00000000 0xb9000000 0xb9b9b9b9 0x00b9b9b9 0x00009c05 0x00000000 0xb9b90000 "
        "0xb9b9b9b9 0x10b9b9b9",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EQ(Run(std::string(".code main locals=4\n") + input + "\n"), "DoCall :: Execution Engine type error");
    }
    // The code behind the call reaches a place that starts no instruction and stops there.
    EXPECT_EQ(Run(
        ".code main locals=4\nword 0xc0020000 0x6572ffff 0x07520074 0xc0520000 0x0000004c 0x07520000 "
        "0xd902c901 0x00000000 0x9e050000 0xc0060000 0x00000000 0x07560000 0x64646101 0x002e762e "
        "0x9e050000 0xc0060000 0x00000001 0x07560000 0x9c050000 0xd9020000 0x0000002d 0x9e050000 "
        "0xd9f80000 0x00000000 0x9e050000 0x9c050000\n"),
              "Execution Error - no instruction at 32");
    // A value operand beside an operand type no operation takes: nothing is read.
    EXPECT_EQ(Run(".code main\npushi.e 1\nconv.i.v\npush.i 7\nword 0x73750000 0\n"), "DoShl :: Execution Error");
}

TEST_F(InterpreterTest, SoundStackMovesStillRun) {
    // A swap of two values, a rotating pop over whole values, a with over a struct and a dup.
    Load(R"(
.code main
  pushi.e 1
  conv.i.v
  pushi.e 2
  conv.i.v
  dup.v 0x8801
  sub.v.v
  push.d 10
  pushi.e 3
  word 0x052F0002
  popz.d
  conv.i.v
  add.v.v
  dup.v 0
  add.v.v
  ret.v
)");
    ASSERT_EQ(RunRow(0), "");
    // (2 - 1) + 3 = 4, doubled
    EXPECT_EQ(result.val, 8.0);
}

TEST_F(InterpreterTest, ATargetFromTheStackCannotTakeValuesOffIt) {
    EXPECT_EQ(Run(".code main\npushi.e -9\npush.v stack.x\nret.v\n"),
              "Variable references invalid object (-9).x");
    EXPECT_EQ(Run(".code main\npushi.e 1\nconv.i.v\npushi.e -10\npop.v.v stack.x\n"),
              "Variable references invalid object (-10).x");
}

// --- array-style and enclosing-argument targets ---

TEST_F(InterpreterTest, ArrayStyleTargetsWriteAndReadAnArrayElement) {
    Load(R"(
.code main
  pushi.e 3
  conv.i.v
  call.i array_create 1
  pop.v.v self.a
  push.i 7
  conv.i.v
  pushi.e 2
  conv.i.v
  push.v self.a
  pop.v.v array.x
  pushi.e 2
  conv.i.v
  push.v self.a
  push.v array.x
  pushi.e 0
  conv.i.v
  push.v self.a
  push.v array.x
  add.v.v
  ret.v
)");
    ASSERT_EQ(RunRow(0), "");
    EXPECT_EQ(result.val, 7.0);
    const Case errors[] = {
        {"pushi.e 0\nconv.i.v\npush.v self.nothing_here\npush.v array.x\nret.v",
         "Variable <unknown_object>.nothing_here(100000, -2147483648) not set before reading it."},
        {"pushi.e 5\nconv.i.v\npushi.e 1\nconv.i.v\ncall.i array_create 1\npush.v array.x\nret.v",
         "Push :: Execution Error - Variable Index [5] out of range [1] - -10.x(0,-2147483648)"},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
}

TEST_F(InterpreterTest, EnclosingArgumentsAtDepthZeroAreTheRunningArguments) {
    Load(R"(
.code two args=2
.script two
  push.i 5
  conv.i.v
  pop.v.v argscope.#1
  push.v argscope.#1
  push.v argscope.#0
  add.v.v
  push.v argscope.#7
  isnullish
  conv.b.v
  dup.v 0x8801
  popz.v
  add.v.v
  ret.v
.code main
  pushi.e 10
  conv.i.v
  pushi.e 1
  conv.i.v
  call.i two 2
  ret.v
)");
    ASSERT_EQ(RunRow(1), "");
    // 5 + 1, plus 1 for the missing argument 7 reading undefined
    EXPECT_EQ(result.val, 7.0);
    // Depth 1 without an enclosing scope: the read fails.
    const std::string error = Run(".code main\npush.v argscope.#256\nret.v\n");
    EXPECT_EQ(error.rfind("Push :: Execution Error - Variable Get -13.", 0), 0u) << error;
}

// --- arithmetic, comparison and conversion ---

TEST_F(InterpreterTest, OperationsOnTypedAndVariableOperands) {
    const Case cases[] = {
        {"push.i 2147483647\npush.i 1\nadd.i.i\nconv.i.v\nret.v", "-2147483648"},
        {"push.d 1.5\npush.s \"2.9\"\nadd.s.d\nconv.d.v\nret.v", "3.5"},
        {"push.d 1\npush.s \"a\"\nadd.s.d mode=1\nret.v", "1a"},
        {"push.d 1\npush.s \"a\"\nadd.s.d mode=2\nret.v", "NaN"},
        {"push.d 3\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", "ababab"},
        {"push.d -1\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", ""},
        {"push.d 7.9\npush.d 2.5\nrem.d.d\nconv.d.v\nret.v", "3"},
        {"push.d 7\npush.d 0.5\nrem.d.d\nconv.d.v\nret.v", "DoRem :: Divide by zero"},
        {"push.d 5.5\npush.d 1e-11\nmod.d.d\nconv.d.v\nret.v", "DoMod :: Divide by zero"},
        {"push.i 7\npush.i 0\nmod.i.i\nconv.i.v\nret.v", "DoMod :: Divide by zero"},
        {"push.d 1\npush.d 0\ndiv.d.d\nconv.d.v\nret.v", "Infinity"},
        {"push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v", "DoDiv :: Divide by zero"},
        {"push.i -2147483648\npush.i -1\ndiv.i.i\nconv.i.v\nret.v", "-2147483648"},
        {"push.i -8\npush.i 1\nshr.i.i 0x8000\nconv.i.v\nret.v", "2147483644"},
        {"push.i 6\npush.i 3\nand.i.i\nconv.i.v\nret.v", "2"},
        {"push.l 5\npush.i 2\nsub.i.l\nconv.l.v\nret.v", "3"},
        {"push.i 5\nconv.i.v\npush.i 2\nconv.i.v\nmul.v.v\nret.v", "10"},
        {"push.b 1\nconv.b.v\nret.v", "true"},
        {"push.s \"12\"\nconv.s.i\nconv.i.v\nret.v", "12"},
        {"push.d 2.5\nconv.d.s\nconv.s.v\nret.v", "2.5"},
        {"push.d 4\nneg.d\nconv.d.v\nret.v", "-4"},
        {"push.i 0\nnot.i\nconv.i.v\nret.v", "-1"},
        // the general paths of neg and not
        {"push.d 4\nconv.d.v\nneg.v mode=1\nret.v", "-4"},
        {"push.d 4\nconv.d.v\nneg.v mode=2\nret.v", "4"},
        {"push.s \"3\"\nneg.s mode=2\nret.v", "3"},
        {"push.d 0\nconv.d.v\nnot.v mode=1\nconv.b.v\nret.v", "true"},
        {"push.b 1\nnot.b mode=1\nconv.b.v\nret.v", "false"},
        {"push.s \"5\"\nnot.s mode=2\nret.v", "-6"},
        {"push.d 5.7\nconv.d.v\nnot.v mode=2\nret.v", "-6"},
        {"pushv.v\nret.v", "main cannot run: an instruction reads values the stack does not hold"},
        {"push.v self.nothing\nret.v",
         "Variable <unknown_object>.nothing(100000, -2147483648) not set before reading it."},
        {"push.d 1\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Outcome(std::string(".code main\n") + c.code), c.expected);
    }
}

TEST_F(InterpreterTest, ComparisonsUseTheMathEpsilon) {
    const char* sum = ".code main\npush.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d eq\nconv.b.v\nret.v";
    EXPECT_EQ(Run(sum), "");
    EXPECT_EQ(result.val, 1.0);
    g_MathEpsilon = 0;
    EXPECT_EQ(RunRow(0), "");
    EXPECT_EQ(result.val, 0.0);
    g_MathEpsilon = 0.00001;
    const Case cases[] = {
        {"push.s \"a\"\npush.s \"b\"\nset.s.s lt", "1"},
        {"push.s \"x\"\npush.d 1\nset.d.s eq", "0"},
        {"push.d 0.1\nconv.d.v\npush.d 0.100001\nconv.d.v\nset.v.v eq", "1"},
        {"push.i 1\npush.i 1\nset.i.i le", "1"},
        {"push.d 2\npush.i 3\nset.i.d gt", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(std::string(".code main\n") + c.code + "\nconv.b.i\nconv.i.v\nret.v"), "");
        EXPECT_EQ(result.val, std::stod(c.expected));
    }
}

// Runs of instructions that the fast loop takes as one step give what the debug loop, which
// runs every instruction alone, gives: plain numbers on the fused path, every other value
// (bools, strings, unset and undefined values, a zero divisor, NaN) through the fallback.
TEST_F(InterpreterTest, FusedRunsGiveWhatTheInstructionsGiveOneByOne) {
    // local #0 = x, then the run.
    const auto local = [](const char* x, const std::string& run) {
        return std::string(".code main locals=3\n") + x + "\npop.v.v local.#0\n" + run;
    };
    constexpr const char* kNumber = "push.d 7.5\nconv.d.v";
    constexpr const char* kBool = "push.b 1\nconv.b.v";
    constexpr const char* kString = "push.s \"x\"\nconv.s.v";
    constexpr const char* kNaN = "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v";
    // Counts i from 1 while i <= 100 (the comparison), adding i % 3 to s (the accumulation) and 1
    // to i (the increment and its branch back); s starts as x. The fast loop chains these runs.
    const auto loop = [](const char* x) {
        return std::string(".code main locals=2\n") + x +
               "\npop.v.v local.#0\npush.d 1\nconv.d.v\npop.v.v local.#1\ntop:\npushl.v local.#1\n"
               "push.d 100\nset.d.v le\nbf done\npushl.v local.#0\npushl.v local.#1\npushi.e 3\n"
               "mod.i.v\nadd.v.v\npop.v.v local.#0\npushl.v local.#1\npushi.e 1\nadd.i.v\n"
               "pop.v.v local.#1\nb top\ndone:\npushl.v local.#0\nret.v";
    };
    // Counts the passes while the counter, from x, passes the test (a comparison with a constant
    // and its branch out), stepped after each pass; the fast loop takes step and test as one.
    const auto counted = [](const char* x, const char* test, const char* step) {
        return std::string(".code main locals=2\npush.d 0\nconv.d.v\npop.v.v local.#0\n") + x +
               "\npop.v.v local.#1\ntop:\npushl.v local.#1\n" + test +
               " done\npushl.v local.#0\npushi.e 1\nadd.i.v\npop.v.v local.#0\npushl.v local.#1\n" +
               step + "\npop.v.v local.#1\nb top\ndone:\npushl.v local.#0\nret.v";
    };
    // s = x, then for i from 1 while i <= n: the body (an accumulation into a local, with its
    // store); the fast loop runs the passes in the counter's step. In f, argument0 is 3.
    const auto passes = [](const char* x, const char* n, const char* body) {
        return std::string(".code main\npush.d 3\nconv.d.v\ncall.i f 1\nret.v\n.code f args=1 locals=2\n"
                           ".script f\n") +
               x + "\npop.v.v local.#0\npush.d 1\nconv.d.v\npop.v.v local.#1\ntop:\npushl.v local.#1\npush.d " +
               n + "\nset.d.v le\nbf done\n" + body +
               "\npushl.v local.#1\npushi.e 1\nadd.i.v\npop.v.v local.#1\nb top\ndone:\npushl.v local.#0\nret.v";
    };
    // f(argument0 - 1), or g(argument0), called with x or with no argument.
    const auto argument = [](const char* call) {
        return std::string(".code main\n") + call +
               "\nret.v\n.code f args=1\n.script f\npush.v arg.argument0\npushi.e 1\nsub.i.v\nret.v\n"
               ".code g args=1\n.script g\npush.v arg.argument0\nret.v";
    };
    // Calls by index go on into the callee's first step, and fused returns into the caller's
    // next: local #0 = x, then the run, beside f (argument0 - 1), g (argument0), h (argument0
    // over a string it holds, or argument0 + argument0 over it), down (n, by n calls) and bad
    // (code that cannot run).
    const auto calls = [](const char* x, const std::string& run) {
        return std::string(".code main locals=3\n") + x + "\npop.v.v local.#0\n" + run +
               "\n.code f args=1\n.script f\npush.v arg.argument0\npushi.e 1\nsub.i.v\nret.v\n"
               ".code g args=1\n.script g\npush.v arg.argument0\nret.v\n"
               ".code h args=2\n.script h\npush.s \"held\"\npush.v arg.argument1\n"
               "pushi.e 0\nset.i.v ne\nbt twice\npush.v arg.argument0\nret.v\n"
               "twice:\npush.v arg.argument0\npush.v arg.argument0\nadd.v.v\nret.v\n"
               ".code down args=1\n.script down\npush.v arg.argument0\npushi.e 1\nset.i.v lt\n"
               "bt zero\npush.v arg.argument0\npushi.e 1\nsub.i.v\ncall.i down 1\n"
               "pushi.e 1\nadd.i.v\nret.v\n"
               "zero:\npush.d 0\nconv.d.v\nret.v\n"
               ".code bad args=1\n.script bad\npopz.v\npopz.v";
    };
    // 1 when local #0 (x) compares with 2 by the kind, else 0.
    const auto compare = [&](const char* x, const char* kind, const char* branch) {
        return local(x, std::string("pushl.v local.#0\npush.i 2\nset.i.v ") + kind + "\n" + branch +
                            " yes\npush.d " + (branch[1] == 't' ? "0" : "1") + "\nconv.d.v\nret.v\nyes:\npush.d " +
                            (branch[1] == 't' ? "1" : "0") + "\nconv.d.v\nret.v");
    };
    // Scripts that call themselves, from main's call: sum (n + sum(n - 1) with n kept in a local
    // of each call), pair (passing itself one of the two arguments it declares; the argument
    // count at the bottom), cat (its string argument1 after cat(n - 1) of it) and count
    // (count(n - 1) + 1, with no fused run at its entry nor after its call).
    const auto recursion = [](const char* call) {
        return std::string(".code main\n") + call +
               "\nret.v\n.code sum args=1 locals=1\n.script sum\npush.v arg.argument0\n"
               "pop.v.v local.#0\npush.v arg.argument0\npushi.e 1\nset.i.v lt\nbt zero\n"
               "pushl.v local.#0\npushi.e 1\nsub.i.v\ncall.i sum 1\npushl.v local.#0\nadd.v.v\n"
               "ret.v\nzero:\npush.d 0\nconv.d.v\nret.v\n"
               ".code pair args=2\n.script pair\npush.v arg.argument0\npushi.e 1\nset.i.v lt\n"
               "bt bottom\npush.v arg.argument0\npushi.e 1\nsub.i.v\ncall.i pair 1\nret.v\n"
               "bottom:\npush.v builtin.argument_count\nret.v\n"
               ".code cat args=2\n.script cat\npush.v arg.argument0\npushi.e 1\nset.i.v lt\n"
               "bt bottom\npush.v arg.argument1\npush.v arg.argument0\npushi.e 1\nsub.i.v\n"
               "call.i cat 2\npush.v arg.argument1\nadd.v.v\nret.v\n"
               "bottom:\npush.v arg.argument1\nret.v\n"
               ".code count args=1\n.script count\npush.v builtin.argument_count\npopz.v\n"
               "push.v arg.argument0\npushi.e 1\nset.i.v lt\nbt bottom\npush.v arg.argument0\n"
               "pushi.e 1\nsub.i.v\ncall.i count 1\npushi.e 1\nadd.i.v\nret.v\n"
               "bottom:\npush.d 0\nconv.d.v\nret.v";
    };
    struct FusedCase {
        std::string code;
        const char* expected;
    };
    const FusedCase cases[] = {
        // source, constant, operation
        {local(kNumber, "pushl.v local.#0\npushi.e 2\nmod.i.v\nret.v"), "1.5"},
        {local(kNumber, "pushl.v local.#0\npush.i -2\nmul.i.v\nret.v"), "-15"},
        {local(kNumber, "pushl.v local.#0\npush.d 0.5\ndiv.d.v\nret.v"), "15"},
        {local(kBool, "pushl.v local.#0\npush.d 2.5\nadd.d.v\nret.v"), "3.5"},
        {local(kString, "pushl.v local.#0\npushi.e 1\nsub.i.v\nret.v"), "unable to convert string \"x\" to float"},
        {local(kNumber, "pushl.v local.#1\npushi.e 1\nadd.i.v\nret.v"), "local variable y(1) not set before reading it."},
        // a run a chain entered fails on its first instruction, over a string the unit holds
        {local(kNumber, "push.s \"held\"\nconv.s.v\npushl.v local.#0\npushi.e 1\nadd.i.v\npop.v.v local.#1\n"
                        "pushl.v local.#2\npushi.e 1\nsub.i.v\nret.v"),
         "local variable xprevious(2) not set before reading it."},
        {local(kNumber, "pushl.v local.#0\npushi.e 0\nmod.i.v\nret.v"), "DoMod :: Divide by zero"},
        {argument("push.d 5\nconv.d.v\ncall.i f 1"), "4"},
        {argument("call.i f 0"), "DoSub :2: undefined value"},
        // ... stored into a local (over a string, which is released)
        {local(kNumber, "push.s \"s\"\nconv.s.v\npop.v.v local.#1\npushl.v local.#0\npushi.e 1\nadd.i.v\n"
                        "pop.v.v local.#1\npushl.v local.#1\nret.v"), "8.5"},
        {local(kBool, "pushl.v local.#0\npushi.e 1\nadd.i.v\npop.v.v local.#0\npushl.v local.#0\nret.v"), "2"},
        // a local and a remainder of a source stored into a local, on and off the 32-bit path
        {local(kNumber, "pushl.v local.#0\npushl.v local.#0\npushi.e 2\nmod.i.v\nadd.v.v\n"
                        "pop.v.v local.#1\npushl.v local.#1\nret.v"), "9"},
        {local("push.d 7\nconv.d.v", "pushl.v local.#0\npushl.v local.#0\npushi.e 4\nmod.i.v\n"
                                      "mod.v.v\npop.v.v local.#1\npushl.v local.#1\nret.v"), "1"},
        {local("push.d -9\nconv.d.v", "pushl.v local.#0\npushl.v local.#0\npushi.e 3\nmod.i.v\n"
                                       "sub.v.v\npop.v.v local.#1\npushl.v local.#1\nret.v"), "-9"},
        {local(kNumber, "pushl.v local.#0\npushl.v local.#0\nsub.v.v\npop.v.v local.#1\npushl.v local.#1\nret.v"), "0"},
        {local(kNumber, "pushl.v local.#0\npush.d 0\nconv.d.v\nmod.v.v\npop.v.v local.#1\npushl.v local.#1\nret.v"),
         "DoMod :: Divide by zero"},
        {local(kString, "pushl.v local.#0\npushl.v local.#0\nadd.v.v\npop.v.v local.#1\npushl.v local.#1\nret.v"), "xx"},
        // accumulation, comparison and branch, increment and branch back
        {loop("push.d 0\nconv.d.v"), "100"},
        {loop(kBool), "101"},
        {loop(kString), "DoAdd :: Execution Error"},
        // the passes of a counted loop whose body is an accumulation: by operation and constant
        // form, from an argument, into the counter, past the window pumps, failing on a later pass
        {passes("push.d 0\nconv.d.v", "10",
                "pushl.v local.#0\npushl.v local.#1\npush.d 0.5\nmul.d.v\nsub.v.v\npop.v.v local.#0"),
         "-27.5"},
        {passes("push.d 1\nconv.d.v", "10",
                "pushl.v local.#0\npushl.v local.#1\npush.i 2\ndiv.i.v\nmul.v.v\npop.v.v local.#0"),
         "3543.75"},
        {passes("push.d 0\nconv.d.v", "10",
                "pushl.v local.#0\npush.v arg.argument0\npushi.e 2\nsub.i.v\nadd.v.v\npop.v.v local.#0"),
         "10"},
        {passes("push.d 0\nconv.d.v", "100",
                "pushl.v local.#1\npushl.v local.#1\npushi.e 1\nmul.i.v\nadd.v.v\npop.v.v local.#1"),
         "0"},
        {passes("push.d 0\nconv.d.v", "10000",
                "pushl.v local.#0\npushl.v local.#1\npushi.e 7\nmod.i.v\nadd.v.v\npop.v.v local.#0"),
         "29998"},
        {passes("push.d 7\nconv.d.v", "10",
                "pushl.v local.#0\npushl.v local.#1\npushi.e 3\nmod.i.v\nmod.v.v\npop.v.v local.#0"),
         "DoMod :: Divide by zero"},
        {passes("push.d 0\nconv.d.v", "10",
                "pushl.v local.#0\npushl.v local.#1\npush.d 1.5\nmod.d.v\nadd.v.v\npop.v.v local.#0"),
         "5.5"},
        // ... entered by bt, the branch out by b
        {".code main locals=2\npush.d 0\nconv.d.v\npop.v.v local.#0\npush.d 1\nconv.d.v\npop.v.v local.#1\n"
         "top:\npushl.v local.#1\npushi.e 5\nset.i.v le\nbt body\nb done\nbody:\npushl.v local.#0\n"
         "pushl.v local.#1\npushi.e 2\nmul.i.v\nadd.v.v\npop.v.v local.#0\npushl.v local.#1\npushi.e 1\n"
         "add.i.v\npop.v.v local.#1\nb top\ndone:\npushl.v local.#0\nret.v",
         "30"},
        // a store whose target counts from 100000 is no store into a local
        {local(kNumber, "push.d 1\nconv.d.v\npop.v.v local.#1^\npushl.v local.#1\nret.v"),
         "Unable to find any instance for object index '99993' name '(null)'"},
        // a counted loop's step and test, by constant form, kind and branch form
        {counted("push.d 0\nconv.d.v", "pushi.e 10\nset.i.v ge\nbt", "pushi.e 1\nadd.i.v"), "10"},
        {counted("push.d 10\nconv.d.v", "push.d 0\nset.d.v gt\nbf", "push.i 1\nsub.i.v"), "10"},
        {counted("push.d 0.5\nconv.d.v", "push.i 2\nset.i.v lt\nbf", "push.d 0.25\nadd.d.v"), "6"},
        {counted("push.d 0\nconv.d.v", "pushi.e 1\nset.i.v eq\nbt", "push.d 0.1\nadd.d.v"), "10"},
        {counted(kBool, "pushi.e 3\nset.i.v le\nbf", "pushi.e 1\nadd.i.v"), "3"},
        {counted("push.d 0\nconv.d.v", "pushi.e 5\nset.i.v ne\nbf", "pushi.e 1\nadd.i.v"), "5"},
        {counted("push.d 10\nconv.d.v", "pushi.e 4\nset.i.v lt\nbt", "pushi.e 1\nsub.i.v"), "7"},
        // a source or an operation of two values returned
        {local(kNumber, "pushl.v local.#0\nret.v"), "7.5"},
        {local(kString, "pushl.v local.#0\nret.v"), "x"},
        {argument("push.d 5\nconv.d.v\ncall.i g 1"), "5"},
        {argument("call.i g 0"), "undefined"},
        {local(kNumber, "pushl.v local.#0\npushl.v local.#0\nmul.v.v\nret.v"), "56.25"},
        {local(kNumber, "pushl.v local.#0\npush.d 0\nconv.d.v\nmod.v.v\nret.v"), "DoMod :: Divide by zero"},
        {local(kString, "pushl.v local.#0\npushl.v local.#0\nadd.v.v\nret.v"), "xx"},
        {argument("push.d 5\nconv.d.v\ncall.i g 1\npush.d 2\nconv.d.v\nsub.v.v"), "3"},
        // comparison and branch, by kind and branch form
        {compare(kNumber, "gt", "bt"), "1"},
        {compare(kNumber, "lt", "bf"), "0"},
        {compare("push.d 2\nconv.d.v", "eq", "bt"), "1"},
        {compare("push.d 2.000001\nconv.d.v", "ne", "bt"), "0"},
        {compare("push.d 2\nconv.d.v", "ge", "bf"), "1"},
        {compare("push.d 1\nconv.d.v", "le", "bt"), "1"},
        {compare(kNaN, "lt", "bt"), "0"},
        {compare(kString, "gt", "bt"), "unable to convert string \"x\" to int64"},
        // a call straight after a run, its callee's first run and the return into the next run
        {calls(kNumber, "pushl.v local.#0\npushi.e 1\nsub.i.v\ncall.i f 1\n"
                        "pushi.e 2\nmul.i.v\nret.v"),
         "11"},
        {calls(kNumber, "pushl.v local.#0\npushi.e 1\nadd.i.v\ncall.i g 1\n"
                        "pushl.v local.#0\nsub.v.v\nret.v"),
         "1"},
        {calls(kString, "pushl.v local.#0\npushi.e 1\nadd.i.v\ncall.i g 1\nret.v"),
         "DoAdd :: Execution Error"},
        {calls(kString, "pushl.v local.#0\ncall.i f 1\nret.v"),
         "unable to convert string \"x\" to float"},
        {calls(kBool, "pushl.v local.#0\ncall.i f 1\nret.v"), "0"},
        {calls(kNumber, "call.i f 0\nret.v"), "DoSub :2: undefined value"},
        // a chain that goes on into a call, which finds its place itself
        {calls(kNumber, "pushl.v local.#0\npushl.v local.#0\npushi.e 1\nadd.i.v\npop.v.v local.#1\n"
                        "call.i g 1\npushl.v local.#1\nadd.v.v\nret.v"),
         "16"},
        // the step after a return fails
        {calls(kNumber, "pushl.v local.#0\ncall.i g 1\npush.v self.missing\nadd.v.v\nret.v"),
         "Variable <unknown_object>.missing(100000, -2147483648) not set before reading it."},
        // a return over a value the callee still holds
        {calls(kNumber, "pushi.e 0\nconv.i.v\npushl.v local.#0\ncall.i h 2\nret.v"), "7.5"},
        {calls(kNumber, "pushi.e 1\nconv.i.v\npushl.v local.#0\ncall.i h 2\nret.v"), "15"},
        {calls(kString, "pushi.e 1\nconv.i.v\npushl.v local.#0\ncall.i h 2\nret.v"), "xx"},
        {calls(kNumber, "pushl.v local.#0\npushi.e 1\nsub.i.v\ncall.i bad 1\nret.v"),
         "bad cannot run: an instruction reads values the stack does not hold"},
        // recursion deep enough that the stack grows under chained calls
        {calls(kNumber, "push.d 3000\nconv.d.v\ncall.i down 1\nret.v"), "3000"},
        // a script calling itself: a local in each call, an argument it is not given, a string
        // argument in each frame
        {recursion("push.d 10\nconv.d.v\ncall.i sum 1"), "55"},
        {recursion("push.d 5\nconv.d.v\npush.d 2\nconv.d.v\ncall.i pair 2"), "2"},
        {recursion("push.s \"ab\"\nconv.s.v\npush.d 2\nconv.d.v\ncall.i cat 2"), "ababab"},
        {recursion("push.d 5\nconv.d.v\ncall.i count 1"), "5"},
    };
    for (const FusedCase& c : cases) {
        SCOPED_TRACE(c.code);
        for (const bool debugLoop : {false, true}) {
            SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
            g_VMDebug.connected = debugLoop;
            std::string outcome = Run(c.code);
            g_VMDebug.connected = false;
            if (outcome.empty()) {
                RValue text{};
                JS_ToString(&text, &result);
                const char* t = RValue_GetText(&text);
                outcome = t ? t : "";
                RValue_Free(&text);
            }
            EXPECT_EQ(outcome, c.expected);
        }
    }
}

// --- programs ---

constexpr const char* kFib = R"(
.code fib args=1
.script fib
  push.v arg.argument0
  pushi.e 2
  set.i.v lt
  bf recurse
  push.v arg.argument0
  ret.v
recurse:
  push.v arg.argument0
  pushi.e 1
  sub.i.v
  call.i fib 1
  push.v arg.argument0
  pushi.e 2
  sub.i.v
  call.i fib 1
  add.v.v
  ret.v
.code main
  push.d 20
  conv.d.v
  call.i fib 1
  ret.v
)";

TEST_F(InterpreterTest, RecursionReturnsThroughFrames) {
    Load(kFib);
    ASSERT_EQ(RunRow(1), "");
    ASSERT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.val, 6765.0);
}

TEST_F(InterpreterTest, AMethodWritesAsFunctionAndItsScriptsName) {
    // string() of a method: a script's method names the script, bound or not, and its copy in a
    // cloned struct too; a built-in's function object has no name.
    const Case cases[] = {
        {"push.i 100000\nconv.i.v\ncall.i @@NewObject@@ 0\ncall.i method 2", "function fib"},
        {"push.i 100000\nconv.i.v\npushi.e -1\nconv.i.v\ncall.i method 2", "function fib"},
        {"pushi.e 0\nconv.i.v\npushi.e -1\nconv.i.v\ncall.i method 2", "function"},
        // a struct's bound method copied with the struct
        {"push.i 100000\nconv.i.v\ncall.i @@NewObject@@ 0\ncall.i method 2\npush.s \"f\"\n"
         "conv.s.v\ncall.i @@NewObject@@ 2\ncall.i variable_clone 1",
         "{ f : function fib }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Load(std::string(".code fib\n.script fib\n  exit.i\n.code main\n") + c.code +
             "\ncall.i string 1\nret.v\n");
        ASSERT_EQ(RunRow(1), "");
        EXPECT_EQ(ResultText(), c.expected);
    }
}

TEST_F(InterpreterTest, TheCodeTraceNamesEachUnitEnteredAndEachScriptCalled) {
    Load(".code two\n.script two\n  exit.i\n.code main\n  call.i two 0\n  call.i two 0\n"
         "  ret.v\n");
    ASSERT_EQ(RunRow(1), "");
    EXPECT_EQ(console.text, "") << "off by default";
    g_RunnerSettings.codeTrace = true;
    const std::string error = RunRow(1);
    g_RunnerSettings.codeTrace = false;
    ASSERT_EQ(error, "");
    EXPECT_EQ(console.text, "script = main\nscript call = two\nscript call = two\n");
    // A script that calls itself is named at every call, also once its calls were run untraced.
    Load(".code main\n  pushi.e 2\n  conv.i.v\n  call.i down 1\n  ret.v\n.code down args=1\n"
         ".script down\n  push.v arg.argument0\n  pushi.e 1\n  set.i.v lt\n  bt zero\n"
         "  push.v arg.argument0\n  pushi.e 1\n  sub.i.v\n  call.i down 1\n  ret.v\nzero:\n"
         "  push.d 0\n  conv.d.v\n  ret.v\n");
    ASSERT_EQ(RunRow(0), "");
    console.text.clear();
    g_RunnerSettings.codeTrace = true;
    const std::string again = RunRow(0);
    g_RunnerSettings.codeTrace = false;
    ASSERT_EQ(again, "");
    EXPECT_EQ(console.text,
              "script = main\nscript call = down\nscript call = down\nscript call = down\n");
}

// A run that stops on a script error, shown or suppressed, gives back what every unit held on its
// operand stack: its values, its strings and its arguments, in the failing unit and in the
// callers below it.
TEST_F(InterpreterTest, AScriptErrorReleasesTheValuesOnTheStack) {
    const Case cases[] = {
        // a variable that cannot be read, over a value and a string
        {".code main\n push.v global.keep\n push.s \"loose\"\n push.v self.missing\n ret.v\n",
         "Variable"},
        // an operator over two values of the wrong types
        {".code main\n push.v global.keep\n push.v global.keep\n push.v global.keep\n mul.v.v\n"
         " ret.v\n",
         "DoMul :: Execution Error"},
        // a built-in that raises, with the value as its argument
        {".code main\n push.v global.keep\n push.d 1\n conv.d.v\n call.i show_debug_message_ext 2\n"
         " ret.v\n",
         "string_build_ext"},
        // a script that fails two calls deep, each caller holding the value below the call
        {".code main\n push.v global.keep\n push.v global.keep\n call.i outer 1\n ret.v\n"
         ".code outer args=1\n.script outer\n push.v global.keep\n push.v arg.argument0\n"
         " call.i inner 1\n ret.v\n"
         ".code inner args=1\n.script inner\n push.v global.keep\n push.v arg.argument0\n"
         " push.v self.missing\n ret.v\n",
         "Variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Load(c.code);
        RValue keep{};
        RValue_InitString(&keep, "kept");
        ASSERT_TRUE(Variable_SetOnObject(g_GlobalObject, Variable_GetIdOrAdd("keep"),
                                         ARRAY_INDEX_NONE, &keep));
        ASSERT_EQ(keep.pRefString->count, 2);
        const std::string error = RunRow(0);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(keep.pRefString->count, 2);
        // Suppressed, the error ends the run all the same.
        g_ErrorSwallow = true;
        EXPECT_EQ(RunRow(0), "");
        g_ErrorSwallow = false;
        EXPECT_EQ(keep.pRefString->count, 2) << "run ended with errors suppressed";
        RValue_Free(&keep);
    }
}

// A caught exception drops what was pushed after the try began, in the failing unit and in the
// frames between it and the try: each value is released once.
TEST_F(InterpreterTest, ACaughtExceptionReleasesTheValuesAboveTheTry) {
    const char* hook = ".code main\n push.v global.keep\n push.i -1\n conv.i.v\n push.i @caught\n"
                       " conv.i.v\n call.i @@try_hook@@ 2\n popz.v\n push.v global.keep\n";
    const char* handler = "caught:\n call.i @@try_unhook@@ 0\n popz.v\n call.i @@finish_catch@@ 0\n"
                          " popz.v\n popz.v\n ret.v\n";
    struct Program {
        const char* body;    // after the try begins
        const char* callees; // the scripts it calls
    };
    const Program programs[] = {
        // a thrown value over values the throw does not take
        {" push.v global.keep\n push.v global.keep\n push.s \"boom\"\n conv.s.v\n"
         " call.i @@throw@@ 1\n popz.v\n popz.v\n popz.v\n exit.i\n",
         ""},
        // a variable that cannot be read, over a value and a string
        {" push.s \"loose\"\n push.v self.missing\n popz.v\n conv.s.v\n popz.v\n popz.v\n exit.i\n",
         ""},
        // a script that fails two calls deep, each caller holding values below the call
        {" push.v global.keep\n push.v global.keep\n call.i outer 1\n popz.v\n popz.v\n popz.v\n"
         " exit.i\n",
         ".code outer args=1\n.script outer\n push.v global.keep\n push.v arg.argument0\n"
         " call.i inner 1\n ret.v\n"
         ".code inner args=1\n.script inner\n push.v global.keep\n push.v arg.argument0\n"
         " push.s \"loose\"\n push.v self.missing\n ret.v\n"},
        // a script that calls itself and fails three calls deep, each call holding a value
        {" push.v global.keep\n pushi.e 3\n conv.i.v\n call.i deep 1\n popz.v\n popz.v\n exit.i\n",
         ".code deep args=1\n.script deep\n push.v global.keep\n push.v arg.argument0\n pushi.e 1\n"
         " set.i.v lt\n bt fail\n push.v arg.argument0\n pushi.e 1\n sub.i.v\n call.i deep 1\n"
         " ret.v\nfail:\n push.s \"loose\"\n push.v self.missing\n ret.v\n"},
        // a script whose first step fails, and a step that fails straight after a return
        {" push.v global.keep\n push.v global.keep\n call.i first 1\n popz.v\n popz.v\n popz.v\n"
         " exit.i\n",
         ".code first args=1\n.script first\n push.v self.missing\n ret.v\n"},
        {" push.v global.keep\n pushi.e 1\n conv.i.v\n call.i back 1\n push.v self.missing\n"
         " popz.v\n popz.v\n popz.v\n popz.v\n exit.i\n",
         ".code back args=1\n.script back\n push.v arg.argument0\n ret.v\n"},
        // a script run by a built-in, in a run of its own, fails under the caller's try
        {" push.v global.keep\n push.v global.keep\n push.i 100000\n conv.i.v\n"
         " call.i script_execute 2\n popz.v\n popz.v\n exit.i\n",
         ".code inner args=1\n.script inner\n push.v global.keep\n push.v arg.argument0\n"
         " push.s \"loose\"\n push.v self.missing\n ret.v\n"},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.body);
        Load(std::string(hook) + p.body + handler + p.callees);
        RValue keep{};
        RValue_InitString(&keep, "kept");
        ASSERT_TRUE(Variable_SetOnObject(g_GlobalObject, Variable_GetIdOrAdd("keep"),
                                         ARRAY_INDEX_NONE, &keep));
        ASSERT_EQ(RunRow(0), "");
        EXPECT_EQ(keep.pRefString->count, 3) << "the value below the try is still there";
        RValue_Free(&result);
        result.kind = VALUE_UNDEFINED;
        EXPECT_EQ(keep.pRefString->count, 2);
        RValue_Free(&keep);
    }
}

TEST_F(InterpreterTest, MissingArgumentsAreUndefinedAndExitReturnsUndefined) {
    Load(R"(
.code two args=2
.script two
  push.v arg.argument1
  ret.v
.code quits
.script quits
  exit.i
.code main
  pushi.e 1
  conv.i.v
  call.i two 1
  call.i quits 0
  pop.v.v self.got
  ret.v
)");
    ASSERT_EQ(RunRow(2), "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(InterpreterTest, ARetWithoutAValueOverA4ByteItemReturnsUndefined) {
    // The undefined result is built beside a stack whose top is not on an 8-byte boundary.
    Load(R"(
.code none
.script none
  pushi.e 5
  ret.e
.code main
  pushi.e 1
  ret.e
.code caller
  call.i none 0
  ret.v
)");
    for (const uint32_t row : {1u, 2u}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(RunRow(row), "");
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
}

TEST_F(InterpreterTest, TryCatchResumesAtTheCatchTarget) {
    Load(R"(
.code main
  push.i -1
  conv.i.v
  push.i @caught
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.s "boom"
  conv.s.v
  call.i @@throw@@ 1
  popz.v
  push.s "not caught"
  conv.s.v
  ret.v
caught:
  call.i @@try_unhook@@ 0
  popz.v
  call.i @@finish_catch@@ 0
  popz.v
  ret.v
)");
    ASSERT_EQ(RunRow(0), "");
    EXPECT_EQ(Text(), "boom");
}

constexpr const char* kFinallyThenCatch = R"(
.code inner
.script inner
  push.i @fin
  conv.i.v
  push.i -1
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.s "boom"
  conv.s.v
  call.i @@throw@@ 1
  popz.v
  push.s "after throw"
  conv.s.v
  ret.v
fin:
  popz.v
  call.i @@try_unhook@@ 0
  popz.v
  push.s " finally ran"
  conv.s.v
  pop.v.v global.log
  call.i @@finish_finally@@ 0
  popz.v
  push.s "finally fell through"
  conv.s.v
  ret.v
.code main
  push.i -1
  conv.i.v
  push.i @caught
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  call.i inner 0
  popz.v
  push.s "not caught"
  conv.s.v
  ret.v
caught:
  call.i @@try_unhook@@ 0
  popz.v
  call.i @@finish_catch@@ 0
  popz.v
  push.v global.log
  add.v.v
  ret.v
)";

TEST_F(InterpreterTest, AFinallyRunsThenTheExceptionGoesOnToTheCallersCatch) {
    Load(kFinallyThenCatch);
    ASSERT_EQ(RunRow(1), "");
    EXPECT_EQ(Text(), "boom finally ran");
    // Without an outer handler the finally still runs, then the exception is reported.
    EXPECT_EQ(RunRow(0), "Unable to find a handler for exception boom\n");
}

TEST_F(InterpreterTest, ACatchRethrowsToTheEnclosingTry) {
    Load(R"(
.code main
  push.i -1
  conv.i.v
  push.i @outer
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.i -1
  conv.i.v
  push.i @inner
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.s "first"
  conv.s.v
  call.i @@throw@@ 1
  popz.v
  push.s "not caught"
  conv.s.v
  ret.v
inner:
  call.i @@try_unhook@@ 0
  popz.v
  call.i @@finish_catch@@ 0
  popz.v
  push.s " again"
  conv.s.v
  add.v.v
  call.i @@throw@@ 1
  popz.v
  push.s "not rethrown"
  conv.s.v
  ret.v
outer:
  call.i @@try_unhook@@ 0
  popz.v
  call.i @@finish_catch@@ 0
  popz.v
  ret.v
)");
    ASSERT_EQ(RunRow(0), "");
    EXPECT_EQ(Text(), "first again");
}

TEST_F(InterpreterTest, AThrowWithoutAHandlerIsReported) {
    Load(".code main\n  push.d 5\n  conv.d.v\n  call.i @@throw@@ 1\n  ret.v\n");
    EXPECT_EQ(RunRow(0), "Unable to find a handler for exception 5\n");
}

TEST_F(InterpreterTest, DebugGetCallstackNamesItself) {
    Load(".code main\n  pushi.e 1\n  conv.i.v\n  call.i debug_get_callstack 1\n  ret.v\n");
    ASSERT_EQ(RunRow(0), "");
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pRefArray->length, 2);
    EXPECT_STREQ(RValue_GetText(result.pRefArray->Item(0)), "debug_get_callstack");
    EXPECT_EQ(result.pRefArray->Item(1)->Kind(), VALUE_REAL);
    EXPECT_EQ(result.pRefArray->Item(1)->val, 0.0);
}

TEST_F(InterpreterTest, MalformedCodeStopsWithAScriptError) {
    const Case cases[] = {
        {"popz.v", "main cannot run: an instruction reads values the stack does not hold"},
        {"add.d.d", "main cannot run: an instruction reads values the stack does not hold"},
        {"call.i #99999 0", "attempting to call invalid function with script index 99999"},
        {"call.i #100050 0", "call to non-existent script\n"},
        {"word 0xFF0F0007", "Unhandled break instruction 00000007"},
        {"pushi.e 0\nconv.i.v\npopenv exit", "main cannot run: popenv without a with block on the stack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(std::string(".code main\n") + c.code + "\n"), c.expected);
    }
}

} // namespace

namespace {

// The test game's code rows and scripts, then bytecode after them.
datafile::DataFileWriter MixedGame() {
    datafile::DataFileWriter writer;
    for (const char* name : kTestGameCodeNames) {
        datafile::CodeEntry entry;
        entry.name = name;
        writer.AddCode(entry);
    }
    for (int32_t i = 0; i < SCRIPT_COUNT; ++i)
        writer.AddScript({kTestGameCodeNames[i], i});
    return writer;
}

class MixedGameTest : public InterpreterTest {
  protected:
    static constexpr uint32_t kFirstBytecodeRow = std::size(kTestGameCodeNames);
    void LoadMixed(const std::string& assembly) {
        if (loaded) BytecodeGame_Unload();
        loaded = BytecodeGame_Load(BytecodeGame_Build(assembly, MixedGame()), true);
        ASSERT_TRUE(loaded);
    }
};

TEST_F(MixedGameTest, BytecodeCallsCompiledScriptsAndCompiledCodeCallsBytecode) {
    LoadMixed(R"(
.code main
  push.d 3
  conv.d.v
  push.d 2
  conv.d.v
  call.i lfc_Script_scr_add 2
  ret.v
.code twice args=1
.script twice
  push.v arg.argument0
  pushi.e 2
  mul.i.v
  ret.v
)");
    ASSERT_EQ(RunRow(kFirstBytecodeRow), "");
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.val, 5.0);

    int32_t twice = -1;
    ASSERT_TRUE(Function_Find("twice", &twice));
    RValue callee{};
    RValue_InitReal(&callee, twice);
    RValue argument{};
    RValue_InitReal(&argument, 21);
    RValue* args[] = {&argument};
    RValue_Free(&result);
    result.kind = VALUE_UNDEFINED;
    EXPECT_EQ(ScriptError_Of([&] {
                  Method_Call(g_GlobalObject, g_GlobalObject, &result, 1, &callee, args);
              }),
              "");
    EXPECT_EQ(result.val, 42.0);
}

TEST_F(MixedGameTest, AScriptErrorIsCaughtByABytecodeTry) {
    LoadMixed(R"(
.code main
  push.i -1
  conv.i.v
  push.i @caught
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.v self.missing_member
  popz.v
  push.s "not caught"
  conv.s.v
  ret.v
caught:
  call.i @@try_unhook@@ 0
  popz.v
  call.i @@finish_catch@@ 0
  popz.v
  ret.v
)");
    ASSERT_EQ(RunRow(kFirstBytecodeRow), "");
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    EXPECT_EQ(ScriptError_Member(&result, "message").rfind("Variable", 0), 0u);
}

} // namespace
