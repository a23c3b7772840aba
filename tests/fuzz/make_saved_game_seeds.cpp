// Writes the seed corpus of the saved-game fuzz target: snapshots of its game as started and
// after room changes, new globals, captions, cameras and moved instances.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/settings/runner_settings.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/saved_game_world.h"

namespace {

bool Save(const std::string& folder, const char* name) {
    const std::vector<uint8_t> bytes = SavedGameWorld_Save();
    return Fuzz_SaveSeed(folder, name, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_saved_game_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Fuzz_Start(false);
    g_RunnerSettings.headless = true;
    if (!SavedGameWorld_Start()) {
        std::fprintf(stderr, "the saved-game fuzz game does not start\n");
        return 1;
    }
    bool ok = Save(folder, "started.sav");
    SavedGameWorld_Vary(2, 1);
    ok = Save(folder, "in_rm_never.sav") && ok;
    SavedGameWorld_Vary(1, 2);
    ok = Save(folder, "in_rm_kept.sav") && ok;
    SavedGameWorld_Vary(0, 3);
    ok = Save(folder, "back_in_rm_first.sav") && ok;
    SavedGameWorld_End();
    return ok ? 0 : 1;
}
