// highscore_add, highscore_clear, highscore_name and highscore_value.
#include "runner/code/arguments.h"
#include "runner/code/builtin_registry.h"
#include "runner/core/counted_string.h"
#include "runner/core/high_score.h"
#include "runner/input/interaction_rows.h"
#include "runner/lib/builtin_args.h"

namespace {

void highscore_add(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name = Arg_GetString(args, 0);
    HighScore_Add(name, Arg_GetInt32(args, 1));
}

void highscore_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    HighScore_Clear();
}

// A place outside 1 to 10, or one without a name, reads as an empty name.
void highscore_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name = HighScore_GetName(Arg_GetInt32(args, 0));
    RValue_SetString(result, name ? name : "");
}

void highscore_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, HighScore_GetValue(Arg_GetInt32(args, 0)));
}

const BuiltinFunction kRows[] = {
    {"highscore_add", Builtin_Fixed<2, highscore_add>, 2},
    {"highscore_clear", highscore_clear, 0},
    {"highscore_name", Builtin_Fixed<1, highscore_name>, 1},
    {"highscore_value", Builtin_Fixed<1, highscore_value>, 1},
};

} // namespace

void HighScoreBuiltins_AddRows() {
    Function_AddRows(kRows);
}
