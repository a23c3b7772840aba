// qvx_input_playback, qvx_record_input_playback and qvx_save_input_playback.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/input/input_playback.h"
#include "runner/input/interaction_rows.h"

namespace {

// Connects three script functions to the input playback module: one loads a named recording and
// starts it only if the load succeeds, one starts recording with an integer argument, and one
// saves under a given name. PlaybackBuiltins_AddRows registers them.
void qvx_input_playback(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (InputPlayback_Load(Arg_GetString(args, 0))) InputPlayback_StartPlayback();
}

void qvx_record_input_playback(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    InputPlayback_StartRecording(Arg_GetInt32(args, 0));
}

void qvx_save_input_playback(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    InputPlayback_Save(Arg_GetString(args, 0));
}

// Each function reads only args[0], which matches the count of 1 in its row.
const BuiltinFunction kRows[] = {
    {"qvx_input_playback", Builtin_Fixed<1, qvx_input_playback>, 1},
    {"qvx_record_input_playback", Builtin_Fixed<1, qvx_record_input_playback>, 1},
    {"qvx_save_input_playback", Builtin_Fixed<1, qvx_save_input_playback>, 1},
};

} // namespace

void PlaybackBuiltins_AddRows() {
    Function_AddRows(kRows);
}
