// A scratch XDG_DATA_HOME under the temporary folder and the offscreen video driver.
#include "tests/bench/bench_game_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Made on first use: the caller runs in another file's static initialisation.
std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

} // namespace

bool BenchGame_PrepareEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "game_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("game benchmark: no scratch data folder");
        std::exit(1);
    }
    Folder() = pattern;
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    std::atexit(RemoveFolder);
    return true;
}
