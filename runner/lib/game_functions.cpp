// InitGameFunctions: the rows of the game group in their registration order.
#include "runner/lib/init_functions.h"
#include "runner/lib/instance_builtins.h"
#include "runner/lib/motion_builtins.h"
#include "runner/lib/point_tests.h"
#include "runner/lib/room_builtins.h"
#include "runner/lib/room_edit.h"
#include "runner/lib/room_goto.h"
#include "runner/lib/room_info_builtins.h"
#include "runner/run/collision_builtins.h"
#include "runner/run/game_change.h"
#include "runner/run/saved_game.h"

// Fills the game group of the function table by calling one row-adding function per topic,
// instances first and game change last; the calls run in sequence, so their order here is the
// order the rows are added in.
void InitGameFunctions() {
    InstanceBuiltins_AddRows();
    PointTests_AddRows();
    CollisionBuiltins_AddRows();
    MotionBuiltins_AddRows();
    RoomGoto_AddRows();
    RoomEdit_AddRows();
    RoomBuiltins_AddRows();
    RoomInfo_AddRows();
    SavedGame_AddRows();
    GameChange_AddRows();
}
