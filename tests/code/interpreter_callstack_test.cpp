// The calls the debugger lists from inside a running script: the same whichever loop made them.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/debug/link/debug_records.h"
#include "runner/debug/link/debug_wire.h"
#include "tests/code/bytecode_game.h"
#include "tests/code/interpreter_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace interpreter_tests;

std::vector<uint8_t> g_listed;

// A built-in that keeps the call stack record of the run that calls it.
void ListCalls(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    CDebugWriter out;
    Debug_WriteCallStack(out, g_VMCurrentContext, true);
    g_listed = out.Bytes();
}

// down(3) calls itself down to down(0), which calls other, which lists the calls; then main
// adds 1 to what came back.
constexpr const char* kProgram = R"(
.code main
  push.d 3
  conv.d.v
  call.i down 1
  pushi.e 1
  add.i.v
  ret.v
.code down args=1
.script down
  push.v arg.argument0
  pushi.e 1
  set.i.v lt
  bt bottom
  push.v arg.argument0
  pushi.e 1
  sub.i.v
  call.i down 1
  ret.v
bottom:
  call.i other 0
  ret.v
.code other
.script other
  call.i list_calls 0
  popz.v
  push.d 41
  conv.d.v
  ret.v
)";

TEST_F(InterpreterTest, ADebuggerListsEveryCallOfAScriptThatCalledItselfAsTheDebugLoopMadeThem) {
    loaded = BytecodeGame_Load(BytecodeGame_Build(kProgram), false,
                               [] { Function_Add("list_calls", ListCalls, 0, false); });
    ASSERT_TRUE(loaded);
    std::vector<uint8_t> listed[2];
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        g_listed.clear();
        ASSERT_EQ(RunRowIn(debugLoop, 0), "");
        EXPECT_EQ(ResultText(), "42");
        listed[debugLoop] = g_listed;
        // No arguments of other's, then main's call of down, down's three of itself and its call
        // of other.
        CDebugReader in(g_listed.data(), g_listed.size());
        EXPECT_EQ(in.U32(), 0u);
        EXPECT_EQ(in.U32(), 5u);
    }
    EXPECT_EQ(listed[0], listed[1]);
}

} // namespace
