// The bytecode interpreter on fib(30) by recursion and a 50-million-iteration arithmetic loop,
// beside Lua 5.4 and LuaJIT (interpreter and JIT) running the same programs in the same run;
// prints the best seconds of each and the ratio peer / runner (above 1: the runner is faster).
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/loader/game_load.h"
#include "tests/bench/bench_peer.h"
#include "tests/support/game_load.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Ours and the peers alternate this many times.
constexpr int32_t kRounds = 3;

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

// The peers' figures, by the name each prints before its lines.
std::vector<Peer> RunPeers() {
    std::vector<Peer> peers;
    for (const std::string& line : BenchPeer_Run("loops")) {
        double result = 0, seconds = 0;
        if (std::sscanf(line.c_str(), "fib(30)=%lf %lfs", &result, &seconds) == 2 && !peers.empty())
            peers.back().fib = seconds;
        else if (std::sscanf(line.c_str(), "loop50M=%lf %lfs", &result, &seconds) == 2 &&
                 !peers.empty())
            peers.back().loop = seconds;
        else if (line.find(':') != std::string::npos)
            peers.push_back({line.substr(0, line.find(':')), 0, 0});
    }
    return peers;
}

} // namespace

int main() {
    BenchPeer_Pin();
    BenchPeer_Script();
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
    // Ours and the peers alternate; the best of each counts.
    double fibValue = 0, loopValue = 0, fib = 0, loop = 0;
    std::vector<Peer> best;
    for (int32_t round = 0; round < kRounds; ++round) {
        const double f = Time(1, &fibValue);
        const double l = Time(2, &loopValue);
        fib = round == 0 ? f : std::min(fib, f);
        loop = round == 0 ? l : std::min(loop, l);
        const std::vector<Peer> peers = RunPeers();
        for (const Peer& peer : peers) {
            auto same = std::find_if(best.begin(), best.end(),
                                     [&](const Peer& b) { return b.name == peer.name; });
            if (same == best.end())
                best.push_back(peer);
            else
                *same = {peer.name, std::min(same->fib, peer.fib), std::min(same->loop, peer.loop)};
        }
    }
    std::printf("runner bytecode: fib(30)=%.0f %.3fs, loop50M=%.0f %.3fs\n", fibValue, fib,
                loopValue, loop);
    if (best.empty() || fib <= 0 || loop <= 0) {
        std::fprintf(stderr, "peer workload: 'loops' printed no figures\n");
        return 2;
    }
    for (const Peer& peer : best)
        std::printf("%-28s fib %.3fs (peer/runner %.2f), loop %.3fs (peer/runner %.2f)\n",
                    peer.name.c_str(), peer.fib, peer.fib / fib, peer.loop, peer.loop / loop);
    return 0;
}
