// The mp_grid built-ins and the conversions between motion grids and ds grids.
#include "runner/motion/paths/motion_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/objects/instance_iterator.h"

namespace {

constexpr uint32_t kBlockedColour = 255;
constexpr uint32_t kFreeColour = 32768;

int32_t I(RValue* args, int32_t position) {
    return Arg_GetInt32(args, position);
}

CGrid* GridArg(RValue* args) {
    return Grid_Get(I(args, 0));
}

// The index is checked against the count the pool reports on this very call. A slot in range is
// returned as it stands, so callers still have to test for null.
CDS_Grid* DsGrid(int32_t index) {
    int32_t count = 0;
    CDS_Grid** pool = DsGrid_GetPool(&count);
    return index >= 0 && index < count ? pool[index] : nullptr;
}

// The result is the slot number from Grid_Create, which the other built-ins take as argument 0.
// Numbers are reused: create, create, destroy 0, create gives 0, 1 and then 0 again.
void F_mp_grid_create(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(
        r, Grid_Create(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5)));
}

void F_mp_grid_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Grid_Destroy(I(args, 0));
}

void F_mp_grid_clear_all(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CGrid* g = GridArg(args)) g->SetAll(GRID_FREE);
}

// The value is a template argument, so one body serves both mp_grid_clear_cell and
// mp_grid_add_cell in kRows. A cell outside the grid is ignored by CGrid::Set.
template <int32_t Value>
void F_SetCell(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CGrid* g = GridArg(args)) g->Set(I(args, 1), I(args, 2), Value);
}

// The corners are room pixels and may come in either order, since SetRectangle sorts them. With
// the grid's left at 0 and cells 32 wide, x from 40 to 100 covers columns 40 / 32 = 1 to 100 / 32
// = 3, both included.
template <int32_t Value>
void F_SetRectangle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CGrid* g = GridArg(args))
        g->SetRectangle(I(args, 1), I(args, 2), I(args, 3), I(args, 4), Value);
}

void F_mp_grid_get_cell(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CGrid* g = GridArg(args);
    // A missing grid reads as blocked, the same answer Get gives for a cell outside an existing
    // grid.
    Result_SetReal(r, g ? g->Get(I(args, 1), I(args, 2)) : GRID_BLOCKED);
}

void F_mp_grid_add_instances(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t,
                             RValue* args) {
    CGrid* g = GridArg(args);
    if (!g) return;
    const int32_t target = I(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next()) {
        VVObjectBase* o = it.Current();
        // The cast below checks nothing at run time, so the kind has to be tested first; objects
        // of other kinds are passed over.
        if (o->kind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(o);
        // Dead, deactivated or waiting to be destroyed: skipped.
        if (!instance->IsLive()) continue;
        g->AddInstance(instance, precise);
    }
}

void F_mp_grid_path(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Set before anything can fail, so that every early return below leaves 0, meaning no route.
    Result_SetReal(r, 0);
    CGrid* g = GridArg(args);
    CPath* path = Path_Get(I(args, 1));
    // Tested before the grid, so a missing path is reported even when the grid is missing too. A
    // missing grid alone just gives 0.
    if (!path) {
        Error_Report("Trying to assign to a non-existing path.");
        return;
    }
    if (!g) return;
    // The path's points are replaced only when a route is found. After a failed search the path
    // still holds its old route, so scripts have to look at the result.
    const bool found =
        g->FindPath(path, I(args, 2), I(args, 3), I(args, 4), I(args, 5), Arg_GetBool(args, 6));
    Result_SetReal(r, found ? 1 : 0);
}

void F_mp_grid_draw(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CGrid* g = GridArg(args);
    if (!g) return;
    const int32_t w = g->CellWidth();
    const int32_t h = g->CellHeight();
    for (int32_t c = 0; c < g->Columns(); ++c) {
        for (int32_t row = 0; row < g->Rows(); ++row) {
            // FindPath clears its distance labels before it returns, so no labels from a search
            // are met here.
            const uint32_t colour = g->Get(c, row) == GRID_BLOCKED ? kBlockedColour : kFreeColour;
            // The corner is worked out in integers and only then converted. The right edge of one
            // cell is the left edge of the next: with left 0 and width 32, column 2 spans 64 to
            // 96.
            const float x = float(g->Left() + c * w);
            const float y = float(g->Top() + row * h);
            GR_Draw_RectangleColour(x, y, x + float(w), y + float(h), colour, colour, colour,
                                    colour, false);
        }
    }
}

void F_mp_grid_to_ds_grid(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CGrid* g = GridArg(args);
    CDS_Grid* ds = DsGrid(Arg_GetRefIndex(args, 1, DS_TAG_GRID, false));
    if (!g || !ds) {
        Error_Report("Invalid source or destination grid");
        return;
    }
    // The loops below use the ds grid's bounds for both grids, so the sizes must agree exactly; a
    // 10 by 8 grid is not copied into an 8 by 10 one.
    if (ds->width != g->Columns() || ds->height != g->Rows()) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    // Lives until the function returns, so it covers every cell write in the loops below.
    const DsOwnerScope owner(ds->proxy);
    for (int32_t x = 0; x < ds->width; ++x) {
        for (int32_t y = 0; y < ds->height; ++y) {
            RValue* cell = ds->Cell(x, y);
            // The old value has to be released before its fields are overwritten, because a ds
            // cell can hold something other than a plain number. Free cells then become 0 and
            // blocked ones -1, which ds_grid_to_mp_grid without a function turns back into the
            // same cells.
            RValue_Free(cell);
            cell->val = double(g->Get(x, y));
            cell->flags = 0;
            cell->kind = VALUE_REAL;
        }
    }
}

// Cells become blocked where the ds value is not 0, or where the function answers true for
// (value, x, y).
void F_ds_grid_to_mp_grid(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                          RValue* args) {
    const CDS_Grid* ds = DsGrid(Double_TruncInt32(Arg_GetReal(args, 0)));
    CGrid* g = Grid_Get(Double_TruncInt32(Arg_GetReal(args, 1)));
    const RValue* function = argc >= 3 ? Arg_GetMethod(args, 2, self, other) : nullptr;
    // A third argument that gives no method ends the call here, before the grids are looked at,
    // and no cell is changed.
    if (argc >= 3 && !function) return;
    if (!g || !ds) {
        Error_Report("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (ds->width != g->Columns() || ds->height != g->Rows()) {
        Error_Report("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    // Row by row, which a script function can observe: it is called for (0, 0), (1, 0) and so on
    // before (0, 1).
    for (int32_t y = 0; y < ds->height; ++y) {
        for (int32_t x = 0; x < ds->width; ++x) {
            RValue* value = ds->Cell(x, y);
            bool blocked = false;
            if (function) {
                RValue position[2];
                position[0].val = x;
                position[1].val = y;
                for (RValue& p : position) {
                    p.flags = 0;
                    p.kind = VALUE_REAL;
                }
                // The function gets the ds cell itself as its first argument, with no copy made
                // here; the two positions are built anew for each cell.
                RValue* callArgs[3] = {value, &position[0], &position[1]};
                CHeldValue called;
                // A nonzero result ends the conversion at once. Cells already visited keep their
                // new state and the rest keep their old one.
                if (Method_CallIfCallable(self, called.Get(), function, 3, callArgs) != 0) return;
                blocked = RValue_ToBool(called.Get());
            } else {
                // Anything but zero blocks, negative numbers and fractions included: -1 and 0.5
                // both give a blocked cell.
                blocked = RValue_ToReal(value) != 0.0;
            }
            g->Set(x, y, blocked ? GRID_BLOCKED : GRID_FREE);
        }
    }
}

// N is used twice, in the Builtin_Fixed wrapper and as the row's argument count, so the two cannot
// drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The last row has -1 in place of a count and skips the Builtin_Fixed wrapper, because its
// function argument is optional and the handler reads argc itself.
const BuiltinFunction kRows[] = {
    Row<6, F_mp_grid_create>("mp_grid_create"),
    Row<1, F_mp_grid_destroy>("mp_grid_destroy"),
    Row<1, F_mp_grid_clear_all>("mp_grid_clear_all"),
    Row<3, F_SetCell<GRID_FREE>>("mp_grid_clear_cell"),
    Row<5, F_SetRectangle<GRID_FREE>>("mp_grid_clear_rectangle"),
    Row<3, F_SetCell<GRID_BLOCKED>>("mp_grid_add_cell"),
    Row<5, F_SetRectangle<GRID_BLOCKED>>("mp_grid_add_rectangle"),
    Row<3, F_mp_grid_add_instances>("mp_grid_add_instances"),
    Row<3, F_mp_grid_get_cell>("mp_grid_get_cell"),
    Row<7, F_mp_grid_path>("mp_grid_path"),
    Row<1, F_mp_grid_draw>("mp_grid_draw"),
    Row<2, F_mp_grid_to_ds_grid>("mp_grid_to_ds_grid"),
    {"ds_grid_to_mp_grid", F_ds_grid_to_mp_grid, -1},
};

} // namespace

void GridBuiltins_AddRows() {
    Function_AddRows(kRows);
}
