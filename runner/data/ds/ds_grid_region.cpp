// CDS_Grid over rectangles and disks: operations, maximum and minimum, mean and sum, finds,
// and the combination of a rectangle of another grid.
#include "runner/code/builtins/arguments.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"

#include <cmath>

namespace {

// A disk's bound clamped into [low, high] before it becomes an integer, so that no centre or
// radius converts out of range; NaN gives low.
int32_t ClampedBound(double bound, int32_t low, int32_t high) {
    // Written as a negated test because every comparison with NaN is false, so NaN lands here.
    // ForDisk passes -1 as the low end of its upper bounds, which turns a NaN centre or radius
    // into the empty range 0 to -1.
    if (!(bound > low)) return low;
    if (!(bound < high)) return high;
    return static_cast<int32_t>(bound);
}

} // namespace

// Walks the disk's bounding box, cut to the grid, column by column, and visits the cells whose
// coordinates lie within r of the centre, the rim included. The box is only a coarse filter: cx =
// 2 and r = 1.5 give columns 0 to 4, but column 0 fails the distance test, since 4 > 2.25. The
// method is const yet hands out writable cells, which ApplyDisk relies on.
template <class Visit> void CDS_Grid::ForDisk(double cx, double cy, double r, Visit visit) const {
    if (!cells) return;
    // The lower bounds may reach width or height and the upper ones may fall to -1, so a disk
    // wholly off one side leaves an empty loop instead of being pulled onto the edge cells.
    const int32_t x0 = ClampedBound(std::floor(cx - r), 0, width);
    const int32_t x1 = ClampedBound(std::ceil(cx + r), -1, width - 1);
    const int32_t y0 = ClampedBound(std::floor(cy - r), 0, height);
    const int32_t y1 = ClampedBound(std::ceil(cy + r), -1, height - 1);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                visit(x, y, &cells[x + y * width]);
}

namespace {

// The best cell of the visits: the maximum (sign 1) or minimum (sign -1), the earliest among
// equals; the warning when a string met a number while the debug flag is set.
class Extreme {
  public:
    // The name is kept as a pointer for the warning text, so it must outlive the object; the
    // callers here pass string literals.
    Extreme(int32_t sign, const char* name) : m_sign(sign), m_name(name) {}
    void Visit(const RValue* cell) {
        // The first visited cell becomes the best without a comparison, so no starting value has
        // to suit both strings and numbers.
        if (!m_best) {
            m_best = cell;
            return;
        }
        // Comparing with the best so far is enough to notice a mix: until the first cell of the
        // other sort arrives, the best shares its sort with all cells before it. The flag then
        // stays set.
        if (g_DsGridDebug && ((m_best->kind == VALUE_STRING) != (cell->kind == VALUE_STRING)))
            m_mixed = true;
        // The sign turns one comparison into both searches: with -1 a larger best gives a negative
        // product and is replaced. The strict test keeps the earlier cell among equals.
        if (DsValue_Compare(m_best, cell) * m_sign < 0) m_best = cell;
    }
    void Answer(RValue* out) const {
        // With no cell visited, out keeps whatever the caller put there.
        if (!m_best) return;
        if (m_mixed)
            RunnerConsole->Output(
                "Warning:: %s called on grid with mix of strings and numerical values\n", m_name);
        *out = *m_best;
    }

  private:
    int32_t m_sign;
    const char* m_name;
    // Points into the grid's own cells, so the grid must not be resized or changed between the
    // visits and Answer.
    const RValue* m_best = nullptr;
    bool m_mixed = false;
};

// Sum and count of the real cells.
struct RealTotal {
    double sum = 0;
    int64_t count = 0;
    void Visit(const RValue* cell) {
        // Other kinds add neither to the sum nor to the count: the cells 4, "a" and 8 average to
        // 12 / 2 = 6, not 12 / 3.
        if (cell->kind != VALUE_REAL) return;
        sum += cell->val;
        ++count;
    }
};

// The first cell equal to the value.
class Finder {
  public:
    explicit Finder(const RValue* value) : m_value(value) {}
    void Visit(int32_t x, int32_t y, const RValue* cell) {
        // The walk cannot be stopped early, so later cells still arrive here; the flag turns them
        // away before the comparison and keeps the first match.
        if (m_found || DsValue_Compare(cell, m_value) != 0) return;
        m_found = true;
        m_x = x;
        m_y = y;
    }
    void Answer(RValue* out, int32_t what) const {
        // A missing value answers 0 to the existence question but -1 to a coordinate question,
        // because 0 is a real column or row.
        if (what == DS_GRID_FIND_EXISTS)
            DsResult_Real(out, m_found ? 1 : 0);
        else
            DsResult_Real(out, !m_found ? -1 : (what == DS_GRID_FIND_X ? m_x : m_y));
    }

  private:
    const RValue* m_value;
    bool m_found = false;
    int32_t m_x = -1;
    int32_t m_y = -1;
};

} // namespace

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const RValue* value) {
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, RValue* cell) { Apply(op, cell, value); });
}

void CDS_Grid::ApplyDisk(int32_t op, double cx, double cy, double r, const RValue* value) {
    ForDisk(cx, cy, r, [&](int32_t, int32_t, RValue* cell) { Apply(op, cell, value); });
}

// Combines a rectangle of the source into this grid with its low corner at (xpos, ypos), cutting
// it to both grids first. Each source cell (sx, sy) goes to (sx + dx, sy + dy). The arithmetic is
// in 64 bits because the corners and the target position are script-sized integers whose
// differences can exceed 32 bits.
void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, int32_t xpos, int32_t ypos) {
    if (!cells || !source->cells) return;
    // A source with a proxy may hold values that need one, so this grid gets its own before the
    // first Apply.
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_GRID, this);
    int64_t sx0 = x1 < x2 ? x1 : x2;
    int64_t sx1 = x1 < x2 ? x2 : x1;
    int64_t sy0 = y1 < y2 ? y1 : y2;
    int64_t sy1 = y1 < y2 ? y2 : y1;
    // The low corner is cut before the offset is worked out, so (xpos, ypos) receives the first
    // source cell that exists, not the corner that was asked for.
    if (sx0 < 0) sx0 = 0;
    if (sy0 < 0) sy0 = 0;
    if (sx1 > source->width - 1) sx1 = source->width - 1;
    if (sy1 > source->height - 1) sy1 = source->height - 1;
    // A negative target skips the source columns that would fall left of this grid: sx0 = 1 with
    // xpos = -2 starts at column 3, and dx = 0 - 3 = -3 sends it to column 0.
    int64_t firstX = xpos >= 0 ? sx0 : sx0 - xpos;
    int64_t firstY = ypos >= 0 ? sy0 : sy0 - ypos;
    int64_t dx = (xpos > 0 ? xpos : 0) - firstX;
    int64_t dy = (ypos > 0 ? ypos : 0) - firstY;
    // The last column is the nearer of the source rectangle's end and the column that lands on
    // this grid's right edge; rows are treated alike.
    int64_t lastX = sx1 < width - 1 - dx ? sx1 : width - 1 - dx;
    int64_t lastY = sy1 < height - 1 - dy ? sy1 : height - 1 - dy;
    if (firstX > lastX || firstY > lastY) return;
    int64_t columns = lastX - firstX + 1;
    int64_t rows = lastY - firstY + 1;
    for (int64_t i = 0; i < columns; ++i) {
        // Source and target may be the same grid, so a move to the right runs backwards. Moving
        // columns 0 to 2 to 1 to 3 starts with 2 to 3; starting with 0 to 1 would overwrite column
        // 1 before it was read. The row order matters in the same way when dx is 0.
        int64_t sx = dx > 0 ? lastX - i : firstX + i;
        for (int64_t j = 0; j < rows; ++j) {
            int64_t sy = dy > 0 ? lastY - j : firstY + j;
            const RValue* from = source->Cell(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
            RValue* to = Cell(static_cast<int32_t>(sx + dx), static_cast<int32_t>(sy + dy));
            if (from && to) Apply(op, to, from);
        }
    }
}

void CDS_Grid::RegionMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme best(1, "ds_grid_get_max");
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const RValue* cell) { best.Visit(cell); });
    best.Answer(out);
}

void CDS_Grid::RegionMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme best(-1, "ds_grid_get_min");
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const RValue* cell) { best.Visit(cell); });
    best.Answer(out);
}

void CDS_Grid::RegionMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    RealTotal total;
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const RValue* cell) { total.Visit(cell); });
    // A rectangle without real cells answers 0 instead of dividing by zero.
    DsResult_Real(out, total.count ? total.sum / static_cast<double>(total.count) : 0);
}

void CDS_Grid::RegionSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0;
    // Each cell is read as a one-element argument array. Unlike RealTotal, which skips cells that
    // are not real, this passes every cell through the argument reader.
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, RValue* cell) { sum += Arg_GetReal(cell, 0); });
    DsResult_Real(out, sum);
}

void CDS_Grid::DiskMax(RValue* out, double cx, double cy, double r) const {
    Extreme best(1, "ds_grid_get_disk_max");
    ForDisk(cx, cy, r, [&](int32_t, int32_t, const RValue* cell) { best.Visit(cell); });
    best.Answer(out);
}

void CDS_Grid::DiskMin(RValue* out, double cx, double cy, double r) const {
    Extreme best(-1, "ds_grid_get_disk_min");
    ForDisk(cx, cy, r, [&](int32_t, int32_t, const RValue* cell) { best.Visit(cell); });
    best.Answer(out);
}

void CDS_Grid::DiskMean(RValue* out, double cx, double cy, double r) const {
    RealTotal total;
    ForDisk(cx, cy, r, [&](int32_t, int32_t, const RValue* cell) { total.Visit(cell); });
    // As in RegionMean, the divisor is the number of real cells, and a disk without one gives 0.
    DsResult_Real(out, total.count ? total.sum / static_cast<double>(total.count) : 0);
}

void CDS_Grid::DiskSum(RValue* out, double cx, double cy, double r) const {
    // Uses RealTotal, so cells that are not real are skipped here, whereas RegionSum hands them to
    // the argument reader.
    RealTotal total;
    ForDisk(cx, cy, r, [&](int32_t, int32_t, const RValue* cell) { total.Visit(cell); });
    DsResult_Real(out, total.sum);
}

void CDS_Grid::RegionFind(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const RValue* value, int32_t what) const {
    Finder finder(value);
    ForRegion(x1, y1, x2, y2,
              [&](int32_t x, int32_t y, const RValue* cell) { finder.Visit(x, y, cell); });
    finder.Answer(out, what);
}

void CDS_Grid::DiskFind(RValue* out, double cx, double cy, double r, const RValue* value,
                        int32_t what) const {
    // Equal cells are settled by ForDisk's order: the lowest column wins, then the lowest row, not
    // the cell nearest the centre.
    Finder finder(value);
    ForDisk(cx, cy, r, [&](int32_t x, int32_t y, const RValue* cell) { finder.Visit(x, y, cell); });
    finder.Answer(out, what);
}
