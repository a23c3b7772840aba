// The script test game's data file and the rows of its compiled code table (kept apart from the
// game's code: the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

enum ScriptGameCode : int32_t {
    SCRIPT_GAME_INIT,
    SCRIPT_GAME_TWICE,
    SCRIPT_GAME_POINT,
    SCRIPT_GAME_MAIN_CREATE,
    SCRIPT_GAME_CODE_COUNT
};

// The names of the code rows, written to the data file's code chunk in the same order.
inline constexpr const char* kScriptGameCodeNames[SCRIPT_GAME_CODE_COUNT] = {
    "lfc_GlobalScript_init",
    "lfc_Script_scr_twice",
    "lfc_Script_Point",
    "lfc_Object_obj_main_Create_0",
};

// Scripts: 0 scr_twice, 1 the constructor Point; the global-initialisation list runs init.
// Object 0 obj_main (Create) stands alone in room 0 rm_main. The function chunk names scr_twice
// as the game's bytecode would.
std::vector<uint8_t> ScriptGame_Build();
