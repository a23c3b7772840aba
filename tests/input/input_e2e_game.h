// The end-to-end input game's data file and the rows of its compiled code table (kept apart:
// the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

enum InputE2ECode : int32_t {
    INPUT_E2E_STEP,
    INPUT_E2E_KEY_PRESS,
    INPUT_E2E_KEY_RELEASE,
    INPUT_E2E_MOUSE,
    INPUT_E2E_GAME_END,
    INPUT_E2E_DIALOG,
    INPUT_E2E_CODE_COUNT
};

inline constexpr const char* kInputE2ECodeNames[INPUT_E2E_CODE_COUNT] = {
    "lfc_Object_obj_watch_Step_0",     "lfc_Object_obj_watch_KeyPress",
    "lfc_Object_obj_watch_KeyRelease", "lfc_Object_obj_watch_Mouse",
    "lfc_Object_obj_watch_Other_3",    "lfc_Object_obj_watch_Other_63",
};

// "InputE2E" (also its window's caption): obj_watch alone in rm_watch, with a Step event, Key
// Press and Key Release events for A, B and Q, and the global left pressed and released and
// wheel Mouse events and the Dialog event; its Game End event prints what was typed.
std::vector<uint8_t> InputE2EGame_Build();
