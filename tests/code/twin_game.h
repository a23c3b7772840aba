// The twin game: one small game written both as bytecode in its data file and as compiled code
// in a runner linked with it. Both print the same lines with show_debug_message.
#pragma once

#include <cstdint>
#include <vector>

enum TwinGameCode : int32_t {
    TWIN_GAME_FIB,
    TWIN_GAME_MAIN_CREATE,
    TWIN_GAME_MAIN_STEP,
    TWIN_GAME_CODE_COUNT
};

// The code rows' names, in the order of both the data file's code chunk and the compiled table.
inline constexpr const char* kTwinGameCodeNames[TWIN_GAME_CODE_COUNT] = {
    "lfc_Script_scr_fib",
    "lfc_Object_obj_main_Create_0",
    "lfc_Object_obj_main_Step_0",
};

// Script 0 scr_fib(n) by recursion; object 0 obj_main, alone in room 0: its Create event prints
// fib(15), a sum of squares and its quarter, and a joined text; its Step event prints the step
// number and ends the game with exit code 7 on the third step. Every code row carries its bytecode.
std::vector<uint8_t> TwinGame_Build();
