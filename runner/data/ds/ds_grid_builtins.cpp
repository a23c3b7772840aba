// The ds_grid built-in functions; none takes DsMutex. Cells and rectangles are read as
// int32, disk centres and radii as reals.
#include "runner/data/ds/ds_grid_builtins.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Puts the grid container within reach of scripts. Each built-in reads its arguments, looks the
// grid up in the pool and hands the work to CDS_Grid; families that differ only in operation,
// query or answer share one helper that takes the difference as a parameter. When the lookup gives
// no grid, the function returns and leaves the result alone. The table at the end ties script
// names to functions, DsGrid_AddBuiltins registers it, and DS_SelectGridAccessors later exchanges
// the plain set and get between their checked and unchecked forms.
CDS_Grid* GridArg(RValue* args, int32_t position = 0) {
    return DsArg_Get(args, position, g_DsGridPool);
}

// Takes the index separately because a grid does not know its own number.
void OutOfBounds(int32_t index, const CDS_Grid* grid, int32_t x, int32_t y) {
    RunnerConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", index,
                          x, y, grid->width, grid->height);
}

// Shared by set, add and multiply on one cell: arguments 1 and 2 are the position, 3 is the value.
// The index is kept beside the grid since the bounds message prints it.
void ApplyCell(RValue* args, int32_t op) {
    int32_t index = DsArg_GetLive(args, 0, g_DsGridPool);
    if (CDS_Grid* grid = g_DsGridPool.Get(index))
        grid->ApplyCell(index, op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

// Arguments 1 to 4 are the rectangle's corners, which puts the value at 5.
void ApplyRegion(RValue* args, int32_t op) {
    if (CDS_Grid* grid = GridArg(args))
        grid->ApplyRegion(op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                          Arg_GetInt32(args, 4), &args[5]);
}

// A disk takes three numbers, centre x, centre y and radius, so its value sits at 4, one place
// earlier than for a rectangle.
void ApplyDisk(RValue* args, int32_t op) {
    if (CDS_Grid* grid = GridArg(args))
        grid->ApplyDisk(op, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3),
                        &args[4]);
}

// Argument 0 is the grid written to and 1 the grid read from; they may be the same. Then come the
// source rectangle (2 to 5) and the target corner (6 and 7).
void ApplyGridRegion(RValue* args, int32_t op) {
    CDS_Grid* grid = GridArg(args);
    if (!grid) return;
    CDS_Grid* source = GridArg(args, 1);
    if (!source) return;
    grid->ApplyGridRegion(op, source, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                          Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6),
                          Arg_GetInt32(args, 7));
}

using RegionQuery = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskQuery = void (CDS_Grid::*)(RValue*, double, double, double) const;

// The member pointer selects sum, max, min or mean, so reading the arguments is written once. The
// queries are const and write to the result alone.
void Region(RValue* result, RValue* args, RegionQuery query) {
    if (CDS_Grid* grid = GridArg(args))
        (grid->*query)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                       Arg_GetInt32(args, 4));
}

// The counterpart of Region for disks, with its three numbers read as reals so that centres
// between cells and fractional radii are kept.
void Disk(RValue* result, RValue* args, DiskQuery query) {
    if (CDS_Grid* grid = GridArg(args))
        (grid->*query)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

// The searched value follows the four corners, and what decides whether the answer is a yes or no,
// a column or a row.
void RegionFind(RValue* result, RValue* args, int32_t what) {
    if (CDS_Grid* grid = GridArg(args))
        grid->RegionFind(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                         Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), &args[5], what);
}

void DiskFind(RValue* result, RValue* args, int32_t what) {
    if (CDS_Grid* grid = GridArg(args))
        grid->DiskFind(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3),
                       &args[4], what);
}

// A negative size has already been reported by DsGrid_Create, which then gives -1, and the result
// stays as it came. On success the script gets a handle tagged as a grid, not a bare index.
void ds_grid_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = DsGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    if (index >= 0) DsResult_Handle(result, DS_TAG_GRID, index);
}

// Take gives up the pool's hold on the grid and the delete ends it; the destructor releases the
// cells and detaches the proxy.
void ds_grid_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    delete g_DsGridPool.Take(DsArg_GetLive(args, 0, g_DsGridPool));
}

// The destination comes first. Both grids are looked up before anything changes, so a bad source
// leaves the destination intact.
void ds_grid_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Grid* destination = GridArg(args);
    if (!destination) return;
    if (CDS_Grid* source = GridArg(args, 1)) destination->Assign(source);
}

// Cells inside both the old and the new size survive, unlike ds_grid_copy, which replaces them
// all.
void ds_grid_resize(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) grid->Resize(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// Answers the stored size even when there are no cells: a grid made as 0 × 5 has width 0 and
// height 5.
void ds_grid_width(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) DsResult_Real(result, grid->width);
}

void ds_grid_height(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) DsResult_Real(result, grid->height);
}

// On a grid without cells nothing is visited and the call has no effect.
void ds_grid_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) grid->SetAll(&args[1]);
}

void ds_grid_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyCell(args, DS_GRID_SET);
}

// Without the bounds message; a cell outside the grid is still never touched.
void ds_grid_set_unchecked(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Grid* grid = GridArg(args);
    if (!grid) return;
    // Asks for the cell itself instead of using CDS_Grid::ApplyCell, which would print. It still
    // stores through Apply, so that a tracked value gets its proxy.
    if (RValue* cell = grid->Cell(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)))
        grid->Apply(DS_GRID_SET, cell, &args[3]);
}

// The cell of a set_pre or set_post, or the bounds message and null.
RValue* CellToWrite(RValue* args, CDS_Grid** grid) {
    // Fills in the grid as well as returning the cell, since the callers need both to store. A
    // null return covers a missing grid and a bad position alike, so testing the cell is enough.
    int32_t index = DsArg_GetLive(args, 0, g_DsGridPool);
    *grid = g_DsGridPool.Get(index);
    if (!*grid) return nullptr;
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    RValue* cell = (*grid)->Cell(x, y);
    if (!cell) OutOfBounds(index, *grid, x, y);
    return cell;
}

// Answers the value after the store: a cell holding 5 and set to 8 gives 8.
void ds_grid_set_pre(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Grid* grid;
    RValue* cell = CellToWrite(args, &grid);
    if (!cell) return;
    grid->Apply(DS_GRID_SET, cell, &args[3]);
    *result = args[3];
}

// Answers the value before the store: a cell holding 5 and set to 8 gives 5. The result must be
// taken first because the store overwrites the cell.
void ds_grid_set_post(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Grid* grid;
    RValue* cell = CellToWrite(args, &grid);
    if (!cell) return;
    *result = *cell;
    grid->Apply(DS_GRID_SET, cell, &args[3]);
}

// A cell of 2 plus 3 becomes 5 and "a" plus "b" becomes "ab"; a string added to a number replaces
// it.
void ds_grid_add(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyCell(args, DS_GRID_ADD);
}

// A cell of 4 times 2.5 becomes 10. If either side is a string the cell is left alone.
void ds_grid_multiply(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyCell(args, DS_GRID_MULTIPLY);
}

void ds_grid_set_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyRegion(args, DS_GRID_SET);
}

void ds_grid_add_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyRegion(args, DS_GRID_ADD);
}

void ds_grid_multiply_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyRegion(args, DS_GRID_MULTIPLY);
}

void ds_grid_set_disk(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyDisk(args, DS_GRID_SET);
}

void ds_grid_add_disk(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyDisk(args, DS_GRID_ADD);
}

void ds_grid_multiply_disk(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyDisk(args, DS_GRID_MULTIPLY);
}

// With the set operation this copies a rectangle from one grid to another, or within one grid.
void ds_grid_set_grid_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyGridRegion(args, DS_GRID_SET);
}

void ds_grid_add_grid_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyGridRegion(args, DS_GRID_ADD);
}

void ds_grid_multiply_grid_region(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplyGridRegion(args, DS_GRID_MULTIPLY);
}

// The lookup is split in two, first the index and then the grid, because a position outside the
// grid is reported with that index.
void ds_grid_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = DsArg_GetLive(args, 0, g_DsGridPool);
    CDS_Grid* grid = g_DsGridPool.Get(index);
    if (!grid) return;
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    // A miss prints the message and leaves the result as it was passed in.
    if (const RValue* cell = grid->Cell(x, y))
        *result = *cell;
    else
        OutOfBounds(index, grid, x, y);
}

// Without the bounds message; a cell outside the grid gives undefined.
void ds_grid_get_unchecked(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Same as ds_grid_get except that a miss is silent, so the index need not be kept.
    CDS_Grid* grid = GridArg(args);
    if (!grid) return;
    if (const RValue* cell = grid->Cell(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)))
        *result = *cell;
}

// Stricter than the disk form: here a cell of another kind raises an error, while
// ds_grid_get_disk_sum passes over it.
void ds_grid_get_sum(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Region(result, args, &CDS_Grid::RegionSum);
}

// When the rectangle covers no cell the result is not written, unlike the mean, which is then 0.
void ds_grid_get_max(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Region(result, args, &CDS_Grid::RegionMax);
}

void ds_grid_get_min(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Region(result, args, &CDS_Grid::RegionMin);
}

void ds_grid_get_mean(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Region(result, args, &CDS_Grid::RegionMean);
}

void ds_grid_get_disk_sum(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Disk(result, args, &CDS_Grid::DiskSum);
}

void ds_grid_get_disk_max(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Disk(result, args, &CDS_Grid::DiskMax);
}

void ds_grid_get_disk_min(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Disk(result, args, &CDS_Grid::DiskMin);
}

void ds_grid_get_disk_mean(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Disk(result, args, &CDS_Grid::DiskMean);
}

// Answers 1 or 0. The position comes from ds_grid_value_x and ds_grid_value_y, each of which runs
// the search again.
void ds_grid_value_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RegionFind(result, args, DS_GRID_FIND_EXISTS);
}

// Gives -1 when the value is not found, which cannot be mistaken for a column, as those start at
// 0.
void ds_grid_value_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RegionFind(result, args, DS_GRID_FIND_X);
}

void ds_grid_value_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RegionFind(result, args, DS_GRID_FIND_Y);
}

void ds_grid_value_disk_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                               RValue* args) {
    DiskFind(result, args, DS_GRID_FIND_EXISTS);
}

void ds_grid_value_disk_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DiskFind(result, args, DS_GRID_FIND_X);
}

void ds_grid_value_disk_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DiskFind(result, args, DS_GRID_FIND_Y);
}

void ds_grid_shuffle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) grid->Shuffle();
}

// Gives the text form that ds_grid_read takes back.
void ds_grid_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Grid* grid = GridArg(args)) grid->Write(result);
}

void ds_grid_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Grid* grid = GridArg(args);
    if (!grid) return;
    const char* text = Arg_GetString(args, 1);
    // The count is tested first, so the third argument is not read when it was not passed.
    bool legacy = argc == 3 && Arg_GetInt32(args, 2) > 0;
    // Read leaves the grid unchanged when it refuses the text.
    grid->Read(text, legacy);
}

void ds_grid_sort(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Grid* grid = GridArg(args);
    if (!grid) return;
    int32_t column = Arg_GetInt32(args, 1);
    // True sorts ascending. The sign is multiplied into each comparison, so -1 turns the order
    // round.
    grid->SortByColumn(column, Arg_GetBool(args, 2) ? 1 : -1);
}

// The number is the argument count, grid included: 6 for a rectangle store (grid, four corners,
// value), 5 for a disk store, 8 for combining two grids. The unchecked accessors have no row, as
// DS_SelectGridAccessors puts them in under the names listed here.
const BuiltinFunction kGridFunctions[] = {
    {"ds_grid_create", ds_grid_create, 2},
    {"ds_grid_destroy", ds_grid_destroy, 1},
    {"ds_grid_copy", ds_grid_copy, 2},
    {"ds_grid_resize", ds_grid_resize, 3},
    {"ds_grid_width", ds_grid_width, 1},
    {"ds_grid_height", ds_grid_height, 1},
    {"ds_grid_clear", ds_grid_clear, 2},
    {"ds_grid_set", ds_grid_set, 4},
    {"ds_grid_set_pre", ds_grid_set_pre, 4},
    {"ds_grid_set_post", ds_grid_set_post, 4},
    {"ds_grid_add", ds_grid_add, 4},
    {"ds_grid_multiply", ds_grid_multiply, 4},
    {"ds_grid_set_region", ds_grid_set_region, 6},
    {"ds_grid_add_region", ds_grid_add_region, 6},
    {"ds_grid_multiply_region", ds_grid_multiply_region, 6},
    {"ds_grid_set_disk", ds_grid_set_disk, 5},
    {"ds_grid_add_disk", ds_grid_add_disk, 5},
    {"ds_grid_multiply_disk", ds_grid_multiply_disk, 5},
    {"ds_grid_set_grid_region", ds_grid_set_grid_region, 8},
    {"ds_grid_add_grid_region", ds_grid_add_grid_region, 8},
    {"ds_grid_multiply_grid_region", ds_grid_multiply_grid_region, 8},
    {"ds_grid_get", ds_grid_get, 3},
    {"ds_grid_get_sum", ds_grid_get_sum, 5},
    {"ds_grid_get_max", ds_grid_get_max, 5},
    {"ds_grid_get_min", ds_grid_get_min, 5},
    {"ds_grid_get_mean", ds_grid_get_mean, 5},
    {"ds_grid_get_disk_sum", ds_grid_get_disk_sum, 4},
    {"ds_grid_get_disk_max", ds_grid_get_disk_max, 4},
    {"ds_grid_get_disk_min", ds_grid_get_disk_min, 4},
    {"ds_grid_get_disk_mean", ds_grid_get_disk_mean, 4},
    {"ds_grid_value_exists", ds_grid_value_exists, 6},
    {"ds_grid_value_x", ds_grid_value_x, 6},
    {"ds_grid_value_y", ds_grid_value_y, 6},
    {"ds_grid_value_disk_exists", ds_grid_value_disk_exists, 5},
    {"ds_grid_value_disk_x", ds_grid_value_disk_x, 5},
    {"ds_grid_value_disk_y", ds_grid_value_disk_y, 5},
    {"ds_grid_shuffle", ds_grid_shuffle, 1},
    {"ds_grid_write", ds_grid_write, 1},
    {"ds_grid_read", ds_grid_read, 2},
    {"ds_grid_sort", ds_grid_sort, 3},
};

} // namespace

// The table is private to this file, which makes this the way to register it.
void DsGrid_AddBuiltins() {
    Function_AddRows(kGridFunctions);
}

// Swaps the functions behind two names while scripts go on using the same ones. The other
// single-cell writes, ds_grid_set_pre, ds_grid_set_post, ds_grid_add and ds_grid_multiply, are not
// affected and print the bounds message in both modes.
void DS_SelectGridAccessors(bool checked) {
    Builtin_Replace("ds_grid_set", checked ? ds_grid_set : ds_grid_set_unchecked);
    Builtin_Replace("ds_grid_get", checked ? ds_grid_get : ds_grid_get_unchecked);
}
