// CDS_Grid: the store of a ds_grid, width × height values; the cell at column x and row y is
// cells[x + y × width]. Rectangles clip to the grid, disks visit the cells within the radius,
// both column by column.
#pragma once

#include "runner/core/values/rvalue.h"

#include <cstdint>

class DS_GCProxy;

// Cell operations of DsGrid_CellOp and the Apply operations.
enum DsGridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// What a find answers: the real 1 or 0, or the cell's x or y (-1 when none).
enum DsGridFind : int32_t {
    DS_GRID_FIND_EXISTS = 0,
    DS_GRID_FIND_X = 1,
    DS_GRID_FIND_Y = 2,
};

// The grid debug flag: checked ds_grid_set and ds_grid_get, and the mixed-kind warnings.
extern bool g_DsGridDebug;

class CDS_Grid {
  public:
    // Null when either size is 0 or less.
    RValue* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    DS_GCProxy* proxy = nullptr;

    CDS_Grid(int32_t w, int32_t h);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Every cell released; then no cells (either size 0 or less, stored as given) or w × h
    // reals 0. A size whose cells cannot be had leaves an empty 0 × 0 grid.
    void SetSize(int32_t w, int32_t h);
    // Keeps the cells inside both sizes; new cells are the real 0.
    void Resize(int32_t w, int32_t h);
    // The source's size and a copy of every cell; onto itself nothing changes.
    void Assign(const CDS_Grid* source);
    void SetAll(const RValue* value);
    // The cell, or null outside the grid.
    RValue* Cell(int32_t x, int32_t y) const;
    // DsGrid_CellOp on one of this grid's cells, attaching the proxy as a store needs.
    void Apply(int32_t op, RValue* cell, const RValue* value);
    // Outside the grid prints "Grid %d, index out of bounds writing [%d,%d] - size is
    // [%d,%d]\n" and does nothing.
    void ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue* value);
    void ApplyDisk(int32_t op, double cx, double cy, double r, const RValue* value);
    // A rectangle of the source combined into this grid with its corner at (xpos, ypos); the
    // visiting order lets a grid be combined onto itself.
    void ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t xpos, int32_t ypos);

    // The out value is left as it is when no cell is visited.
    void RegionMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Mean of the real cells; 0 when there is none.
    void RegionMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Every cell read as a real argument: other kinds raise the reader's error.
    void RegionSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void DiskMax(RValue* out, double cx, double cy, double r) const;
    void DiskMin(RValue* out, double cx, double cy, double r) const;
    // Mean and sum of the real cells; 0 when there is none.
    void DiskMean(RValue* out, double cx, double cy, double r) const;
    void DiskSum(RValue* out, double cx, double cy, double r) const;
    void RegionFind(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const RValue* value, int32_t what) const;
    void DiskFind(RValue* out, double cx, double cy, double r, const RValue* value,
                  int32_t what) const;

    // 8 × width × height exchanges of two cells drawn from the runner's generator.
    void Shuffle();
    // Rows reordered by the cells of the column; direction 1 ascending, -1 descending.
    void SortByColumn(int32_t column, int32_t direction);
    // The record (header 603) as a hex string.
    void Write(RValue* out) const;
    // False, with the grid unchanged, for a header other than 601 to 603 or sizes the text
    // cannot hold.
    bool Read(const char* text, bool legacy);
    void MarkValues() const;

    // Visits the rectangle clipped to the grid: x outer, y inner, ascending.
    template <class Visit>
    void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const;
    // Visits the cells of the disk: x outer, y inner, ascending.
    template <class Visit> void ForDisk(double cx, double cy, double r, Visit visit) const;

  private:
    void ReleaseCells();
};

// The cell operation: 1 set; 2 add (strings join, numbers sum, otherwise set); 3 multiply
// (nothing for strings, otherwise the product of the reals).
void DsGrid_CellOp(int32_t op, RValue* cell, const RValue* value);
// Index of a new grid, or the error "ds_grid_create :: invalid ds_grid size (%d, %d)" and -1
// for a negative size.
int32_t DsGrid_Create(int32_t w, int32_t h);

template <class Visit>
void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const {
    if (!cells) return;
    int32_t xa = x1 < x2 ? x1 : x2;
    int32_t xb = x1 < x2 ? x2 : x1;
    int32_t ya = y1 < y2 ? y1 : y2;
    int32_t yb = y1 < y2 ? y2 : y1;
    if (xa < 0) xa = 0;
    if (ya < 0) ya = 0;
    if (xb > width - 1) xb = width - 1;
    if (yb > height - 1) yb = height - 1;
    for (int32_t x = xa; x <= xb; ++x)
        for (int32_t y = ya; y <= yb; ++y)
            visit(x, y, &cells[x + y * width]);
}
