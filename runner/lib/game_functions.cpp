// InitGameFunctions: the rows of the game group in their registration order.
#include "runner/lib/init_functions.h"
#include "runner/lib/point_tests.h"
#include "runner/lib/room_edit.h"
#include "runner/lib/room_goto.h"
#include "runner/run/collision_builtins.h"
#include "runner/run/saved_game.h"

void InitGameFunctions() {
    PointTests_AddRows();
    CollisionBuiltins_AddRows();
    RoomGoto_AddRows();
    RoomEdit_AddRows();
    SavedGame_AddRows();
}
