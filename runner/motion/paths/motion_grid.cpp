// CGrid cells, rectangles and the route search; the search queue is shared by all grids.
#include "runner/motion/paths/motion_grid.h"

#include <algorithm>

#include "runner/motion/paths/motion_path.h"

namespace {

// A ring buffer of stored cell indices kept between searches; one slot always stays empty. A
// search works on a copy of its state and hands it back only to grow it.
struct SearchQueue {
    std::vector<uint32_t> items;
    size_t head = 0;
    size_t tail = 0;

    // Called when the push just made filled the last slot: the items move to the start of a
    // buffer twice the size, in queue order.
    void Grow() {
        const size_t size = items.size();
        std::vector<uint32_t> bigger(size * 2);
        std::copy(items.begin() + ptrdiff_t(head), items.end(), bigger.begin());
        std::copy(items.begin(), items.begin() + ptrdiff_t(head),
                  bigger.begin() + ptrdiff_t(size - head));
        items.swap(bigger);
        head = 0;
        tail = size;
    }
};

constexpr size_t kFirstQueueSize = 4096;
// Stored indices must fit the queue's items.
constexpr size_t kMostStoredCells = 0xFFFFFFFFu;

SearchQueue& Queue() {
    static SearchQueue queue;
    return queue;
}

// Integer division toward zero; 0 for a zero divisor (a grid with a zero cell size).
int32_t CellOf(int32_t offset, int32_t size) {
    return size == 0 ? 0 : offset / size;
}

} // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
             int32_t cellHeight)
    : m_left(left), m_top(top), m_cellWidth(cellWidth), m_cellHeight(cellHeight),
      m_columns(std::max(columns, 0)), m_rows(std::max(rows, 0)) {
    if ((size_t(m_columns) + 2) * (size_t(m_rows) + 2) > kMostStoredCells) m_columns = m_rows = 0;
    m_stride = size_t(m_rows) + 2;
    m_cells.assign((size_t(m_columns) + 2) * m_stride, GRID_BLOCKED);
    SetAll(GRID_FREE);
}

int32_t CGrid::Get(int32_t column, int32_t row) const {
    return Inside(column, row) ? m_cells[Index(column, row)] : GRID_BLOCKED;
}

void CGrid::Set(int32_t column, int32_t row, int32_t value) {
    if (Inside(column, row)) At(column, row) = value;
}

void CGrid::SetAll(int32_t value) {
    for (int32_t c = 0; c < m_columns; ++c)
        std::fill_n(m_cells.begin() + ptrdiff_t(Index(c, 0)), m_rows, value);
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    if (m_cellWidth == 0 || m_cellHeight == 0) return;
    const int32_t c1 = std::max(CellOf(std::min(x1, x2) - m_left, m_cellWidth), 0);
    const int32_t c2 = std::min(CellOf(std::max(x1, x2) - m_left, m_cellWidth), m_columns - 1);
    const int32_t r1 = std::max(CellOf(std::min(y1, y2) - m_top, m_cellHeight), 0);
    const int32_t r2 = std::min(CellOf(std::max(y1, y2) - m_top, m_cellHeight), m_rows - 1);
    for (int32_t c = c1; c <= c2; ++c)
        for (int32_t r = r1; r <= r2; ++r)
            At(c, r) = value;
}

bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    if (!path || m_cellWidth == 0 || m_cellHeight == 0) return false;
    const int32_t sx = CellOf(xs - m_left, m_cellWidth);
    const int32_t sy = CellOf(ys - m_top, m_cellHeight);
    const int32_t gx = CellOf(xg - m_left, m_cellWidth);
    const int32_t gy = CellOf(yg - m_top, m_cellHeight);
    if (Get(sx, sy) == GRID_BLOCKED || Get(gx, gy) == GRID_BLOCKED) return false;
    const bool found = Search(Index(sx, sy), Index(gx, gy), diagonal);
    if (found) WriteRoute(path, xs, ys, xg, yg, Index(sx, sy), Index(gx, gy), diagonal);
    ClearLabels();
    return found;
}

// Labels the cells by distance + 1 from the start until the goal is taken from the queue. The
// border is blocked, so a neighbour is open when it holds 0 (free and not labelled yet).
bool CGrid::Search(size_t start, size_t goal, bool diagonal) {
    SearchQueue& queue = Queue();
    if (queue.items.empty()) queue.items.resize(kFirstQueueSize);
    uint32_t* items = queue.items.data();
    size_t mask = queue.items.size() - 1;
    size_t head = 0;
    size_t tail = 0;
    const auto push = [&](size_t index) {
        items[tail] = uint32_t(index);
        tail = (tail + 1) & mask;
        if (tail != head) return;
        queue.head = head;
        queue.tail = tail;
        queue.Grow();
        items = queue.items.data();
        mask = queue.items.size() - 1;
        head = queue.head;
        tail = queue.tail;
    };

    int32_t* const cells = m_cells.data();
    const auto across = ptrdiff_t(m_stride);
    cells[start] = 1;
    push(start);
    while (head != tail) {
        const size_t b = items[head];
        head = (head + 1) & mask;
        if (b == goal) return true;
        int32_t* here = cells + b;
        const int32_t next = *here + 1;
        // Openness of the four is judged before any of them is labelled.
        const bool left = here[-across] == 0;
        const bool right = here[across] == 0;
        const bool up = here[-1] == 0;
        const bool down = here[1] == 0;
        if (left) {
            here[-across] = next;
            push(b - m_stride);
        }
        if (right) {
            here[across] = next;
            push(b + m_stride);
        }
        if (up) {
            here[-1] = next;
            push(b - 1);
        }
        if (down) {
            here[1] = next;
            push(b + 1);
        }
        if (!diagonal) continue;
        if (down && left && here[1 - across] == 0) {
            here[1 - across] = next;
            push(b + 1 - m_stride);
        }
        if (up && left && here[-1 - across] == 0) {
            here[-1 - across] = next;
            push(b - 1 - m_stride);
        }
        if (down && right && here[1 + across] == 0) {
            here[1 + across] = next;
            push(b + 1 + m_stride);
        }
        if (up && right && here[-1 + across] == 0) {
            here[-1 + across] = next;
            push(b - 1 + m_stride);
        }
    }
    return false;
}

// Walks back from the goal through labels one less each step, preferring left, right, up,
// down, then the diagonals whose two orthogonal cells are not blocked.
void CGrid::WriteRoute(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, size_t start,
                       size_t goal, bool diagonal) {
    const auto across = ptrdiff_t(m_stride);
    const ptrdiff_t orthogonal[] = {-across, across, -1, 1};
    struct Diagonal {
        ptrdiff_t dx, dy;
    };
    const Diagonal diagonals[] = {{-across, 1}, {across, 1}, {-across, -1}, {across, -1}};
    const int32_t* cells = m_cells.data();
    const float halfWidth = float(m_cellWidth) * 0.5f;
    const float halfHeight = float(m_cellHeight) * 0.5f;
    std::vector<PathPoint> points;
    points.push_back(PathPoint{float(xg), float(yg), 100.0f});
    ptrdiff_t at = ptrdiff_t(goal);
    while (at != ptrdiff_t(start)) {
        // The border never matches: labels one less are 1 or more.
        const int32_t want = cells[at] - 1;
        ptrdiff_t step = 0;
        for (ptrdiff_t d : orthogonal) {
            if (cells[at + d] == want) {
                step = d;
                break;
            }
        }
        for (size_t k = 0; diagonal && step == 0 && k < 4; ++k) {
            const Diagonal& d = diagonals[k];
            if (cells[at + d.dx + d.dy] == want && cells[at + d.dx] != GRID_BLOCKED &&
                cells[at + d.dy] != GRID_BLOCKED)
                step = d.dx + d.dy;
        }
        // Labels always lead back to the start; this only guards against a broken grid.
        if (step == 0) break;
        at += step;
        if (at == ptrdiff_t(start)) break;
        const auto column = int32_t(size_t(at) / m_stride) - 1;
        const auto row = int32_t(size_t(at) % m_stride) - 1;
        points.push_back(PathPoint{float(m_left) + float(column) * float(m_cellWidth) + halfWidth,
                                   float(m_top) + float(row) * float(m_cellHeight) + halfHeight,
                                   100.0f});
    }
    points.push_back(PathPoint{float(xs), float(ys), 100.0f});
    std::reverse(points.begin(), points.end());
    path->Load(PATH_KIND_STRAIGHT, false, path->GetPrecision(), std::move(points));
}

// Labels (positive) back to free; blocked cells and the border stay.
void CGrid::ClearLabels() {
    for (int32_t& cell : m_cells)
        cell = std::min(cell, GRID_FREE);
}
