// Fuzzes saved games against a running game: arbitrary bytes are queued with game_load_buffer
// and applied at the frame start. A snapshot that is refused must leave the game exactly as it
// was (its own snapshot and its live rooms unchanged); one that is applied must save again to
// bytes that load back to the same bytes. The game's starting snapshot is put back after each
// applied input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/run/rooms/game_flow.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/saved_game_world.h"

namespace {

std::vector<uint8_t> g_start;

bool Setup() {
    Fuzz_Start(false);
    g_RunnerSettings.headless = true;
    if (!SavedGameWorld_Start()) std::abort();
    std::atexit(SavedGameWorld_End);
    // A refused snapshot's error has no script to go to at the frame start; the game would
    // end. Here it is only recorded, so that the next input finds the game running.
    g_ErrorSwallow = true;
    g_start = SavedGameWorld_Save();
    return true;
}

std::vector<CRoom*> LiveRooms() {
    std::vector<CRoom*> rooms;
    for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot)
        rooms.push_back(Run_LiveRoom(slot));
    return rooms;
}

void Restore(const std::vector<uint8_t>& snapshot) {
    if (!SavedGameWorld_Apply(snapshot.data(), snapshot.size())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > INT32_MAX) return 0;
    const std::vector<CRoom*> rooms = LiveRooms();
    if (!SavedGameWorld_Apply(data, size)) {
        if (SavedGameWorld_Save() != g_start || LiveRooms() != rooms) std::abort();
        Fuzz_Collect();
        return 0;
    }
    const std::vector<uint8_t> applied = SavedGameWorld_Save();
    Restore(applied);
    if (SavedGameWorld_Save() != applied) std::abort();
    Restore(g_start);
    if (SavedGameWorld_Save() != g_start) std::abort();
    Fuzz_Collect();
    return 0;
}
