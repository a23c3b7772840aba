// highscore_add, highscore_clear, highscore_name, highscore_value and draw_highscore.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/files/high_score.h"
#include "runner/draw/text/text_draw.h"
#include "runner/input/interaction_rows.h"

#include <cstdio>

namespace {

// Connects script calls to the high-score table: scripts add an entry, clear the table, read one
// place, or draw all places as text. Each handler unpacks its arguments by position from args and
// leaves storage to the HighScore functions, so nothing is kept here. HighScoreBuiltins_AddRows
// registers the handlers through kRows.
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

// Names at the left edge and scores ending at the right edge, a tenth of the height apart.
void draw_highscore(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t x1 = Arg_GetInt32(args, 0);
    const int32_t y1 = Arg_GetInt32(args, 1);
    const int32_t x2 = Arg_GetInt32(args, 2);
    const int32_t y2 = Arg_GetInt32(args, 3);
    // Integer division drops the remainder: with ten places, y1 = 0 and y2 = 205 give a step of
    // 20, so the rows stand at 0, 20 and so on up to 180.
    const int32_t step = (y2 - y1) / HIGH_SCORE_PLACES;
    for (int32_t place = 1; place <= HIGH_SCORE_PLACES; ++place) {
        const int32_t y = y1 + (place - 1) * step;
        const char* name = HighScore_GetName(place);
        GR_Text_Draw(float(x1), float(y), name ? name : "", -1, -1);
        // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold
        // any score.
        char score[16];
        std::snprintf(score, sizeof score, "%d", HighScore_GetValue(place));
        // Starting at x2 minus the measured width makes each score end at x2, whatever its length.
        GR_Text_Draw(float(x2 - GR_Text_Width(score, -1)), float(y), score, -1, -1);
    }
}

const BuiltinFunction kRows[] = {
    {"highscore_add", Builtin_Fixed<2, highscore_add>, 2},
    {"highscore_clear", highscore_clear, 0},
    {"highscore_name", Builtin_Fixed<1, highscore_name>, 1},
    {"highscore_value", Builtin_Fixed<1, highscore_value>, 1},
    {"draw_highscore", Builtin_Fixed<4, draw_highscore>, 4},
};

} // namespace

void HighScoreBuiltins_AddRows() {
    Function_AddRows(kRows);
}
