// Writes the seed corpus of the game-files fuzz target with the game's own writers: the slot of
// a new game saved in the overworld (the player file with and without its world file), the same
// slot moved to the caves with the world file for both worlds, and the settings file the game
// writes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/game_files_world.h"

GAME_VAR(loading)
GAME_VAR(generating)

namespace {

// Frames a new world may take to be made.
constexpr int32_t kFramesToWorld = 3000;

std::string Read(const std::string& path, bool* present) {
    std::ifstream in(path, std::ios::binary);
    *present = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record of the slot input: the length and the bytes, or the mark of a missing file.
std::string Record(const std::string& name, bool keep) {
    bool present = false;
    const std::string bytes = Read(GameFiles_SaveFolder() + name, &present);
    uint32_t length = keep && present ? uint32_t(bytes.size()) : 0xFFFFFFFF;
    std::string record(reinterpret_cast<const char*>(&length), 4);
    return length == 0xFFFFFFFF ? record : record + bytes;
}

bool SaveSlot(const std::string& folder, const char* name, bool worlds) {
    VVObjectBase* self = GameFiles_Self();
    return Fuzz_SaveSeed(folder, name,
                         std::string(1, '\0') + Record(SaveFile_PlayerName(self), true) +
                             Record(SaveFile_WorldName(self, 0), worlds) +
                             Record(SaveFile_WorldName(self, 1), worlds));
}

// The same slot with the player saved in the caves, whose world file is the overworld's: both
// worlds have the grid of one size, so the file passes the caves' checks too.
bool SaveCavesSlot(const std::string& folder) {
    VVObjectBase* self = GameFiles_Self();
    bool present = false;
    std::string player = Read(GameFiles_SaveFolder() + SaveFile_PlayerName(self), &present);
    const std::string overworld = "\"@ref room(rm_overworld)\"";
    const size_t at = player.find(overworld);
    if (!present || at == std::string::npos) return false;
    player.replace(at, overworld.size(), "\"@ref room(rm_caves)\"");
    const std::string world = Record(SaveFile_WorldName(self, 0), true);
    const uint32_t length = uint32_t(player.size());
    return Fuzz_SaveSeed(folder, "slot_caves",
                         std::string(1, '\0') +
                             std::string(reinterpret_cast<const char*>(&length), 4) + player +
                             world + world);
}

bool WorldMade() {
    return GameFiles_InRoom(GAME_ROOM_OVERWORLD) && !Game_GetGlobal(v_generating).Bool() &&
           !Game_GetGlobal(v_loading).Bool();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_game_files_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!GameFiles_Start("/tmp/make_game_files_seeds." + std::to_string(getpid()))) {
        std::fprintf(stderr, "the game does not reach its main menu\n");
        return 1;
    }
    Game_Script(lfc_Script_scr_new_game, GameFiles_Self());
    if (!GameFiles_Frames(kFramesToWorld, WorldMade) || !WorldMade()) {
        std::fprintf(stderr, "the new game's world is not made\n");
        return 1;
    }
    Game_Script(lfc_Script_scr_save_game, GameFiles_Self());
    SaveFile_FinishSave(GameFiles_Self());
    Game_Script(lfc_Script_scr_save_settings, GameFiles_Self());
    bool ok = SaveSlot(folder, "slot_overworld", true);
    ok = SaveSlot(folder, "slot_player_only", false) && ok;
    ok = SaveCavesSlot(folder) && ok;
    bool present = false;
    const std::string settings = Read(GameFiles_SaveFolder() + "settings.ini", &present);
    ok = present && Fuzz_SaveSeed(folder, "settings", std::string(1, '\1') + settings) && ok;
    return ok ? 0 : 1;
}
