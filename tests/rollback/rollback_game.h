// The rollback tests' game, built with the data-file writer. Kept apart from the tests: the
// writer's records and the runner's classes share names.
#pragma once

#include <cstdint>
#include <vector>

// The code rows, in the order of the compiled code table.
inline constexpr const char* kRollbackGameCodeNames[] = {
    "lfc_Object_obj_player_Event", "lfc_Object_obj_ball_Event", "lfc_Object_obj_plain_Event"};

// Objects: 0 obj_player (managed) runs code row 0 for Create, Step, Draw and Other 77 and 78;
// 1 obj_ball (managed) runs row 1 for the same events; 2 obj_plain (not managed) runs row 2 for
// Step and Other 77.
enum RollbackGameObject : int32_t { OBJ_PLAYER = 0, OBJ_BALL = 1, OBJ_PLAIN = 2 };

// Room 0 rm_game (320 x 240): layer "Instances" (id 1) holding 100001 obj_ball at (10, 20) and
// 100002 obj_plain at (0, 0); layer "Players" (id 2, depth -10), empty.
// Room 1 rm_next: layer "Instances" (id 3) holding 100010 obj_ball at (50, 60).
std::vector<uint8_t> RollbackGame_Build();
