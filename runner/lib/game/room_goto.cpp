// room_goto and its siblings, game_restart and game_end: requests that the frame carries out
// after the current event stage.
#include "runner/lib/game/room_goto.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/run_commands.h"

namespace {

// Turns script calls into requests: the built-ins here hand their work to a Command_ function and
// set their result to undefined. Restarting a room is a goto to the current room's index. Ending
// the game runs through Script_GameEnd, which compiled code can also enter directly, so both ways
// share one exit code and one check for an end in progress.
constexpr uint32_t kRoomRefTag = 0x01000003;

void F_room_goto(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Command_GotoRoom(Arg_GetRefIndex(args, 0, kRoomRefTag, false));
    Result_SetUndefined(result);
}

void F_room_goto_next(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Command_GotoNextRoom();
    Result_SetUndefined(result);
}

void F_room_goto_previous(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Command_GotoPreviousRoom();
    Result_SetUndefined(result);
}

void F_room_restart(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Command_GotoRoom(g_CurrentRoomIndex);
    Result_SetUndefined(result);
}

void F_game_restart(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Command_RestartGame();
    Result_SetUndefined(result);
}

void F_game_end(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Script_GameEnd(argc, args);
    Result_SetUndefined(result);
}

// The count of game_end is -1 because its exit code is optional.
const BuiltinFunction kRows[] = {
    {"room_goto", Builtin_Fixed<1, F_room_goto>, 1},
    {"room_goto_next", F_room_goto_next, 0},
    {"room_goto_previous", F_room_goto_previous, 0},
    {"room_restart", F_room_restart, 0},
    {"game_restart", F_game_restart, 0},
    {"game_end", F_game_end, -1},
};

} // namespace

// The exit code is stored before the inGameEnd test, so a call made while the game is already
// ending still changes the code but requests no second end. Without an argument g_ExitCode keeps
// its value.
void Script_GameEnd(int32_t argc, RValue* args) {
    if (argc >= 1) g_ExitCode = Arg_GetInt32(args, 0);
    if (g_RunState.inGameEnd) return;
    Command_EndGame();
    StartupConsole->Output("###game_end###%d\n", g_ExitCode);
}

void RoomGoto_AddRows() {
    Function_AddRows(kRows);
}
