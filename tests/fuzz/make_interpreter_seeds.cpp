// Writes the seed corpus of the interpreter fuzz target: small programs that pass the check
// before the run and reach arithmetic of each type, comparisons, branches and loops, calls of
// scripts and built-ins (built-ins given fewer arguments than they read, by each road),
// arrays, with blocks, strings, try and catch, and a loop without end.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/interpreter_game.h"

namespace {

// One program of the corpus. The name doubles as the file name, so it has to be unique and free of
// slashes; body is the assembler text for entry 0 and nested the text for the entry after it. The
// pointers refer to string literals, so no seed owns or frees them.
struct Seed {
    const char* name;
    const char* body;
    const char* nested;
};

// Bodies of the nested entry (one argument), after entry 0's code.
constexpr const char* kTwice = R"(
  push.v argscope.#0
  pushi.e 2
  conv.i.v
  mul.v.v
  ret.v
)";
// Counts a local up by 1 until it is no longer below the argument, and returns it. The test comes
// after the addition, so the loop runs at least once: argument 3 gives 3, while 0 or a negative
// number gives 1.
constexpr const char* kLocalLoop = R"(
  pushi.e 0
  conv.i.v
  pop.v.v local.#0
again:
  pushl.v local.#0
  pushi.e 1
  add.i.v
  pop.v.v local.#0
  pushl.v local.#0
  push.v argscope.#0
  set.v.v lt
  bt again
  pushl.v local.#0
  ret.v
)";

// Several results can be worked out by hand, which helps when a body is edited: arithmetic returns
// (7 * 2.5 - 3) / 4 + 1 = 4.625, compare_branch finds 5 < 3 false and returns 2, counted_loop
// returns 50, strings returns 5 + 1.5 = 6.5 and bit_ops returns ((12 & 10) | 3) << 2 = 44.
// endless_loop has no exit of its own, so whatever runs it has to bound it.
const Seed kSeeds[] = {
    {"arithmetic", R"(
  pushi.e 7
  conv.i.v
  push.d 2.5
  conv.d.v
  mul.v.v
  push.l 3
  conv.l.v
  sub.v.v
  pushi.e 4
  conv.i.v
  div.v.v
  push.b 1
  conv.b.v
  add.v.v
  ret.v
)",
     kTwice},
    {"compare_branch", R"(
  pushi.e 5
  conv.i.v
  push.d 3
  set.d.v lt
  bf other
  push.d 1
  conv.d.v
  ret.v
other:
  push.d 2
  conv.d.v
  ret.v
)",
     kTwice},
    {"counted_loop", R"(
  pushi.e 0
  pop.v.i self.#100000
loop:
  push.v self.#100000
  pushi.e 1
  add.i.v
  pop.v.v self.#100000
  push.v self.#100000
  push.i 50
  set.i.v lt
  bt loop
  push.v self.#100000
  ret.v
)",
     kLocalLoop},
    {"endless_loop", R"(
loop:
  b loop
)",
     kTwice},
    {"calls", R"(
  pushi.e 3
  conv.i.v
  call.i #100000 1
  pushi.e -4
  conv.i.v
  call.i $abs 1
  add.v.v
  pushi.e 1
  conv.i.v
  call.i #100001 1
  add.v.v
  ret.v
)",
     kLocalLoop},
    // Each stops at the built-in's argument error.
    {"too_few_arguments_execute", R"(
  push.i %matrix_build_lookat
  conv.i.v
  call.i $script_execute 1
  ret.v
)",
     kTwice},
    {"too_few_arguments_execute_ext", R"(
  push.i %matrix_build_lookat
  conv.i.v
  call.i $script_execute_ext 1
  ret.v
)",
     kTwice},
    {"too_few_arguments_callv", R"(
  pushi.e 0
  conv.i.v
  pushref $matrix_build_lookat
  callv.v 0
  ret.v
)",
     kTwice},
    {"array", R"(
  pushi.e 3
  conv.i.v
  call.i $array_create 1
  pop.v.v self.#100001
  push.i 7
  conv.i.v
  pushi.e 2
  conv.i.v
  push.v self.#100001
  pop.v.v array.#100002
  pushi.e 2
  conv.i.v
  push.v self.#100001
  push.v array.#100002
  ret.v
)",
     kTwice},
    {"strings", R"(
  push.s "fuzz"
  conv.s.v
  push.s "a"
  conv.s.v
  add.v.v
  call.i $string_length 1
  push.s "1.5"
  conv.s.v
  call.i $real 1
  add.v.v
  ret.v
)",
     kTwice},
    {"try_catch", R"(
  push.i -1
  conv.i.v
  push.i @caught
  conv.i.v
  call.i $@@try_hook@@ 2
  popz.v
  push.s "fuzz"
  conv.s.v
  call.i $@@throw@@ 1
  popz.v
  push.s "a"
  conv.s.v
  ret.v
caught:
  call.i $@@try_unhook@@ 0
  popz.v
  call.i $@@finish_catch@@ 0
  popz.v
  ret.v
)",
     kTwice},
    {"stack_moves", R"(
  push.d 4
  conv.d.v
  pushi.e 9
  conv.i.v
  dup.v 0x8801
  div.v.v
  push.d 6
  pushi.e 5
  word 0x052F0002
  popz.d
  conv.i.v
  mul.v.v
  dup.v 0
  sub.v.v
  ret.v
)",
     kTwice},
    {"with_self", R"(
  pushi.e -1
  pushenv done
body:
  push.v self.#100000
  popz.v
done:
  popenv body
  pushi.e 1
  conv.i.v
  ret.v
)",
     kTwice},
    {"bit_ops", R"(
  push.i 12
  push.i 10
  and.i.i
  push.i 3
  or.i.i
  push.i 2
  shl.i.i
  conv.i.v
  ret.v
)",
     kTwice},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_interpreter_seeds FOLDER\n");
        return 2;
    }
    Fuzz_Start(false);
    // Bodies name built-ins such as $abs and $string_length, so the runner's functions are
    // registered before the first body is turned into input.
    InitLFCFunctions();
    bool ok = true;
    for (const Seed& seed : kSeeds) {
        const std::vector<uint8_t> input = InterpreterGame_Input(seed.body, seed.nested);
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        // A failed write is reported and remembered, but the loop goes on, so one bad path does
        // not keep the other seeds from being written.
        if (!Fuzz_WriteFile(path, input.data(), input.size())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
