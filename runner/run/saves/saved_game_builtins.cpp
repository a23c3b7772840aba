// game_save, game_save_buffer, game_load and game_load_buffer.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/run/saves/saved_game.h"

namespace {

// Script entry points for saving and loading a game. Each takes one argument, a file name or a
// buffer reference, hands it to its Game_ function and returns undefined, dropping the bool
// result.
void F_game_save(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Game_SaveToFile(Arg_GetString(args, 0));
    Result_SetUndefined(result);
}

void F_game_save_buffer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Game_SaveToBuffer(Arg_GetRefIndex(args, 0, REF_TAG_BUFFER, false));
    Result_SetUndefined(result);
}

// Only queues the load: the script carries on in the present game until Game_ApplyQueuedLoad runs.
void F_game_load(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Game_QueueLoad(Arg_GetString(args, 0));
    Result_SetUndefined(result);
}

// The buffer is queued by index, so what counts is its content when the load is applied.
void F_game_load_buffer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Game_QueueLoadBuffer(Arg_GetRefIndex(args, 0, REF_TAG_BUFFER, false));
    Result_SetUndefined(result);
}

const BuiltinFunction kRows[] = {
    {"game_save", Builtin_Fixed<1, F_game_save>, 1},
    {"game_save_buffer", Builtin_Fixed<1, F_game_save_buffer>, 1},
    {"game_load", Builtin_Fixed<1, F_game_load>, 1},
    {"game_load_buffer", Builtin_Fixed<1, F_game_load_buffer>, 1},
};

} // namespace

void SavedGame_AddRows() {
    Function_AddRows(kRows);
}
