// The event-order test game's data file and the rows of its compiled code table (kept apart
// from the game's code: the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

enum OrderGameCode : int32_t {
    ORDER_PRE_CREATE,
    ORDER_CREATE,
    ORDER_DESTROY,
    ORDER_CLEAN_UP,
    ORDER_GAME_START,
    ORDER_GAME_END,
    ORDER_ROOM_START,
    ORDER_ROOM_END,
    ORDER_COLLISION,
    ORDER_PRE_CREATE_CODE,
    ORDER_CREATION_CODE,
    ORDER_ROOM_CODE,
    ORDER_DIRECTOR_STEP,
    ORDER_GLOBAL_INIT,
    ORDER_CODE_COUNT
};

// The names of the code rows, written to the data file's code chunk in the same order.
inline constexpr const char* kOrderCodeNames[ORDER_CODE_COUNT] = {
    "lfc_Object_log_PreCreate_0",
    "lfc_Object_log_Create_0",
    "lfc_Object_log_Destroy_0",
    "lfc_Object_log_CleanUp_0",
    "lfc_Object_log_Other_2",
    "lfc_Object_log_Other_3",
    "lfc_Object_log_Other_4",
    "lfc_Object_log_Other_5",
    "lfc_Object_obj_log_Collision_obj_log",
    "lfc_RoomCC_rm_start_PreCreate_100001",
    "lfc_RoomCC_rm_start_Create_100001",
    "lfc_RoomCC_Log",
    "lfc_Object_obj_director_Step_0",
    "lfc_GlobalInit_MakeSprite",
};

// Objects: 0 obj_log (logs its creation, destruction, game and room events and its collisions
// with obj_log; shows sprite 0), 1 obj_keep (persistent, logs the same but collides with
// nothing), 2 obj_director (Step: in its first step destroys 100003 and makes an obj_log over
// 100001, in its second goes to room 1, in its third restarts the game, in its fourth ends it).
// Rooms: 0 rm_start (100001 obj_log with pre-create and creation codes, 100002 obj_keep, 100003
// obj_log, 100004 obj_director), 1 rm_next (100002 obj_keep again, 100005 obj_log, 100006
// obj_director), both with a creation code. The global-init code makes sprite 0, an 8 by 8
// rectangle.
std::vector<uint8_t> OrderGame_Build();
