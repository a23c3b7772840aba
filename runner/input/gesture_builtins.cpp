// The gesture built-ins: the thresholds of the recognisers, set and read.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/input/gesture.h"

namespace {

// Times cross the built-in interface in seconds but are stored as whole microseconds, so a setter
// multiplies by this and a getter divides by it: 0.25 is stored as 250000 and read back as 0.25.
constexpr double kMicroseconds = 1000000.0;

// The member pointer is a template argument, so one body serves the float settings and each
// instantiation is still a plain function whose address fits in a kRows entry.
template <float GestureSettings::*Field>
void SetFloat(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    g_GestureSettings.*Field = Arg_GetFloat(args, 0);
}

template <float GestureSettings::*Field>
void GetFloat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_GestureSettings.*Field);
}

template <int64_t GestureSettings::*Field>
void SetTime(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The cast drops any fraction of a microsecond, rounding towards zero, so a getter can return
    // slightly less than was set.
    g_GestureSettings.*Field = static_cast<int64_t>(Arg_GetReal(args, 0) * kMicroseconds);
}

template <int64_t GestureSettings::*Field>
void GetTime(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, double(g_GestureSettings.*Field) / kMicroseconds);
}

void gesture_tap_count(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    g_GestureSettings.tapCount = Arg_GetBool(args, 0);
}

void gesture_get_tap_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The flag is handed back as the number 1 or 0, not as a boolean value.
    Result_SetReal(result, g_GestureSettings.tapCount ? 1 : 0);
}

using S = GestureSettings;

// Setters are wrapped in Builtin_Fixed<1, ...> and carry 1 in the last field; getters read no
// argument, stand unwrapped and carry 0. A new setting needs a row of each sort, with SetTime and
// GetTime for int64_t fields and SetFloat and GetFloat for float ones, or the template will not
// compile.
const BuiltinFunction kRows[] = {
    {"gesture_drag_time", Builtin_Fixed<1, SetTime<&S::dragTime>>, 1},
    {"gesture_drag_distance", Builtin_Fixed<1, SetFloat<&S::dragDistance>>, 1},
    {"gesture_flick_speed", Builtin_Fixed<1, SetFloat<&S::flickSpeed>>, 1},
    {"gesture_double_tap_time", Builtin_Fixed<1, SetTime<&S::doubleTapTime>>, 1},
    {"gesture_double_tap_distance", Builtin_Fixed<1, SetFloat<&S::doubleTapDistance>>, 1},
    {"gesture_pinch_distance", Builtin_Fixed<1, SetFloat<&S::pinchDistance>>, 1},
    {"gesture_pinch_angle_towards", Builtin_Fixed<1, SetFloat<&S::pinchAngleTowards>>, 1},
    {"gesture_pinch_angle_away", Builtin_Fixed<1, SetFloat<&S::pinchAngleAway>>, 1},
    {"gesture_rotate_time", Builtin_Fixed<1, SetTime<&S::rotateTime>>, 1},
    {"gesture_rotate_angle", Builtin_Fixed<1, SetFloat<&S::rotateAngle>>, 1},
    {"gesture_tap_count", Builtin_Fixed<1, gesture_tap_count>, 1},
    {"gesture_get_drag_time", GetTime<&S::dragTime>, 0},
    {"gesture_get_double_tap_time", GetTime<&S::doubleTapTime>, 0},
    {"gesture_get_rotate_time", GetTime<&S::rotateTime>, 0},
    {"gesture_get_drag_distance", GetFloat<&S::dragDistance>, 0},
    {"gesture_get_flick_speed", GetFloat<&S::flickSpeed>, 0},
    {"gesture_get_double_tap_distance", GetFloat<&S::doubleTapDistance>, 0},
    {"gesture_get_pinch_distance", GetFloat<&S::pinchDistance>, 0},
    {"gesture_get_pinch_angle_towards", GetFloat<&S::pinchAngleTowards>, 0},
    {"gesture_get_pinch_angle_away", GetFloat<&S::pinchAngleAway>, 0},
    {"gesture_get_rotate_angle", GetFloat<&S::rotateAngle>, 0},
    {"gesture_get_tap_count", gesture_get_tap_count, 0},
};

} // namespace

void InitGestureFunctions() {
    Function_AddRows(kRows);
}
