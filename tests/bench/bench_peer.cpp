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

// A symbolic link to a regular file passes, since stat follows links; a folder does not.
bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "peer workload: %s\n", why.c_str());
    std::exit(2);
}

} // namespace

// Keeps this process on at most four cores. Child processes inherit the mask, so the peer runs on
// the same cores as the benchmark.
void BenchPeer_Pin() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the mask cannot be read, both the pinning and the thread count are left alone.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int32_t cores = 0;
    // Cores come only from those already allowed, lowest first: from 2, 3, 6, 7 and 9 it takes 2,
    // 3, 6 and 7.
    for (int32_t cpu = 0; cpu < CPU_SETSIZE && cores < kMaxCores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++cores;
        }
    sched_setaffinity(0, sizeof pinned, &pinned);
    // Matches llvmpipe's thread count to the pinned cores, but keeps a value that the user has
    // set.
    setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
}

std::string BenchPeer_Script() {
    if (const char* named = std::getenv("RUNNER_PEER_SCRIPT")) {
        // A wrong path in the variable ends the run instead of falling back to the search, which
        // could pick another script unnoticed.
        if (!IsFile(named)) Fail(std::string("RUNNER_PEER_SCRIPT names no file: ") + named);
        return named;
    }
    // Climbs one folder at a time until the script turns up: /a/b, then /a, then the empty string,
    // which ends the loop.
    for (std::string folder = PROJECT_SOURCE_DIR; !folder.empty();) {
        const std::string script = folder + "/shared/anchors/run-peer.sh";
        if (IsFile(script)) return script;
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash);
    }
    Fail("no shared/anchors/run-peer.sh beside " PROJECT_SOURCE_DIR
         " or above it; set RUNNER_PEER_SCRIPT to the script");
}

namespace {

// The lines the command prints; exits when it fails.
std::vector<std::string> Lines(const std::string& command, const std::string& what) {
    // Error output is merged into the pipe so that a failure can show what the command said.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) Fail("cannot start " + command);
    std::vector<std::string> lines;
    // A line longer than the buffer arrives as several entries.
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
        lines.emplace_back(line, std::strcspn(line, "\n"));
    const int status = pclose(pipe);
    if (status != 0) {
        std::string said;
        for (const std::string& l : lines)
            said += "\n  " + l;
        // The exit code is reported after a normal end, the raw wait status otherwise, for example
        // after a signal.
        Fail("'" + what + "' ended with status " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + said);
    }
    return lines;
}

// The number after "name=" on the line, or -1.
double Figure(const std::string& line, const char* name) {
    // The leading space keeps a name from matching the tail of a longer one, and also means that a
    // figure at the very start of a line is not found. The 2 added below skips that space and the
    // equals sign.
    const size_t at = line.find(std::string(" ") + name + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + std::strlen(name) + 2);
}

// Runs the peer program with the settings (NAME=value ...) and reads its line.
CPeerFrames Draw(const char* program, const std::string& settings, int32_t frames) {
    BenchPeer_NeedLove();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/bench_peer.XXXXXX";
    if (!mkdtemp(folder)) Fail("no folder for the peer program");
    const std::string peer = PROJECT_SOURCE_DIR "/tests/bench/peer/";
    // LÖVE runs a folder by its main.lua, so the chosen program is copied under that name, with
    // the shared loop and configuration beside it.
    const std::string copy = std::string("cp ") + peer + program + " " + folder +
                             "/main.lua && cp " + peer + "loop.lua " + peer + "conf.lua " + folder +
                             "/";
    if (std::system(copy.c_str()) != 0) Fail("cannot copy the peer program " + peer + program);
    // The settings stand before the command as shell assignments, so they reach only the peer's
    // environment.
    const std::string command = "SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "
                                "SDL_AUDIODRIVER=dummy FRAMES=" +
                                std::to_string(frames) + " " + settings + " love " + folder;
    const std::vector<std::string> lines = Lines(command, std::string(program) + " " + settings);
    std::system((std::string("rm -rf ") + folder).c_str());
    for (const std::string& line : lines) {
        CPeerFrames run;
        run.ms = Figure(line, "ms/frame");
        run.frames = int32_t(Figure(line, "frames"));
        run.drawn = int32_t(Figure(line, "drawn"));
        run.presented = int32_t(Figure(line, "presented"));
        // Other output, such as warnings from the merged error stream, is skipped. A line counts
        // only if it starts with "love " and has a positive time; a missing frame count stays -1.
        if (line.rfind("love ", 0) == 0 && run.ms > 0) return run;
    }
    Fail(std::string(program) + " printed no ms/frame figure");
}

} // namespace

void BenchPeer_NeedLove() {
    if (std::system("command -v love >/dev/null") != 0)
        Fail("no love on the path; Debian's love package has it (shared/anchors/run-peer.sh "
             "installs it)");
}

std::vector<std::string> BenchPeer_Run(const std::string& args) {
    return Lines(BenchPeer_Script() + " " + args, args);
}

CPeerFrames BenchPeer_Sprites(int32_t count, int32_t size, int32_t frames) {
    return Draw("sprites.lua", "SPRITES=" + std::to_string(count) + " SIZE=" + std::to_string(size),
                frames);
}

CPeerFrames BenchPeer_Text(int32_t glyphs, int32_t frames) {
    return Draw("text.lua", "GLYPHS=" + std::to_string(glyphs), frames);
}

std::string BenchPeer_Yardstick() {
    const CPeerFrames run = BenchPeer_Sprites(1000, 32, 120);
    char text[200];
    std::snprintf(text, sizeof text,
                  "yardstick: 1,000 LÖVE sprites of 32 x 32 in a 1280 x 720 window take %.2f ms a "
                  "frame (frames drawn/presented %d/%d, each finished)",
                  run.ms, run.drawn, run.presented);
    return text;
}

std::string BenchPeer_Shown(int32_t drawn, int32_t presented) {
    return std::to_string(drawn) + "/" + std::to_string(presented);
}

// The sides take turns so that a slow spell of the machine does not fall on one alone. Each side
// keeps its lowest time, and the two may come from different rounds: 5, 4, 6 against 9, 8, 8 gives
// 4 and 8.
CBenchPair BenchPeer_Alternate(int32_t rounds, const std::function<double()>& ours,
                               const std::function<double()>& peer) {
    CBenchPair best;
    for (int32_t round = 0; round < rounds; ++round) {
        const double o = ours();
        const double p = peer();
        // The first round sets the figures, so the pair's starting values never enter the minimum.
        best.ours = round == 0 ? o : std::min(best.ours, o);
        best.peer = round == 0 ? p : std::min(best.peer, p);
    }
    return best;
}
