// The path built-ins: making, copying and deleting paths, editing their points and settings,
// and reading points and positions.
#include "runner/motion/paths/path_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/motion/paths/motion_path.h"

namespace {

// A path handle: a path reference or a number, checked against the slots; -1 on error.
int32_t PathIndex(RValue* args, int32_t position) {
    // Path_GetCount includes empty slots, so the number of a deleted path still passes here. It is
    // the table functions the index goes to that find the slot empty.
    return Arg_GetHandle(args, position, PATH_REF_TAG, Path_GetCount(), nullptr, false, false);
}

// The path of the handle; null for an empty slot or a bad handle (which has raised).
CPath* PathArg(RValue* args, int32_t position) {
    // The table keeps ownership. Callers use the pointer within one call and look it up again on
    // the next.
    return Path_Get(PathIndex(args, position));
}

void F_path_add(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_Free(r);
    // The new path is returned as a tagged reference, whereas path_duplicate returns its number as
    // a plain real. PathIndex takes either form.
    RValue_SetRef(r, PATH_REF_TAG, Path_Add());
}

void F_path_duplicate(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = PathIndex(args, 0);
    // A bad handle arrives here as -1, which names no path, so it ends in the same error branch as
    // an empty slot.
    const int32_t copy = Path_Duplicate(index);
    if (copy < 0) {
        // The result is stored before the error is reported, so the 0 is in place whatever the
        // report does.
        Result_SetReal(r, 0);
        Error_Report("Trying to duplicate non-existing path.");
        return;
    }
    Result_SetReal(r, copy);
}

void F_path_assign(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Uses the index and not PathArg, because an empty destination slot is allowed: Path_Assign
    // makes a path there.
    const int32_t destination = PathIndex(args, 0);
    const int32_t source = PathIndex(args, 1);
    // Onto itself Path_Assign raises its own error.
    if (!Path_Assign(destination, source) && destination != source)
        Error_Report("Error assigning a path.");
}

void F_path_append(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CPath* path = PathArg(args, 0);
    const CPath* other = PathArg(args, 1);
    // Both handles are resolved before either is checked, and the destination is checked first, so
    // with both paths missing only this message is reported. Both arguments may also name one
    // path, and Append then gets the path itself as the other.
    if (!path) {
        Error_Report("Appending to non-existing path.");
        return;
    }
    if (!other) {
        Error_Report("Appending a non-existing path.");
        return;
    }
    path->Append(other);
}

void F_path_delete(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Only the slot's contents go, so the numbers of the other paths stay valid after a delete.
    if (!Path_Delete(PathIndex(args, 0))) {
        Result_SetReal(r, 0);
        Error_Report("Trying to delete non-existing path.");
        return;
    }
    Result_SetReal(r, 1);
}

// Any value: a path reference or a number; other kinds name no path.
void F_path_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const uint32_t kind = args[0].Kind();
    // The kind is checked before any conversion, so a string, an array or an undefined value
    // answers 0 without reaching Arg_GetRefIndex.
    const bool number =
        kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const bool named = number || kind == VALUE_REF;
    // -1 is outside the table, so Path_Exists answers false for it.
    const int32_t index = named ? Arg_GetRefIndex(args, 0, PATH_REF_TAG, true) : -1;
    Result_SetReal(r, Path_Exists(index) ? 1 : 0);
}

void F_path_get_name(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The index needs no check against the slots, since Path_GetName has an answer for numbers out
    // of range.
    const char* name = Path_GetName(Arg_GetRefIndex(args, 0, PATH_REF_TAG, false));
    RValue_Free(r);
    RValue_InitString(r, name);
}

void F_path_add_point(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Without a path the other arguments are not read and nothing is changed. The editing handlers
    // below follow the same pattern, and none of them writes a result.
    if (CPath* p = PathArg(args, 0))
        p->AddPoint(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

void F_path_insert_point(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The position comes before the coordinates, which moves x, y and speed one argument along
    // from path_add_point. CPath itself ignores a position out of range.
    if (CPath* p = PathArg(args, 0))
        p->InsertPoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                       Arg_GetFloat(args, 4));
}

void F_path_change_point(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Position and speed are replaced together, so a script that wants to change one of them has
    // to pass the others again.
    if (CPath* p = PathArg(args, 0))
        p->ChangePoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                       Arg_GetFloat(args, 4));
}

void F_path_delete_point(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Later points move down by one, so a script deleting several by index should work from the
    // highest.
    if (CPath* p = PathArg(args, 0)) p->DeletePoint(Arg_GetInt32(args, 1));
}

// An edit of the path alone.
template <void (CPath::*Edit)()>
void F_Edit(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The method is a template argument, so each edit becomes a handler of its own with the common
    // signature and needs no data at run time.
    if (CPath* p = PathArg(args, 0)) (p->*Edit)();
}

void F_path_rotate(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CPath* p = PathArg(args, 0)) p->Rotate(Arg_GetFloat(args, 1));
}

void F_path_rescale(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CPath* p = PathArg(args, 0)) p->Rescale(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_path_shift(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Unlike rotating, rescaling, flipping and mirroring, this takes plain offsets and does not
    // depend on the path's centre.
    if (CPath* p = PathArg(args, 0)) p->Shift(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_path_set_closed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CPath* p = PathArg(args, 0)) p->SetClosed(Arg_GetBool(args, 1));
}

void F_path_set_kind(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The number goes through unchecked because SetKind does the checking: 5 is stored as 0, a
    // straight path.
    if (CPath* p = PathArg(args, 0)) p->SetKind(Arg_GetInt32(args, 1));
}

void F_path_set_precision(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // SetPrecision does the clamping: 12 becomes 8 and -1 becomes 0.
    if (CPath* p = PathArg(args, 0)) p->SetPrecision(Arg_GetInt32(args, 1));
}

void F_path_get_closed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CPath* p = PathArg(args, 0);
    // A missing path answers 0, the same as an open one. F_Query would give -1, so this has a
    // handler of its own.
    Result_SetReal(r, p && p->GetClosed() ? 1 : 0);
}

// A query of the path; -1 without one.
template <class T, T (CPath::*Query)() const>
void F_Query(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CPath* p = PathArg(args, 0);
    // The queries return int32_t or float, and a double holds both exactly.
    Result_SetReal(r, p ? double((p->*Query)()) : -1.0);
}

// A field of control point n; 0 for n out of range, -1 without a path.
template <float PathPoint::*Field>
void F_PointField(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CPath* p = PathArg(args, 0);
    // GetPoint supplies the zeros for a bad n, so only the missing path is handled here. The -1
    // can also be a real coordinate, so a script that must tell them apart should ask path_exists.
    Result_SetReal(r, p ? double(p->GetPoint(Arg_GetInt32(args, 1)).*Field) : -1.0);
}

// A field of the position at a fraction of the length; -1 without a path.
template <float PathPosition::*Field>
void F_PositionField(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CPath* p = PathArg(args, 0);
    // On an open straight path from (0, 0) to (100, 0) the fraction 0.25 gives x = 25. A path
    // without points still answers, with 0 for x and y and 100 for speed, and only a missing path
    // gives -1.
    Result_SetReal(r, p ? double(p->GetPosition(Arg_GetFloat(args, 1)).*Field) : -1.0);
}

// N is used twice, in the wrapper and as the count stored in the row, so the two cannot disagree.
// It includes the path handle: path_add_point has 4, the path and three numbers.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The handlers ignore the argument count they are passed, so N must exceed the highest position a
// handler reads. F_path_insert_point reads position 4 and so needs 5. A new built-in needs its row
// here to be registered.
const BuiltinFunction kRows[] = {
    Row<0, F_path_add>("path_add"),
    Row<1, F_path_duplicate>("path_duplicate"),
    Row<2, F_path_assign>("path_assign"),
    Row<2, F_path_append>("path_append"),
    Row<1, F_path_delete>("path_delete"),
    Row<1, F_path_exists>("path_exists"),
    Row<1, F_path_get_name>("path_get_name"),
    Row<4, F_path_add_point>("path_add_point"),
    Row<5, F_path_insert_point>("path_insert_point"),
    Row<5, F_path_change_point>("path_change_point"),
    Row<2, F_path_delete_point>("path_delete_point"),
    Row<1, F_Edit<&CPath::Clear>>("path_clear_points"),
    Row<1, F_Edit<&CPath::Reverse>>("path_reverse"),
    Row<1, F_Edit<&CPath::Mirror>>("path_mirror"),
    Row<1, F_Edit<&CPath::Flip>>("path_flip"),
    Row<2, F_path_rotate>("path_rotate"),
    Row<3, F_path_rescale>("path_rescale"),
    Row<3, F_path_shift>("path_shift"),
    Row<2, F_path_set_closed>("path_set_closed"),
    Row<2, F_path_set_kind>("path_set_kind"),
    Row<2, F_path_set_precision>("path_set_precision"),
    Row<1, F_path_get_closed>("path_get_closed"),
    Row<1, F_Query<int32_t, &CPath::GetKind>>("path_get_kind"),
    Row<1, F_Query<int32_t, &CPath::GetPrecision>>("path_get_precision"),
    Row<1, F_Query<int32_t, &CPath::GetPointCount>>("path_get_number"),
    Row<1, F_Query<float, &CPath::GetLength>>("path_get_length"),
    Row<2, F_PointField<&PathPoint::x>>("path_get_point_x"),
    Row<2, F_PointField<&PathPoint::y>>("path_get_point_y"),
    Row<2, F_PointField<&PathPoint::speed>>("path_get_point_speed"),
    Row<2, F_PositionField<&PathPosition::x>>("path_get_x"),
    Row<2, F_PositionField<&PathPosition::y>>("path_get_y"),
    Row<2, F_PositionField<&PathPosition::speed>>("path_get_speed"),
};

} // namespace

void PathBuiltins_AddRows() {
    // The handlers and the table are local to this file, so this call is what makes them available
    // outside it.
    Function_AddRows(kRows);
}
