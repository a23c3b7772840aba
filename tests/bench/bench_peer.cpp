// Finding, pinning and running the peer workloads beside a benchmark.
#include "tests/bench/bench_peer.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMaxCores = 4;

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "peer workload: %s\n", why.c_str());
    std::exit(2);
}

} // namespace

void BenchPeer_Pin() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int32_t cores = 0;
    for (int32_t cpu = 0; cpu < CPU_SETSIZE && cores < kMaxCores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++cores;
        }
    sched_setaffinity(0, sizeof pinned, &pinned);
    setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
}

std::string BenchPeer_Script() {
    if (const char* named = std::getenv("RUNNER_PEER_SCRIPT")) {
        if (!IsFile(named)) Fail(std::string("RUNNER_PEER_SCRIPT names no file: ") + named);
        return named;
    }
    for (std::string folder = PROJECT_SOURCE_DIR; !folder.empty();) {
        const std::string script = folder + "/shared/anchors/run-peer.sh";
        if (IsFile(script)) return script;
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash);
    }
    Fail("no shared/anchors/run-peer.sh beside " PROJECT_SOURCE_DIR
         " or above it; set RUNNER_PEER_SCRIPT to the script");
}

std::vector<std::string> BenchPeer_Run(const std::string& args, int32_t frames) {
    std::string command = BenchPeer_Script() + " " + args + " 2>&1";
    if (frames > 0) command = "FRAMES=" + std::to_string(frames) + " " + command;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) Fail("cannot start " + command);
    std::vector<std::string> lines;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
        lines.emplace_back(line, std::strcspn(line, "\n"));
    const int status = pclose(pipe);
    if (status != 0) {
        std::string said;
        for (const std::string& l : lines)
            said += "\n  " + l;
        Fail("'" + args + "' ended with status " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + said);
    }
    return lines;
}

double BenchPeer_FrameMs(const std::string& workload, int32_t count, int32_t frames) {
    const std::vector<std::string> lines =
        BenchPeer_Run(workload + " " + std::to_string(count), frames);
    for (const std::string& line : lines) {
        const size_t at = line.find("ms/frame=");
        if (at == std::string::npos) continue;
        const double ms = std::atof(line.c_str() + at + 9);
        if (ms > 0) return ms;
    }
    Fail("'" + workload + "' printed no ms/frame figure");
}

CBenchPair BenchPeer_Alternate(int32_t rounds, const std::function<double()>& ours,
                               const std::function<double()>& peer) {
    CBenchPair best;
    for (int32_t round = 0; round < rounds; ++round) {
        const double o = ours();
        const double p = peer();
        best.ours = round == 0 ? o : std::min(best.ours, o);
        best.peer = round == 0 ? p : std::min(best.peer, p);
    }
    return best;
}
