// The bytecode interpreter on fib(30) by recursion and a 50-million-iteration arithmetic loop,
// beside Lua 5.4 and LuaJIT (interpreter and JIT) running the same programs in the same run;
// prints the seconds of each and the ratio runner / peer.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_link.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/run/loader/game_load.h"
#include "tests/support/game_load.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The peer workloads sit beside the project's folder; RUNNER_PEER_SCRIPT names them elsewhere.
constexpr const char* kPeerScript = PROJECT_SOURCE_DIR "/../shared/anchors/run-peer.sh";

constexpr const char* kProgram = R"(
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
.code fib30
  push.d 30
  conv.d.v
  call.i fib 1
  ret.v
.code loop locals=2
  push.d 0
  conv.d.v
  pop.v.v local.#0
  push.d 1
  conv.d.v
  pop.v.v local.#1
top:
  pushl.v local.#1
  push.d 50000000
  set.d.v le
  bf done
  pushl.v local.#0
  pushl.v local.#1
  pushi.e 7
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
)";

struct QuietConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

// Processor seconds of one run of the code row (the peers print os.clock()), and its result.
double Time(uint32_t row, double* value) {
    CCode unit(int32_t(row), 1);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    const std::clock_t start = std::clock();
    unit.Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    *value = result.val;
    RValue_Free(&result);
    return seconds;
}

struct Peer {
    std::string name;
    double fib = 0;
    double loop = 0;
};

std::vector<Peer> RunPeers() {
    const char* script = std::getenv("RUNNER_PEER_SCRIPT");
    const std::string command = std::string(script ? script : kPeerScript) + " loops 2>/dev/null";
    std::vector<Peer> peers;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return peers;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        double result = 0, seconds = 0;
        if (std::sscanf(line, "fib(30)=%lf %lfs", &result, &seconds) == 2 && !peers.empty())
            peers.back().fib = seconds;
        else if (std::sscanf(line, "loop50M=%lf %lfs", &result, &seconds) == 2 && !peers.empty())
            peers.back().loop = seconds;
        else if (std::strchr(line, ':'))
            peers.push_back({std::string(line, std::strcspn(line, ":")), 0, 0});
    }
    pclose(pipe);
    return peers;
}

} // namespace

int main() {
    QuietConsole quiet;
    RunnerConsole = &quiet;
    Variable_BuiltIn_Init();
    datafile::DataFileWriter writer;
    writer.Header().gameName = "InterpreterBench";
    datafile::Assemble(writer, kProgram);
    if (!TestGame_Load(writer.Build(), TestGame_FillWithoutCode) || !PrepareGame()) {
        std::fprintf(stderr, "the benchmark game does not load\n");
        return 1;
    }
    double fibValue = 0, loopValue = 0;
    const double fib = Time(1, &fibValue);
    const double loop = Time(2, &loopValue);
    std::printf("runner bytecode: fib(30)=%.0f %.3fs, loop50M=%.0f %.3fs\n", fibValue, fib,
                loopValue, loop);
    for (const Peer& peer : RunPeers()) {
        if (peer.fib <= 0 || peer.loop <= 0) continue;
        std::printf("%-28s fib %.3fs (runner/peer %.2f), loop %.3fs (runner/peer %.2f)\n",
                    peer.name.c_str(), peer.fib, fib / peer.fib, peer.loop, loop / peer.loop);
    }
    return 0;
}
