// The timeline built-ins: timelines made, filled with scripts, cleared, deleted and queried.
#include "runner/lib/game/timeline_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/counted_string.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"

namespace {

// Gives scripts access to the timeline table by index. Most of the built-ins first pass their
// argument through BoundedTimeline, which keeps the index inside the table, and then fetch the
// timeline, which may still be null for an empty slot. timeline_exists and timeline_get_name skip
// that bound and leave the index to the table. Moments are kept in time order, with at most one
// added for each time.
constexpr uint32_t kTimelineTag = REF_TAG_ASSET | ASSET_TIMELINE;

// The timeline argument checked against the table's size; false after the range error.
bool BoundedTimeline(RValue* args, int32_t* index) {
    const int32_t limit = TimeLine_Number();
    *index = Arg_GetHandle(args, 0, kTimelineTag, limit, nullptr, false, false);
    // Tests the returned index again, so callers can rely on the range after a true result. With 4
    // timelines the indexes 0 to 3 pass.
    return *index >= 0 && *index < limit;
}

// The timeline of a bounded argument, null when its slot is empty or the argument was refused.
CTimeLine* BoundedData(RValue* args) {
    int32_t index;
    // The index is read only after a true result, when it is known to be set and in range.
    return BoundedTimeline(args, &index) ? TimeLine_Data(index) : nullptr;
}

void timeline_add(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Asset_SetRef(result, ASSET_TIMELINE, TimeLine_Add());
}

void timeline_delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index;
    // A refused argument leaves the result as it was; the same holds for the size and last-moment
    // queries.
    if (!BoundedTimeline(args, &index)) return;
    // An index within the table can still name an empty slot. The result is set to 0 before the
    // error is reported.
    if (!TimeLine_Exists(index)) {
        Result_SetReal(result, 0);
        Error_Report("Trying to delete non-existing timeline.");
        return;
    }
    Result_SetReal(result, TimeLine_Delete(index) ? 1 : 0);
}

void timeline_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, TimeLine_Exists(Arg_GetRefIndex(args, 0, kTimelineTag, true)));
}

void timeline_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValue_SetString(result, TimeLine_GetName(Arg_GetRefIndex(args, 0, kTimelineTag, false)));
}

void timeline_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index;
    if (!BoundedTimeline(args, &index)) return;
    const CTimeLine* timeline = TimeLine_Data(index);
    // An empty slot gives -1, which keeps it apart from an existing timeline with no moments,
    // which gives 0.
    Result_SetReal(result, timeline ? timeline->MomentCount() : -1);
}

void timeline_max_moment(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index;
    if (!BoundedTimeline(args, &index)) return;
    const CTimeLine* timeline = TimeLine_Data(index);
    if (!timeline) {
        Result_SetReal(result, -1);
        return;
    }
    const int32_t count = timeline->MomentCount();
    // Time order makes the last moment the latest: moments at 10, 30 and 75 give 75. The count is
    // tested first because an empty timeline has no last moment, and its answer is 0.
    Result_SetReal(result, count > 0 ? timeline->MomentTime(count - 1) : 0);
}

void timeline_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CTimeLine* timeline = BoundedData(args)) timeline->Clear();
}

void timeline_moment_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CTimeLine* timeline = BoundedData(args);
    // Without a timeline the moment argument is not even read.
    if (!timeline) return;
    timeline->ClearMoment(Arg_GetInt32(args, 1));
}

// The moment at that time runs the function: a new moment in time order, or the existing one
// with its action replaced.
void timeline_moment_add_script(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CTimeLine* timeline = BoundedData(args);
    if (!timeline) return;
    const int32_t time = Arg_GetInt32(args, 1);
    // The function may be given as a method value or as a plain number, and both end up as a
    // function index.
    const int32_t function = RValue_IsFunctionObject(&args[2])
                                 ? Method_GetFunctionIndex(static_cast<CScriptRef*>(args[2].pObj))
                                 : Arg_GetInt32(args, 2);
    // A negative position means no moment at that time. Adding twice at time 30 therefore leaves
    // one moment, which runs the second function.
    if (timeline->FindMoment(time) < 0)
        timeline->InsertMoment(time, function);
    else
        timeline->SetMomentScript(time, function);
}

const BuiltinFunction kRows[] = {
    {"timeline_add", timeline_add, 0},
    {"timeline_delete", Builtin_Fixed<1, timeline_delete>, 1},
    {"timeline_exists", Builtin_Fixed<1, timeline_exists>, 1},
    {"timeline_get_name", Builtin_Fixed<1, timeline_get_name>, 1},
    {"timeline_size", Builtin_Fixed<1, timeline_size>, 1},
    {"timeline_max_moment", Builtin_Fixed<1, timeline_max_moment>, 1},
    {"timeline_clear", Builtin_Fixed<1, timeline_clear>, 1},
    {"timeline_moment_clear", Builtin_Fixed<2, timeline_moment_clear>, 2},
    {"timeline_moment_add_script", Builtin_Fixed<3, timeline_moment_add_script>, 3},
};

} // namespace

void TimelineBuiltins_AddRows() {
    Function_AddRows(kRows);
}
