// The linear and potential-field built-ins, the potential settings, and path_start and
// path_end.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/lib/game/instance_target.h"
#include "runner/motion/paths/motion_builtins.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/motion/paths/motion_planner.h"
#include "runner/motion/paths/path_builtins.h"

namespace {

// Makes the motion planners and path following available to scripts. The handlers read their
// arguments by position and hand the work to the Motion_ functions or to the instance's StartPath;
// except for the potential settings, they need self to be an instance. The plain and _object
// variants share one template, in which ByObject only changes how the last argument becomes the
// obstacles. The path planners also need an existing path from the path table.
// PlannerBuiltins_AddRows registers the whole set from kRows.
constexpr int32_t kAllInstances = -3;

// Reports the error itself, so callers only have to leave on null. The kind is checked first
// because the cast does no check of its own.
CInstance* SelfInstance(VVObjectBase* self) {
    if (self && self->kind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(self);
    Error_Report("current self is not an instance");
    return nullptr;
}

// The obstacles of argument n: a check-all flag, or with ByObject an object or instance.
template <bool ByObject> MotionObstacles Obstacles(RValue* args, int32_t n) {
    // The argument fills a different field in each form: with ByObject it names the target and the
    // flag stays false, otherwise the target is all instances and the argument is the flag.
    if (ByObject) return MotionObstacles{InstanceTarget_Read(args, n), false};
    return MotionObstacles{kAllInstances, Arg_GetBool(args, n)};
}

// The path argument of the planners; raises when there is no such path.
CPath* PlannedPath(RValue* args) {
    CPath* path = Path_Get(Arg_GetInt32(args, 0));
    if (!path) Error_Report("Trying to assign to a non-existing path.");
    return path;
}

float F(RValue* args, int32_t n) {
    return Arg_GetFloat(args, n);
}

template <bool ByObject>
void F_LinearStep(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    CInstance* i = SelfInstance(self);
    if (!i) return;
    Result_SetReal(
        r, Motion_LinearStep(i, F(args, 0), F(args, 1), F(args, 2), Obstacles<ByObject>(args, 3))
               ? 1
               : 0);
}

template <bool ByObject>
void F_LinearPath(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    // Set first, so that the early return for a missing path or a wrong self still gives the
    // script 0.
    Result_SetReal(r, 0);
    CPath* path = PlannedPath(args);
    // Self is looked at only when the path exists, so a call with both wrong reports just the
    // path.
    CInstance* i = path ? SelfInstance(self) : nullptr;
    if (!i) return;
    Result_SetReal(r, Motion_LinearPath(i, path, F(args, 1), F(args, 2), F(args, 3),
                                        Obstacles<ByObject>(args, 4))
                          ? 1
                          : 0);
}

template <bool ByObject>
void F_PotentialStep(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    CInstance* i = SelfInstance(self);
    if (!i) return;
    Result_SetReal(
        r, Motion_PotentialStep(i, F(args, 0), F(args, 1), F(args, 2), Obstacles<ByObject>(args, 3))
               ? 1
               : 0);
}

template <bool ByObject>
void F_PotentialPath(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(r, 0);
    CPath* path = PlannedPath(args);
    CInstance* i = path ? SelfInstance(self) : nullptr;
    if (!i) return;
    // Takes one float more than the linear version, arguments 1 to 4, so the obstacles move to
    // argument 5.
    Result_SetReal(r, Motion_PotentialPath(i, path, F(args, 1), F(args, 2), F(args, 3), F(args, 4),
                                           Obstacles<ByObject>(args, 5))
                          ? 1
                          : 0);
}

void F_mp_potential_settings(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Motion_PotentialSettings(F(args, 0), F(args, 1), F(args, 2), Arg_GetBool(args, 3));
}

void F_path_start(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    if (!self || self->kind != OBJECT_KIND_INSTANCE) {
        Error_Report("path_start :: function cannot be called from outside the scope of an "
                     "instance");
        return;
    }
    // Path_GetCount and not Path_Count is passed: after deletions the live count can be lower than
    // the highest path number still in use.
    const int32_t path =
        Arg_GetHandle(args, 0, PATH_REF_TAG, Path_GetCount(), nullptr, false, false);
    // The order differs from the script's: argument 3 is passed inverted and ahead of argument 2,
    // which goes last.
    static_cast<CInstance*>(self)->StartPath(path, F(args, 1), 1.0f, 0.0f, !Arg_GetBool(args, 3),
                                             Arg_GetInt32(args, 2));
}

void F_path_end(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    if (!self || self->kind != OBJECT_KIND_INSTANCE) {
        Error_Report("path_end :: function cannot be called from outside the scope of an "
                     "instance");
        return;
    }
    // Ending a path is the same call with path number -1, which no slot of the table can have.
    static_cast<CInstance*>(self)->StartPath(-1, 0.0f, 1.0f, 0.0f, true, 0);
}

// N goes both to the Builtin_Fixed wrapper and into the row's count, so giving it once keeps the
// two equal.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Each count must be one above the highest argument index the handler reads: F_PotentialPath reads
// 0 to 5, hence 6.
const BuiltinFunction kRows[] = {
    Row<4, F_LinearStep<false>>("mp_linear_step"),
    Row<4, F_LinearStep<true>>("mp_linear_step_object"),
    Row<5, F_LinearPath<false>>("mp_linear_path"),
    Row<5, F_LinearPath<true>>("mp_linear_path_object"),
    Row<4, F_mp_potential_settings>("mp_potential_settings"),
    Row<4, F_PotentialStep<false>>("mp_potential_step"),
    Row<4, F_PotentialStep<true>>("mp_potential_step_object"),
    Row<6, F_PotentialPath<false>>("mp_potential_path"),
    Row<6, F_PotentialPath<true>>("mp_potential_path_object"),
    Row<4, F_path_start>("path_start"),
    Row<0, F_path_end>("path_end"),
};

} // namespace

void PlannerBuiltins_AddRows() {
    Function_AddRows(kRows);
}
