// CDS_Grid: sizes, whole-grid stores, cell operations, shuffle and sort.
#include "runner/data/ds/ds_grid.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/util/random.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_sort.h"
#include "runner/data/ds/ds_value.h"

#include <climits>
#include <cstring>
#include <string>

// Stores a grid as one block of values, row after row, that the grid owns. Writes to cells go
// through Apply, which first attaches a collector proxy if the value needs one and then lets
// DsGrid_CellOp do the work. Operations that rebuild the block (Resize, SortByColumn) move the
// values as raw bytes, so each value has one owner and is released once. The sizes and the block
// must change together, since ReleaseCells counts cells from the sizes.
bool g_DsGridDebug = true;

namespace {

// The cells of a w × h grid, all the real 0; null when they cannot be had.
RValue* NewCells(int32_t w, int32_t h) {
    // Multiplied in 64 bits: 65536 × 65536 would wrap to 0 in 32. The limit also keeps the int32
    // index x + y × width from overflowing.
    int64_t n = int64_t{w} * h;
    if (n > INT32_MAX) return nullptr;
    return static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * static_cast<uint64_t>(n), true));
}

void SetReal(RValue* cell, double number) {
    RValue_Free(cell);
    cell->val = number;
    cell->flags = 0;
    cell->kind = VALUE_REAL;
}

double AsReal(const RValue* value) {
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

} // namespace

void DsGrid_CellOp(int32_t op, RValue* cell, const RValue* value) {
    bool cellString = cell->kind == VALUE_STRING;
    bool valueString = value->kind == VALUE_STRING;
    switch (op) {
    case DS_GRID_SET:
        DsValue_Assign(cell, value);
        return;
    case DS_GRID_ADD:
        if (cellString && valueString) {
            const char* a = RValue_GetText(cell);
            const char* b = RValue_GetText(value);
            // Joined in a separate string, because the text of the cell is still being read when
            // its replacement is built.
            std::string joined = std::string(a ? a : "") + (b ? b : "");
            RValue_SetString(cell, joined.c_str());
        } else if (!cellString && !valueString && cell->Kind() != VALUE_OBJECT &&
                   value->Kind() != VALUE_OBJECT) {
            // Both operands are read before SetReal releases the cell.
            double sum = AsReal(cell) + AsReal(value);
            SetReal(cell, sum);
        } else {
            // Mixed kinds and objects replace the cell: 5 plus "a" leaves "a".
            DsValue_Assign(cell, value);
        }
        return;
    case DS_GRID_MULTIPLY:
        if (cellString || valueString) return;
        SetReal(cell, AsReal(cell) * AsReal(value));
        return;
    default:
        return;
    }
}

CDS_Grid::CDS_Grid(int32_t w, int32_t h) {
    SetSize(w, h);
}

CDS_Grid::~CDS_Grid() {
    // Has to run while width and height still describe the block.
    ReleaseCells();
    width = 0;
    height = 0;
    DsProxy_Detach(&proxy);
}

void CDS_Grid::ReleaseCells() {
    if (!cells) return;
    int64_t n = int64_t{width} * height;
    for (int64_t i = 0; i < n; ++i)
        RValue_Free(&cells[i]);
    MM_FREE(cells);
    cells = nullptr;
}

void CDS_Grid::SetSize(int32_t w, int32_t h) {
    ReleaseCells();
    width = w;
    height = h;
    if (w <= 0 || h <= 0) return;
    cells = NewCells(w, h);
    if (!cells) {
        width = 0;
        height = 0;
    }
}

void CDS_Grid::Resize(int32_t w, int32_t h) {
    RValue* resized = w > 0 && h > 0 ? NewCells(w, h) : nullptr;
    // When the new block cannot be had, the grid stays as it was.
    if (w > 0 && h > 0 && !resized) return;
    for (int32_t y = 0; cells && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            RValue* cell = &cells[x + y * width];
            // Kept cells change owner by a byte copy and are not released. From 3 × 2 to 2 × 3,
            // cell (1,1) moves from index 4 to 3, while (2,0) is released.
            if (x < w && y < h)
                std::memcpy(static_cast<void*>(&resized[x + y * w]), cell, sizeof(RValue));
            else
                RValue_Free(cell);
        }
    }
    MM_FREE(cells);
    cells = resized;
    width = w;
    height = h;
}

void CDS_Grid::Assign(const CDS_Grid* source) {
    // Without this test SetSize would release the very cells about to be copied.
    if (source == this) return;
    SetSize(source->width, source->height);
    if (!cells || !source->cells) return;
    // Comes before the owner scope, which pushes nothing for a null proxy.
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_GRID, this);
    DsOwnerScope owner(proxy);
    int64_t n = int64_t{width} * height;
    for (int64_t i = 0; i < n; ++i)
        DsValue_Store(&cells[i], &source->cells[i]);
}

void CDS_Grid::SetAll(const RValue* value) {
    ForRegion(0, 0, width - 1, height - 1,
              [&](int32_t, int32_t, RValue* cell) { Apply(DS_GRID_SET, cell, value); });
}

RValue* CDS_Grid::Cell(int32_t x, int32_t y) const {
    if (!cells || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &cells[x + y * width];
}

void CDS_Grid::Apply(int32_t op, RValue* cell, const RValue* value) {
    // The proxy must exist before the scope below is opened, or a tracked value would be stored
    // without its owner on the stack.
    DsProxy_AttachFor(&proxy, DS_KIND_GRID, this, value);
    DsOwnerScope owner(proxy);
    DsGrid_CellOp(op, cell, value);
}

void CDS_Grid::ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value) {
    RValue* cell = Cell(x, y);
    if (!cell) {
        RunnerConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n",
                              gridIndex, x, y, width, height);
        return;
    }
    Apply(op, cell, value);
}

void CDS_Grid::Shuffle() {
    if (!cells) return;
    // A 2 × 3 grid gets 48 rounds. A round that draws the same cell twice swaps nothing but still
    // counts.
    int64_t swaps = int64_t{8} * width * height;
    for (int64_t i = 1; i <= swaps; ++i) {
        int32_t x1 = Random_Int(width);
        int32_t x2 = Random_Int(width);
        int32_t y1 = Random_Int(height);
        int32_t y2 = Random_Int(height);
        if (x1 != x2 || y1 != y2) DsSort_Swap(&cells[x1 + y1 * width], &cells[x2 + y2 * width]);
    }
}

// Sorts row numbers rather than rows, then builds a new block in that order. Column values 3, 1, 2
// give the rows 1, 2, 0 ascending and 0, 2, 1 descending. A column outside the grid or a failed
// allocation leaves the grid unsorted.
void CDS_Grid::SortByColumn(int32_t column, int32_t direction) {
    if (!cells || column < 0 || column >= width) return;
    auto* rows =
        static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<uint64_t>(height), false));
    RValue* sorted = NewCells(width, height);
    if (!rows || !sorted) {
        MM_FREE(rows);
        MM_FREE(sorted);
        return;
    }
    for (int32_t y = 0; y < height; ++y)
        rows[y] = y;
    DsSort_Quick(rows, height, [&](int32_t a, int32_t b) {
        return DsValue_Compare(&cells[column + a * width], &cells[column + b * width]) * direction;
    });
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<void*>(&sorted[y * width]), &cells[rows[y] * width],
                    sizeof(RValue) * static_cast<size_t>(width));
    // Frees the block alone: its values now belong to the sorted one.
    MM_FREE(cells);
    MM_FREE(rows);
    cells = sorted;
}

void CDS_Grid::MarkValues() const {
    if (!cells) return;
    int64_t n = int64_t{width} * height;
    for (int64_t i = 0; i < n; ++i)
        GC_MarkRValue(&cells[i]);
}

int32_t DsGrid_Create(int32_t w, int32_t h) {
    if (w < 0 || h < 0) {
        Error_Report("ds_grid_create :: invalid ds_grid size (%d, %d)", w, h);
        return -1;
    }
    // A size of 0 passes the test above and gives a grid without cells.
    int32_t index = DsPool_NewIndex(&g_DsGridPool);
    if (index >= 0) g_DsGridPool.slots[index] = new CDS_Grid(w, h);
    return index;
}
