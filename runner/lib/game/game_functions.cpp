// InitGameFunctions: the rows of the game group in their registration order.
#include "runner/lib/game/instance_builtins.h"
#include "runner/lib/game/motion_builtins.h"
#include "runner/lib/game/room_builtins.h"
#include "runner/lib/game/room_edit.h"
#include "runner/lib/game/room_goto.h"
#include "runner/lib/game/room_info_builtins.h"
#include "runner/lib/maths/point_tests.h"
#include "runner/lib/system/init_functions.h"
#include "runner/motion/paths/motion_builtins.h"
#include "runner/motion/paths/path_builtins.h"
#include "runner/run/collision/collision_builtins.h"
#include "runner/run/saves/saved_game.h"
#include "runner/run/window/game_change.h"

// Fills the game group by calling the row function of one module after another. It holds no rows
// or state of its own, and the sequence of calls sets the order of registration, so a new module's
// call goes where its rows should fall.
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
    PathBuiltins_AddRows();
    GridBuiltins_AddRows();
    PlannerBuiltins_AddRows();
}
