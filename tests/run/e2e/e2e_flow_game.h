// The flow test game's data file and the rows of its compiled code table (kept apart from the
// game's code: the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

enum FlowGameCode : int32_t {
    FLOW_CLOCK_CREATE,
    FLOW_CLOCK_STEP,
    FLOW_CLOCK_ROOM_START,
    FLOW_CLOCK_GAME_END,
    FLOW_MOVER_CREATE,
    FLOW_MOVER_ALARM,
    FLOW_TIMED_CREATE,
    FLOW_MOMENT_FIRST,
    FLOW_MOMENT_SECOND,
    FLOW_MOMENT_LAST,
    FLOW_ROOM_FIRST_CODE,
    FLOW_ROOM_SECOND_CODE,
    FLOW_MOMENT_FAIL,
    FLOW_CODE_COUNT
};

// The names of the code rows, written to the data file's code chunk in the same order.
inline constexpr const char* kFlowCodeNames[FLOW_CODE_COUNT] = {
    "lfc_Object_obj_clock_Create_0", "lfc_Object_obj_clock_Step_0",
    "lfc_Object_obj_clock_Other_4",  "lfc_Object_obj_clock_Other_3",
    "lfc_Object_obj_mover_Create_0", "lfc_Object_obj_mover_Alarm_0",
    "lfc_Object_obj_timed_Create_0", "lfc_Timeline_tl_script_0",
    "lfc_Timeline_tl_script_2",      "lfc_Timeline_tl_script_5",
    "lfc_RoomCC_rm_first_Create",    "lfc_RoomCC_rm_second_Create",
    "lfc_Timeline_tl_script_5_fail",
};

// Objects: 0 obj_clock (persistent; Create, Step, Room Start, Game End), 1 obj_mover (Create,
// Alarm 0), 2 obj_timed (Create). Timeline 0 tl_script with moments at 0, 2 and 5. Rooms:
// 0 rm_first (obj_clock 100001, obj_mover 100002 at 100,200), 1 rm_second (obj_timed 100003),
// each with its creation code. The game runs at the given speed. With failLast, moment 5 asks
// for a room that does not exist instead of ending the game.
std::vector<uint8_t> FlowGame_Build(float gameSpeed, bool failLast = false);
