// game_get_speed and game_set_speed: the target rate of the frame clock.
#include "runner/lib/game/game_speed_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/run/frame/frame_tick.h"

namespace {

// The types of a speed: frames per second or microseconds per frame.
constexpr int32_t kSpeedFps = 0;
constexpr int32_t kSpeedMicroseconds = 1;

// A type other than kSpeedFps is answered in microseconds per frame: a rate of 50 gives 1000000 /
// 50 = 20000.
void game_get_speed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t type = Arg_GetInt32(args, 0);
    double fps = g_FrameClock.GetRate();
    // This also keeps the division below away from a zero rate.
    if (fps <= 0)
        Result_SetReal(result, 0);
    else
        Result_SetReal(result, type == kSpeedFps ? fps : 1000000.0 / fps);
}

void game_set_speed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double value = Arg_GetReal(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    if (value < 0) {
        Error_Report("game_set_speed() - game time can't run backwards");
        return;
    }
    // Zero is handled before the type is looked at, so the microsecond branch can't divide by it.
    // Otherwise 20000 microseconds sets a rate of 50, and a type that is neither of the two leaves
    // the clock as it was.
    if (value == 0)
        g_FrameClock.SetFPS(0);
    else if (type == kSpeedFps)
        g_FrameClock.SetFPS(value);
    else if (type == kSpeedMicroseconds)
        g_FrameClock.SetFPS(1000000.0 / value);
}

const BuiltinFunction kRows[] = {
    {"game_set_speed", Builtin_Fixed<2, game_set_speed>, 2},
    {"game_get_speed", Builtin_Fixed<2, game_get_speed>, 2},
};

} // namespace

void GameSpeedBuiltins_AddRows() {
    Function_AddRows(kRows);
}
