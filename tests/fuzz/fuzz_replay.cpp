// The main of a fuzz target built without libFuzzer: feeds the empty input, then each file named
// on the command line or held in a folder named there (in name order), to the target once.
// Arguments that start with '-' are libFuzzer's and are skipped, but for -timeout=N, which ends
// the run when one input takes more than N seconds, as libFuzzer does. Exits non-zero when a
// file cannot be read; a crashing input ends the run through the sanitizer or the target's
// abort.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

unsigned g_timeout = 0;

[[noreturn]] void TimedOut(int) {
    static const char kText[] = "the input ran past the time limit\n";
    (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
    _exit(1);
}

bool Replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    // A copy of its own, so that a read past the input's end is caught.
    const std::vector<uint8_t> input(bytes.begin(), bytes.end());
    alarm(g_timeout);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    alarm(0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGALRM, TimedOut);
    static const uint8_t kNone = 0;
    LLVMFuzzerTestOneInput(&kNone, 0);
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("-timeout=")) g_timeout = unsigned(std::stoul(arg.substr(9)));
        if (arg.starts_with("-")) continue;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        for (const auto& file : files) {
            if (!Replay(file)) return 1;
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
