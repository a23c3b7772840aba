// The time-source built-ins and InitTimeFunctions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/system/init_functions.h"
#include "runner/lib/time/time_source.h"
#include "runner/lib/time/time_source_manager.h"

namespace {

// Turns script calls into calls on the time-source manager. Apart from the two tempo conversions,
// the functions read their arguments, name a source by its id and leave the tree work to the
// TimeSource functions. Ids made by time_source_create and call_later travel to scripts as
// references carrying this tag, and SourceArg reads them back with the same one. The getters look
// the source up and read its fields, with -1 standing for undefined. InitTimeFunctions hands the
// table of names to the function registry.
constexpr uint32_t kTimeSourceTag = 0x08000005;

void SetSourceRef(RValue* result, int32_t id) {
    RValue_SetRef(result, kTimeSourceTag, id);
}

int32_t SourceArg(RValue* args, int32_t position) {
    return Arg_GetRefIndex(args, position, kTimeSourceTag, false);
}

// Guards the cast in F_Getter: the two root kinds lack the period, counts and parent field of
// CConfigurableTimeSource, so a cast without this test would read past the object.
bool IsRoot(const CTimeSource* source) {
    return source->kind == TIME_SOURCE_ROOT || source->kind == TIME_SOURCE_STATEFUL_ROOT;
}

// The getters' answer: -1 reads as undefined.
void SetAnswer(RValue* result, double answer) {
    // The comparison is exact, so a figure that really is -1 also reads as undefined. An endless
    // source holds -1 repetitions remaining after Reconfigure, and time_source_get_reps_remaining
    // then gives undefined for it.
    if (answer == -1)
        Result_SetUndefined(result);
    else
        Result_SetReal(result, answer);
}

// A figure of a script-made source; -1 for the roots.
template <double (*Figure)(const CConfigurableTimeSource*)>
void F_Getter(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = TimeSource_Lookup(SourceArg(args, 0));
    // The lookup has already written the message for an unknown id; the result is left untouched.
    if (!source) return;
    SetAnswer(result, IsRoot(source) ? -1 : Figure(static_cast<CConfigurableTimeSource*>(source)));
}

double InUnits(const CConfigurableTimeSource* s, int64_t count) {
    // Seconds are kept as whole microseconds, so a period of 1500000 reads as 1.5; frame counts
    // pass through unchanged.
    return s->units == TIME_SOURCE_SECONDS ? static_cast<double>(count) / 1000000.0
                                           : static_cast<double>(count);
}
double Period(const CConfigurableTimeSource* s) {
    return InUnits(s, s->period);
}
double RepsCompleted(const CConfigurableTimeSource* s) {
    return static_cast<double>(s->fireCount);
}
double RepsRemaining(const CConfigurableTimeSource* s) {
    return static_cast<double>(s->repetitionsRemaining);
}
double Units(const CConfigurableTimeSource* s) {
    return s->units;
}
double TimeRemaining(const CConfigurableTimeSource* s) {
    // An elapsed count past the period gives 0, not a negative figure. In seconds, a period of
    // 1500000 with 400000 elapsed gives 1.1.
    return InUnits(s, std::max<int64_t>(s->period - s->elapsed, 0));
}
double Parent(const CConfigurableTimeSource* s) {
    return s->parent->id;
}

void F_time_source_get_state(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = TimeSource_Lookup(SourceArg(args, 0));
    if (!source) return;
    // Turns away the stateless kind alone, unlike F_Getter: the stateful root has a state field,
    // so the cast is valid for it.
    SetAnswer(result, source->kind == TIME_SOURCE_ROOT
                          ? -1
                          : static_cast<CStatefulTimeSource*>(source)->state);
}

void F_time_source_get_children(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                RValue* args) {
    const std::vector<CTimeSource*>* children = TimeSource_GetChildren(SourceArg(args, 0));
    if (!children) return;
    RValueArray* array = Array_MakeNew(result);
    Array_SetLength(array, static_cast<int32_t>(children->size()));
    for (size_t i = 0; i < children->size(); ++i) {
        RValue* item = array->Item(static_cast<int32_t>(i));
        // Children are given as plain numbers, not as the tagged references that
        // time_source_create returns.
        item->val = (*children)[i]->id;
        item->kind = VALUE_REAL;
    }
}

void F_time_source_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id = Arg_GetRefIndex(args, 0, kTimeSourceTag, true);
    // Does not go through TimeSource_Lookup, so a missing id gives false without a console
    // message. Sources from call_later are not in the id table and give false too.
    Result_SetBool(result, TimeSource_Exists(id));
}

// The settings shared by create and reconfigure, from argument 1 on.
struct Settings {
    double period;
    int32_t units;
    const RValue* callback;
    const RValue* arguments;
    int64_t repetitions;
    int32_t expiry;
};

// Callers must first check that argc is at least 4, since args[3] is taken without a test. The
// optional settings depend on argc alone: with 5 arguments the callback's argument array is
// args[4], repetitions stay 1 and expiry stays TIME_SOURCE_AFTER. Both pointers refer into the
// caller's arguments, so they must not be kept beyond the call.
Settings ReadSettings(int32_t argc, RValue* args) {
    Settings s{};
    s.period = Arg_GetReal(args, 1);
    s.units = Arg_GetInt32(args, 2);
    s.callback = &args[3];
    s.arguments = argc >= 5 ? &args[4] : nullptr;
    s.repetitions = argc >= 6 ? Arg_GetInt64(args, 5) : 1;
    s.expiry = argc >= 7 ? Arg_GetInt32(args, 6) : TIME_SOURCE_AFTER;
    return s;
}

void F_time_source_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    if (argc < 4 || argc > 7) {
        Result_SetReal(result, -1);
        Error_Report("time_source_create: 4-7 arguments are required");
        return;
    }
    int32_t parent = SourceArg(args, 0);
    Settings s = ReadSettings(argc, args);
    SetSourceRef(result, TimeSource_Create(parent, s.period, s.units, s.callback, s.arguments,
                                           s.repetitions, s.expiry));
}

void F_time_source_reconfigure(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4 || argc > 7) {
        Error_Report("time_source_reconfigure: 4-7 arguments are required");
        return;
    }
    int32_t id = SourceArg(args, 0);
    Settings s = ReadSettings(argc, args);
    // A successful reconfigure puts the source back to initial with its counts at zero, so the
    // script has to start it again.
    TimeSource_Reconfigure(id, s.period, s.units, s.callback, s.arguments, s.repetitions, s.expiry);
}

void F_time_source_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t id = SourceArg(args, 0);
    // Without a true second argument the manager refuses to destroy a source that still has
    // children.
    if (argc >= 2 && Arg_GetBool(args, 1))
        TimeSource_DestroyTree(id);
    else
        TimeSource_Destroy(id);
}

template <void (*Operation)(int32_t)>
void F_Operation(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The operation is a template argument, so one body serves the functions that take just a
    // source. The operation itself reports an unknown or refused id.
    Operation(SourceArg(args, 0));
}

double Time_SecondsToBpm(double seconds) {
    // Half a second per beat gives 120. Zero, negative and NaN input fail the test and give
    // infinity.
    return seconds > 0 ? 60.0 / seconds : std::numeric_limits<double>::infinity();
}
double Time_BpmToSeconds(double bpm) {
    // The inverse: 120 gives 0.5, and the infinity produced by 0 seconds turns back into 0.
    return bpm > 0 ? 60.0 / bpm : std::numeric_limits<double>::infinity();
}

template <double (*F)(double)>
void F_Unary(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, F(Arg_GetReal(args, 0)));
}

void F_call_later(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    double period = Arg_GetReal(args, 0);
    int32_t units = Arg_GetInt32(args, 1);
    bool loop = argc >= 4 && Arg_GetBool(args, 3);
    // The callback is given no argument list. A failed settings check comes back as -1, which the
    // script receives as a plain number instead of a reference.
    int32_t id = TimeSource_AddCallLater(period, units, &args[2], loop);
    if (id < 0)
        Result_SetReal(result, -1);
    else
        SetSourceRef(result, id);
}

// The number in Builtin_Fixed equals the count of arguments a function reads without looking at
// argc. The last column is -1 for the four functions that test argc themselves.
const BuiltinFunction kRows[] = {
    {"time_source_create", Builtin_Fixed<4, F_time_source_create>, -1},
    {"time_source_destroy", Builtin_Fixed<1, F_time_source_destroy>, -1},
    {"time_source_start", Builtin_Fixed<1, F_Operation<TimeSource_Start>>, 1},
    {"time_source_stop", Builtin_Fixed<1, F_Operation<TimeSource_Stop>>, 1},
    {"time_source_pause", Builtin_Fixed<1, F_Operation<TimeSource_Pause>>, 1},
    {"time_source_resume", Builtin_Fixed<1, F_Operation<TimeSource_Resume>>, 1},
    {"time_source_reset", Builtin_Fixed<1, F_Operation<TimeSource_Reset>>, 1},
    {"time_source_reconfigure", Builtin_Fixed<4, F_time_source_reconfigure>, -1},
    {"time_source_get_period", Builtin_Fixed<1, F_Getter<Period>>, 1},
    {"time_source_get_reps_completed", Builtin_Fixed<1, F_Getter<RepsCompleted>>, 1},
    {"time_source_get_reps_remaining", Builtin_Fixed<1, F_Getter<RepsRemaining>>, 1},
    {"time_source_get_units", Builtin_Fixed<1, F_Getter<Units>>, 1},
    {"time_source_get_time_remaining", Builtin_Fixed<1, F_Getter<TimeRemaining>>, 1},
    {"time_source_get_state", Builtin_Fixed<1, F_time_source_get_state>, 1},
    {"time_source_get_parent", Builtin_Fixed<1, F_Getter<Parent>>, 1},
    {"time_source_get_children", Builtin_Fixed<1, F_time_source_get_children>, 1},
    {"time_source_exists", Builtin_Fixed<1, F_time_source_exists>, 1},
    {"time_seconds_to_bpm", Builtin_Fixed<1, F_Unary<Time_SecondsToBpm>>, 1},
    {"time_bpm_to_seconds", Builtin_Fixed<1, F_Unary<Time_BpmToSeconds>>, 1},
    {"call_later", Builtin_Fixed<3, F_call_later>, -1},
    {"call_cancel", Builtin_Fixed<1, F_Operation<TimeSource_Cancel>>, 1},
};

} // namespace

void InitTimeFunctions() {
    Function_AddRows(kRows);
}
