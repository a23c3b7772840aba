// Fuzz target of the game's own files, on the game itself (game_files_world.h). Input: byte 0
// picks the file kind. Even: a save slot, the rest being three records of a 32-bit length and
// the bytes (0xFFFFFFFF, or a record cut short, for a file that is not there) for the player
// file and the two world files; the main menu's load runs on it, which checks the slot and,
// when the checks pass, restores the player and enters the saved room, whose world is read
// then. Odd: the rest is settings.ini, which the game reads when it starts. A slot the checks
// pass, or any settings, must never stop the game: the game must run on into the saved room or
// to the main menu. The game is restarted after each input, with the settings file removed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/game_files_world.h"

GAME_VAR(loading)

namespace {

// Frames the restore may take to enter the saved room and read its world.
constexpr int32_t kFramesToRestore = 300;
constexpr uint32_t kNoFile = 0xFFFFFFFF;

bool Setup() {
    const std::string folder = "/tmp/game_files_fuzz." + std::to_string(getpid());
    if (!GameFiles_Start(folder)) {
        std::fprintf(stderr, "game_files_fuzz: the game does not reach its main menu\n");
        std::abort();
    }
    return true;
}

[[noreturn]] void Stopped(const char* what) {
    std::fprintf(stderr, "game_files_fuzz: the game stopped on %s\n", what);
    std::abort();
}

// Writes the file of the save area, or removes it.
void Put(const std::string& name, const uint8_t* bytes, size_t size, bool present) {
    const std::string path = GameFiles_SaveFolder() + name;
    std::remove(path.c_str());
    if (present && !Fuzz_WriteFile(path, bytes, size)) std::abort();
}

void Slot(const uint8_t* data, size_t size) {
    VVObjectBase* self = GameFiles_Self();
    const std::string names[] = {SaveFile_PlayerName(self), SaveFile_WorldName(self, 0),
                                 SaveFile_WorldName(self, 1)};
    size_t at = 0;
    for (const std::string& name : names) {
        uint32_t length = kNoFile;
        if (at + 4 <= size) std::memcpy(&length, data + at, 4);
        at += 4;
        const bool present = length != kNoFile && at + length <= size;
        Put(name, data + std::min(at, size), present ? length : 0, present);
        if (present) at += length;
    }
    Game_Script(lfc_Script_scr_load_game, self);
    SaveFile_FinishEntry(self);
    if (!Game_GetGlobal(v_loading).Bool()) return;
    // The checks passed: the saved room is entered and its world read.
    if (!GameFiles_Frames(kFramesToRestore, [] {
            return !Game_GetGlobal(v_loading).Bool() && !GameFiles_InRoom(GAME_ROOM_MAIN_MENU);
        }))
        Stopped("a saved game that passed the checks");
}

void Settings(const uint8_t* data, size_t size) {
    Put("settings.ini", data, size, true);
    if (!GameFiles_Restart()) Stopped("its settings");
    Put("settings.ini", nullptr, 0, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size == 0) return 0;
    if (data[0] & 1)
        Settings(data + 1, size - 1);
    else
        Slot(data + 1, size - 1);
    if (!GameFiles_Restart()) Stopped("its restart");
    return 0;
}
